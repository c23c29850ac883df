// What a rule means, row by row: each where clause run on a few cases made for it, with the cases
// it must find, or the reason it must not run. The rows mark the places where SQLite alone means
// something else than the office's database: a text that meets a number, '' as NULL, integer
// division, dates with their hours, decimals, case-sensitive LIKE, a value subquery of two rows.
#include <gtest/gtest.h>

#include "tests/check/check_test_support.h"

namespace korval {
namespace {

using test::CheckRules;
using test::FindingCases;
using test::OutcomeOf;
using test::SpigesFile;
using test::TestRule;

// A1: an adult, 8 days and 6 hours; A2: a newborn of exactly 30 days (720 hours); C3: still in
// hospital at the year's end, two diagnoses; A4: an admission date without its hour, costs.
const std::string kCases = SpigesFile(R"(<Fall fall_id="A1">
<Administratives abc_fall="A" geschlecht="1" alter="45" eintrittsdatum="2024030408" austrittsdatum="2024031214" tarif="1" eintrittsart="2" admin_urlaub="0" wohnort_medstat="3000"/>
<Diagnose diagnose_id="1" diagnose_kode="S7200"/>
<Behandlung behandlung_id="1" behandlung_chop="8872" behandlung_beginn="20240305"/>
</Fall>
<Fall fall_id="A2">
<Administratives abc_fall="A" geschlecht="2" alter="0" alter_U1="5" eintrittsdatum="2024010100" austrittsdatum="2024013100" tarif="3" eintrittsart="3" wohnort_medstat="BE12"/>
<Neugeborene geburtsgewicht="2500" geburtszeit="0615" gestationsalter1="394"/>
</Fall>
<Fall fall_id="C3">
<Administratives abc_fall="C" geschlecht="2" alter="120" eintrittsdatum="2023123123" eintrittsart="4"/>
<Diagnose diagnose_id="1" diagnose_kode="Z380"/>
<Diagnose diagnose_id="2" diagnose_kode="p071"/>
</Fall>
<Fall fall_id="A4">
<Administratives abc_fall="A" geschlecht="1" alter="30" eintrittsdatum="20240210" austrittsdatum="2024021208" beatmung="16" tarif="2"/>
<KostentraegerFall ktr_typ="1" ktr_10="100.1" ktr_11="0.2"/>
</Fall>
)");

// The constructor lets a row leave out what is usual: with only a where clause and its cases, the
// rule runs on ADMINISTRATIVES under the alias adm and without a join.
struct Row {
  Row(std::string where, std::vector<std::string> cases, std::string table = "ADMINISTRATIVES",
      std::string alias = "adm", std::string join = {})
      : where(std::move(where)),
        cases(std::move(cases)),
        table(std::move(table)),
        alias(std::move(alias)),
        join(std::move(join)) {}
  std::string where;
  // Compared as a whole vector, so order and repetition count: A4 stands after C3 because it does
  // so in kCases.
  std::vector<std::string> cases;  // the cases found, in file order
  std::string table;
  std::string alias;
  std::string join;
};

// Prints the rule as its parts, so that a failed expectation names the row it came from; all rows
// share one run and one loop.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << r.table << " " << r.alias << " " << r.join << " WHERE " << r.where;
}

TEST(RuleMeaning, FindsWhatTheOfficesDatabaseFinds) {
  // The stay in days, with the hours as a fraction. A1 stays 8.25 days, A2 exactly 30, which is
  // 720 hours, and A4 two days and eight hours, which is 56 hours. C3 has no discharge date, so
  // its difference is NULL and no comparison with it finds the case.
  const std::string days =
      "(TO_DATE(adm.UV_AUSTRITTSDATUM, 'YYYYMMDDHH24') - "
      "TO_DATE(adm.UV_EINTRITTSDATUM, 'YYYYMMDDHH24'))";
  // Many rows are chosen so that a wrong reading changes the cases. 45 / 7 is 6.43 and above 6,
  // while integer division would give 6 and lose A1. With 1/24 cut to 0, A2 would need more than
  // 30 days and be lost. The birth time 0615 is a number, so its text is 615 with length 3.
  // COUNT(*) without groups gives one row even when it counts nothing, so EXISTS holds for all
  // four cases.
  const Row rows[] = {
      // A text that meets a number is converted to a number.
      {"SUBSTR(adm.UV_EINTRITTSDATUM, 7, 2) > 30", {"C3"}},
      {"SUBSTR(adm.UV_EINTRITTSDATUM, 5, 2) IN (1, 2)", {"A2", "A4"}},
      {"SUBSTR(adm.UV_EINTRITTSDATUM, 1, 4) < 2024", {"C3"}},
      {"adm.UV_ALTER = '45'", {"A1"}},
      {"adm.UV_EINTRITTSART IN ('2', 4)", {"A1", "C3"}},
      {"adm.UV_ALTER BETWEEN '30' AND 45", {"A1", "A4"}},
      {"MOD(SUBSTR(adm.UV_EINTRITTSDATUM, 1, 4), 4) = 0", {"A1", "A2", "A4"}},
      {"SUBSTR(adm.UV_EINTRITTSDATUM, 1, 4) - SUBSTR(adm.UV_AUSTRITTSDATUM, 1, 4) = 0",
       {"A1", "A2", "A4"}},
      // '' is NULL.
      {"adm.UV_ABC_FALL = ''", {}},
      {"'' || adm.UV_ABC_FALL = 'A'", {"A1", "A2", "A4"}},
      {"adm.UV_ABC_FALL || adm.UV_TARIF = 'A1'", {"A1"}},
      {"adm.UV_ABC_FALL IN ('A', 'C') AND adm.UV_AUSTRITTSDATUM IS NULL", {"C3"}},
      // Division is exact, not of integers.
      {"adm.UV_ALTER / 7 > 6", {"A1", "C3"}},
      {"ROUND(adm.UV_ALTER / 60) = 1", {"A1", "A4"}},
      // Dates with their hours, exact: 720 hours are not more than 720.
      {days + " * 24 > 720", {}},
      {days + " * 24 >= 720", {"A2"}},
      {days + " * 24 = 56", {"A4"}},                      // the hour left out is midnight
      {"ROUND(" + days + " * 24 / 112, 0) = 1", {"A4"}},  // 0.5 rounds away from zero
      {"TO_DATE(SUBSTR(adm.UV_EINTRITTSDATUM, 1, 8), 'YYYYMMDD') + 3 < "
       "TO_DATE(SUBSTR(adm.UV_AUSTRITTSDATUM, 1, 8), 'YYYYMMDD')",
       {"A1", "A2"}},
      {days + " > 30 - 1/24", {"A2"}},
      // Decimals add in decimal.
      {"ktf.UV_KTR_10 + ktf.UV_KTR_11 = 100.3", {"A4"}, "KOSTENTRAEGERFALL", "ktf"},
      {"ktf.UV_KTR_10 = 100.1 AND ktf.UV_KTR_TYP = '1'", {"A4"}, "KOSTENTRAEGERFALL", "ktf"},
      {"NVL(ktf.UV_KTR_12, 0) = 0 AND ktf.UV_KTR_12 IS NULL", {"A4"}, "KOSTENTRAEGERFALL", "ktf"},
      // Numbers as text, as TO_CHAR writes them; number attributes are numbers.
      {"SUBSTR(0.5, 1, 1) = '.'", {"A1", "A2", "C3", "A4"}},
      {"to_char(adm.UV_TARIF) IN ('1', '2')", {"A1", "A4"}},
      {"LENGTH(neu.UV_GEBURTSZEIT) = 3", {"A2"}, "NEUGEBORENE", "neu"},
      {"SUBSTR(neu.UV_GESTATIONSALTER1, 1, 2) BETWEEN 16 AND 44", {"A2"}, "NEUGEBORENE", "neu"},
      {"LENGTH(adm.UV_EINTRITTSDATUM) = 8", {"A4"}},
      {"MOD(adm.UV_BEATMUNG, 12) <> 0", {"A4"}},
      {"NVL(adm.UV_BEATMUNG, 0) = 0", {"A1", "A2", "C3"}},
      // LIKE is case-sensitive; _ is one character.
      {"dia.UV_DIAGNOSE_KODE LIKE 'P%'", {}, "DIAGNOSE", "dia"},
      {"dia.UV_DIAGNOSE_KODE LIKE 'Z38%'", {"C3"}, "DIAGNOSE", "dia"},
      {"dia.UV_DIAGNOSE_KODE LIKE 'S72_0'", {"A1"}, "DIAGNOSE", "dia"},
      {"dia.UV_DIAGNOSE_KODE NOT LIKE '%0'", {"C3"}, "DIAGNOSE", "dia"},
      {"dia.UV_DIAGNOSE_KODE LIKE 'p0*1' OR dia.UV_DIAGNOSE_KODE LIKE 'p!_71' ESCAPE '!'",
       {},
       "DIAGNOSE",
       "dia"},
      {"REGEXP_LIKE(adm.UV_WOHNORT_MEDSTAT, '^[1-9][0-9]{3}$')", {"A1"}},
      {"NOT REGEXP_LIKE(adm.UV_WOHNORT_MEDSTAT, '^[1-9][0-9]{3}$')", {"A2"}},
      // Subqueries and joins.
      {"(SELECT COUNT(*) FROM [DIAGNOSE d] WHERE d.UV_FALL_ID = adm.UV_FALL_ID) = 2", {"C3"}},
      {"(SELECT d.UV_DIAGNOSE_KODE FROM [DIAGNOSE d] WHERE d.UV_FALL_ID = adm.UV_FALL_ID AND "
       "d.UV_DIAGNOSE_ID = 1) = 'Z380'",
       {"C3"}},
      {"EXISTS (SELECT COUNT(*) FROM [DIAGNOSE d] WHERE d.UV_FALL_ID = 'none')",
       {"A1", "A2", "C3", "A4"}},
      {"adm.UV_FALL_ID IN (SELECT d.UV_FALL_ID FROM [DIAGNOSE] D GROUP BY d.UV_FALL_ID HAVING "
       "COUNT (*) > 1)",
       {"C3"}},
      {"adm.UV_FALL_ID IN (SELECT d.UV_FALL_ID FROM DIAGNOSE d JOIN ADMINISTRATIVES a2 ON "
       "a2.UV_FALL_ID = d.UV_FALL_ID WHERE a2.UV_ALTER > 100)",
       {"C3"}},
      {"UV_ALTER = 45 AND Adm.uv_abc_fall = 'A'", {"A1"}},
      {"dia.UV_DIAGNOSE_ID = 2",
       {"C3"},
       "DIAGNOSE",
       "dia",
       "JOIN [ADMINISTRATIVES adm] on adm.UV_FALL_ID = dia.UV_FALL_ID"},
      {"1 = 1",
       {"A1"},
       "BEHANDLUNG",
       "beh",
       "JOIN [ADMINISTRATIVES adm] ON adm.UV_FALL_ID = beh.UV_FALL_ID JOIN [DIAGNOSE d] ON "
       "d.UV_FALL_ID = adm.UV_FALL_ID AND d.UV_DIAGNOSE_ID = 1"},
      {"adm.UV_ALTER > 1 /* a comment */ -- and another", {"A1", "C3", "A4"}},
  };
  // All rows go into one list and are checked in a single run; the row at index i becomes the rule
  // at index i.
  std::vector<TestRule> rules;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    TestRule r;
    // The index makes each name unique, which a rule file demands, and leads from a name in a
    // failure back to its row: KV_RULE1003 is the fourth.
    r.name = "KV_RULE" + std::to_string(1000 + i);
    r.table = rows[i].table;
    r.alias = rows[i].alias;
    r.join = rows[i].join;
    r.where = rows[i].where;
    rules.push_back(r);
  }
  const CheckRun run = CheckRules(kCases, rules);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // Relies on the outcomes standing in the order in which the rules were given.
    const RuleOutcome& outcome = run.outcomes[i];
    // Tells a rule that found nothing from one that never ran. Without it, a row that expects no
    // cases would pass for a rule that was refused.
    EXPECT_TRUE(outcome.ran) << rows[i] << "\n  not run: " << outcome.not_run.reason;
    // Goes on to the next row rather than ending the test, so that one run shows all the rows that
    // fail.
    if (!outcome.ran) continue;
    // The message carries the SQL the rule was turned into, which is where to look first when the
    // cases differ.
    EXPECT_EQ(FindingCases(run, rules[i].name), rows[i].cases)
        << rows[i] << "\n  as " << outcome.query.sql;
  }
}

