#include "tests/report/report_fixture.h"

namespace korval::test {

std::string FullLine(const CaseRow& r) {
  std::vector<std::string> f(218);  // f[1] ... f[217]
  f[1] = "DRG09";
  f[2] = r.case_id;
  f[3] = r.input_kind;
  f[5] = "Korvalen_6.0/1.11/2011";
  f[11] = "1";
  f[13] = "54";
  f[16] = "201101030800";
  f[26] = "201101080900";
  f[30] = "I219";
  f[31] = "E119";
  f[81] = "ICD";
  f[183] = "CHOP";
  f[197] = "Korvalen";
  f[198] = "6.0/1.11/2011";
  f[199] = r.grouper_drg;
  f[200] = "1.11";
  f[201] = "06";
  f[202] = "0";
  f[203] = r.version;
  f[204] = r.final_drg;
  f[205] = r.cost_weight;
  f[206] = r.version;
  f[207] = r.effective;
  f[208] = r.flag;
  f[209] = r.stay;
  f[210] = r.stay.empty() ? "" : std::to_string(std::stoi(r.stay) * 24);
  f[211] = "1.0";
  f[212] = "N";  // catalogue column 15
  const std::string& column14 = r.column14;
  if (r.language == 'D' || r.language == 'F') {
    f[213] = "M^06^" + r.group_text + "^" + r.final_drg + "^" + r.group_text + " (MDC" + r.mdc +
             ")^" + r.cost_weight + "^" + r.mean_stay + "^" + r.ltp + "^" + r.htp + "^" + r.htp2 +
             "^2.43^" + column14;
    f[214] = r.mdc + "^" + (r.language == 'D' ? column14 : f[212]) + "^MDC" + r.mdc + "^" +
             r.mdc_text + "^MED^Partition^" + r.mdc + "-001^" + r.group_text;
  }
  f[215] = r.stay;
  f[216] = "02^2^1^1^1^^^";
  std::string trace =
      r.trace.empty() ? "3M:" + r.grouper_drg + "^Severit\xE9:1^FINAL-END:" + r.final_drg + "^Exit"
                      : r.trace;
  f[217] = trace + ";00^0";
  std::string line;
  for (int i = 1; i <= 217; ++i) line.append(f[i]).append("|");
  return line + "\r\n";
}

CaseRow GroupCase(const char* id, const char* group, const char* weight, const char* flag,
                  const char* mdc) {
  CaseRow c;
  c.case_id = id;
  c.grouper_drg = c.final_drg = group;
  c.cost_weight = c.effective = weight;
  c.flag = flag;
  c.mdc = mdc;
  c.group_text = std::string("Gruppe ") + group;
  return c;
}

// Old (version 5.1)                     New (version 6.0), in another order
//   A   123  1.250                        F   500  1.100   unchanged
//   B   200  1.000 inlier                 R   400  1.000   first R unchanged
//   C   300  0.800                        E   600  0.700   new only
//   D   700  0.500   old only             C   300  0.900   weight, other trace, same group
//   R   400  1.000                        B   200  1.300   high outlier now
//   R   401  2.000                        A   124  2.000   other group and category
//   F   500  1.100                        R   402  2.500   second R: other group
// Case mix old 7.650, new 9.500, change +1.850 = group change +1.250 (A +0.750, R +0.500)
// + within groups +0.400 (B +0.300 by its class, C +0.100 by its weight)
// + one file only +0.200 (E +0.700, D -0.500).
std::string HandMadeOldFile() {
  std::vector<CaseRow> rows = {GroupCase("A", "123", "1.250"), GroupCase("B", "200", "1.000"),
                               GroupCase("C", "300", "0.800"), GroupCase("D", "700", "0.500"),
                               GroupCase("R", "400", "1.000"), GroupCase("R", "401", "2.000"),
                               GroupCase("F", "500", "1.100")};
  for (CaseRow& r : rows) r.version = "5.1";
  return FullFile(rows);
}

std::string HandMadeNewFile() {
  CaseRow c = GroupCase("C", "300", "0.900");
  c.trace = "3M:300^Severit\xE9:2^FINAL-END:300^Exit";
  return FullFile({GroupCase("F", "500", "1.100"), GroupCase("R", "400", "1.000"),
                   GroupCase("E", "600", "0.700"), c, GroupCase("B", "200", "1.300", "3"),
                   GroupCase("A", "124", "2.000", "1", "06"), GroupCase("R", "402", "2.500")});
}

std::string FullFile(const std::vector<CaseRow>& rows) {
  std::string text;
  for (const CaseRow& r : rows) text += FullLine(r);
  return text;
}

ProcessResult RunReport(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv = {BinDir() + "korvalreport"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, cwd);
}

}  // namespace korval::test
