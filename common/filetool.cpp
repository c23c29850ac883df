#include "common/filetool.h"

#include "common/platform.h"

namespace korval {

std::vector<std::string> SplitCommandLine(std::string_view cmd) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = cmd.size();
  auto is_blank = [](char c) { return c == ' ' || c == '\t'; };

  // The program name: quotes group and are dropped, backslashes are taken as they stand.
  while (i < n && is_blank(cmd[i])) ++i;
  if (i >= n) return args;
  {
    std::string program;
    bool quoted = false;
    for (; i < n; ++i) {
      char c = cmd[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (is_blank(c) && !quoted) {
        break;
      } else {
        program.push_back(c);
      }
    }
    args.push_back(std::move(program));
  }

  for (;;) {
    while (i < n && is_blank(cmd[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n) {
      char c = cmd[i];
      if (c == '\\') {
        std::size_t slashes = 0;
        while (i < n && cmd[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < n && cmd[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < n && cmd[i + 1] == '"') {
          arg.push_back('"');  // "" inside quotes stands for one quote
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      if (is_blank(c) && !quoted) break;
      arg.push_back(c);
      ++i;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // Backslashes before a quote are doubled and the quote escaped; elsewhere they are literal.
      if (c == '"') out.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    out.push_back(c);
  }
  // Backslashes before the closing quote would escape it.
  out.append(backslashes, '\\');
  out.push_back('"');
}

std::string JoinCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i > 0) {
      line.push_back(' ');
      AppendQuoted(line, argv[i]);
    } else if (argv[0].find_first_of(" \t") != std::string::npos) {
      // The program name keeps its backslashes as they stand; quotes only group it.
      line.append("\"").append(argv[0]).append("\"");
    } else {
      line.append(argv[0]);
    }
  }
  return line;
}

ProcessEnd RunProcess(std::string_view command_line, bool show, std::string* error_output,
                      const std::string& program) {
  return StartCommandLineAndWait(command_line, show, error_output, program);
}

}  // namespace korval
