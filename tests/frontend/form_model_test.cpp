// The window's form without a window, on Linux and under Wine: the command line of each form
// state, the buttons through a run, and what each outcome of a run shows, with a stand-in engine
// (engine_stub.cpp) or the real one in a temporary program folder.
#include "frontend/form_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/platform.h"
#include "frontend/run_outcome.h"
#include "tests/frontend/extended_form.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A program folder with the stand-in engine named korval, a data folder, and the form on them.
class Bench {
 public:
  explicit Bench(const std::vector<std::string>& arguments = {},
                 const FormDescription& form = KorvalenerForm())
      : model(form, arguments, prog.path()) {
    const std::string engine = prog / (std::string("korval") + test::kProgramSuffix);
    WriteFile(engine, ReadFile(KORVAL_ENGINE_STUB));
    // WriteFile copies the bytes only. The execute permission has to be added, or the system would
    // refuse to start the copy; the add option leaves the other permission bits as they are.
    std::filesystem::permissions(engine, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
  }

  // Chooses `name` in the data folder through filter entry `filter`.
  void Choose(const std::string& name, int filter = kFilterBfs) {
    // Only the path goes to the form. No file is created, so a test that needs its content has to
    // write it before calling this.
    model.FileChosen(data / name, filter);
  }
  // What the stand-in engine does at the next start (see engine_stub.cpp).
  void Stub(const std::string& says) { WriteFile(prog / "stub.txt", says); }
  // Starts the engine and returns the outcome shown when it has ended.
  FormMessage Run() {
    // The callback writes to this local, so Run must not return before FinishRun has seen the run
    // to its end. Click gives a message only when it refuses to start; an empty result alone does
    // not prove a start, hence the check of Running.
    bool ended = false;
    const std::optional<FormMessage> refused = model.Click(kStartBtn, [&ended] { ended = true; });
    if (refused) return *refused;
    EXPECT_TRUE(model.Running());
    FormMessage message = model.FinishRun();
    EXPECT_TRUE(ended);
    return message;
  }
  // Must stay above model: members are built in the order they are declared, and model takes
  // prog.path(). When the bench is destroyed the model goes first, while both folders are still
  // there.
  TempDir prog;
  TempDir data;
  FormModel model;
};

// One state of the form with the command line and result name it must give. file and result are
// names within the data folder; the test puts the folder in front, so the expected texts hold the
// full path.
struct CommandLineCase {
  const char* name;
  const char* file;
  int filter;
  int grouper_item;  // -1: as at load ("[1.11]")
  int language;
  const char* tail;  // after "-infile=..."
  const char* result;
  const char* content = nullptr;  // the file's bytes; none: no file is there
};

TEST(FormModel, CommandLineAndResultFollowTheForm) {
  // The rows show what decides -informat. An xml extension wins over the filter entry, in capitals
  // too, and so does a SpiGes head in a file of another name. An .spi file, however, follows the
  // entry it was chosen through: DRG through SPG, MS through BFS. A language adds an argument at
  // the end, and kLanguageNone adds nothing.
  const CommandLineCase cases[] = {
      {"example", "a.dat", kFilterBfs, -1, kLanguageGerman,
       " -informat=MS \"-cw=6.0\" \"-grouper=1.11\" -language=D", "a_drg.txt"},
      {"keine adds no language", "a.dat", kFilterBfs, -1, kLanguageNone,
       " -informat=MS \"-cw=6.0\" \"-grouper=1.11\"", "a_drg.txt"},
      {"französisch, grouper 1.8", "a.dat", kFilterBfs, 0, kLanguageFrench,
       " -informat=MS \"-cw=6.0\" \"-grouper=1.8\" -language=F", "a_drg.txt"},
      {"grouper 1.10", "a.dat", kFilterBfs, 2, kLanguageNone,
       " -informat=MS \"-cw=6.0\" \"-grouper=1.10\"", "a_drg.txt"},
      {"spi through the SPG entry", "cases.spi", kFilterSpg, -1, kLanguageNone,
       " -informat=DRG \"-cw=6.0\" \"-grouper=1.11\"", "cases_drg.txt"},
      {"spi through the BFS entry", "cases.spi", kFilterBfs, -1, kLanguageNone,
       " -informat=MS \"-cw=6.0\" \"-grouper=1.11\"", "cases_drg.txt"},
      {"blanks", "my cases.dat", kFilterBfs, -1, kLanguageNone,
       " -informat=MS \"-cw=6.0\" \"-grouper=1.11\"", "my cases_drg.txt"},
      {"xml through the SpiGes entry", "cases.xml", kFilterSpiges, -1, kLanguageNone,
       " -informat=SPIGES \"-cw=6.0\" \"-grouper=1.11\"", "cases_drg.txt"},
      {"an xml file picks SpiGes through any entry", "cases.XML", kFilterBfs, -1, kLanguageNone,
       " -informat=SPIGES \"-cw=6.0\" \"-grouper=1.11\"", "cases_drg.txt"},
      {"a SpiGes file of another name, told by its head", "cases.dat", kFilterBfs, -1,
       kLanguageNone, " -informat=SPIGES \"-cw=6.0\" \"-grouper=1.11\"", "cases_drg.txt",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<Unternehmen "
       "xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4\" version=\"1.4\">"},
      {"a MEDSTAT file stays MEDSTAT", "cases.dat", kFilterBfs, -1, kLanguageNone,
       " -informat=MS \"-cw=6.0\" \"-grouper=1.11\"", "cases_drg.txt",
       "MB|61234567|00001|01|L00001|A|\r\n"},
      {"another XML document read through the BFS entry stays MEDSTAT", "other.dat", kFilterBfs,
       -1, kLanguageNone, " -informat=MS \"-cw=6.0\" \"-grouper=1.11\"", "other_drg.txt",
       "<?xml version=\"1.0\"?><root/>"},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each row, so that no grouper, language or file chosen in one row carries over
    // to the next.
    Bench bench;
    if (c.content != nullptr) WriteFile(bench.data / c.file, c.content);
    bench.Choose(c.file, c.filter);
    // For -1 the list is left alone, which also tests the choice made at load. Item 0 is grouper
    // 1.8 and item 2 is 1.10.
    if (c.grouper_item >= 0) bench.model.ChooseItem(kGrouperList, c.grouper_item);
    bench.model.ChooseItem(kSprache, c.language);
    const std::string file = bench.data / c.file;
    EXPECT_EQ(bench.model.BuildCommandLine(), "korval \"-infile=" + file + "\"" + c.tail);
    EXPECT_EQ(bench.model.OutputFileName(), bench.data / c.result);
    // The two labels must show the same paths as the command line and the result name, since the
    // user sees only the labels.
    EXPECT_EQ(bench.model.View(kSaveLabel).caption, bench.data / c.result);
    EXPECT_EQ(bench.model.View(kOpenLabel).caption, file);
  }
}

TEST(FormModel, AQuoteInTheFileNameIsEscaped) {
  Bench bench;
  // The name is given without a folder so that the whole command line can be written out. The
  // quote turns into \" inside the quoted argument; unescaped, it would end the argument after
  // "a".
  bench.model.FileChosen("a\"b.dat", kFilterBfs);
  EXPECT_EQ(bench.model.BuildCommandLine(),
            "korval \"-infile=a\\\"b.dat\" -informat=MS \"-cw=6.0\" \"-grouper=1.11\"");
}

// A new option, added once in the form's description, reaches the command line; the faces'
// tests show the same through their own controls.
TEST(FormModel, ANewOptionOfTheFormReachesTheCommandLine) {
  Bench bench({}, test::FormWithOutFormat());
  bench.Choose("a.dat");
  const std::string head = "korval \"-infile=" + (bench.data / "a.dat") +
                           "\" -informat=MS \"-cw=6.0\" \"-grouper=1.11\"";
  // The added list stands at item 0 at load, for which OutFormatArgument returns an empty string,
  // so the command line is the same as without the option.
  EXPECT_EQ(bench.model.BuildCommandLine(), head);
  // Item 1 is "MEDSTATDRG". Its argument comes last because the option was added at the end of the
  // form's options.
  bench.model.ChooseItem("OutFormatList", 1);
  EXPECT_EQ(bench.model.View("OutFormatList").chosen_item, 1);
  EXPECT_EQ(bench.model.BuildCommandLine(), head + " -outformat=MEDSTATDRG");
}

// The enabled states of six buttons in one value, so that a single comparison covers them together
// and a failure shows the full picture.
struct Buttons {
  bool start, view_source, view_dest, report, workbook, findings;
  bool operator==(const Buttons&) const = default;
};

// The initialisers follow the order of the fields in Buttons. All of them are bool, so a swapped
// pair would still compile and the tests would compare the wrong buttons.
Buttons ButtonsOf(const FormModel& model) {
  return {model.View(kStartBtn).enabled, model.View(kBtnviewSource).enabled,
          model.View(kBtnViewDest).enabled, model.View(kBtnViewReport).enabled,
          model.View(kBtnViewWorkbook).enabled, model.View(kBtnViewFindings).enabled};
}

// gtest finds this operator through the namespace of Buttons and prints names with their states;
// without it a failed comparison would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Buttons& b) {
  return out << "start " << b.start << ", source " << b.view_source << ", dest " << b.view_dest
             << ", report " << b.report << ", workbook " << b.workbook << ", findings "
             << b.findings;
}