// Has no table and alias, unlike Row: these rules all start from the same table, and only a join
// brings in others.
struct NotRunRow {
  NotRunRow(std::string where, NotRunKind kind, std::string reason, std::string join = {})
      : where(std::move(where)), kind(kind), reason(std::move(reason)), join(std::move(join)) {}
  std::string where;
  // Checked besides the reason, since the kind says whose limit it is: kNoMeaning is for rules
  // that the office's database would not accept either, kNotSupported for what is merely not
  // handled here, and kForbidden for what a rule must not do at all.
  NotRunKind kind;
  std::string reason;  // a part of the reason
  std::string join;
};

// Leaves out the expected kind and reason; the expectations below print those themselves.
std::ostream& operator<<(std::ostream& out, const NotRunRow& r) {
  return out << r.join << " WHERE " << r.where;
}

TEST(RuleMeaning, NamesWhyARuleDoesNotRun) {
  // These rules are refused for their text alone, whatever the cases hold. The literal 0 in
  // adm.UV_ALTER / 0 is kNoMeaning here, while a zero that arises from the data stops a running
  // rule in the next test. CL_CL_tarif is absent because this run is given no code lists. An alias
  // can be used only after its join, so dia in the first ON clause names nothing although a later
  // join brings it in. Even a lone ';' at the end is forbidden.
  const NotRunRow rows[] = {
      // Tables and columns that are not there.
      {"EXISTS (SELECT 1 FROM [CO_UNITS_STAGING g])", NotRunKind::kAbsentTable,
       "CO_UNITS_STAGING, a table of the office's platform"},
      {"1 = 1", NotRunKind::kAbsentTable, "KSEXPENSEACCOUNTINGS",
       "JOIN [KSEXPENSEACCOUNTINGS ks] ON 1=1"},
      {"adm.UV_TARIF NOT IN (SELECT c.VALUE FROM [CL_CL_tarif c])", NotRunKind::kAbsentTable,
       "CL_CL_TARIF, a code list not given"},
      {"EXISTS (SELECT 1 FROM [sqlite_master m])", NotRunKind::kAbsentTable,
       "no table of that name"},
      {"adm.UV_NOPE = 1", NotRunKind::kUnknownColumn, "ADMINISTRATIVES.UV_NOPE"},
      {"UV_NOPE = 1", NotRunKind::kUnknownColumn, "UV_NOPE, which none of its tables has"},
      {"xyz.UV_ALTER = 1", NotRunKind::kNoMeaning, "the alias xyz names no table"},
      {"UV_FALL_ID = 'A1'", NotRunKind::kNoMeaning, "UV_FALL_ID is in more than one table",
       "JOIN [DIAGNOSE dia] ON dia.UV_FALL_ID = adm.UV_FALL_ID"},
      {"1 = 1", NotRunKind::kNoMeaning, "names two tables", "JOIN [DIAGNOSE adm] ON 1 = 1"},
      {"1 = 1", NotRunKind::kNoMeaning, "the alias dia names no table",
       "JOIN [ADMINISTRATIVES a2] ON dia.UV_FALL_ID = a2.UV_FALL_ID JOIN [DIAGNOSE dia] ON 1=1"},
      // Types that do not meet in the office's database either.
      {"adm.UV_ALTER = 'x'", NotRunKind::kNoMeaning, "the text 'x' meets a number"},
      {"adm.UV_ALTER / 0 > 1", NotRunKind::kNoMeaning, "division by zero"},
      {"TO_DATE(adm.UV_EINTRITTSDATUM, 'YYYYMMDD') = 5", NotRunKind::kNoMeaning,
       "a date compared with a number"},
      {"COUNT(*) > 1", NotRunKind::kNoMeaning, "the aggregate COUNT where no group is"},
      {"adm.UV_FALL_ID IN (SELECT d.UV_FALL_ID FROM [DIAGNOSE d] GROUP BY d.UV_FALL_ID HAVING "
       "d.UV_DIAGNOSE_KODE = 'Z380')",
       NotRunKind::kNoMeaning, "neither grouped by nor inside an aggregate"},
      {"adm.UV_ALTER", NotRunKind::kNoMeaning, "the where clause is no condition"},
      {"adm.UV_ALTER LIKE 'x' ESCAPE 'ab'", NotRunKind::kNoMeaning, "ESCAPE"},
      // What korvalcheck does not give its meaning.
      {"TO_DATE(adm.UV_EINTRITTSDATUM, 'YYYYMMDD') > '20240101'", NotRunKind::kNotSupported,
       "a date compared with a text"},
      {"adm.UV_WOHNORT_MEDSTAT IN ('BE12', 3000)", NotRunKind::kNotSupported,
       "an IN list of texts and numbers"},
      {"TO_DATE(adm.UV_EINTRITTSDATUM) IS NULL", NotRunKind::kNotSupported, "without a mask"},
      {"TO_DATE(adm.UV_EINTRITTSDATUM, 'DD.MM.RR') IS NULL", NotRunKind::kNotSupported,
       "TO_DATE mask"},
      {"TO_CHAR(adm.UV_ALTER, '999') = '45'", NotRunKind::kNotSupported, "TO_CHAR with a format"},
      {"REGEXP_LIKE(adm.UV_WOHNORT_MEDSTAT, '\\bBE')", NotRunKind::kNotSupported, "escape \\b"},
      {"DECODE(adm.UV_ALTER, 1, 2) = 2", NotRunKind::kNotSupported, "the function DECODE"},
      {"CASE WHEN adm.UV_ALTER > 1 THEN 1 END = 1", NotRunKind::kNotSupported, "CASE"},
      {"adm.UV_ALTER IN (SELECT 1 FROM [DIAGNOSE d] UNION SELECT 2 FROM [DIAGNOSE e])",
       NotRunKind::kNotSupported, "UNION"},
      {"adm.UV_ALTER > ANY (SELECT 1 FROM [DIAGNOSE d])", NotRunKind::kNotSupported, "ANY"},
      {"adm.UV_ALTER >> 3", NotRunKind::kNotSupported, "where a value belongs"},
      {"", NotRunKind::kNotSupported, "the where clause is empty"},
      {"adm.UV_ALTER = 1e999", NotRunKind::kNotSupported, "exponent"},
      {"adm.UV_ALTER = 12345678901234567890", NotRunKind::kNotSupported, "more than 18 digits"},
      // What a rule must not do.
      {"adm.UV_ALTER > 1; DROP TABLE ADMINISTRATIVES", NotRunKind::kForbidden,
       "a ';' ends the statement"},
      {"adm.UV_ALTER > 1;", NotRunKind::kForbidden, "one statement per rule"},
      {"1 = 1 ATTACH DATABASE 'x.db' AS x", NotRunKind::kForbidden, "ATTACH"},
      {"PRAGMA writable_schema = 1", NotRunKind::kForbidden, "PRAGMA"},
      {"adm.UV_ALTER IN (SELECT 1 FROM [DIAGNOSE d]) OR 1 = (INSERT INTO DIAGNOSE VALUES (1))",
       NotRunKind::kForbidden, "INSERT"},
      {"load_extension('/tmp/x.so') IS NULL", NotRunKind::kForbidden, "load_extension"},
      {"adm.UV_ALTER = (SELECT sqlite_version() FROM [DIAGNOSE d])", NotRunKind::kForbidden,
       "sqlite_version"},
  };
  std::vector<TestRule> rules;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // Table and alias keep the defaults of TestRule; the rows rely on these being ADMINISTRATIVES
    // and adm.
    TestRule r;
    // Numbered from 2000, apart from the 1000s of the test above, so that a name in a failure
    // tells which table of rows it belongs to.
    r.name = "KV_RULE" + std::to_string(2000 + i);
    r.join = rows[i].join;
    r.where = rows[i].where;
    rules.push_back(r);
  }
  const CheckRun run = CheckRules(kCases, rules);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const RuleOutcome& outcome = run.outcomes[i];
    EXPECT_FALSE(outcome.ran) << rows[i] << "\n  ran as " << outcome.query.sql;
    // A rule that ran has no reason worth comparing, and its failure has been recorded on the line
    // before.
    if (outcome.ran) continue;
    EXPECT_EQ(outcome.not_run.kind, rows[i].kind) << rows[i] << "\n  " << outcome.not_run.reason;
    // Looks for a part of the reason, so the rest of the wording can change without touching the
    // rows.
    EXPECT_NE(outcome.not_run.reason.find(rows[i].reason), std::string::npos)
        << rows[i] << "\n  " << outcome.not_run.reason << "\n  wanted: " << rows[i].reason;
  }
}

