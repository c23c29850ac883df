/*
 * Words a reader's refusal as the text a run stops with, and tries a file's root element ahead of
 * the run by starting a reading and breaking it off with an exception.
 */
#include "engine/spiges_head.h"

#include <filesystem>

namespace korval {

std::string SpigesStopReason(const SpigesError& e) {
  std::string reason("the input file \"" + e.file() + "\"");
  if (e.place().line > 0) {
    reason.append(", line ")
        .append(std::to_string(e.place().line))
        .append(", column ")
        .append(std::to_string(e.place().column));
  }
  reason.append(": ").append(e.reason());
  return reason;
}

std::string SpigesHeadProblem(const std::string& path) {
  std::error_code ec;
  // A pipe gives its bytes only once, so reading its head here would take them from the run. With
  // `ec`, a failed lookup counts as false instead of throwing.
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return {};
  // Stops the reading once the root has been read and found to be a SpiGes data file.
  struct HeadRead {};
  class Head : public SpigesVisitor {
   public:
    // Next would otherwise read on to the first case; the throw leaves it as soon as the root is
    // accepted.
    void OnDocument(const SpigesDocument&) override { throw HeadRead{}; }
  } head;
  try {
    SpigesReader reader;
    reader.Open(path);
    reader.Next(&head);
  } catch (const HeadRead&) {
    return {};
  } catch (const SpigesError& e) {
    if (e.kind() == SpigesErrorKind::kRead) return {};
    return SpigesStopReason(e);
  }
  return {};
}

}  // namespace korval