TEST(FormModel, ButtonsFollowTheRuns) {
  Bench bench;
  const std::string findings = bench.data / "findings.csv";
  WriteFile(findings,
            "case_id,line,field,value,check,severity,note\r\nC1,3,Age,abc,AGE,error,read as 0\r\n");
  const std::string result = test::TestDataDir() + "data_check/medstat_long_6.0_1.11.txt";
  // Before a file is chosen nothing can be started or viewed.
  EXPECT_EQ(ButtonsOf(bench.model), (Buttons{false, false, false, false, false, false}));
  EXPECT_EQ(bench.model.View(kOpenLabel).caption, "Keine Datei gewählt");
  EXPECT_FALSE(bench.model.View(kRunProgress).visible);

  bench.Choose("a.dat");
  // Choosing a file turns on the start and source buttons only; the other four wait for a run that
  // ended well.
  EXPECT_EQ(ButtonsOf(bench.model), (Buttons{true, true, false, false, false, false}));
  bench.Stub("result_from=" + result + "\nfindings_from=" + findings + "\n");
  bench.Run();
  EXPECT_EQ(ButtonsOf(bench.model), (Buttons{true, true, true, true, true, true}));
  EXPECT_EQ(bench.model.ReportFileName(), bench.data / "a_drg_report.html");
  // The workbook beside the report: a zip container (Office Open XML) of the same figures.
  EXPECT_EQ(bench.model.WorkbookFileName(), bench.data / "a_drg_report.xlsx");
  // "PK" are the first two bytes of a zip container.
  EXPECT_EQ(test::ReadFile(bench.model.WorkbookFileName()).substr(0, 2), "PK");
  EXPECT_EQ(bench.model.FindingsFileName(), bench.data / "a_drg_findings.csv");

  // A failed run changes no button.
  bench.Stub("size=500\nexit=1\n");
  // This run does leave a file of 500 bytes, but exit code 1 decides: the buttons keep the state
  // of the good run before it.
  bench.Run();
  EXPECT_EQ(ButtonsOf(bench.model), (Buttons{true, true, true, true, true, true}));

  // Another file: its result, report and findings are not there yet.
  bench.Choose("b.dat", kFilterSpg);
  // The buttons go by the file now chosen. The results of a.dat still lie in the folder, yet they
  // are not offered for b.dat.
  EXPECT_EQ(ButtonsOf(bench.model), (Buttons{true, true, false, false, false, false}));
  EXPECT_EQ(bench.model.FilterIndex(), kFilterSpg);

  // A result that is no result file: finished, without report; no findings file.
  bench.Stub("size=128\n");
  // 128 zero bytes are enough to count as a result, so it can be viewed, but no figures can be
  // read from them and therefore no report or workbook is made.
  bench.Run();
  EXPECT_EQ(ButtonsOf(bench.model), (Buttons{true, true, true, false, false, false}));
}

