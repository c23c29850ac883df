// korvalcheck end to end: the real program in a temporary folder on the SpiGes sample and small
// files made for each rule, its findings file, summary, exit codes and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/check/check_test_support.h"

namespace korval {
namespace {

using test::ProcessResult;
using test::ReadFile;
using test::RuleFileText;
using test::RunProgram;
using test::TempDir;
using test::TestRule;
using test::WriteFile;

std::string Program() { return test::BinDir() + "korvalcheck"; }
std::string Sample() { return ReadFile(test::TestDataDir() + "spiges/sample.xml"); }
// Read from the test data on each call, so a test can compare the copy in its folder with the
// untouched text after a run. The file holds three rules, KV_RULE9001 to KV_RULE9003.
std::string OurRules() { return ReadFile(test::TestDataDir() + "check/kv_rules.csv"); }

// `text` with its first `from` replaced by `to` (the test fails when there is none).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. The
  // test below it keeps replace from throwing on npos; the text then comes back unchanged with the
  // failure already recorded.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The tests compare whole findings files built from this line, so a change of a column's name or
// place shows up in nearly each of them.
constexpr const char* kHeader = "case_id,line,field,value,check,severity,note";

// Guards the baseline of the tests that change the sample: whatever fires there comes from the
// change. A check without findings still writes its file, holding just the header, under a name
// made from the input's: sample.xml gives sample_check_findings.csv.
TEST(Korvalcheck, OnTheSampleNoneOfTheOwnRulesFires) {
  TempDir dir;
  WriteFile(dir / "sample.xml", Sample());
  WriteFile(dir / "rules.csv", OurRules());
  const ProcessResult r = RunProgram({Program(), "--rules=rules.csv", "sample.xml"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir / "sample_check_findings.csv"), std::string(kHeader) + "\r\n");
  EXPECT_NE(r.out.find("Rules: 3 rules in 1 file: 3 run, 0 not run"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Findings: 0 findings (0 errors, 0 warnings) in 0 cases"), std::string::npos)
      << r.out;
}

// Each rule fires on exactly the cases changed for it, with its values and message.
TEST(Korvalcheck, EachRuleFiresOnExactlyItsCases) {
  struct Row {
    std::string from, to;
    std::vector<std::string> findings;
  } rows[] = {
      {"diagnose_zusatz=\"L0311\"",
       "diagnose_zusatz=\"L0312\"",
       {"K-1003,32,\"DIAGNOSE: diagnose_id, diagnose_kode, diagnose_zusatz\",\"5, B956, L0312\","
        "KV_RULE9001,warning,\"Der Zusatz verweist auf einen Kode, der im Fall nicht vorkommt. "
        "(DIAGNOSE_ID = 5, DIAGNOSE_KODE = B956, DIAGNOSE_ZUSATZ = L0312)\""}},
      {"behandlung_id=\"3\" behandlung_chop=\"8872\"",
       "behandlung_id=\"2\" behandlung_chop=\"8872\"",
       {"K-1001,16,\"ADMINISTRATIVES: abc_fall; BEHANDLUNG: behandlung_id, behandlung_chop\","
        "\"A, 2, 360610\",KV_RULE9002,error,\"Die Behandlungsnummer kommt in diesem Fall mehr als "
        "einmal vor. (ABC_FALL = A, BEHANDLUNG_ID = 2, BEHANDLUNG_CHOP = 360610)\"",
        "K-1001,17,\"ADMINISTRATIVES: abc_fall; BEHANDLUNG: behandlung_id, behandlung_chop\","
        "\"A, 2, 8872\",KV_RULE9002,error,\"Die Behandlungsnummer kommt in diesem Fall mehr als "
        "einmal vor. (ABC_FALL = A, BEHANDLUNG_ID = 2, BEHANDLUNG_CHOP = 8872)\""}},
      {"austrittsdatum=\"2024051510\"",
       "austrittsdatum=\"2024062010\"",
       {"K-1002,21,\"ADMINISTRATIVES: eintrittsdatum, austrittsdatum; NEUGEBORENE: "
        "geburtsgewicht\",\"2024051206, 2024062010, 3420\",KV_RULE9003,warning,\"Geburt mit "
        "normalem Geburtsgewicht und mehr als 30 Tagen Aufenthalt: bitte prüfen. (EINTRITTSDATUM "
        "= 2024051206, AUSTRITTSDATUM = 2024062010, GEBURTSGEWICHT = 3420)\""}},
  };
  for (const Row& row : rows) {
    TempDir dir;
    WriteFile(dir / "changed.xml", Replaced(Sample(), row.from, row.to));
    WriteFile(dir / "rules.csv", OurRules());
    const ProcessResult r = RunProgram({Program(), "--rules=rules.csv", "changed.xml"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << row.to << ": " << r.err;
    std::string expected = std::string(kHeader) + "\r\n";
    for (const std::string& f : row.findings) expected += f + "\r\n";
    // The whole file is compared, not searched, so a finding too many, from another rule or on
    // another case, fails as surely as a missing one.
    EXPECT_EQ(ReadFile(dir / "changed_check_findings.csv"), expected) << row.to;
  }
}

// A rule of our own with texts in four languages: each language's message with its values, a
// language without a text in German, a placeholder that names no column as written, NULL empty.
TEST(Korvalcheck, WritesTheMessageInTheChosenLanguage) {
  TestRule rule("KV_RULE9101", "ADMINISTRATIVES", "adm", "adm.UV_ALTER > 60");
  // The three placeholders take different ways: the first has a value, the second is written in
  // other letter case and stands for a NULL, and the third has an alias that the rule does not
  // define. The NULL keeps its place in the value column, hence "67, " with nothing after the
  // comma; the third adds neither a field nor a value.
  rule.message_de = "ALTER = [adm.UV_ALTER], IPS = [ADM.uv_aufenthalt_ips], X = [grp.LOS]";
  rule.short_de = "Alter über 60";
  // The French and Italian messages name one column only, so their findings list a single field
  // and value and need no quotes around them.
  rule.message_fr = "ÂGE = [adm.UV_ALTER]";
  rule.short_fr = "Âge au-delà de 60";
  rule.message_it = "ETÀ = [adm.UV_ALTER]";
  rule.short_it = "Età oltre 60";
  // English gets a short text but no message. The expected finding therefore joins the English
  // short text with the German message: each of the two texts falls back to German on its own.
  rule.short_en = "Age above 60";
  // The lower-case i checks that the language letter is taken in either case.
  struct Row {
    const char* language;
    const char* finding;
  } rows[] = {
      {"D",
       "K-1001,9,\"ADMINISTRATIVES: alter, aufenthalt_ips\",\"67, \",KV_RULE9101,error,"
       "\"Alter über 60 (ALTER = 67, IPS = , X = [grp.LOS])\""},
      {"F", "K-1001,9,ADMINISTRATIVES: alter,67,KV_RULE9101,error,Âge au-delà de 60 (ÂGE = 67)"},
      {"i", "K-1001,9,ADMINISTRATIVES: alter,67,KV_RULE9101,error,Età oltre 60 (ETÀ = 67)"},
      {"E",
       "K-1001,9,\"ADMINISTRATIVES: alter, aufenthalt_ips\",\"67, \",KV_RULE9101,error,"
       "\"Age above 60 (ALTER = 67, IPS = , X = [grp.LOS])\""},
  };
  for (const Row& row : rows) {
    TempDir dir;
    WriteFile(dir / "sample.xml", Sample());
    WriteFile(dir / "rules.csv", RuleFileText({rule}));
    const ProcessResult r =
        RunProgram({Program(), "--rules=rules.csv", std::string("--language=") + row.language,
                    "--findings=out.csv", "sample.xml"},
                   dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.csv"), std::string(kHeader) + "\r\n" + row.finding + "\r\n")
        << row.language;
    // Expected for each language, also for French and Italian, whose messages do not hold the
    // placeholder: the summary reports it for the rule, not for the message that was chosen.
    EXPECT_NE(r.out.find("KV_RULE9101 [grp.LOS]"), std::string::npos) << r.out;
  }
}

// Rules that cannot run, or break a bound, are listed with their reason, in the summary and in
// the findings file, while the others run; --strict makes them an error.
TEST(Korvalcheck, NamesEveryRuleNotRunWhileTheOthersRun) {
  // Nine copies of one table joined without a real condition: the count has to go through the
  // ninth power of its rows, so ten rows would already make 1,000,000,000 combinations. That
  // cannot end within the one second allowed below, and the data stays small.
  const std::string cross =
      "(SELECT COUNT(*) FROM [DIAGNOSE a] JOIN [DIAGNOSE b] ON 1=1 JOIN "
      "[DIAGNOSE c] ON 1=1 JOIN [DIAGNOSE d] ON 1=1 JOIN [DIAGNOSE e] ON 1=1 "
      "JOIN [DIAGNOSE f] ON 1=1 JOIN [DIAGNOSE g] ON 1=1 JOIN [DIAGNOSE h] ON "
      "1=1 JOIN [DIAGNOSE i] ON 1=1) > 0";
  // Most of these are refused for a word, a function, a table or a character in their text.
  // KV_RULE9207 is stopped by the time bound, and KV_RULE9209 ends with SQLite's own message for a
  // pattern longer than its limit.
  const std::vector<TestRule> bad = {
      {"KV_RULE9201", "ADMINISTRATIVES", "adm", "EXISTS (SELECT 1 FROM [CO_UNITS_STAGING u])"},
      {"KV_RULE9202", "ADMINISTRATIVES", "adm", "adm.UV_ALTER >> 1"},
      {"KV_RULE9203", "ADMINISTRATIVES", "adm", "adm.UV_ALTER = 1 OR 1 = (DELETE FROM DIAGNOSE)"},
      {"KV_RULE9204", "ADMINISTRATIVES", "adm", "ATTACH DATABASE 'other.db' AS other"},
      {"KV_RULE9205", "ADMINISTRATIVES", "adm", "PRAGMA query_only = OFF"},
      {"KV_RULE9206", "ADMINISTRATIVES", "adm", "load_extension('./x.so') IS NULL"},
      {"KV_RULE9207", "ADMINISTRATIVES", "adm", cross},
      {"KV_RULE9208", "ADMINISTRATIVES", "adm", "adm.UV_ALTER > 1; DROP TABLE DIAGNOSE"},
      {"KV_RULE9209", "ADMINISTRATIVES", "adm",
       "adm.UV_ALTER LIKE '" + std::string(12000, '%') + "'"},
  };
  TempDir dir;
  // Gives a good rule something to find, so that the test can tell rules that ran from rules that
  // were merely counted as run.
  WriteFile(dir / "changed.xml", Replaced(Sample(), "behandlung_id=\"3\" behandlung_chop=\"8872\"",
                                          "behandlung_id=\"2\" behandlung_chop=\"8872\""));
  WriteFile(dir / "rules.csv", OurRules());
  WriteFile(dir / "bad.csv", RuleFileText(bad));
  // The option --rules may be repeated, and the files add up: 3 rules and 9 rules make the 12 of
  // the summary.
  const std::vector<std::string> command = {Program(), "--rules=rules.csv", "--rules=bad.csv",
                                            "--rule-seconds=1", "changed.xml"};
  const ProcessResult r = RunProgram(command, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Rules: 12 rules in 2 files: 3 run, 9 not run"), std::string::npos) << r.out;
  const std::string findings = ReadFile(dir / "changed_check_findings.csv");
  EXPECT_NE(findings.find("K-1001,16,"), std::string::npos) << findings;
  EXPECT_NE(findings.find("K-1001,17,"), std::string::npos) << findings;
  // Parts of the reasons, one for each rule above. The position in KV_RULE9202 counts from 1
  // within the where clause: "adm.UV_ALTER" takes 12 characters, the space is the 13th, and the
  // second '>' is the 15th.
  const std::pair<const char*, const char*> reasons[] = {
      {"KV_RULE9201", "reads the table CO_UNITS_STAGING, a table of the office's platform"},
      {"KV_RULE9202", "'>' where a value belongs (where clause, character 15)"},
      {"KV_RULE9203", "the word DELETE writes or administers a database: a rule may only read"},
      {"KV_RULE9204", "the word ATTACH writes"},
      {"KV_RULE9205", "the word PRAGMA writes"},
      {"KV_RULE9206", "the function load_extension reaches beyond the data"},
      {"KV_RULE9207", "ran longer than the bound of 1 s per rule"},
      {"KV_RULE9208", "a ';' ends the statement: one statement per rule"},
      {"KV_RULE9209", "LIKE or GLOB pattern too complex"},
  };
  for (const auto& [name, reason] : reasons) {
    // A rule not run belongs to no case and no line, so its row starts with two empty columns; the
    // table stands in the field column and the rule's name in the value column. The severity here
    // is the one without --strict, whatever the rule's own severity says.
    const std::string row = std::string(",,ADMINISTRATIVES,") + name + ",RULE_NOT_RUN,warning,";
    const std::size_t at = findings.find(row);
    // Has to stop the test here, because substr would throw on npos.
    ASSERT_NE(at, std::string::npos) << name << "\n" << findings;
    // Cuts out this one row, so that a reason given for another rule cannot satisfy the check.
    const std::string line = findings.substr(at, findings.find("\r\n", at) - at);
    EXPECT_NE(line.find(reason), std::string::npos) << line;
    EXPECT_NE(r.out.find(name), std::string::npos) << name;
  }
  // --strict: the same outputs, the rules not run as errors, exit code 1.
  std::vector<std::string> strict = command;
  // Goes in at index 1, behind the program's path, which must stay first. The run uses the same
  // folder and replaces the findings file of the run before, so the severity read below is that of
  // the strict run.
  strict.insert(strict.begin() + 1, "--strict");
  const ProcessResult s = RunProgram(strict, dir.path());
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_EQ(s.err, "korvalcheck: 9 rules were not run (--strict)\n");
  // The findings are written in spite of exit code 1: --strict changes the severity and the exit
  // code, not whether there is output.
  EXPECT_NE(ReadFile(dir / "changed_check_findings.csv").find(",KV_RULE9201,RULE_NOT_RUN,error,"),
            std::string::npos);
}

// A malformed rule file stops the check with file, line and reason; nothing is written.
TEST(Korvalcheck, StopsOnAMalformedRuleFile) {
  const std::string rules = OurRules();
  const std::string header = rules.substr(0, rules.find("\r\n"));
  const std::string first_rule = rules.substr(rules.find("\r\n") + 2);
  struct Row {
    std::string file;
    const char* message;
  } rows[] = {
      {Replaced(rules, "severity_level", "severity"),
       "rules.csv, line 1: not the header of a rule file: column 6 is 'severity' where "
       "'severity_level' belongs"},
      {header.substr(0, header.rfind(';')) + "\r\n" + first_rule,
       "rules.csv, line 1: not the header of a rule file: 17 columns where a rule file has 18 "
       "(missing: 'short_text_rm')"},
      {Replaced(rules, ";DIAGNOSE;dia;warning;;", ";DIAGNOSE;dia;warning;"),
       "rules.csv, line 2: 17 fields where a rule has 18 (a missing column, or a ';' too many)"},
      {Replaced(rules,
                "KV_RULE9002;9002;Behandlungsnummer im selben Fall mehrfach "
                "vergeben;BEHANDLUNG;beh;error",
                "KV_RULE9002;9002;Behandlungsnummer im selben Fall mehrfach "
                "vergeben;BEHANDLUNG;beh;Fehler"),
       "rules.csv, line 3: rule KV_RULE9002: the severity 'Fehler' is neither 'error' nor "
       "'warning'"},
      {Replaced(rules, "bitte prüfen",
                "bitte pr\xFC"
                "fen"),
       "rules.csv, line 4: not UTF-8 text (byte 0xFC)"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    WriteFile(dir / "sample.xml", Sample());
    WriteFile(dir / "rules.csv", row.file);
    // Asks for an HTML page as well, so that the listing of the folder below shows that neither
    // output was started.
    const ProcessResult r =
        RunProgram({Program(), "--rules=rules.csv", "--html=page.html", "sample.xml"}, dir.path());
    EXPECT_EQ(r.exit_code, 1) << row.message;
    // Compared as a whole, so that the message stays one line with file, line, reason and the note
    // that nothing was written.
    EXPECT_EQ(r.err, "korvalcheck: " + std::string(row.message) + "; nothing was written\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::FilesIn(dir.path()), (std::vector<std::string>{"rules.csv", "sample.xml"}));
  }
}

// Outputs never replace an input, however named; the check then writes nothing.
TEST(Korvalcheck, NeverWritesOverItsInputs) {
  // The first three rows aim an output at the rule file, the data file and a code list; the last
  // aims two outputs at each other. "./sample.xml" is a second spelling of sample.xml, so
  // comparing the names as text would not find the clash.
  struct Row {
    std::vector<std::string> options;
    const char* reason;
  } rows[] = {
      {{"--findings=rules.csv"}, "the findings file and the rule file are the same file"},
      {{"--findings=./sample.xml"}, "the findings file and the SpiGes file are the same file"},
      {{"--html=codes/CL_CL_tarif.csv", "--codes=codes"}, "the HTML page and the code list"},
      {{"--html=out.csv", "--findings=out.csv"},
       "the findings file and the HTML page are the same file"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    WriteFile(dir / "sample.xml", Sample());
    WriteFile(dir / "rules.csv", OurRules());
    // Made for each row, also where --codes is not given, so that the comparisons at the end of
    // the loop can be the same for all of them.
    std::filesystem::create_directories(dir / "codes");
    WriteFile(dir / "codes/CL_CL_tarif.csv", "VALUE\r\n1\r\n");
    std::vector<std::string> command = {Program(), "--rules=rules.csv"};
    command.insert(command.end(), row.options.begin(), row.options.end());
    command.push_back("sample.xml");
    const ProcessResult r = RunProgram(command, dir.path());
    EXPECT_EQ(r.exit_code, 1) << row.reason;
    EXPECT_NE(r.err.find(row.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; nothing was written"), std::string::npos) << r.err;
    // The message alone would not show that a file was left as it was, so the contents are read
    // back and compared.
    EXPECT_EQ(ReadFile(dir / "rules.csv"), OurRules());
    EXPECT_EQ(ReadFile(dir / "sample.xml"), Sample());
    EXPECT_EQ(ReadFile(dir / "codes/CL_CL_tarif.csv"), "VALUE\r\n1\r\n");
  }
}

// A wrong command line gives exit code 2, whereas a check that was started and failed gives 1 in
// the tests above. The message also points to --help.
TEST(Korvalcheck, RefusesAWrongCommandLine) {
  // The first string holds the options, with '|' between them where a row needs two; the second is
  // a part of the message expected.
  const char* const rows[][2] = {
      {"", "no SpiGes file named"},
      {"--language=R", "--language=R: the messages exist in D (German), F (French)"},
      {"--rule-seconds=0", "--rule-seconds=0: a number above 0"},
      {"--rule-memory=x", "--rule-memory=x: a number above 0"},
      {"--rules", "option --rules needs a value"},
      {"--bogus", "unknown option '--bogus'"},
      {"--findings=-|--xlsx=-",
       "--findings=-, --html=- and --xlsx=-: only one output can go to standard output"},
  };
  TempDir dir;
  WriteFile(dir / "sample.xml", Sample());
  WriteFile(dir / "rules.csv", OurRules());
  for (const auto& row : rows) {
    std::vector<std::string> command = {Program(), "--rules=rules.csv"};
    std::string options = row[0];
    // Splits the options at '|'. For "--findings=-|--xlsx=-" the bar is at index 12: the first
    // pass adds the 12 characters before it and erases 13, the second finds no bar, adds the rest
    // and erases up to the end. An empty string skips the loop, so no empty argument is passed.
    for (std::size_t at; !options.empty();
         options.erase(0, at == std::string::npos ? at : at + 1)) {
      at = options.find('|');
      command.push_back(options.substr(0, at));
    }
    // Only the first row goes without a data file, as that is its fault. In the row with a bare
    // --rules the name follows directly, and the message expected shows that it is not taken as
    // the option's value.
    if (std::string(row[1]) != "no SpiGes file named") command.push_back("sample.xml");
    const ProcessResult r = RunProgram(command, dir.path());
    EXPECT_EQ(r.exit_code, 2) << row[0];
    EXPECT_NE(r.err.find(row[1]), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(try korvalcheck --help)"), std::string::npos) << r.err;
  }
  // The rows share one folder, so a single look at the end covers all of them.
  EXPECT_EQ(test::FilesIn(dir.path()), (std::vector<std::string>{"rules.csv", "sample.xml"}));
  // No rule file named, and none beside the program.
  const ProcessResult none = RunProgram({Program(), "sample.xml"}, dir.path());
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_NE(none.err.find("no rule file: name one with --rules=FILE"), std::string::npos)
      << none.err;
}

TEST(Korvalcheck, StopsOnAFileThatIsNoSpigesFile) {
  TempDir dir;
  WriteFile(dir / "broken.xml", Replaced(Sample(), "</Fall>", "</Fal>"));
  WriteFile(dir / "rules.csv", OurRules());
  const ProcessResult r = RunProgram({Program(), "--rules=rules.csv", "broken.xml"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  // Only the start is compared; what follows is the detail of the XML error, which the test leaves
  // open.
  EXPECT_TRUE(r.err.starts_with("korvalcheck: broken.xml, line 18, column 5: not well-formed XML"))
      << r.err;
  EXPECT_EQ(test::FilesIn(dir.path()), (std::vector<std::string>{"broken.xml", "rules.csv"}));
}

TEST(Korvalcheck, WritesAnHtmlPageAndFindingsOnStandardOutput) {
  TempDir dir;
  WriteFile(dir / "changed.xml",
            Replaced(Sample(), "diagnose_zusatz=\"L0311\"", "diagnose_zusatz=\"L0312\""));
  WriteFile(dir / "rules.csv", OurRules());
  const ProcessResult r = RunProgram(
      {Program(), "--rules=rules.csv", "--html=check.html", "--findings=-", "changed.xml"},
      dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The findings replace the summary on standard output.
  EXPECT_TRUE(r.out.starts_with(std::string(kHeader) + "\r\nK-1003,32,")) << r.out;
  // With "-" the findings go to standard output instead of the file that would otherwise get the
  // default name, not in addition to it.
  EXPECT_FALSE(test::Exists(dir / "changed_check_findings.csv"));
  const std::string html = ReadFile(dir / "check.html");
  EXPECT_NE(html.find("<td>KV_RULE9001</td>"), std::string::npos);
  EXPECT_NE(html.find("DIAGNOSE_ZUSATZ = L0312"), std::string::npos);
  EXPECT_NE(html.find("3 rules in 1 file: 3 run, 0 not run"), std::string::npos);
}

TEST(Korvalcheck, ReadsCodeListsAndSaysWhatItFindsBesideItself) {
  TempDir dir;
  WriteFile(dir / "sample.xml", Sample());
  // Fires where the tariff is missing from the code list. The list below holds 2 and 3 while the
  // cases have 1, so the four cases of the sample give four findings.
  TestRule rule("KV_RULE9301", "ADMINISTRATIVES", "adm",
                "adm.UV_TARIF NOT IN (SELECT cl.VALUE FROM [CL_CL_tarif cl])");
  rule.message_de = "TARIF = [adm.UV_TARIF]";
  WriteFile(dir / "rules.csv", RuleFileText({rule}));
  std::filesystem::create_directories(dir / "codes");
  // Starts with a UTF-8 byte order mark, which must not become part of the first column's name, or
  // VALUE would not be found. The summary gives the list's name in capitals although the file's
  // name has small letters.
  WriteFile(dir / "codes/CL_CL_tarif.csv", "\xEF\xBB\xBFVALUE;TEXT_DE\r\n2;andere\r\n3;Reha\r\n");
  const ProcessResult r =
      RunProgram({Program(), "--rules=rules.csv", "--codes=codes", "sample.xml"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Code list CL_CL_TARIF: 2 rows"), std::string::npos) << r.out;
  // Every case of the sample has tarif 1.
  EXPECT_NE(r.out.find("KV_RULE9301      error           4"), std::string::npos) << r.out;
  // A code list without the column the rules read stops with its file and line.
  WriteFile(dir / "codes/CL_CL_tarif.csv", "CODE\r\n2\r\n");
  const ProcessResult bad =
      RunProgram({Program(), "--rules=rules.csv", "--codes=codes", "sample.xml"}, dir.path());
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("CL_CL_tarif.csv, line 1: no column VALUE"), std::string::npos) << bad.err;

  // Answered without a data file or a rule file being named, and with exit code 0. The line on
  // rule files needs a program folder that holds none, as does the test of the missing rule file
  // above.
  const ProcessResult version = RunProgram({Program(), "--version"}, dir.path());
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("korvalcheck (Korvalen ")) << version.out;
  EXPECT_NE(version.out.find("rule files: none in "), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("SQLite 3."), std::string::npos) << version.out;
  const ProcessResult help = RunProgram({Program(), "--help"}, dir.path());
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: korvalcheck")) << help.out;
}

}  // namespace
}  // namespace korval
