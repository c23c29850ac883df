// The files a program writes and reads, each named with the role it plays, checked before
// anything is deleted or written: a file written must not be a file read, nor another file
// written, however its name is spelt (another spelling, "./", a symbolic link, a hard link,
// letter case where the file system ignores it). The engine checks the files of its run, and
// korvalreport its outputs, with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform.h"

namespace korval {

class FileRoles {
 public:
  // A file that will be written (a link standing at its name is replaced, not written through).
  void Written(std::string_view role, const std::string& name);
  // A file that is read, or must be kept (a link at its name is followed).
  void Read(std::string_view role, const std::string& name);

  // The first written file that is a read file or another written file, as a reason:
  // `the result file and the input file are the same file: /x/c.txt ("c.txt", "/x/c.txt")`. Empty
  // when there is none.
  std::string FirstCollision() const;

 private:
  struct RoleFile {
    std::string role;
    std::string name;
    FileLocation where;
  };
  std::vector<RoleFile> written_;
  std::vector<RoleFile> read_;
};

}  // namespace korval
