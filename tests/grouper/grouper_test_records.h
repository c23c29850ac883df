// Grouper input records for the stand-in grouper's tests, built column by column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korval::test {

// A 1625-byte grouper input record: blanks, then CR LF in columns 1624 and 1625.
class GriRecord {
 public:
  GriRecord() : bytes_(1625, ' ') {
    bytes_[1623] = '\r';
    bytes_[1624] = '\n';
  }
  GriRecord& Put(int column, std::string_view text) {
    bytes_.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return *this;
  }
  GriRecord& Diagnoses(const std::vector<std::string>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) Put(124 + 10 * static_cast<int>(i), codes[i]);
    return *this;
  }
  GriRecord& Procedures(const std::vector<std::string>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) Put(624 + 10 * static_cast<int>(i), codes[i]);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace korval::test