TEST(FormModel, StartBtnIsOffAndTheBusyBarShowsWhileTheEngineRuns) {
  Bench bench;
  bench.Choose("a.dat");
  bench.Stub("size=200\nsleep=300\n");
  ASSERT_FALSE(bench.model.Click(kStartBtn, [] {}).has_value());
  EXPECT_TRUE(bench.model.Running());
  EXPECT_FALSE(bench.model.View(kStartBtn).enabled);
  EXPECT_TRUE(bench.model.View(kRunProgress).visible);
  EXPECT_EQ(bench.model.View(kLabel1).caption, bench.model.CommandLine());
  // A click during a run returns no message, just as a successful start does. The caller learns
  // from Running, and not from this return value, that an engine is at work.
  EXPECT_FALSE(bench.model.Click(kStartBtn, [] {}).has_value());  // no second run meanwhile
  bench.model.FinishRun();
  EXPECT_FALSE(bench.model.Running());
  EXPECT_TRUE(bench.model.View(kStartBtn).enabled);
  EXPECT_FALSE(bench.model.View(kRunProgress).visible);
}

// What a run shows. In a message, CMD stands for the command line, DIR for the program folder
// and FILES/ for the data folder.
constexpr char kTotals[] =
    "\r\rFälle: 63\rCase-Mix-Index: 4.690\rInlier: 55\rKurzlieger (unter der unteren "
    "Grenzverweildauer): 2\rLanglieger (über der oberen Grenzverweildauer): 6";
