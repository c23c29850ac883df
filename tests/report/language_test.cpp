// One language per report: the findings' checks, fields, severities and notes in the report's
// German or French, from the table of the engine's checks, while the findings file stays as the
// engine wrote it.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/case_checks.h"
#include "engine/spiges_case.h"
#include "report/check_words.h"
#include "csv/findings_format.h"
#include "csv/findings_reader.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

// The checks of a SpiGes file.
constexpr std::string_view kSpigesChecks[] = {kCheckSpigesCaseWithoutAdministratives,
                                              kCheckSpigesAttributeMissing,
                                              kCheckSpigesValueUnreadable,
                                              kCheckSpigesValueForm,
                                              kCheckSpigesCodeUnknown,
                                              kCheckSpigesCodeNew,
                                              kCheckSpigesValueCut,
                                              kCheckSpigesWeightTooHeavy,
                                              kCheckSpigesCodesCut,
                                              kCheckSpigesCodeMark,
                                              kCheckSpigesAdditionNotCarried,
                                              kCheckSpigesVentilation,
                                              kCheckSpigesCharacter,
                                              kCheckSpigesSeparator,
                                              kCheckSpigesElementTwice,
                                              kCheckSpigesElementUnknown,
                                              kCheckSpigesIdSequence,
                                              kCheckSpigesVersionNewer};

// Every check of the engine has its name in both languages.
TEST(CheckWords, EveryCheckOfTheEngineHasItsNames) {
  std::vector<std::string_view> ids = {kCheckValueMissing,         kCheckDateUnreadable,
                                       kCheckTimeUnreadable,       kCheckNumberUnreadable,
                                       kCheckNumberNegative,       kCheckSexUnknown,
                                       kCheckChoiceUnknown,        kCheckDiagnosisForm,
                                       kCheckProcedureForm,        kCheckPrincipalDiagnosisMissing,
                                       kCheckBirthAfterAdmission,  kCheckDischargeBeforeAdmission,
                                       kCheckAgeOutOfRange,        kCheckAgeMismatch,
                                       kCheckNewbornWeightMissing, kCheckNewbornWeightOutOfRange,
                                       kCheckLeaveLongerThanStay,  kCheckCaseEmpty,
                                       kCheckCostWeightVersion,    kCheckCaseIdTwice,
                                       kCheckRecordBeforeMb,       kCheckCostWeightVersionNotGiven,
                                       kCheckAutoChoosesNoVersions};
  ids.insert(ids.end(), std::begin(kSpigesChecks), std::end(kSpigesChecks));
  for (std::string_view id : ids) {
    for (char language : {'D', 'F'}) {
      EXPECT_NE(CheckName(id, language), id) << id << " " << language;
    }
    EXPECT_NE(CheckName(id, 'D'), CheckName(id, 'F')) << id;
  }
  // A check of another program is shown by its id.
  EXPECT_EQ(CheckName("SPIGES_RULE_17", 'D'), "SPIGES_RULE_17");
}

