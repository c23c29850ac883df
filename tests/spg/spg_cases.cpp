/*
 * Runs one table-driven case through ComputeSpg and compares the final group, the trace and the
 * marks with what the case expects. The small drg.inx and dom.inx tables built here are indexed
 * once and shared by all cases through FixtureRun. PrepareCase puts a case into that shared run:
 * versions first, then a reset, default fields, the case's own codes and changes, and last the
 * grouper record. ExpectCase does all this and then computes and checks. A new case can only meet
 * a list or table if its code has a row here.
 */
#include "tests/spg/spg_cases.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/options.h"
#include "engine/spg_procedure.h"
#include "engine/spg_record.h"
#include "tests/support/spg_fixture.h"

namespace korval::spgtest {

namespace {

using test::TsvRow;

// DRG attributes (columns 1 and 3) per version, and the weights ("5.1#", column 8).
std::string DrgTables() {
  std::string t;
  // The same six rows go in under each version prefix. A group not named here, such as 156, has no
  // row and therefore no attributes.
  for (const char* v : {"6.0#", "5.1#", "3_1#", "4.1#"}) {
    std::string p(v);
    t += TsvRow(p + "470", {{1, "P"}, {3, "06"}});
    t += TsvRow(p + "480", {{3, "15"}});
    t += TsvRow(p + "123", {{3, "04"}});
    t += TsvRow(p + "125", {{3, "25"}});
    t += TsvRow(p + "547", {{1, "M"}, {3, "04"}});
    t += TsvRow(p + "812", {{3, "25"}});
  }
  // Weights of the table candidates.
  for (auto [group, weight] :
       {std::pair{"373", "1.5"}, {"374", "1.6"}, {"375", "1.7"}, {"376", "2.0"},   {"377", "1.5"},
        {"611", "1.1"},          {"612", "1.2"}, {"613", "1.3"}, {"614", "1.4"},   {"615", "1.5"},
        {"622", "1.2"},          {"623", "1.0"}, {"624", "1.0"}, {"625", "2.0"},   {"626", "1.0"},
        {"627", "1.2"},          {"616", "1.2"}, {"631", "1.0"}, {"632", " 1.1 "}, {"633", "0"},
        {"699", "1,5"}}) {
    // Weights are stored as text in varied forms: 632 has blanks around 1.1, 699 has a comma and
    // 633 is zero. Only 5.1# rows carry a weight, although the tables that name these groups are
    // built for 6.0.
    t += TsvRow(std::string("5.1#") + group, {{8, weight}});
  }
  return t;
}

// Lists and tables of dom.inx for the versions 6.0 and 5.1.
std::string DomTables() {
  std::string t;
  // Code 3780 on Lcdef under 6.0 gets the key cw6.0_Lcdef_3780; pair tables take two codes joined
  // by a hyphen.
  auto key = [](const std::string& v, const char* name, const std::string& code) {
    return "cw" + v + "_" + name + "_" + code;
  };
  for (std::string v : {"6.0", "5.1"}) {
    for (auto [list, code] : {std::pair{"Lpremdc", "700"},
                              {"Licc", "9962"},
                              {"Lcdef", "3780"},
                              {"Litic", "3990"},
                              {"Listimc", "0293"},
                              {"Lkiduri", "5561"},
                              {"Lenmt", "0601"},
                              {"Lopknee", "8154"},
                              {"Lexcendo", "4513"},
                              {"Lincendo", "4514"},
                              {"Lcranio", "0131"},
                              {"Lcardio", "3610"},
                              {"Lsgd", "4489"},
                              {"Laclk", "I210"},
                              {"Lnoaclk", "I200"},
                              {"Lcm", "I420"},
                              {"Lsuc", "K650"},
                              {"Lnicc", "600"},
                              {"Lapexcsh", "350"},
                              {"Lapincsh", "350"},
                              {"Lapincsh", "351"}}) {
      // Being on a list means having a row with exactly KEY in column 1.
      t += TsvRow(key(v, list, code), {{1, "KEY"}});
    }
  }
  const std::string v = "6.0";
  // Markers are exact: these do not count.
  t += TsvRow(key(v, "Lcdef", "3781"), {{1, "key"}});
  t += TsvRow(key(v, "Lcdef", "3782"), {{1, "KEY "}});
  t += TsvRow(key(v, "Tcsp", "3783-3784"), {{1, "KEY"}});

  t += TsvRow(key(v, "Tapmop", "380"), {{1, "KEY"}, {2, "2"}, {3, "950"}});
  t += TsvRow(key(v, "Tapmop", "381"), {{1, "KEY"}, {3, "951"}});
  // Candidates follow the marker from column 2 on: 7359 offers 373, 374 and 375 with the weights
  // 1.5, 1.6 and 1.7. Code 7362 has the marker but no candidate, and the only one of 7363 weighs
  // 0.
  t += TsvRow(key(v, "Tdelic", "7359"), {{1, "KEY"}, {2, "373"}, {3, "374"}, {4, "375"}});
  t += TsvRow(key(v, "Tdelic", "7360"), {{1, "KEY"}, {2, "376"}});
  t += TsvRow(key(v, "Tdelic", "7361"), {{1, "KEY"}, {2, "377"}});
  t += TsvRow(key(v, "Tdelic", "7362"), {{1, "KEY"}});
  t += TsvRow(key(v, "Tdelic", "7363"), {{1, "KEY"}, {2, "633"}});
  // Tcsp pairs are marked KEY2, so the pair 3783-3784 above, with plain KEY, does not count.
  t += TsvRow(key(v, "Tcsp", "8151-8152"), {{1, "KEY2"}});
  t += TsvRow(key(v, "Tcbproc", "0051-8151"),
              {{3, "611"}, {4, "612"}, {5, "613"}, {6, "614"}, {7, "615"}});
  t += TsvRow(key(v, "Tsingproc", "7321"),
              {{2, "622"}, {3, "623"}, {4, "624"}, {5, "625"}, {6, "626"}});
  // Its candidate 616 weighs 1.2, the same as 627 of Tsingproc 7322 below, so the two tables can
  // tie.
  t += TsvRow(key(v, "Tcbproc", "0052-8151"), {{4, "616"}});
  t += TsvRow(key(v, "Tsingproc", "7322"), {{2, "627"}});
  t += TsvRow(key(v, "Tsingproc", "645X1"), {{2, "631"}});
  t += TsvRow(key(v, "Tsingproc", "645X2"), {{2, "632"}});
  t += TsvRow(key(v, "Tsingproc", "7399"), {{2, "699"}});
  t += TsvRow(key(v, "Tapccm", "123"), {{2, "704"}});
  t += TsvRow(key(v, "Tapcc", "123"), {{2, "701"}, {3, "702"}});
  t += TsvRow(key(v, "Tapcc2", "124"), {{2, "703"}});
  t += TsvRow(key(v, "Tccm", "200-3995"), {{3, "880"}});
  t += TsvRow(key(v, "Tccm", "201-3996"), {{3, std::string(130, 'X')}});
  return t;
}

}  // namespace

TKorvalener& FixtureRun() {
  // Built on the first call and kept until the program ends. Callers get the same run each time,
  // with whatever the last case left in it.
  static std::unique_ptr<test::IndexedRun> fixture =
      std::make_unique<test::IndexedRun>(DrgTables(), DomTables());
  return fixture->run();
}

void PrepareCase(TKorvalener& run, const Case& c, const std::string& cost_weight_version,
                 const std::string& grouper_version) {
  run.Case.Versions.CostWeightVersion = cost_weight_version;
  run.Case.Versions.GrouperVersion = GrouperVersionValue(grouper_version);
  // Works on the two versions set just above, so it must follow them.
  SetVersionRules(run.Case.Versions);
  // Must come before the fields are filled. The loops below write only as many codes as the case
  // has, so codes of a longer earlier case would otherwise stay behind.
  ResetCase(run.Case);
  TSPGRec& rec = run.Case.CaseRecord;
  rec.Age = "50";
  rec.BirthDate = "19600101";
  rec.Sex = "1";
  rec.AdmissionDate = "201003010800";
  rec.DischargeDate = "201003100800";
  rec.AdmissionType = "1";
  rec.DischargeDecision = "1";
  rec.DischargeDestination = "1";
  for (std::size_t i = 0; i < c.diagnoses.size(); ++i) rec.Diagnoses[i] = c.diagnoses[i];
  for (std::size_t i = 0; i < c.procedures.size(); ++i) rec.Procedures[i] = c.procedures[i];
  // Runs after the defaults and codes so that it can override them, and before the grouper record
  // is loaded.
  if (c.setup) c.setup(rec);
  // Without given levels each listed code gets level 0, so two diagnoses give "00". Codes that
  // setup adds are not counted here.
  std::string diag_levels =
      c.diag_levels.empty() ? std::string(c.diagnoses.size(), '0') : c.diag_levels;
  std::string proc_levels =
      c.proc_levels.empty() ? std::string(c.procedures.size(), '0') : c.proc_levels;
  test::LoadRecord(
      run, test::MakeGrouperOutputRecord(test::ZeroPaddedDrg(c.drg), diag_levels, proc_levels));
}

void ExpectCase(const Case& c, const std::string& cost_weight_version,
                const std::string& grouper_version) {
  SCOPED_TRACE(c.note + " (" + cost_weight_version + "/" + grouper_version + ")");
  TKorvalener& run = FixtureRun();
  PrepareCase(run, c, cost_weight_version, grouper_version);
  ComputeSpg(run.Settings, test::LoadedRecord(run), run.Case);
  const TSPGRec& rec = run.Case.CaseRecord;
  EXPECT_EQ(rec.FinalDrg.view(), c.final_drg);
  EXPECT_EQ(rec.SpgTrace.view(), c.trace);
  // kAny means the case makes no statement about this field, so it is not compared; the group and
  // the trace are checked in every case.
  if (c.diag_used != kAny) {
    EXPECT_EQ(rec.DiagUsed.view(), c.diag_used);
  }
  if (c.proc_used != kAny) {
    EXPECT_EQ(rec.ProcUsed.view(), c.proc_used);
  }
  if (c.severity != kAny) {
    EXPECT_EQ(rec.Severity.view(), c.severity);
  }
  if (c.fsh != kAny) {
    EXPECT_EQ(rec.FshFlag.view(), c.fsh);
  }
}

// The é is the single byte E9, not UTF-8. The closing ^ lets the result be joined with other
// steps: Sev('2') ends in ":2^".
std::string Sev(char severity) { return std::string("Severit\xE9:") + severity + "^"; }

}  // namespace korval::spgtest