// The header line decides whether a file is read as findings at all; a file that begins with other
// columns is turned down.
constexpr char kFindingsHeader[] = "case_id,line,field,value,check,severity,note\r\n";

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. from must not be empty: an empty text is found at every position and the
// loop would never end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(FormModel, EachOutcomeShowsItsMessage) {
  using K = FormMessage::Kind;
  const std::string totals = kTotals;
  // Three rows about two cases: C1 has an error and a warning, and the case "C,2" has one warning.
  // That gives the expected 2 cases, 1 error and 2 warnings. The last row also has a comma,
  // doubled quotes and a line end within quotes, so a reader that split at plain commas or lines
  // would count wrongly.
  const std::string findings =
      std::string(kFindingsHeader) +
      "C1,3,Age,abc,AGE_NUMBER,error,read as 0\r\n"
      "C1,3,Sex,3,SEX_CHOICE,warning,used as given\r\n"
      "\"C,2\",9,Note,\"a \"\"quoted\"\"\r\nvalue\",X,warning,used as given\r\n";
  // With neither a case identifier nor a line, the row is about the whole run. It counts as an
  // error but not as a case, so the message speaks of 0 cases with 1 error and adds the row's own
  // text.
  const std::string run_level =
      std::string(kFindingsHeader) +
      ",,CostWeightVersion,6.1,CW_VERSION,error,drg.inx holds 3_1 3.1 4.1 5.1 6.0\r\n";
  const std::string finished = "Gruppierung beendet!";
  const std::string warned = "Gruppierung beendet, aber korval warnt:\r";
  const std::string summary =
      "korval: 63 cases read, 63 result lines written, 0 not groupable, "
      "0 cases with findings: FILES/a_drg.txt\n";
  // Fifteen warnings against a limit of twelve: the message must show w1 to w12 and then say that
  // 15 - 12 = 3 lines follow.
  const std::string fifteen = [] {
    std::string lines;
    for (int i = 1; i <= 15; ++i) lines += "korval: warning: w" + std::to_string(i) + "\n";
    return lines;
  }();
  const std::string twelve_shown = [] {
    std::string lines;
    for (int i = 1; i <= 12; ++i) lines += "korval: warning: w" + std::to_string(i) + "\r";
    return lines + "(3 weitere Zeilen)";
  }();
  const std::string missing =
      "3M-Grouper Output-Dateinicht gefunden. \rKontrollieren Sie den Pfad in DIRkorval.ini "
      "\rund starten Sie Korvalen neu!";

  // stub is the text for stub.txt, in which RESULT stands for a kept result file. error_output is
  // what the engine writes to standard error, and a null findings means that no findings file is
  // written. The rows of 127 and 128 bytes mark the bound below which a file does not count as a
  // result.
  const struct {
    const char* name;
    std::string stub, error_output;
    const std::string* findings;
    K kind;
    std::string message;
    bool result_viewable;
  } cases[] = {
      {"a result file: totals", "result_from=RESULT", "", nullptr, K::kInformation,
       finished + totals, true},
      {"the summary line is not repeated", "result_from=RESULT", summary, nullptr, K::kInformation,
       finished + totals, true},
      {"no result file but 128 bytes: no totals", "size=128", "", nullptr, K::kInformation,
       finished, true},
      // Before, an empty input read as a run where all was well.
      {"a warning comes first", "result_from=RESULT",
       "korval: warning: FILES/a.dat holds no MEDSTAT case record \"MB\"\r\n" + summary, nullptr,
       K::kWarning,
       warned + "korval: warning: FILES/a.dat holds no MEDSTAT case record \"MB\"" + totals, true},
      {"findings, counted by the engine", "result_from=RESULT",
       "korval: 2 cases with findings (1 errors, 2 warnings): FILES/a_drg_findings.csv\n" + summary,
       &findings, K::kWarning,
       finished + totals +
           "\r\rBefunde zu 2 Fällen (1 Fehler, 2 Warnungen):\rFILES/a_drg_findings.csv",
       true},
      {"findings without the engine's line: counted in the file", "result_from=RESULT", "",
       &findings, K::kWarning,
       finished + totals +
           "\r\rBefunde zu 2 Fällen (1 Fehler, 2 Warnungen):\rFILES/a_drg_findings.csv",
       true},
      {"a finding about the whole run", "result_from=RESULT",
       "korval: warning: cost-weight version \"6.1\" has no rows in drg.inx\n", &run_level,
       K::kWarning,
       warned + "korval: warning: cost-weight version \"6.1\" has no rows in drg.inx" + totals +
           "\r\rBefunde zu 0 Fällen (1 Fehler, 0 Warnungen):\rFILES/a_drg_findings.csv\rzum "
           "ganzen Lauf: CostWeightVersion \"6.1\": drg.inx holds 3_1 3.1 4.1 5.1 6.0",
       true},
      {"many warnings: the first twelve", "result_from=RESULT", fifteen, nullptr, K::kWarning,
       warned + twelve_shown + totals, true},
      // Before, only the exit code was shown.
      {"a stop shows its reason", "size=-1\nexit=1",
       "korval: cannot open the input file \"FILES/a.dat\" (No such file or directory)\n", nullptr,
       K::kError,
       "Gruppierung fehlgeschlagen:\rkorval: cannot open the input file \"FILES/a.dat\" (No such "
       "file or directory)\r\rCMD",
       false},
      {"a stop after a warning", "size=4096\nexit=1",
       "korval: warning: w\r\nkorval: the grouper left no output in FILES/a.gro\r\n", nullptr,
       K::kError,
       "Gruppierung fehlgeschlagen:\rkorval: warning: w\rkorval: the grouper left no output in "
       "FILES/a.gro\r\rCMD",
       false},
      {"a stop without a reason", "size=4096\nexit=3", "", nullptr, K::kError,
       "Gruppierung fehlgeschlagen: korval endete mit Exit-Code 3.\rCMD", false},
      {"no result", "size=-1", "", nullptr, K::kInformation, missing, false},
      {"a result of 127 bytes, with a warning", "size=127", "korval: warning: w\n", nullptr,
       K::kInformation, missing + "\r\rkorval meldet:\rkorval: warning: w", false},
  };
  const std::string result = test::TestDataDir() + "data_check/medstat_long_6.0_1.11.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bench for each row: a result or findings file left by the row before would otherwise
    // change the outcome.
    Bench bench;
    // The slash is part of the placeholder because the folder's path already ends with its own.
    auto filled = [&](const std::string& text) {
      return Replaced(text, "FILES/", bench.data.path());
    };
    std::string stub = Replaced(c.stub, "RESULT", result) + "\n";
    WriteFile(bench.prog / "stderr.txt", filled(c.error_output));
    stub += "stderr_from=" + (bench.prog / "stderr.txt") + "\n";
    if (c.findings != nullptr) {
      WriteFile(bench.prog / "findings.csv", *c.findings);
      stub += "findings_from=" + (bench.prog / "findings.csv") + "\n";
    }
    bench.Stub(stub);
    bench.Choose("a.dat");
    const FormMessage message = bench.Run();
    // CMD can be filled in only after the run, when CommandLine gives the line that was started.
    std::string expected = Replaced(filled(c.message), "CMD", bench.model.CommandLine());
    expected = Replaced(expected, "DIR", bench.prog.path());
    EXPECT_EQ(message.text, expected);
    EXPECT_EQ(message.kind, c.kind);
    EXPECT_EQ(bench.model.View(kBtnViewDest).enabled, c.result_viewable);
    // Findings alone are not enough: the button needs a usable result as well.
    EXPECT_EQ(bench.model.View(kBtnViewFindings).enabled,
              c.result_viewable && c.findings != nullptr);
  }
}