// The notes that carry the engine's figures keep them in the report's language.
TEST(CheckWords, NotesCarryTheirFigures) {
  struct Row {
    std::string check, note, german, french;
  } rows[] = {
      {"AGE_MISMATCH", "the birth and admission dates give 61 years: used as given",
       "Geburts- und Eintrittsdatum ergeben 61 Jahre: wie angegeben verwendet",
       "les dates de naissance et d'entrée donnent 61 ans : utilisé tel quel"},
      {"CASE_ID_TWICE",
       "the case identifier is also that of the case at line 1: both cases used as given",
       "die Fallnummer ist auch die des Falls in Zeile 1: beide Fälle wie angegeben verwendet",
       "le numéro de cas est aussi celui du cas de la ligne 1 : les deux cas utilisés tels quels"},
      {"COST_WEIGHT_VERSION_WITHOUT_ROWS",
       "drg.inx has no rows of this version: every cost weight is read as empty or 0 (drg.inx "
       "holds: 3.1, 5.1, 6.0)",
       "drg.inx hat keine Zeilen dieser Version: jedes Kostengewicht wird als leer oder 0 gelesen "
       "(drg.inx enthält: 3.1, 5.1, 6.0)",
       "drg.inx n'a pas de lignes de cette version : chaque cost-weight est lu comme vide ou 0 "
       "(drg.inx contient : 3.1, 5.1, 6.0)"},
      {"AGE_OUT_OF_RANGE",
       "empty, and the birth and admission dates give 140 years, more than 135: used as given",
       "leer, und Geburts- und Eintrittsdatum ergeben 140 Jahre, mehr als 135: wie angegeben "
       "verwendet",
       "vide, et les dates de naissance et d'entrée donnent 140 ans, plus de 135 : utilisé tel "
       "quel"},
      // A note the table does not know, and a check of another program: shown as they stand.
      {"AGE_MISMATCH", "another wording", "another wording", "another wording"},
      {"SPIGES_RULE_17", "Das Austrittsdatum fehlt.", "Das Austrittsdatum fehlt.",
       "Das Austrittsdatum fehlt."},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FindingNote(row.check, row.note, 'D'), row.german) << row.note;
    EXPECT_EQ(FindingNote(row.check, row.note, 'F'), row.french) << row.note;
  }
  EXPECT_EQ(FindingField("Diagnosis0", 'D'), "Hauptdiagnose");
  EXPECT_EQ(FindingField("Diagnosis12", 'F'), "Diagnostic supplémentaire 12");
  EXPECT_EQ(FindingField("Procedure3", 'D'), "Behandlung 3");
  EXPECT_EQ(FindingField("Diagnosis", 'D'), "Diagnosis");
}

// The report of `result` in `dir`, in German and in French, shows each of the findings `rows` in
// its language: its note and check in the report's words, never the engine's English note.
void ExpectNotesInTheReportsLanguage(const test::TempDir& dir, const std::string& result,
                                     const std::vector<FindingRow>& rows) {
  for (char language : {'D', 'F'}) {
    const std::string flag = std::string("--language=") + language;
    test::ProcessResult r = test::RunReport({flag, "--html=" + (dir / "r.html"), dir / result});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string html = test::ReadFile(dir / "r.html");
    for (const FindingRow& row : rows) {
      const std::string shown = FindingNote(row.check, row.note, language);
      EXPECT_NE(shown, row.note) << language << ": no words for " << row.check << ": " << row.note;
      EXPECT_NE(r.out.find(shown), std::string::npos) << language << ": " << shown;
      EXPECT_EQ(r.out.find(row.note), std::string::npos) << language << ": " << row.note;
      EXPECT_EQ(html.find(row.note), std::string::npos) << language << ": " << row.note;
      EXPECT_NE(r.out.find(CheckName(row.check, language)), std::string::npos) << row.check;
    }
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << language;
  }
}

// The engine's own findings of a file of bad fields (the file the pipeline test holds it to):
// none of its English notes reaches a German or French report, and the file itself is unchanged.
TEST(FindingsReport, TheEnginesNotesInTheReportsLanguage) {
  test::TempDir dir;
  const std::string data = test::TestDataDir() + "findings/";
  test::WriteFile(dir / "bad_drg.txt", test::ReadFile(data + "bad_fields_drg.txt"));
  const std::string findings = test::ReadFile(data + "bad_fields_drg_findings.csv");
  test::WriteFile(dir / "bad_drg_findings.csv", findings);
  std::vector<FindingRow> rows;
  FindingsReader reader(dir / "bad_drg_findings.csv");
  for (FindingRow row; reader.Next(row);) rows.push_back(row);
  ASSERT_GT(rows.size(), 20u);

  ExpectNotesInTheReportsLanguage(dir, "bad_drg.txt", rows);
  EXPECT_EQ(test::ReadFile(dir / "bad_drg_findings.csv"), findings);
}

