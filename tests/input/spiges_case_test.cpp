// One SpiGes case onto the case record: each mapped field, the code conversions, the birth date
// the data file does not have, newborns, diagnosis additions and marks, more codes than the case
// text holds, and every finding the mapping names, with its element, attribute and XML line.
#include "engine/spiges_case.h"

#include <gtest/gtest.h>

#include <map>

#include "common/text_file.h"
#include "engine/case_line.h"
#include "tests/input/input_fixture.h"
#include "tests/spiges/spiges_test_files.h"

namespace korval::test {
namespace {

// The attributes of an Administratives element every row starts from.
const std::map<std::string, std::string> kAdministratives = {
    {"burnr_gesv", "90000010"},      {"abc_fall", "A"},
    {"geschlecht", "2"},             {"alter", "58"},
    {"wohnort_medstat", "BE14"},     {"nationalitaet", "ITA"},
    {"eintrittsdatum", "2024061009"}, {"eintritt_aufenthalt", "1"},
    {"eintrittsart", "2"},           {"einw_instanz", "3"},
    {"liegeklasse", "2"},            {"admin_urlaub", "0"},
    {"hauptleistungsstelle", "M100"}, {"grundversicherung", "1"},
    {"austrittsdatum", "2024061716"}, {"austrittsentscheid", "1"},
    {"austritt_aufenthalt", "1"},    {"austritt_behandlung", "2"},
};

// An Administratives element: the defaults with `changes` (an empty value leaves the attribute
// out).
std::string Administratives(const std::map<std::string, std::string>& changes = {}) {
  // The map holds the attributes sorted by name, so that is their order in the XML. The findings
  // come in the reader's own order, not in this one.
  std::map<std::string, std::string> a = kAdministratives;
  // A name the defaults lack, such as alter_U1 or beatmung, is added; an empty value stays in the
  // map and is passed over when the element is written.
  for (const auto& [name, value] : changes) a[name] = value;
  std::string xml = "<Administratives";
  for (const auto& [name, value] : a) {
    if (!value.empty()) xml += " " + name + "=\"" + value + "\"";
  }
  // The element takes exactly one line, which the line numbers expected in the findings rely on.
  return xml + "/>\n";
}

// One element to a line, with codes counting up from K100: the 51st is K150 and the 52nd K151, so
// a code tells its place in the list.
std::string Diagnoses(int count, int first_id = 1) {
  std::string xml;
  for (int i = 0; i < count; ++i) {
    xml += "<Diagnose diagnose_id=\"" + std::to_string(first_id + i) + "\" diagnose_kode=\"K" +
           std::to_string(100 + i) + "\"/>\n";
  }
  return xml;
}

struct Mapped {
  // What the case reader returned: whether the case can go to the grouper. Findings alone do not
  // make it false.
  bool groupable = false;
  std::vector<std::string> fields;    // the written case line's fields, from field 1
  std::vector<std::string> findings;  // "line field value check" of each finding
};

// Reads the one case of a one-site document made of `inside` (the lines after <Fall fall_id=...>,
// which stands on line 4) with grouper `grouper`.
Mapped Map(const std::string& inside, const std::string& grouper = "1.8",
           const std::string& fall = "<Fall fall_id=\"K-1\">",
           const std::string& site = "<Standort burnr=\"11111111\">") {
  TempDir dir;
  // The index has to be in the folder before the run object that opens it is made.
  BuildIndex(dir / "dom.inx", kFixtureDomTsv);
  auto run = MakeRun(dir, grouper);
  std::string rows;
  // Set before the case is read, so that its findings are gathered as rows in `rows`, which is
  // declared in this function and outlives the reading.
  run->Findings.GatherInto(&rows);
  const std::string xml =
      std::string(kSpigesHead) + site + "\n" + fall + "\n" + inside + "</Fall>\n</Standort>\n" + kSpigesTail;
  SpigesReader reader;
  reader.OpenBytes(xml, "t.xml");
  const SpigesCase* c = reader.Next();
  EXPECT_NE(c, nullptr) << xml;
  Mapped m;
  // EXPECT_NE reports a missing case but does not leave the function, and ASSERT_NE cannot be used
  // in one that returns a value. The empty result then fails the caller's checks as well.
  if (c == nullptr) return m;
  SpigesCaseReader cases;
  CaseLines lines;
  // Reading fills the case record in run->Case and sends the findings to `rows`; both are turned
  // into text below for the comparison.
  m.groupable = cases.Read(run->Settings, *c, run->Case, run->Findings, lines);
  TextWriter out;
  WriteCaseFields(run->Case.CaseRecord, out);
  m.fields = SplitBars(out.Bytes());
  for (const std::string& row : Lines(rows)) {
    // case_id,line,field,value,check,... (the values of these tests hold no comma or quote)
    std::vector<std::string> f;
    std::size_t start = 0;
    // Only the first five columns are cut out; what follows the check name is left aside. Plain
    // splitting at commas would go wrong on a quoted value that contains one.
    for (int i = 0; i < 5; ++i) {
      const std::size_t comma = row.find(',', start);
      f.push_back(row.substr(start, comma - start));
      start = comma + 1;
    }
    // The case id in f[0] is left out. An empty value leaves two blanks in a row, as in "5
    // Administratives@alter  SPIGES_ATTRIBUTE_MISSING".
    m.findings.push_back(f[1] + " " + f[2] + " " + f[3] + " " + f[4]);
  }
  return m;
}

// The birth date is derived from the admission and the age: 58 years at an admission in 2024 give
// 19660000, with month and day unknown. Under one year the age in days counts: 10 days before
// 20240610 is 20240531, but an age of 1 day means born on the day of admission. A date with an
// hour gets "00" for the minutes, so 2024061009 becomes 202406100900.
TEST(SpigesCase, FieldsOfTheCaseText) {
  const struct {
    const char* name;
    std::string inside;
    // Only the fields named here are compared, so a row lists just those its case is about,
    // including the ones that must be empty.
    std::map<int, std::string> fields;  // by field number of the case text
    // Most rows leave out the grouper and the Fall element and get these defaults. Version 1.11 is
    // given where the Z-code rule and the code mappings are to apply: there Z470 takes the place
    // of J960, which is dropped, and 88.72.10 ends as 9904.
    std::string grouper = "1.8";
    std::string fall = "<Fall fall_id=\"K-1\">";
  } rows[] = {
      {"every Administratives attribute in its field",
       Administratives({{"aufenthalt_ips", "20"}}) + Diagnoses(1),
       {{1, "DRG09"}, {2, "K-1"}, {3, "B"}, {4, ""}, {5, "Korvalen_6.0/1.11/2011"},
        {6, "90000010"}, {7, ""}, {8, ""}, {9, "K-1"}, {10, "A"}, {11, "2"}, {12, "19660000"},
        {13, "58"}, {14, "BE14"}, {15, "ITA"}, {16, "202406100900"}, {17, "1"}, {18, "2"},
        {19, "3"}, {20, ""}, {21, "2"}, {22, "20"}, {23, "0"}, {24, "M100"}, {25, "1"},
        {26, "202406171600"}, {27, "1"}, {28, "1"}, {29, "2"}, {30, "K100"}, {81, "ICD"},
        {183, "CHOP"}, {184, ""}, {185, ""}, {186, ""}, {187, "11111111"}, {188, "7"}}},
      {"a date without the hour stays as it stands",
       Administratives({{"eintrittsdatum", "20240610"}}), {{16, "20240610"}, {12, "19660000"}}},
      {"a birth: born on the day of admission, the weight padded to four digits",
       Administratives({{"alter", "0"}, {"alter_U1", "1"}, {"eintrittsart", "3"}}) +
           "<Neugeborene geburtsgewicht=\"850\" aufnahmegewicht=\"850\"/>\n",
       {{12, "20240610"}, {13, "0"}, {184, "0850"}}},
      {"a child under one year: the admission day less its age in days",
       Administratives({{"alter", "0"}, {"alter_U1", "10"}}) +
           "<Neugeborene geburtsgewicht=\"3100\"/>\n",
       {{12, "20240531"}, {184, "3100"}}},
      {"a child of one day: born on the day of admission",
       Administratives({{"alter", "0"}, {"alter_U1", "1"}}), {{12, "20240610"}}},
      {"a newborn element without weight leaves the weight empty",
       Administratives({{"alter", "0"}, {"alter_U1", "1"}, {"eintrittsart", "3"}}) +
           "<Neugeborene vitalstatus=\"0\"/>\n",
       {{184, ""}}},
      {"diagnoses by the number of their id, equal ids in file order",
       "<Diagnose diagnose_id=\"10\" diagnose_kode=\"J10\"/>\n"
       "<Diagnose diagnose_id=\"2\" diagnose_kode=\"J2\"/>\n"
       "<Diagnose diagnose_id=\"1\" diagnose_kode=\"J1\"/>\n"
       "<Diagnose diagnose_id=\"9\" diagnose_kode=\"J9\"/>\n"
       "<Diagnose diagnose_id=\"2\" diagnose_kode=\"J2B\"/>\n",
       {{30, "J1"}, {31, "J2"}, {32, "J2B"}, {33, "J9"}, {34, "J10"}, {35, ""}}},
      {"without diagnosis 1 the principal diagnosis stays empty",
       "<Diagnose diagnose_id=\"2\" diagnose_kode=\"J2\"/>\n", {{30, ""}, {31, "J2"}}},
      {"codes lose their dots and marks, additions are not carried",
       "<Diagnose diagnose_id=\"1\" diagnose_kode=\"E10.73\xE2\x80\xA0\"/>\n"
       "<Diagnose diagnose_id=\"2\" diagnose_kode=\"I79.2*\" diagnose_zusatz=\"E1073\"/>\n"
       "<Diagnose diagnose_id=\"3\" diagnose_kode=\"B95.6!\"/>\n",
       {{30, "E1073"}, {31, "I792"}, {32, "B956"}}},
      {"the Z-code rule and the code mappings of grouper 1.11",
       Administratives() + "<Diagnose diagnose_id=\"1\" diagnose_kode=\"J960\"/>\n"
                           "<Diagnose diagnose_id=\"2\" diagnose_kode=\"Z470\"/>\n"
                           "<Behandlung behandlung_id=\"1\" behandlung_chop=\"88.72.10\"/>\n",
       {{30, "Z470"}, {31, ""}, {82, "9904"}},
       "1.11"},
      {"treatments by id, the first one's begin after the principal procedure",
       "<Behandlung behandlung_id=\"3\" behandlung_chop=\"8872\" behandlung_beginn=\"20240612\"/>\n"
       "<Behandlung behandlung_id=\"1\" behandlung_chop=\"36.06.10\" "
       "behandlung_beginn=\"202406111400\"><Operierende op_rolle=\"1\"/></Behandlung>\n",
       {{82, "360610"}, {83, "202406111400"}, {84, "8872"}, {85, ""}}},
      {"51 diagnoses fill the case text, the 52nd is not used",
       Diagnoses(52), {{30, "K100"}, {80, "K150"}}},
      {"100 treatments fill the case text",
       [] {
         std::string t;
         // One treatment more than the 100 that fit. The first stands in field 82, its begin in
         // 83, and the others follow from 84, so the 100th, 1100, lands in field 182 and 1101 is
         // left out.
         for (int i = 1; i <= 101; ++i) {
           t += "<Behandlung behandlung_id=\"" + std::to_string(i) + "\" behandlung_chop=\"" +
                std::to_string(1000 + i) + "\"/>\n";
         }
         return t;
       }(),
       {{82, "1001"}, {84, "1002"}, {182, "1100"}}},
      {"the admission weight before the birth weight; a weight above 9999 g is capped",
       "<Neugeborene geburtsgewicht=\"3000\" aufnahmegewicht=\"12500\"/>\n", {{184, "9999"}}},
      {"texts in Windows-1252, what it lacks written as ?, separators as blanks",
       Administratives({{"wohnort_medstat", "Z\xC3\xBCr"}}), {{14, "Z\xFCr"}}},
      {"a case id with a character Windows-1252 lacks and a separator", "",
       {{2, "K?1 x"}, {9, "K?1 x"}}, "1.8", "<Fall fall_id=\"K\xE2\x88\x92" "1|x\">"},
      {"codes MEDSTAT did not have are kept",
       Administratives({{"eintritt_aufenthalt", "84"}, {"eintrittsart", "7"}}),
       {{17, "84"}, {18, "7"}}},
      {"a case of type B has no discharge",
       Administratives({{"abc_fall", "B"}, {"austrittsdatum", ""}, {"austrittsentscheid", ""},
                        {"austritt_aufenthalt", ""}, {"austritt_behandlung", ""}}),
       {{10, "B"}, {26, ""}, {27, ""}, {28, ""}, {29, ""}}},
  };
  for (const auto& row : rows) {
    // Rows without an Administratives element of their own get the default one.
    const bool own = row.inside.find("<Administratives") != std::string::npos;
    // An element of the row's own must not be joined by the default one, since a second
    // Administratives is a finding in itself.
    const Mapped m = Map(own ? row.inside : Administratives() + row.inside, row.grouper, row.fall);
    ASSERT_TRUE(m.groupable) << row.name;
    // ASSERT, because the loop below indexes the fields by number and must not run on a shorter
    // line.
    ASSERT_EQ(m.fields.size(), static_cast<std::size_t>(kFullLayoutFields)) << row.name;
    for (const auto& [field, value] : row.fields) {
      // Field numbers count from 1, the vector from 0.
      EXPECT_EQ(m.fields[static_cast<std::size_t>(field - 1)], value)
          << row.name << ": field " << field;
    }
  }
}

TEST(SpigesCase, FindingsNameTheElementTheAttributeAndTheLine) {
  // The Fall element stands on line 4, the Administratives element (when first) on line 5.
  const struct {
    const char* name;
    std::string inside;
    // Each is "line field value check". The value is the text as the finding reports it: the case
    // id appears already converted, as "K?1 x", while a diagnosis code keeps the mark it had in
    // the file.
    std::vector<std::string> findings;
    std::string fall = "<Fall fall_id=\"K-1\">";
    std::string site = "<Standort burnr=\"11111111\">";
  } rows[] = {
      {"an ordinary case has none", Administratives() + Diagnoses(2), {}},
      {"an age missing, and the day-age of a child",
       Administratives({{"alter", ""}}) + Diagnoses(1),
       {"5 Administratives@alter  SPIGES_ATTRIBUTE_MISSING"}},
      {"a child under one year without its age in days",
       Administratives({{"alter", "0"}}) + Diagnoses(1),
       {"5 Administratives@alter_U1  SPIGES_ATTRIBUTE_MISSING"}},
      {"values outside the office's codes and patterns",
       Administratives({{"abc_fall", "X"}, {"liegeklasse", "7"}, {"hauptleistungsstelle", "M320"},
                        {"grundversicherung", "6"}, {"nationalitaet", "8100"},
                        {"wohnort_medstat", "0815"}, {"eintrittsdatum", "202406100930"},
                        {"aufenthalt_ips", "12h"}}) +
           Diagnoses(1),
       {"5 Administratives@abc_fall X SPIGES_CODE_UNKNOWN",
        "5 Administratives@wohnort_medstat 0815 SPIGES_VALUE_FORM",
        "5 Administratives@nationalitaet 8100 SPIGES_VALUE_FORM",
        "5 Administratives@eintrittsdatum 202406100930 SPIGES_VALUE_FORM",
        "5 Administratives@liegeklasse 7 SPIGES_CODE_UNKNOWN",
        "5 Administratives@aufenthalt_ips 12h SPIGES_VALUE_FORM",
        "5 Administratives@hauptleistungsstelle M320 SPIGES_CODE_UNKNOWN",
        "5 Administratives@grundversicherung 6 SPIGES_CODE_UNKNOWN"}},
      {"codes that MEDSTAT did not have",
       Administratives({{"eintritt_aufenthalt", "83"}, {"eintrittsart", "6"}}) + Diagnoses(1),
       {"5 Administratives@eintritt_aufenthalt 83 SPIGES_CODE_NEW",
        "5 Administratives@eintrittsart 6 SPIGES_CODE_NEW"}},
      {"ventilation hours, which the grouper record cannot carry",
       Administratives({{"beatmung", "96"}}) + Diagnoses(1),
       {"5 Administratives@beatmung 96 SPIGES_VENTILATION_NOT_GROUPED"}},
      {"no ventilation", Administratives({{"beatmung", "0"}}) + Diagnoses(1), {}},
      {"a value longer than its field", Administratives({{"wohnort_medstat", "BE140"}}) + Diagnoses(1),
       {"5 Administratives@wohnort_medstat BE140 SPIGES_VALUE_CUT"}},
      {"a weight above the four digits",
       Administratives() + "<Neugeborene aufnahmegewicht=\"16000\"/>\n" + Diagnoses(1),
       {"6 Neugeborene@aufnahmegewicht 16000 SPIGES_WEIGHT_TOO_HEAVY"}},
      {"ids that do not run 1, 2, 3 and an id that does not read",
       Administratives() +
           "<Diagnose diagnose_id=\"1\" diagnose_kode=\"K1\"/>\n"
           "<Diagnose diagnose_id=\"3\" diagnose_kode=\"K3\"/>\n"
           "<Diagnose diagnose_id=\"x\" diagnose_kode=\"K4\"/>\n",
       {"8 Diagnose@diagnose_id x SPIGES_VALUE_UNREADABLE",
        "7 Diagnose@diagnose_id 3 SPIGES_ID_SEQUENCE"}},
      {"a diagnosis without its code, a treatment without its id",
       Administratives() + "<Diagnose diagnose_id=\"1\"/>\n<Diagnose diagnose_id=\"2\" diagnose_kode=\"K2\"/>\n"
                           "<Behandlung behandlung_chop=\"8856\"/>\n",
       {"6 Diagnose@diagnose_kode  SPIGES_ATTRIBUTE_MISSING",
        "8 Behandlung@behandlung_id  SPIGES_ATTRIBUTE_MISSING"}},
      {"marks and additions",
       Administratives() + "<Diagnose diagnose_id=\"1\" diagnose_kode=\"E1073\xE2\x80\xA0\"/>\n"
                           "<Diagnose diagnose_id=\"2\" diagnose_kode=\"H360\" diagnose_zusatz=\"E1073\"/>\n",
       {"6 Diagnose@diagnose_kode E1073\xE2\x80\xA0 SPIGES_CODE_MARK",
        "7 Diagnose@diagnose_zusatz E1073 SPIGES_ADDITION_NOT_CARRIED"}},
      {"more diagnoses than the case text holds: the codes not used",
       Administratives() + Diagnoses(53),
       {"57 Diagnose@diagnose_kode K151 K152 SPIGES_CODES_CUT"}},
      {"a character Windows-1252 lacks and a separator in the case id",
       Administratives() + Diagnoses(1),
       {"4 Fall@fall_id K?1 x SPIGES_CHARACTER_NOT_IN_CODE_PAGE",
        "4 Fall@fall_id K?1 x SPIGES_SEPARATOR_IN_VALUE"},
       "<Fall fall_id=\"K\xE2\x88\x92" "1|x\">"},
      {"a case without an identifier and a site without its number",
       Administratives() + Diagnoses(1),
       {"4 Fall@fall_id  SPIGES_ATTRIBUTE_MISSING", "3 Standort@burnr  SPIGES_ATTRIBUTE_MISSING"},
       "<Fall>", "<Standort>"},
      {"a second Administratives and an element this reader does not know",
       Administratives() + Administratives() + "<Zusatz/>\n" + Diagnoses(1),
       {"6 Administratives  SPIGES_ELEMENT_TWICE", "7 Zusatz  SPIGES_ELEMENT_UNKNOWN"}},
  };
  for (const auto& row : rows) {
    const Mapped m = Map(row.inside, "1.8", row.fall, row.site);
    // None of these findings keeps the case from being grouped. EXPECT lets the remaining rows run
    // after a failure.
    EXPECT_TRUE(m.groupable) << row.name;
    EXPECT_EQ(m.findings, row.findings) << row.name;
  }
}

// The one finding here that stops a case. It names the Fall element without an attribute and gives
// the case id as its value.
TEST(SpigesCase, ACaseWithoutAdministrativesIsNotGrouped) {
  const Mapped m = Map(Diagnoses(2));
  EXPECT_FALSE(m.groupable);
  // The missing element is reported once, on the line of the case, and not again for each
  // attribute it would have held.
  EXPECT_EQ(m.findings,
            (std::vector<std::string>{"4 Fall K-1 SPIGES_CASE_WITHOUT_ADMINISTRATIVES"}));
}

}  // namespace
}  // namespace korval::test