TEST(FormModel, AnEngineThatCannotBeStartedIsAGroupererror) {
  Bench bench;
  test::TempDir empty;
  // A second model on an empty program folder, so there is no engine to start. The bench serves
  // only for its data folder.
  FormModel model(KorvalenerForm(), {}, empty.path());
  model.FileChosen(bench.data / "a.dat", kFilterBfs);
  // The click itself reports nothing. That the program could not be started comes out in the
  // message of FinishRun, so callers have to finish this run like any other.
  ASSERT_FALSE(model.Click(kStartBtn, [] {}).has_value());
  const FormMessage message = model.FinishRun();
  EXPECT_EQ(message.kind, FormMessage::Kind::kError);
  EXPECT_EQ(message.text, "Groupererror:\r" + model.CommandLine());
}

// The real engine in a temporary program folder, as the window starts it.
TEST(FormModel, RealEngineGroupsTheLongSampleAsOnTheCommandLine) {
  Bench bench;
  test::InstallBundledEngine(bench.prog);
  WriteFile(bench.data / "long.dat", ReadFile(test::SourceDir() + "data/samples/medstat_long.dat"));
  bench.Choose("long.dat");
  const FormMessage message = bench.Run();
  // Three of the sample's cases carry an age that their dates do not give: three findings, and
  // the window names them.
  EXPECT_EQ(message.kind, FormMessage::Kind::kWarning) << message.text;
  // kTotals fits here because the rows above took their totals from the kept result of this same
  // sample.
  EXPECT_EQ(message.text, std::string("Gruppierung beendet!") + kTotals +
                              "\r\rBefunde zu 3 F\xC3\xA4llen (0 Fehler, 3 Warnungen):\r" +
                              (bench.data / "long_drg_findings.csv"));
  // The form as loaded gives -cw=6.0 and -grouper=1.11 without a language, the options the kept
  // file was made with, so the two must agree byte for byte.
  EXPECT_EQ(ReadFile(bench.data / "long_drg.txt"),
            ReadFile(test::TestDataDir() + "data_check/medstat_long_6.0_1.11.txt"));
  EXPECT_NE(ReadFile(bench.model.ReportFileName()).find("<svg"), std::string::npos);
}

