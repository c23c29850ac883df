// The steps that rule sets 5.1 and 6.0 share, as one table run against both sets: the same case
// must take the same path in each, with each set's own trace (6.0 writes the severity before
// the finish) and marks (5.1 marks no codes, 6.0 the codes a rule relied on).
#include <gtest/gtest.h>

#include <string>

#include "tests/spg/spg_cases.h"

namespace korval::spgtest {
namespace {

// What one set must leave: final group, trace, and the used flags (kAny: not checked).
struct Outcome {
  // The final group and the trace have no default because both are checked in every row; the flags
  // count only where a row gives them.
  std::string final_drg;
  std::string trace;
  std::string diag_used = kAny;
  std::string proc_used = kAny;
};

// One input with two outcomes, which keeps the sets from being tested on cases that drift apart.
struct SharedRow {
  Case input;  // its expectations are taken from the outcomes below
  Outcome set51;
  Outcome set60;
};

// The trace of a case that runs through to the finish in set 5.1: start "120", steps "Lcdef:903^"
// and group "903" give "3M:120^Lcdef:903^FINAL-END:903^Exit". `steps` must bring its own closing
// "^".
std::string Finish51(const std::string& start, const std::string& steps, const std::string& w) {
  return "3M:" + start + "^" + steps + "FINAL-END:" + w + "^Exit";
}

// As Finish51, with the severity text between the last step and "FINAL-END". The default '1' fits
// the rows here except the one with Lcdef at level 4, which expects '3'.
std::string Finish60(const std::string& start, const std::string& steps, const std::string& w,
                     char severity = '1') {
  return "3M:" + start + "^" + steps + Sev(severity) + "FINAL-END:" + w + "^Exit";
}

// A reassignment by a procedure list that both sets make the same way; 6.0 marks the procedure.
SharedRow ByProcedureList(const char* drg, const char* procedure, const char* label,
                          const char* to) {
  // The trace shows the DRG without leading zeros, so "063" starts as "63" while the record still
  // gets "063". `drg` needs a digit other than 0, or substr throws.
  std::string start = std::string(drg).substr(std::string(drg).find_first_not_of('0'));
  std::string step = std::string(label) + ":" + to + "^";
  // There is one procedure, so its flag text is a single character: "0" in set 5.1 and "1" in 6.0.
  // The diagnosis flags stay unchecked.
  return {{.note = std::string(drg) + " with " + procedure + " (" + label + ")",
           .drg = drg,
           .procedures = {procedure}},
          {to, Finish51(start, step, to), kAny, "0"},
          {to, Finish60(start, step, to), kAny, "1"}};
}

// Rows that leave early spell out their trace, because it ends in "^Exit" without "FINAL-END" and,
// in 6.0, without the severity; the others build it with Finish51 and Finish60. The R521 row needs
// two traces of its own, since the sets label that exit differently.
TEST(SpgShared, SameCaseSamePathInSets51And60) {
  const SharedRow rows[] = {
      {{.note = "637 short stay, MbField22 empty",
        .drg = "637",
        .setup = Stay("201001011000", "201001011600")},
       {"907", "3M:637^spg:907^Exit"},
       {"907", "3M:637^spg:907^Exit"}},
      {{.note = "admission of type 4 on 1 January",
        .drg = "637",
        .setup =
            [](TSPGRec& r) {
              // The six-hour stay of the row before, which gave 907 there. With MbField22 "1" and
              // admission type 4 on 1 January, both sets give 908 instead.
              Stay("201001011000", "201001011600")(r);
              r.MbField22 = "1";
              r.AdmissionType = "4";
            }},
       {"908", "3M:637^spg:908^Exit"},
       {"908", "3M:637^spg:908^Exit"}},
      {{.note = "death in a gross short stay, K0 P",
        .drg = "470",
        .setup =
            [](TSPGRec& r) {
              // Ten gross hours with four of leave; DRG 470 leads to 920 in both sets.
              Stay("201003010800", "201003011800", "4")(r);
              r.DischargeDecision = "5";
            }},
       {"920", "3M:470^no-Lpremdc:920^Exit"},
       {"920", "3M:470^no-Lpremdc:920^Exit"}},
      {{.note = "death in a gross short stay, K0 not P",
        .drg = "123",
        .setup =
            [](TSPGRec& r) {
              // The same ten hours without leave; DRG 123 leads to 921.
              Stay("201003010800", "201003011800")(r);
              r.DischargeDecision = "5";
            }},
       {"921", "3M:123^no-Lpremdc:921^Exit"},
       {"921", "3M:123^no-Lpremdc:921^Exit"}},
      {{.note = "Lcdef at level 4",
        .drg = "120",
        .diagnoses = {"A000"},
        .procedures = {"3780"},
        .diag_levels = "4"},
       {"903", Finish51("120", "Lcdef:903^", "903"), kAny, "0"},
       {"903", Finish60("120", "Lcdef:903^", "903", '3'), kAny, "1"}},
      {{.note = "458 with burn diagnoses", .drg = "458", .diagnoses = {"S000", "T312", "T314"}},
       {"914", Finish51("458", "spg:914^", "914"), "000"},
       {"914", Finish60("458", "spg:914^", "914"), "011"}},
      ByProcedureList("156", "3990", "Litic", "935"),
      ByProcedureList("567", "5561", "Lkiduri", "940"),
      ByProcedureList("154", "3990", "Litic", "933"),
      ByProcedureList("303", "5561", "Lkiduri", "937"),
      ByProcedureList("304", "5561", "Lkiduri", "938"),
      ByProcedureList("155", "3990", "Litic", "934"),
      ByProcedureList("305", "5561", "Lkiduri", "939"),
      ByProcedureList("063", "0601", "Lenmt", "932"),
      {{.note = "585 with Litic", .drg = "585", .procedures = {"3990"}},
       {"936", Finish51("585", "spg:936^", "936"), kAny, "0"},
       {"936", Finish60("585", "spg:936^", "936"), kAny, "1"}},
      {{.note = "R521 with 0390 and 8606",
        .drg = "120",
        .diagnoses = {"A000", "R521"},
        .procedures = {"8606", "0390"}},
       {"915", "3M:120^R521:915^Exit", "00", "00"},
       {"915", "3M:120^Exit-915:915^Exit", "01", "11"}},
      {{.note = "221 without a knee operation", .drg = "221", .procedures = {"1111"}},
       {"917", Finish51("221", "Lopknee:917^", "917"), kAny, "0"},
       {"917", Finish60("221", "Lopknee:917^", "917"), kAny, "0"}},
      {{.note = "222 without a knee operation", .drg = "222"},
       {"918", Finish51("222", "Lopknee:918^", "918")},
       {"918", Finish60("222", "Lopknee:918^", "918")}},
  };
  for (const SharedRow& row : rows) {
    // Both versions run with ExpectCase's default grouper version "1.11". Set 5.1 depends on it:
    // with "1.7", for example, the same cost-weight version would select a legacy set.
    for (const char* set : {"5.1", "6.0"}) {
      const Outcome& o = std::string(set) == "5.1" ? row.set51 : row.set60;
      // A fresh copy for each set, so the row stays unchanged and no expectation of 5.1 is left
      // when 6.0 runs.
      Case c = row.input;
      // The set goes into the note, as the row's own note would be the same for both runs.
      c.note = row.input.note + " (set " + set + ")";
      c.final_drg = o.final_drg;
      c.trace = o.trace;
      c.diag_used = o.diag_used;
      c.proc_used = o.proc_used;
      ExpectCase(c, set);
    }
  }
}

}  // namespace
}  // namespace korval::spgtest
