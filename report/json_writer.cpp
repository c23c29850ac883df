#include "report/json_writer.h"

#include <cmath>

namespace korval {

namespace {

constexpr int kShareDecimals = 6;

}  // namespace

Json JsonFigure(double value, int decimals) {
  if (!std::isfinite(value)) return nullptr;
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  // Whole numbers as integers, the way people write them; -0 as 0.
  if (std::fabs(rounded) < 1e15 && rounded == std::trunc(rounded)) {
    return static_cast<std::int64_t>(rounded);
  }
  return rounded;
}

Json JsonShare(std::int64_t part, std::int64_t whole) {
  if (whole == 0) return nullptr;
  return JsonFigure(static_cast<double>(part) / static_cast<double>(whole), kShareDecimals);
}

Json JsonContext(const ReportContext& c) {
  Json j;
  j["program"] = c.program;
  j["made"] = c.made_iso;
  j["demonstration_catalogue"] = c.demonstration;
  Json files = Json::array();
  for (const ReportedFile& f : c.files) {
    Json file;
    file["file"] = f.file;
    file["modified"] = f.modified_iso.empty() ? Json(nullptr) : Json(f.modified_iso);
    file["written_by"] = f.program_versions;
    file["grouper_versions"] = f.grouper_versions;
    file["cost_weight_versions"] = f.cost_weight_versions;
    files.push_back(std::move(file));
  }
  j["files"] = std::move(files);
  return j;
}

std::string JsonText(const Json& json) {
  // Texts reach here as UTF-8 converted from code page 1252; a byte that is not UTF-8 all the
  // same is replaced rather than failing the report.
  std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  // The library escapes the controls below U+0020; U+0080 to U+009F (code page 1252's undefined
  // bytes) it writes as they are, and a terminal would act on them. JSON's own escape keeps the
  // text the same for every reader. They stand only inside strings: JSON's syntax is ASCII.
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    if (static_cast<unsigned char>(text[i]) == 0xC2 && next >= 0x80 && next <= 0x9F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u00").push_back(kHex[next >> 4]);
      out.push_back(kHex[next & 0xF]);
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  out.push_back('\n');
  return out;
}

}  // namespace korval