// What the office's database stops on stops the rule, its findings so far dropped; the next
// rule runs.
TEST(RuleMeaning, AnErrorWhileRunningStopsTheRuleAlone) {
  // Each of the first four rules is well formed and fails on a value. Rule 3001 meets ten digits
  // where its mask reads eight. Rule 3002 holds for A1 but gets two rows for C3, with its two
  // diagnoses. Rule 3003 divides by a difference that is 0 for any age. Rule 3004 holds for A1,
  // whose "30" is above 10, and stops at the "BE" of A2. Rule 3005 comes last, to show that the
  // run goes on after four stops.
  const std::vector<TestRule> rules = {
      {"KV_RULE3001", "ADMINISTRATIVES", "adm",
       "TO_DATE(adm.UV_EINTRITTSDATUM, 'YYYYMMDD') IS NOT NULL"},
      {"KV_RULE3002", "ADMINISTRATIVES", "adm",
       "(SELECT d.UV_DIAGNOSE_KODE FROM [DIAGNOSE d] WHERE d.UV_FALL_ID = adm.UV_FALL_ID) = "
       "'S7200'"},
      {"KV_RULE3003", "ADMINISTRATIVES", "adm", "1 / (adm.UV_ALTER - adm.UV_ALTER) > 0"},
      {"KV_RULE3004", "ADMINISTRATIVES", "adm", "SUBSTR(adm.UV_WOHNORT_MEDSTAT, 1, 2) > 10"},
      {"KV_RULE3005", "ADMINISTRATIVES", "adm", "adm.UV_ALTER > 100"},
  };
  const CheckRun run = CheckRules(kCases, rules);
  // Pairs each rule with the start of the error it must stop on; for 3004 the offending text is
  // part of what is expected.
  const std::pair<const char*, const char*> stops[] = {
      {"KV_RULE3001", "ORA-01830"},
      {"KV_RULE3002", "ORA-01427"},
      {"KV_RULE3003", "ORA-01476"},
      {"KV_RULE3004", "ORA-01722: invalid number: 'BE'"}};
  for (const auto& [name, error] : stops) {
    // Looked up by name here and not by index, as this list covers only the rules that stop.
    const RuleOutcome& o = OutcomeOf(run, name);
    EXPECT_FALSE(o.ran) << name;
    EXPECT_EQ(o.not_run.kind, NotRunKind::kStopped) << name;
    EXPECT_NE(o.not_run.reason.find(error), std::string::npos) << name << ": " << o.not_run.reason;
    // A1 satisfies rules 3002 and 3004 by itself, so an empty list shows that a stopped rule
    // reports no partial result.
    EXPECT_TRUE(FindingCases(run, name).empty()) << name;
  }
  EXPECT_EQ(FindingCases(run, "KV_RULE3005"), std::vector<std::string>{"C3"});
}

