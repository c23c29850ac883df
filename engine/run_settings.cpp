/*
 * Translates input formats to their option names and back through one table, and finds settings
 * files by passing both folders to SettingsFile.
 */
#include "engine/run_settings.h"

#include <array>

#include "common/program_layout.h"

namespace korval {

namespace {

// Must follow the order of InputFormat, because the position is cast to the enum and back: index 1
// is "DRG" and kDrg.
constexpr std::array<std::string_view, kInputFormats> kInputFormatNames = {
    "MS", "DRG", "DRG2007", "DRG2009", "MEDSTATFAC", "SPIGES"};

}  // namespace

std::optional<InputFormat> InputFormatNamed(std::string_view name) {
  for (std::size_t i = 0; i < kInputFormatNames.size(); ++i) {
    if (name == kInputFormatNames[i]) return static_cast<InputFormat>(i);
  }
  return std::nullopt;
}

std::string_view NameOf(InputFormat format) {
  return kInputFormatNames[static_cast<std::size_t>(format)];
}

std::string SettingsPath(const RunSettings& settings, std::string_view name) {
  return SettingsFile(settings.SettingsDir, settings.AppDir, name);
}

}  // namespace korval
