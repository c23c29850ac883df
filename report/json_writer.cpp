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
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace korval