TEST(FormModel, RealEngineOnAnEmptyInputWarns) {
  Bench bench;
  test::InstallBundledEngine(bench.prog);
  WriteFile(bench.data / "empty.dat", "");
  bench.Choose("empty.dat");
  const FormMessage message = bench.Run();
  // An empty input is no failed run: it ends with a result that can be shown, and only the warning
  // tells the user that no case was read.
  EXPECT_EQ(message.kind, FormMessage::Kind::kWarning);
  // rfind with position 0 tests the start of the text only. The rest holds a path that differs
  // from run to run.
  EXPECT_EQ(message.text.rfind("Gruppierung beendet, aber korval warnt:\rkorval: warning: ", 0), 0u)
      << message.text;
  EXPECT_NE(message.text.find("holds no MEDSTAT case record"), std::string::npos) << message.text;
}

// A run that took the oldest catalogue because no -cw was given (a command line of the user's,
// not the window's, which always names one): the window's outcome shows the engine's warning
// and the finding about the whole run.
TEST(FormModel, OutcomeOfARealRunWithoutCwNamesTheVersionUsed) {
  TempDir prog, data;
  std::filesystem::current_path(prog.path());  // as the window makes its folder the current one
  const std::string korval = test::InstallBundledEngine(prog);
  WriteFile(data / "long.dat", ReadFile(test::SourceDir() + "data/samples/medstat_long.dat"));
  const test::ProcessResult p = test::RunProgram(
      {korval, "-infile=" + (data / "long.dat"), "-informat=MS", "-grouper=1.11"}, prog.path());
  ASSERT_EQ(p.exit_code, 0) << p.err;
  // The engine was run through RunProgram and not through a form, so the end of the process is
  // filled in by hand. JudgeRun then gets the real error output and the real files.
  ProcessEnd end;
  end.started = end.exited = true;
  // "CMD" is a mere filler: the command line shows up in messages of failed runs, and this run
  // ended well.
  const RunOutcome outcome = JudgeRun(end, p.err, "CMD", prog.path(), data / "long_drg.txt");
  EXPECT_EQ(outcome.message.kind, FormMessage::Kind::kWarning);
  // The warning must come directly after the heading and be closed by a line end, which a test for
  // its start shows and a plain search would not.
  EXPECT_EQ(outcome.message.text.rfind("Gruppierung beendet, aber korval warnt:\rkorval: warning: "
                                       "no -cw given: cost-weight version 3_1 (the oldest "
                                       "catalogue) was used\r",
                                       0),
            0u)
      << outcome.message.text;
  // A finding about the run is shown as its field, its value in quotes and its note.
  EXPECT_NE(outcome.message.text.find("\rzum ganzen Lauf: CostWeightVersion \"3_1\": no -cw given"),
            std::string::npos)
      << outcome.message.text;
  EXPECT_EQ(outcome.findings_file, data / "long_drg_findings.csv");
}

TEST(FindingsFile, ReadsQuotedFieldsLineEndsAndRunRows) {
  // Figures worth following: in the quoted rows both belong to the case "A,1", so cases is 1, and
  // the last row counts although it has no line end. In the guarded rows '=1+1 and =1+1 are the
  // same case once the apostrophe is off, and the 2 warnings are the second row plus the row about
  // the run.
  const struct {
    const char* name;
    std::string text;
    bool read;
    std::int64_t cases, errors, warnings;
    std::vector<std::string> about_the_run;
  } cases[] = {
      {"header only", kFindingsHeader, true, 0, 0, 0, {}},
      {"LF line ends, byte order mark",
       "\xEF\xBB\xBF"
       "case_id,line,field,value,check,severity,note\nA,1,Age,x,C,error,n\nB,2,Sex,9,C,warning,n\n",
       true,
       2,
       1,
       1,
       {}},
      {"comma, quote and line end in quotes",
       std::string(kFindingsHeader) +
           "\"A,1\",1,Age,\"x\"\"y\r\nz\",C,error,\"n, m\"\r\n\"A,1\",2,Sex,9,C,warning,n",
       true,
       1,
       1,
       1,
       {}},
      {"a run row",
       std::string(kFindingsHeader) + ",,CostWeightVersion,7,C,error,none\r\n",
       true,
       0,
       1,
       0,
       {"CostWeightVersion \"7\": none"}},
      // The texts as the input had them, the file's guard against formulas taken off: one case.
      {"texts guarded against formulas",
       std::string(kFindingsHeader) +
           "\r\n'=1+1,1,Age,'-x,C,error,n\r\n=1+1,2,Sex,9,C,warning,n\r\n,,'@f,'+v,C,warning,'=n\r\n",
       true,
       1,
       1,
       2,
       {"@f \"+v\": =n"}},
      {"no findings file", "this,is,other\r\n", false, 0, 0, 0, {}},
      {"empty", "", false, 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "f.csv", c.text);
    const std::optional<FindingsSummary> summary = ReadFindingsFile(dir / "f.csv");
    // ASSERT stops the whole test on a mismatch, so below this line the optional is empty only
    // where the row expects that, and the loop goes on without reading it.
    ASSERT_EQ(summary.has_value(), c.read);
    if (!summary) continue;
    EXPECT_EQ(summary->cases, c.cases);
    EXPECT_EQ(summary->errors, c.errors);
    EXPECT_EQ(summary->warnings, c.warnings);
    EXPECT_EQ(summary->about_the_run, c.about_the_run);
  }
  // A file that is not there gives no summary, which callers can tell apart from a summary with
  // zero findings. The temporary folder lasts until the end of this statement, so it is the file
  // that does not exist and not the folder.
  EXPECT_FALSE(ReadFindingsFile(TempDir() / "none.csv").has_value());
}

