// Shared by the fuzz targets: a scratch folder of the process's own for the files that readers
// take by name, the tables that sit beside the fuzz programs, a run object on them, and the
// catch of the engine's designed answers to bad input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "engine/run_object.h"

namespace korval::fuzz {

// The folder of the fuzz program (build-fuzz/bin/), which also holds drg.inx, dom.inx,
// auto.txt, korval.ini and the grouper dictionaries of the fuzz build; ends in "/".
const std::string& TablesDir();

// A folder of this process's own below the temporary folder ($TMPDIR or /tmp), made on first use
// and removed with its files when the process ends normally; ends in "/". Each fuzzing process
// (libFuzzer's fork jobs included) has its own, so that no two write the same files.
const std::string& ScratchDir();

// Writes the bytes to ScratchDir() + name and returns the file's path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// The input bytes as a text (code page 1252 bytes, taken as they are).
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The entry of `choices` that the selector byte picks (the byte modulo their number).
template <typename T, std::size_t N>
const T& Pick(const T (&choices)[N], std::uint8_t selector) {
  return choices[selector % N];
}

// The grouper versions that change how the input readers normalise codes: 1.7 maps nothing, 1.9
// maps diagnoses and cuts procedures to 4 characters, 1.11 maps procedures too.
inline constexpr const char* kNormalisingGrouperOptions[] = {"-grouper=1.7", "-grouper=1.9",
                                                             "-grouper=1.11"};

// A run object as the engine makes it at its start, on the drg.inx and dom.inx of TablesDir(),
// with AppDir TablesDir(). The two index files are loaded once per process and lent to every
// FuzzRun: loading them for each input would take most of the fuzzing time.
class FuzzRun {
 public:
  FuzzRun();
  ~FuzzRun();
  FuzzRun(const FuzzRun&) = delete;
  FuzzRun& operator=(const FuzzRun&) = delete;

  TKorvalener& operator*() { return *run_; }
  TKorvalener* operator->() { return run_.get(); }

 private:
  std::unique_ptr<TKorvalener> run_;
};

// Runs `fn` and swallows what the engine throws by design for bad input (FileError,
// ConvertError, OrderlyStop); anything else is a finding and ends the process.
template <typename Fn>
void CatchDesignedErrors(Fn&& fn) {
  try {
    fn();
  } catch (const FileError&) {
  } catch (const ConvertError&) {
  } catch (const OrderlyStop&) {
  }
}

}  // namespace korval::fuzz
