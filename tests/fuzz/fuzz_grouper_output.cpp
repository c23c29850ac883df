// A grouper output record through the result loop: the record in the record buffer with its
// case read from an SPG input line, then the SPG rules, the completion and a result writer, on
// the tables of the fuzz build.
// Input: one selector byte, then the 1965 bytes of the record (blanks where the input is
// shorter), then the case line (empty when there is none). The selector picks
//   bits 0-2  the cost-weight and grouper versions (every SPG rule set, and none),
//   bit 3     the language ("D" or "F"),
//   bits 4-6  the result layout: the full line of "MS" and "DRG" runs, or a short layout,
//   bit 7     the record number of a short layout (the long line of record 0, a short line).
#include <algorithm>

#include "common/text_file.h"
#include "engine/case_line.h"
#include "engine/completion.h"
#include "engine/grouper_output.h"
#include "engine/options.h"
#include "engine/result_writers.h"
#include "engine/spg_procedure.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using korval::TextWriter;
using korval::TKorvalener;

struct Versions {
  const char* cost_weight;
  const char* grouper;
};
// Legacy A (twice: "3_1" and "4.1"), legacy B, legacy C, set 5.1, set 6.0 with two groupers,
// and a version without a rule set.
constexpr Versions kVersions[] = {{"3_1", "1.7"},  {"4.1", "1.8"},  {"5.1", "1.7"},
                                  {"5.1", "1.6"},  {"5.1", "1.11"}, {"6.0", "1.10"},
                                  {"6.0", "1.11"}, {"6.1", "1.11"}};

void WriteFullLine(const TKorvalener& run, TextWriter& out, std::int32_t) {
  korval::WriteCaseFields(run.Case.CaseRecord, out);
  korval::WriteResultFields(run.Case.CaseRecord, run.Case.Language, out);
}

void WriteShortLine(const TKorvalener& run, TextWriter& out, std::int32_t record) {
  const korval::VersionSet& v = run.Case.Versions;
  korval::WriteShortLayout(korval::ChooseShortLayout(run.Settings.OutFormat), run.Case.CaseRecord,
                           {v.CostWeightVersion, v.GrouperVersion.text(), v.ExtraVersion}, record,
                           out);
}

struct Layout {
  const char* out_format;
  void (*write)(const TKorvalener&, TextWriter&, std::int32_t);
};
constexpr Layout kLayouts[] = {{"", WriteFullLine},
                               {"", WriteShortLine},
                               {"ordi", WriteShortLine},
                               {"MEDSTATDRG", WriteShortLine},
                               {"DRGPRF", WriteShortLine}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  const std::string_view rest = fuzz::AsText(data + 1, size - 1);
  const std::string_view record = rest.substr(0, kGrouperOutputRecordSize);
  const std::string_view case_line = rest.substr(record.size());
  const Versions& versions = fuzz::Pick(kVersions, selector & 7);
  const Layout& layout = fuzz::Pick(kLayouts, static_cast<std::uint8_t>((selector >> 4) & 7));

  fuzz::FuzzRun run;
  fuzz::CatchDesignedErrors([&] {
    ReadOptions(*run, {"-infile=" + fuzz::ScratchDir() + "cases.spi", "-informat=DRG",
                       std::string("-cw=") + versions.cost_weight,
                       std::string("-grouper=") + versions.grouper,
                       (selector & 8) != 0 ? "-language=F" : "-language=D",
                       std::string("-outformat=") + layout.out_format});
    std::fill(run->RecordBuffer.begin(), run->RecordBuffer.end(), ' ');
    std::copy(record.begin(), record.end(), run->RecordBuffer.begin());
    ReadCaseLine(run->Settings, case_line, run->Case);

    TextWriter out;
    if (!out.Create(run->Settings.OutFileName)) return;
    out.BeginRecord();
    ComputeSpg(run->Settings, std::string_view(run->RecordBuffer.data(), kGrouperRecordBytes),
               run->Case);
    CompleteResult(run->Settings, run->Case);
    layout.write(*run, out, (selector & 0x80) != 0 ? 1 : 0);
    out.LineEnd();
    out.CommitRecord();
    out.Close();
  });
  return 0;
}