// A code list of texts meets a number attribute as in the office's database: its codes are
// converted, and one that is no number stops the rule.
TEST(RuleMeaning, CodeListsJoinAsGiven) {
  // The rates are 1 for A1, 3 for A2 and 2 for A4, and C3 has none. Against a list of 1 and 3 only
  // A4 is left: for C3 the rate is NULL, so NOT IN is not true and the case is not found.
  const TestRule rule{"KV_RULE3101", "ADMINISTRATIVES", "adm",
                      "adm.UV_TARIF NOT IN (SELECT c.VALUE FROM [CL_CL_tarif c])"};
  // The last argument pairs the file name of a code list with its content; the rule names the list
  // without the .csv.
  const CheckRun run = CheckRules(kCases, {rule}, {}, {{"CL_CL_tarif.csv", "VALUE\r\n1\r\n3\r\n"}});
  EXPECT_EQ(FindingCases(run, "KV_RULE3101"), std::vector<std::string>{"A4"});
  ASSERT_EQ(run.code_lists.size(), 1u);
  // The header line is not counted among the rows.
  EXPECT_EQ(run.code_lists[0].rows, 2);
  // The same rule with a code x in the list. The column TEXT beside VALUE holds texts too, but the
  // rule does not read it, so it is x that cannot be converted.
  const CheckRun stopped =
      CheckRules(kCases, {rule}, {}, {{"CL_CL_tarif.csv", "VALUE;TEXT\r\n1;a\r\nx;b\r\n"}});
  EXPECT_EQ(OutcomeOf(stopped, "KV_RULE3101").not_run.kind, NotRunKind::kStopped);
}

