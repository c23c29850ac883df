// The part of the stop that is the same on every system: what a stop must undo, and the stop.
#include "common/stop_signals.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "common/progress.h"
#include "common/shown_text.h"
#include "common/stop_signals_platform.h"
#include "common/terminal.h"

namespace korval {

namespace {

// What a stop undoes. It lives as long as the process: a stop may come while the program ends
// and static objects go, so it is made once and never destroyed.
struct StopState {
  std::recursive_mutex hold;
  std::vector<std::string> files;
  std::vector<std::intptr_t> children;
  std::string program;
  std::string loss;
  bool caught = false;
};

StopState& State() {
  static StopState* state = new StopState;
  return *state;
}

}  // namespace

void CatchStopSignals(std::string_view program, std::string_view loss) {
  StopState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.hold);
  s.program = program;
  s.loss = loss;
  if (s.caught) return;
  s.caught = true;
  InstallStopHandlers();
}

void SetStopLoss(std::string_view loss) {
  StopState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.hold);
  s.loss = loss;
}

bool StopSignalsCaught() {
  StopState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.hold);
  return s.caught;
}

StopHold::StopHold() { State().hold.lock(); }

StopHold::~StopHold() { State().hold.unlock(); }

void RemoveOnStop(const std::string& path) {
  StopState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.hold);
  s.files.push_back(path);
}

void KeepOnStop(const std::string& path) {
  StopState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.hold);
  auto it = std::find(s.files.begin(), s.files.end(), path);
  if (it != s.files.end()) s.files.erase(it);
}

void EndOnStop(std::intptr_t child) {
  StopState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.hold);
  s.children.push_back(child);
}

void ForgetChildOnStop(std::intptr_t child) {
  StopState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.hold);
  auto it = std::find(s.children.begin(), s.children.end(), child);
  if (it != s.children.end()) s.children.erase(it);
}

void StopNow(int number, std::string_view name) {
  StopState& s = State();
  // Held until the end: whatever another thread would create, start or put in place now waits.
  s.hold.lock();
  // The child first, so that it writes nothing more: a grouper's output must not appear later.
  for (std::intptr_t child : s.children) EndChildForStop(child);
  for (const std::string& path : s.files) {
    std::error_code ec;
    if (!std::filesystem::remove(path, ec) || ec) std::filesystem::resize_file(path, 0, ec);
  }
  std::string line;
  // A progress line on the terminal is cleared first, so that the reason stands alone.
  const std::size_t shown = ProgressLineShown();
  if (shown > 0 && StandardErrorIsTerminal()) {
    line.push_back('\r');
    line.append(shown, ' ');
    line.push_back('\r');
  }
  line.append(s.program).append(": stopped by signal ").append(name).append(": ");
  line.append(ShownText(s.loss)).push_back('\n');
  WriteStopBytes(line);
  std::_Exit(128 + number);
}

}  // namespace korval