// The cases of a findings file counted as the engine counts them (a case without identifier is
// a case; a later case with an identifier seen before counts apart) or by identifier, as
// korvalcheck does; a row that is no finding ends the count.
TEST(FindingsFile, CountsCasesAsTheEngineOrByIdentifier) {
  // The two ways of counting part where a case has no identifier (1 against 0) and where an
  // identifier comes twice (2 against 1). A record before the first case belongs to no case in
  // either, yet its row still counts. In the last entry the row of B has three fields only, so
  // reading stops with what A gave and the file is not turned down.
  const struct {
    const char* name;
    std::string rows;
    std::int64_t engine_cases, id_cases, rows_read;
  } cases[] = {
      {"one case, two rows", "A,1,Age,x,C,error,n\r\nA,1,Sex,9,C,warning,n\r\n", 1, 1, 2},
      {"a case without identifier", ",4,CaseId,,CASE_EMPTY,error,n\r\n", 1, 0, 1},
      {"a record before the first case", ",1,Record,MD,RECORD_BEFORE_MB,warning,n\r\n", 0, 0, 1},
      {"an identifier twice",
       "A,1,Age,x,C,error,n\r\nA,2,CaseId,A,CASE_ID_TWICE,warning,n\r\n", 2, 1, 2},
      {"a row that is no finding ends the count", "A,1,Age,x,C,error,n\r\nB,2,Age\r\n", 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "f.csv", kFindingsHeader + c.rows);
    // The same file is read once for each way of counting, so a difference can come only from the
    // count and not from the rows.
    const auto engine = ReadFindingsFile(dir / "f.csv", FindingCases::kAsTheEngineCounts);
    const auto ids = ReadFindingsFile(dir / "f.csv", FindingCases::kByCaseId);
    ASSERT_TRUE(engine.has_value() && ids.has_value());
    EXPECT_EQ(engine->cases, c.engine_cases);
    EXPECT_EQ(ids->cases, c.id_cases);
    // Each row read is either an error or a warning here, so their sum is the number of rows taken
    // before the reading ended.
    EXPECT_EQ(engine->errors + engine->warnings, c.rows_read);
  }
}

// The window's figures of a run's findings are those of the findings file; the engine's line on
// standard error is not read for them (before, the window matched its wording).
TEST(FormModel, TheFindingsFiguresComeFromTheFindingsFile) {
  TempDir prog, data;
  // No engine runs in this test. Both files are laid down by hand under the names that JudgeRun
  // expects beside each other.
  WriteFile(data / "a_drg.txt",
            ReadFile(test::TestDataDir() + "data_check/medstat_long_6.0_1.11.txt"));
  WriteFile(data / "a_drg_findings.csv",
            std::string(kFindingsHeader) + "C1,3,Age,abc,AGE_NUMBER,error,read as 0\r\n");
  ProcessEnd end;
  end.started = end.exited = true;
  // Its figures contradict the file on purpose: 7, 5 and 9 here against 1 case, 1 error and 0
  // warnings there. The figures in the message thus tell which source was read.
  const std::string line =
      "korval: 7 cases with findings (5 errors, 9 warnings): " + (data / "a_drg_findings.csv");
  const RunOutcome outcome = JudgeRun(end, line + "\n", "CMD", prog.path(), data / "a_drg.txt");
  EXPECT_NE(outcome.message.text.find("Befunde zu 1 Fall (1 Fehler, 0 Warnungen):"),
            std::string::npos)
      << outcome.message.text;
  // The engine's line must not turn up as a quoted warning either.
  EXPECT_EQ(outcome.message.text.find("7 cases"), std::string::npos) << outcome.message.text;
}

