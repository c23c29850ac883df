/*
 * Gives the run object its lifetime and the run its messages. The constructor opens the two index
 * files and the destructor closes them, while the settings hold the handles in between. Progress
 * lines go to standard output only in verbose mode; warnings and notes go to standard error
 * regardless. The reason builders only return text, for the caller to throw or print.
 */
#include "engine/run_object.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/platform.h"
#include "common/shown_text.h"

namespace korval {

TKorvalener::TKorvalener(std::string app_dir, std::string settings_dir) {
  RunSettings& s = Settings;
  s.AppDir = std::move(app_dir);
  s.SettingsDir = std::move(settings_dir);
  // Built from s.AppDir, because app_dir has been moved from by now.
  const std::string drg = s.AppDir + "drg.inx";
  const std::string dom = s.AppDir + "dom.inx";
  // A path travels in a 1024-byte buffer: longer paths cannot be opened.
  std::string note;
  // The terminating null needs a byte too: 1023 characters still fit, while 1024 are replaced by
  // an empty name.
  s.DrgIndex = ReadMPIndex_Open(drg.size() < 1024 ? drg.c_str() : "", &s.DrgIndexError, &note);
  if (!note.empty()) Note(note);
  s.DomIndex = ReadMPIndex_Open(dom.size() < 1024 ? dom.c_str() : "", &s.DomIndexError, &note);
  if (!note.empty()) Note(note);
}

// Copying is deleted in the class, so each handle is closed by one owner only.
TKorvalener::~TKorvalener() {
  ReadMPIndex_Close(Settings.DrgIndex);
  ReadMPIndex_Close(Settings.DomIndex);
}

void Say(const TKorvalener& run, std::string_view line) {
  if (!run.Settings.Verbose) return;
  // Written by length, since a string_view need not end in a null.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fwrite("\r\n", 1, 2, stdout);
}

void Say(const TKorvalener& run, std::string_view a, std::string_view b) {
  if (!run.Settings.Verbose) return;
  std::fwrite(a.data(), 1, a.size(), stdout);
  std::fwrite(b.data(), 1, b.size(), stdout);
  std::fwrite("\r\n", 1, 2, stdout);
}

}  // namespace korval

namespace korval {

namespace {

void ErrorLine(std::string_view kind, std::string_view text) {
  // The line is assembled first and handed over in one write, rather than in pieces that other
  // output could split.
  std::string line("korval: ");
  line.append(kind).append(ShownText(text)).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void Warn(std::string_view text) { ErrorLine("warning: ", text); }

void Note(std::string_view text) { ErrorLine("note: ", text); }

// Callers save errno before any other call can change it and pass it in; 0 leaves out the
// bracketed system reason.
std::string CannotOpenReason(const RunSettings& settings, std::string_view what,
                             const std::string& name, int error) {
  std::string reason("cannot open ");
  reason.append(what).append(" \"").append(name).append("\"");
  if (error != 0) reason.append(" (").append(std::strerror(error)).append(")");
  std::string hint = RelativeNameHint(settings, name);
  if (!hint.empty()) reason.append("; ").append(hint);
  return reason;
}

std::string RelativeNameHint(const RunSettings& settings, const std::string& name) {
  // An absolute name needs no hint, and CannotOpenReason then adds no "; " either.
  if (!IsRelativePath(name)) return {};
  if (!settings.SettingsDir.empty()) {
    return "relative names are taken from the current folder " + WithSeparator(CurrentDir());
  }
  return "relative names are taken from the program folder " + settings.AppDir;
}

}  // namespace korval
