/*
 * Gathers a run's files by role and looks for two that are one. Names are located as they are
 * registered, so the search compares stored locations, not spellings.
 */
#include "common/file_roles.h"

namespace korval {

void FileRoles::Written(std::string_view role, const std::string& name) {
  written_.push_back(RoleFile{std::string(role), name, LocateFile(name, true)});
}

void FileRoles::Read(std::string_view role, const std::string& name) {
  read_.push_back(RoleFile{std::string(role), name, LocateFile(name, false)});
}

std::string FileRoles::FirstCollision() const {
  auto reason = [](const RoleFile& a, const RoleFile& b) {
    std::string r(a.role);
    r.append(" and ").append(b.role).append(" are the same file: ").append(a.where.path);
    r.append(" (");
    // The first name is quoted only when it differs from the located path already printed.
    if (a.name != a.where.path) r.append("\"").append(a.name).append("\", ");
    r.append("\"").append(b.name).append("\")");
    return r;
  };
  for (std::size_t i = 0; i < written_.size(); ++i) {
    for (std::size_t j = i + 1; j < written_.size(); ++j) {
      if (SameFile(written_[i].where, written_[j].where)) return reason(written_[i], written_[j]);
    }
    // Two read roles may share a file, so read_ is not compared with itself.
    for (const RoleFile& r : read_) {
      if (SameFile(written_[i].where, r.where)) return reason(written_[i], r);
    }
  }
  return {};
}

}  // namespace korval
