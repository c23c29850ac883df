// The lookup image of an index: every row in code page 1252 in one block of bytes, a hash table
// of the keys, and per code the set of lists that hold it, laid out so that a reader takes the
// image in one piece and looks up in it as it stands. inxtool stores it inside the index file;
// the library builds the same image from the rows when a file holds none (layout in
// doc/index-format.md).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace korval {

// The image layout this program writes and reads. Version 1 kept every column's text in its row;
// version 2 keeps each distinct text once and checks the image with XXH3.
inline constexpr std::uint32_t kImageVersion = 2;
// Where the image lies in an index file: after the database's pages, at a multiple of
// kImageAlignment, and the file ends in a trailer of kImageTrailerSize bytes that names its
// offset and size (layout in doc/index-format.md).
inline constexpr std::size_t kImageAlignment = 65536;
inline constexpr std::size_t kImageTrailerSize = 24;
std::string ImageTrailer(std::uint64_t offset, std::uint64_t size);
// Whether `header` (kImageHeaderSize bytes) begins with an image's name.
bool IsImageHeader(const char* header);
// False when `trailer` (kImageTrailerSize bytes) is no image trailer.
bool ReadImageTrailer(const char* trailer, std::uint64_t& offset, std::uint64_t& size);

// Lists whose membership the image answers per code; a file with more list names leaves the
// others to be looked up row by row.
inline constexpr int kImageListMax = 64;

// One row of the image; valid while the image lives.
class RowView {
 public:
  std::string_view key() const { return key_; }
  std::uint32_t column_count() const { return column_count_; }
  // The text of column `column` (from 1); empty when the row has no such column. A text number
  // or text ends outside the image's texts (only a forged image has them) read as empty.
  std::string_view Column(std::int64_t column) const {
    if (column < 1 || column > column_count_) return std::string_view(pool_, 0);
    const std::uint32_t text = Load(numbers_ + 4 * (column - 1));
    if (text >= text_count_) return std::string_view(pool_, 0);
    const std::uint32_t start = Load(text_ends_ + 4 * static_cast<std::size_t>(text));
    const std::uint32_t end = Load(text_ends_ + 4 * static_cast<std::size_t>(text) + 4);
    if (end < start || end > pool_size_) return std::string_view(pool_, 0);
    return std::string_view(pool_ + start, end - start);
  }

 private:
  friend class IndexImage;
  static std::uint32_t Load(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  std::string_view key_;
  std::uint32_t column_count_ = 0;
  std::uint32_t text_count_ = 0;
  const char* numbers_ = nullptr;    // column_count_ text numbers (4 bytes each)
  const char* text_ends_ = nullptr;  // text_count_ + 1 offsets into pool_: text n is [n, n + 1)
  const char* pool_ = "";            // never null: an empty column is a valid text position
  std::size_t pool_size_ = 0;
};

// Makes an image from rows given in their order.
class IndexImageBuilder {
 public:
  // For at most `max_rows` rows.
  explicit IndexImageBuilder(std::size_t max_rows);

  // Adds a row of `column_count` columns joined by TAB in `columns` (code page 1252). False, with
  // the reason in `error`, for an empty key, a key over 31 bytes, a duplicate key, columns that do
  // not match `column_count`, more rows than `max_rows`, or an image beyond 4 GB.
  bool AddRow(std::string_view key, std::uint32_t column_count, std::string_view columns,
              std::string& error);
  // The finished image, `*size` bytes at the start of the returned storage.
  std::unique_ptr<std::uint64_t[]> Finish(std::size_t* size);

 private:
  // A hash table slot: the key's hash and 1 + the row's offset in block_ (0: free slot).
  struct Slot {
    std::uint32_t hash;
    std::uint32_t row_plus_one;
  };
  // The number of a column text, the same for every column that holds the same text.
  std::uint32_t TextNumber(std::string_view text);

  std::size_t max_rows_;
  std::size_t rows_ = 0;
  std::vector<char> block_;
  std::vector<Slot> slots_;
  std::string pool_;                     // the distinct texts, in the order they came
  std::vector<std::uint32_t> text_ends_;  // 0, then the end of each text in pool_
  std::unordered_map<std::string, std::uint32_t> text_numbers_;
};

// A checked image in memory, answering lookups.
class IndexImage {
 public:
  // What ListId says of a list name.
  static constexpr int kNeverListed = -1;  // no row of the index lists a code under it
  static constexpr int kNotInImage = -2;   // the image does not answer for it: look up its rows

