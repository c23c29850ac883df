// Table-driven cases of the SPG procedure: one row names the grouper record and the case fields
// that matter and what the procedure must leave in the case record. All rows run on one set of
// fixture tables (spg_cases.cpp), built once per test binary.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/run_object.h"
#include "tests/support/spg_fixture.h"

namespace korval::spgtest {

// An expectation that a row does not check.
inline const std::string kAny = "*";

struct Case {
  std::string note{};  // what the row shows; printed on failure
  std::string drg{};   // the grouper's DRG (written zero-padded into the record)
  std::vector<std::string> diagnoses{};
  std::vector<std::string> procedures{};
  std::string diag_levels{};              // empty: one "0" per diagnosis
  std::string proc_levels{};              // empty: one "0" per procedure
  std::function<void(TSPGRec&)> setup{};  // any other case field
  std::string final_drg{};
  std::string trace{};
  std::string diag_used = kAny;
  std::string proc_used = kAny;
  std::string severity = kAny;
  std::string fsh = kAny;
};

// The run object on the fixture tables.
TKorvalener& FixtureRun();

// Resets the case record for the versions and fills it from `c`: defaults for an adult
// (Age 50, born 19600101) with a ten-day stay from 201003010800, admission type "1", discharge
// decision and destination "1", sex "1"; then `c.setup`. Loads the grouper record.
void PrepareCase(TKorvalener& run, const Case& c, const std::string& cost_weight_version,
                 const std::string& grouper_version);

// Prepares, runs ComputeSpg and checks every expectation of `c`.
void ExpectCase(const Case& c, const std::string& cost_weight_version,
                const std::string& grouper_version = "1.11");

// A trace text with "Severit\xE9:" written in code page 1252.
std::string Sev(char severity);

// A case setup that gives the stay: admission and discharge (YYYYMMDDhhmm) and leave hours.
inline auto Stay(const char* admission, const char* discharge, const char* leave = "") {
  return [=](TSPGRec& r) {
    r.AdmissionDate = admission;
    r.DischargeDate = discharge;
    r.LeaveHours = leave;
  };
}

}  // namespace korval::spgtest
