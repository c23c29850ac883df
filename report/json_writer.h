// The JSON of the reports, built with nlohmann/json (Debian nlohmann-json3-dev): members in the
// order they are added, two-space indentation, texts in UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "report/report_context.h"

namespace korval {

using Json = nlohmann::ordered_json;

// `value` rounded to `decimals` decimals; a whole number is written without decimals ("0", not
// "0.0"), a value that is not finite as null.
Json JsonFigure(double value, int decimals);
// `part` of `whole` as a fraction of six decimals; null when `whole` is 0.
Json JsonShare(std::int64_t part, std::int64_t whole);
// The object saying what was reported (ReportContext).
Json JsonContext(const ReportContext& context);
// The text of `json` with a line end.
std::string JsonText(const Json& json);

}  // namespace korval
