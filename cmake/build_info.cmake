# Writes OUT, the header that tells a program how it was built: the package version and the
# source commit with its date (empty outside a git checkout). Run at every build; the file is
# rewritten only when its text changes, so that nothing is compiled again for nothing.
# Variables: SOURCE_DIR, OUT, VERSION.
set(commit "")
set(date "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --always --dirty --abbrev=7
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(commit "")
  else()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} log -1 --format=%cs
                    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
set(text "// Made by cmake/build_info.cmake at build time; do not edit.
#pragma once

namespace korval {

inline constexpr char kBuildPackageVersion[] = \"${VERSION}\";
inline constexpr char kBuildCommit[] = \"${commit}\";
inline constexpr char kBuildCommitDate[] = \"${date}\";

}  // namespace korval
")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