// A number attribute that holds no number: named as a finding, and the rules that read it are
// not run (the office's platform would refuse the file); the others run.
TEST(RuleMeaning, ANumberAttributeHoldingTextStopsItsRules) {
  // The age is a 4 and the letter o, which is no number, while the rate has blanks around its 1
  // and still counts as one.
  const std::string xml = SpigesFile(R"(<Fall fall_id="B1">
<Administratives abc_fall="A" alter="4o" tarif=" 1 "/>
</Fall>
)");
  // Both rules look at the same case but read different attributes, so only the first may be held
  // back.
  const CheckRun run =
      CheckRules(xml, {{"KV_RULE3201", "ADMINISTRATIVES", "adm", "adm.UV_ALTER > 1"},
                       {"KV_RULE3202", "ADMINISTRATIVES", "adm", "adm.UV_TARIF = 1"}});
  // Exactly one finding: the blanks around the rate are not reported. The assertion also guards
  // the index used below.
  ASSERT_EQ(run.load.findings.size(), 1u);
  EXPECT_EQ(run.load.findings[0].attribute, "alter");
  EXPECT_EQ(run.load.findings[0].value, "4o");
  const RuleOutcome& o = OutcomeOf(run, "KV_RULE3201");
  // A kind of its own, apart from kStopped: the bad value was found while loading, and the rule
  // was not started.
  EXPECT_EQ(o.not_run.kind, NotRunKind::kNotANumber);
  // The line is counted in the whole file that SpigesFile builds, not in the text given above, so
  // a change to what it puts before the cases changes this number.
  EXPECT_NE(o.not_run.reason.find("'4o' (case B1, line 5)"), std::string::npos) << o.not_run.reason;
  // Shows that " 1 " was stored as the number 1, and that a bad attribute does not take its whole
  // case out of the check.
  EXPECT_EQ(FindingCases(run, "KV_RULE3202"), std::vector<std::string>{"B1"});
}

}  // namespace
}  // namespace korval