// The check button: korvalcheck beside the engine, with the rule files of its folder, on the
// chosen SpiGes file; its findings open with the findings button.
TEST(FormModel, TheCheckButtonRunsTheOfficesRulesOnASpigesFile) {
  Bench bench;
  test::InstallProgram("korvalcheck", bench.prog);
  std::string sample = ReadFile(test::TestDataDir() + "spiges/sample.xml");
  const std::string zusatz = "diagnose_zusatz=\"L0311\"";
  // This one changed attribute is what the rule in the test's rule file later reports. Should the
  // sample no longer contain the text, find gives npos and replace throws std::out_of_range, so
  // the test cannot go on with an unchanged sample.
  sample.replace(sample.find(zusatz), zusatz.size(), "diagnose_zusatz=\"L0312\"");
  WriteFile(bench.data / "changed.xml", sample);
  WriteFile(bench.data / "cases.dat", ReadFile(test::SourceDir() + "data/samples/medstat_long.dat"));

  bench.Choose("cases.dat");
  EXPECT_FALSE(bench.model.View(kCheckBtn).enabled);  // the rules read SpiGes files only
  bench.Choose("changed.xml", kFilterSpiges);
  EXPECT_TRUE(bench.model.View(kCheckBtn).enabled);
  // One check from click to message. Both start buttons must be off meanwhile, since the form has
  // only one run at a time, and the callback must have been called by the time FinishRun returns.
  auto check = [&bench] {
    bool ended = false;
    const std::optional<FormMessage> refused = bench.model.Click(kCheckBtn, [&ended] { ended = true; });
    EXPECT_FALSE(refused.has_value());
    EXPECT_TRUE(bench.model.Running());
    EXPECT_FALSE(bench.model.View(kStartBtn).enabled);
    EXPECT_FALSE(bench.model.View(kCheckBtn).enabled);
    const FormMessage message = bench.model.FinishRun();
    EXPECT_TRUE(ended);
    return message;
  };

  // No rule file beside korvalcheck: its reason, and the command line.
  const FormMessage none = check();
  EXPECT_EQ(none.kind, FormMessage::Kind::kError);
  const std::string findings = bench.data / "changed_check_findings.csv";
  // The program is named without its folder, as korval is in the grouping command line, while the
  // findings and input paths are full and quoted.
  const std::string command =
      "korvalcheck \"--findings=" + findings + "\" \"" + (bench.data / "changed.xml") + "\"";
  EXPECT_EQ(bench.model.CommandLine(), command);
  EXPECT_NE(none.text.find("Prüfung fehlgeschlagen:\rkorvalcheck: no rule file"), std::string::npos)
      << none.text;
  EXPECT_NE(none.text.find(command), std::string::npos) << none.text;
  // A check that failed offers no findings, although the name of the file was already on its
  // command line.
  EXPECT_FALSE(bench.model.View(kBtnViewFindings).enabled);

  // The rules folder appears only now, and the same form is used again: korvalcheck looks for its
  // rules at each run, so no restart is needed.
  std::filesystem::create_directories(bench.prog / "rules");
  WriteFile(bench.prog / "rules/kv_rules.csv", ReadFile(test::TestDataDir() + "check/kv_rules.csv"));
  const FormMessage found = check();
  EXPECT_EQ(found.kind, FormMessage::Kind::kWarning);
  // The wording follows the numbers: "1 Fall" and "1 Warnung" in the singular, where other tests
  // expect "Fällen" and "Warnungen".
  EXPECT_EQ(found.text, "Prüfung beendet!\r\rBefunde zu 1 Fall (0 Fehler, 1 Warnung):\r" + findings);
  EXPECT_EQ(bench.model.FindingsFileName(), findings);
  EXPECT_TRUE(bench.model.View(kBtnViewFindings).enabled);
  EXPECT_TRUE(bench.model.View(kCheckBtn).enabled);
  EXPECT_TRUE(ReadFile(findings).find(",KV_RULE9001,warning,") != std::string::npos);

  // A rule that cannot run is counted apart from the findings.
  const std::string rules = ReadFile(test::TestDataDir() + "check/kv_rules.csv");
  // A second rule file beside the first. Its header is the first line of kv_rules.csv, cut at the
  // line end, so the columns of the added rule match. The first file stays in place, which is why
  // its one warning is still expected.
  WriteFile(bench.prog / "rules/more.csv",
            rules.substr(0, rules.find("\r\n")) +
                "\r\nKV_RULE9901;9901;;ADMINISTRATIVES;adm;error;;EXISTS (SELECT 1 FROM "
                "[CO_UNITS_STAGING u]);;;;;;;;;;\r\n");
  const FormMessage with_one_not_run = check();
  // The figures in brackets are the same as in the check before; the rule that did not run only
  // adds a line of its own.
  EXPECT_NE(with_one_not_run.text.find("(0 Fehler, 1 Warnung)\rNicht geprüft: 1 Regel"),
            std::string::npos)
      << with_one_not_run.text;
}

}  // namespace
}  // namespace korval
