// Hand-made result lines for korvalreport's tests: a full result line of 217 fields built from
// the few values a test cares about, in the layout the engine writes (doc/result-files.md).
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace korval::test {

// One case of a full result file. Texts are code page 1252 bytes.
struct CaseRow {
  std::string case_id = "C1";
  std::string input_kind = "B";
  std::string version = "6.0";
  std::string grouper_drg = "123";
  std::string final_drg = "123";
  std::string cost_weight = "1.250";
  std::string effective = "1.250";
  std::string flag = "1";
  std::string stay = "5";
  std::string mean_stay = "6.5";
  std::string ltp = "2";
  std::string htp = "12";
  std::string htp2 = "20";
  std::string mdc = "05";
  std::string mdc_text = "Krankheiten des Kreislaufsystems";
  std::string group_text = "Herzinfarkt";
  std::string column14 = "0.80";  // catalogue column 14: empty before version 6.0
  std::string trace;              // empty: the path of a case the SPG rules leave in its group
  char language = 'D';            // the run's language: 'D', 'F', or 'E' (groups A and B empty)
};

// A case of group `group` whose cost weight and effective cost weight are `weight`.
CaseRow GroupCase(const char* id, const char* group, const char* weight, const char* flag = "1",
                  const char* mdc = "05");

// A pair of result files whose comparison is worked out by hand (tests/report/compare/compare_test.cpp):
// every kind of change, a case of one file only on each side, a repeated case id, the files in
// different orders.
std::string HandMadeOldFile();
std::string HandMadeNewFile();

// The line with its CR LF.
std::string FullLine(const CaseRow& row);
// The lines of `rows`, one after the other.
std::string FullFile(const std::vector<CaseRow>& rows);

// Runs build/bin/korvalreport with `args` in `cwd`.
ProcessResult RunReport(const std::vector<std::string>& args, const std::string& cwd = "");

}  // namespace korval::test