// The engine's findings of a SpiGes file of bad values, every check of a SpiGes file with each
// of its notes, in the report's language.
TEST(FindingsReport, TheNotesOfASpigesFileInTheReportsLanguage) {
  test::TempDir dir;
  test::WriteFile(dir / "bad.xml", test::ReadFile(test::TestDataDir() + "findings/bad_values.xml"));
  const test::ProcessResult run =
      test::RunProgram({test::InstallBundledEngine(dir), "-infile=bad.xml", "-informat=SPIGES",
                        "-cw=6.0", "-grouper=1.11"},
                       dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<FindingRow> rows;
  FindingsReader reader(dir / "bad_drg_findings.csv");
  for (FindingRow row; reader.Next(row);) rows.push_back(row);
  std::set<std::string> checks;
  for (const FindingRow& row : rows) checks.insert(row.check);
  for (std::string_view id : kSpigesChecks) {
    EXPECT_EQ(checks.count(std::string(id)), 1u) << "the file gives no " << id;
  }
  ExpectNotesInTheReportsLanguage(dir, "bad_drg.txt", rows);
}

// The notes about the whole run are put together from parts (why no version was chosen, the
// versions used, for which cases): each way the engine puts them together reaches the report in
// its language, with the versions it names.
TEST(FindingsReport, TheNotesAboutTheWholeRunInTheReportsLanguage) {
  struct Row {
    const char* what;
    std::string input;  // a sample of data/samples/, or the file's text
    std::vector<std::string> args;
    const char* german;  // a part of the German note
  } rows[] = {
      {"no -cw", "medstat_short.dat", {"-informat=MS", "-grouper=1.11"}, "kein -cw angegeben: "},
      {"-cw=CH", "cases.spi", {"-informat=DRG", "-cw=CH", "-grouper=1.10"},
       "-cw=CH nennt keine Version: jeder Fall"},
      {"-auto on MS, no -cw", "medstat_short.dat", {"-informat=MS", "-auto", "-grouper=1.11"},
       "nicht für MS: Kostengewichtsversion 3_1 (kein -cw angegeben: der älteste Katalog) und "
       "Grouper-Version 1.11 ohne ihre Code-Zuordnungen wurden für jeden Fall verwendet"},
      {"-auto on DRG, -cw=CH", "cases.spi", {"-informat=DRG", "-auto", "-cw=CH", "-grouper=1.8"},
       "(-cw=CH nennt keine Version: der älteste Katalog) und Grouper-Version 1.8 wurden"},
      {"-auto on an empty DRG2009 line", "\r\n",
       {"-informat=DRG2009", "-auto", "-cw=6.0", "-grouper=1.11"},
       "die Fallzeile ist leer, -auto hat also keine Versionen gewählt: Kostengewichtsversion "
       "6.0 und Grouper-Version 1.11 ohne ihre Code-Zuordnungen wurden für den Fall verwendet"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::TempDir dir;
    std::vector<std::string> args = row.args;
    args.insert(args.begin(), {test::InstallBundledEngine(dir), "-infile=in.dat"});
    test::WriteFile(dir / "in.dat", row.input.find('.') == std::string::npos
                                        ? row.input
                                        : test::ReadFile(test::SourceDir() + "data/samples/" +
                                                         row.input));
    const test::ProcessResult run = test::RunProgram(args, dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<FindingRow> about_the_run;
    FindingsReader reader(dir / "in_drg_findings.csv");
    for (FindingRow f; reader.Next(f);) {
      if (f.line == 0) about_the_run.push_back(f);
    }
    ASSERT_EQ(about_the_run.size(), 1u) << run.err;
    const FindingRow& f = about_the_run[0];
    const std::string german = FindingNote(f.check, f.note, 'D');
    EXPECT_NE(german.find(row.german), std::string::npos) << german;
    const std::string french = FindingNote(f.check, f.note, 'F');
    EXPECT_NE(french, f.note);
    EXPECT_NE(french, german);
    for (char language : {'D', 'F'}) {
      const test::ProcessResult r =
          test::RunReport({std::string("--language=") + language, dir / "in_drg.txt"});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_NE(r.out.find(language == 'D' ? german : french), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find(f.note), std::string::npos) << r.out;
    }
  }
}

}  // namespace
}  // namespace korval