  // Takes the image of `size` bytes in `storage` (`size` rounded up to whole words) and checks
  // it before it is trusted: its layout version, its size, that its sections lie inside it one
  // after another, and its checksum; then every invariant the lookups rely on (every row's key of
  // 1 to 31 bytes and its text numbers naming texts of the image, the rows filling the row block,
  // the text ends in order inside the text pool, the list entries filling theirs, every used slot
  // of the key and member tables pointing inside its block, and no more used slots than rows or
  // entries, so that a free slot ends the probe for an absent key). False, with the reason in
  // `error`, when
  // any of them does not hold; the image is then empty. Lookups keep their own bounds as well, so
  // a forged image can mislead but never make a reader loop or read outside the image.
  bool Adopt(std::unique_ptr<std::uint64_t[]> storage, std::size_t size, std::string& error);
  // The same for an image at `data` (8-byte aligned) inside `storage`.
  bool Adopt(std::unique_ptr<std::uint64_t[]> storage, const char* data, std::size_t size,
             std::string& error);

  bool Find(std::string_view key, RowView& row) const;
  std::size_t row_count() const { return row_count_; }

  // Calls `fn(RowView)` for every row, in the order of the file; a `fn` that returns bool ends
  // the walk by returning false.
  template <typename Fn>
  void ForEachRow(Fn&& fn) const {
    std::size_t offset = 0;
    RowView row;
    for (std::size_t i = 0; i < row_count_ && RowAt(offset, row); ++i) {
      if constexpr (std::is_same_v<decltype(fn(row)), bool>) {
        if (!fn(row)) return;
      } else {
        fn(row);
      }
      offset = NextRow(row);
    }
  }

  // The lists of one code: a list named N holds code C under prefix P when the row keyed
  // P + "_" + N + "_" + C has column 1 exactly "KEY". ListId gives N's bit in ListBits(P, C), or
  // kNeverListed / kNotInImage. Neither N nor C may hold "_" (the caller looks such rows up).
  int ListId(std::string_view name) const;
  std::uint64_t ListBits(std::string_view prefix, std::string_view code) const;

 private:
  bool Take(const char* base, std::size_t size, std::string& error);
  // The checks of Adopt that walk the sections; the reason in `error`.
  bool CheckTexts(std::string& error) const;
  bool CheckRows(std::string& error) const;
  bool CheckMembers(std::string& error) const;
  // The row at `offset` of the block; false when it does not fit the block.
  bool RowAt(std::size_t offset, RowView& row) const;
  std::size_t NextRow(const RowView& row) const;

  std::unique_ptr<std::uint64_t[]> storage_;
  const char* base_ = nullptr;
  const char* slots_ = nullptr;
  std::uint32_t mask_ = 0;
  const char* block_ = nullptr;
  std::size_t block_size_ = 0;
  std::size_t row_count_ = 0;
  const char* text_ends_ = nullptr;
  std::uint32_t text_count_ = 0;
  const char* pool_ = nullptr;
  std::size_t pool_size_ = 0;
  const char* member_slots_ = nullptr;
  std::uint32_t member_mask_ = 0;
  const char* members_ = nullptr;
  std::size_t members_size_ = 0;
  std::vector<std::string_view> names_;
  bool names_complete_ = true;
};

// The hash of a key in the image's tables.
std::uint32_t ImageKeyHash(std::string_view key);

// The size of an image's header, where in it the image names its layout version and its own size
// (4 bytes each).
inline constexpr std::size_t kImageHeaderSize = 88;
inline constexpr std::size_t kImageVersionField = 8;
inline constexpr std::size_t kImageSizeField = 60;
// Writes the checksum of the image's body (every byte after the header) into its header: the last
// step of making an image, also for images made by hand (tests and fuzzing, which change an
// image and must get it past the checksum to reach the checks behind it).
void SealImage(char* image, std::size_t size);

}  // namespace korval
