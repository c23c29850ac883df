#include "lookup/index_image.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>

#include <xxhash.h>

#include "lookup/index_schema.h"

namespace korval {

// The image, all numbers little-endian:
//   header (88 bytes, below)
//   key slots      slot_count x {u32 hash, u32 1 + row offset in the block; 0 = free}
//   row block      per row: u8 key length, key, u32 column count, u32 text number of each column
//   text ends      text_count + 1 x u32: 0, then the end of each text in the pool
//   text pool      every distinct column text once, in the order of its first row
//   list names     per name: u8 length, name (at most 64 names)
//   member slots   member_slot_count x {u32 hash, u32 1 + entry offset in the members; 0 = free}
//   members        per entry: u8 key length, key (prefix "_" code), u64 list bits
// Sections start at multiples of 8; the checksum (XXH3, 64 bits) covers every byte after the header.
namespace {

struct ImageHeader {
  char magic[8];
  std::uint32_t version;
  std::uint32_t row_count;
  std::uint32_t slot_count;
  std::uint32_t block_offset;
  std::uint32_t block_size;
  std::uint32_t names_offset;
  std::uint32_t names_size;
  std::uint32_t name_count;
  std::uint32_t names_complete;  // 0: the index has more list names than the image holds
  std::uint32_t member_slot_count;
  std::uint32_t member_slots_offset;
  std::uint32_t members_offset;
  std::uint32_t members_size;
  std::uint32_t image_size;
  std::uint64_t checksum;
  std::uint32_t text_count;
  std::uint32_t text_ends_offset;
  std::uint32_t pool_offset;
  std::uint32_t pool_size;
};

constexpr std::size_t kHeaderSize = kImageHeaderSize;
static_assert(sizeof(ImageHeader) == kHeaderSize);
static_assert(offsetof(ImageHeader, image_size) == kImageSizeField);
static_assert(offsetof(ImageHeader, version) == kImageVersionField);
constexpr char kMagic[8] = {'K', 'V', 'X', 'I', 'M', 'A', 'G', 'E'};
constexpr char kTrailerMagic[8] = {'K', 'V', 'X', 'T', 'R', 'A', 'I', 'L'};
constexpr std::string_view kListMarker = "KEY";

std::uint64_t Load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

std::uint32_t Load32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Append32(std::vector<char>& out, std::uint32_t v) {
  char bytes[4];
  std::memcpy(bytes, &v, 4);
  out.insert(out.end(), bytes, bytes + 4);
}

void Append64(std::vector<char>& out, std::uint64_t v) {
  char bytes[8];
  std::memcpy(bytes, &v, 8);
  out.insert(out.end(), bytes, bytes + 8);
}

void AlignTo8(std::vector<char>& out) { out.resize((out.size() + 7) & ~std::size_t{7}); }

// The checksum of the image's body, made at every open: XXH3 of 64 bits, which shows any changed,
// moved or missing byte and reads gigabytes a second.
std::uint64_t Checksum(const char* p, std::size_t n) { return XXH3_64bits(p, n); }

// The row's key split from the right into prefix, list name and code: "cw6.0_Lcdef_0051" gives
// "cw6.0", "Lcdef" and "0051". False when the key holds fewer than two "_".
bool SplitListKey(std::string_view key, std::string_view& prefix, std::string_view& name,
                  std::string_view& code) {
  std::size_t last = key.rfind('_');
  if (last == std::string_view::npos || last == 0) return false;
  std::size_t before = key.rfind('_', last - 1);
  if (before == std::string_view::npos) return false;
  prefix = key.substr(0, before);
  name = key.substr(before + 1, last - before - 1);
  code = key.substr(last + 1);
  return true;
}

// Finds `key` in an open-addressing table of `mask` + 1 slots of {hash, 1 + offset}; returns the
// offset, or -1. `key_at(offset)` gives the key stored there. A probe ends at a free slot, and
// after visiting every slot once: a full table cannot keep it going round.
template <typename KeyAt>
std::int64_t Probe(const char* slots, std::uint32_t mask, std::string_view key, KeyAt key_at) {
  const std::uint32_t hash = ImageKeyHash(key);
  std::uint32_t i = hash & mask;
  for (std::uint64_t step = 0; step <= mask; ++step, i = (i + 1) & mask) {
    const char* slot = slots + 8 * static_cast<std::size_t>(i);
    const std::uint32_t plus_one = Load32(slot + 4);
    if (plus_one == 0) return -1;
    if (Load32(slot) == hash && key_at(plus_one - 1) == key) return plus_one - 1;
  }
  return -1;
}

// Checks a table of `count` slots of {hash, 1 + offset} over an area of `area_size` bytes that
// holds `places` rows or entries: at most that many slots are used, so that with fewer places than
// slots a probe meets a free slot, and every used slot points inside the area. The reason in
// `error`, naming the table as `table`.
bool CheckSlots(const char* slots, std::uint32_t count, std::size_t places, std::size_t area_size,
                std::string_view table, std::string& error) {
  // Without a branch per slot: whether a slot is used is as good as random.
  std::size_t used = 0;
  bool beyond = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t plus_one = Load32(slots + 8 * static_cast<std::size_t>(i) + 4);
    used += plus_one != 0;
    beyond |= (plus_one != 0) & (plus_one - 1 >= area_size);
  }
  if (beyond) {
    error = "a slot of its " + std::string(table) + " points beyond its block";
    return false;
  }
  if (used > places || used >= count) {
    error = "its " + std::string(table) + " has no free slot, or more slots than entries";
    return false;
  }
  return true;
}

// The key stored at `offset` of `area` (a length byte, then the key); empty when it does not fit.
std::string_view KeyAt(const char* area, std::size_t area_size, std::size_t offset) {
  if (offset >= area_size) return {};
  const std::size_t length = static_cast<unsigned char>(area[offset]);
  if (offset + 1 + length > area_size) return {};
  return std::string_view(area + offset + 1, length);
}

}  // namespace

std::uint32_t ImageKeyHash(std::string_view key) {
  const char* p = key.data();
  std::size_t n = key.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n >= 8) {
    h = (h ^ Load64(p)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    p += 8;
    n -= 8;
  }
  std::uint64_t tail = 0;
  if (n > 0) std::memcpy(&tail, p, n);  // an empty key may have no bytes at all
  h = (h ^ tail) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

void SealImage(char* image, std::size_t size) {
  if (size < kHeaderSize) return;
  const std::uint64_t checksum = Checksum(image + kHeaderSize, size - kHeaderSize);
  std::memcpy(image + offsetof(ImageHeader, checksum), &checksum, 8);
}

std::string ImageTrailer(std::uint64_t offset, std::uint64_t size) {
  std::string trailer(kTrailerMagic, sizeof kTrailerMagic);
  char bytes[8];
  std::memcpy(bytes, &offset, 8);
  trailer.append(bytes, 8);
  std::memcpy(bytes, &size, 8);
  trailer.append(bytes, 8);
  return trailer;
}

bool IsImageHeader(const char* header) {
  return std::memcmp(header, kMagic, sizeof kMagic) == 0;
}

bool ReadImageTrailer(const char* trailer, std::uint64_t& offset, std::uint64_t& size) {
  if (std::memcmp(trailer, kTrailerMagic, sizeof kTrailerMagic) != 0) return false;
  offset = Load64(trailer + 8);
  size = Load64(trailer + 16);
  return true;
}

// --- Building ------------------------------------------------------------------------------

IndexImageBuilder::IndexImageBuilder(std::size_t max_rows) : max_rows_(max_rows) {
  // The table is at most half full, so that a miss ends after a probe or two.
  std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, max_rows * 2));
  slots_.assign(capacity, Slot{0, 0});
}

bool IndexImageBuilder::AddRow(std::string_view key, std::uint32_t column_count,
                               std::string_view columns, std::string& error) {
  auto where = [this] { return "row " + std::to_string(rows_ + 1); };
  // inxtool writes no row without a key: an empty or NULL key is damage.
  if (key.empty()) {
    error = "damaged index (" + where() + " has an empty key)";
    return false;
  }
  if (key.size() > static_cast<std::size_t>(kIndexKeyMax)) {
    error = "damaged index (" + where() + ": key over " + std::to_string(kIndexKeyMax) + " bytes)";
    return false;
  }
  if (rows_ == max_rows_) {
    error = "damaged index (more rows than its row count " + std::to_string(max_rows_) + ")";
    return false;
  }
  const std::size_t offset = block_.size();
  // Offsets are kept in 32 bits; an index of 4 GB is far beyond any code catalogue.
  if (offset + 1 + key.size() + 4 + 4ull * column_count + pool_.size() + columns.size() >=
      std::numeric_limits<std::uint32_t>::max() / 2) {
    error = "index too large to load";
    return false;
  }
  // Duplicates are found before the row goes in.
  const std::uint32_t mask = static_cast<std::uint32_t>(slots_.size() - 1);
  const std::uint32_t hash = ImageKeyHash(key);
  std::uint32_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.row_plus_one == 0) break;
    const char* p = block_.data() + slot.row_plus_one - 1;
    if (slot.hash == hash &&
        std::string_view(p + 1, static_cast<unsigned char>(p[0])) == key) {
      error = "damaged index (" + where() + ": duplicate key " + std::string(key) + ")";
      return false;
    }
  }

  // A row of n columns holds n - 1 TABs; a row of no columns holds no text at all.
  const std::size_t tabs = static_cast<std::size_t>(std::count(columns.begin(), columns.end(), '\t'));
  if (column_count == 0 ? !columns.empty() : tabs + 1 != column_count) {
    error = "damaged index (" + where() + ": columns do not match its column count)";
    return false;
  }
  block_.push_back(static_cast<char>(key.size()));
  block_.insert(block_.end(), key.begin(), key.end());
  Append32(block_, column_count);
  // The number of each column's text, a piece between two TABs at a time.
  for (std::size_t start = 0; column_count > 0 && start <= columns.size();) {
    std::size_t tab = columns.find('\t', start);
    std::size_t end = tab == std::string_view::npos ? columns.size() : tab;
    Append32(block_, TextNumber(columns.substr(start, end - start)));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  slots_[i] = Slot{hash, static_cast<std::uint32_t>(offset + 1)};
  ++rows_;
  return true;
}

std::uint32_t IndexImageBuilder::TextNumber(std::string_view text) {
  if (text_ends_.empty()) text_ends_.push_back(0);
  auto [at, fresh] = text_numbers_.try_emplace(std::string(text),
                                               static_cast<std::uint32_t>(text_ends_.size() - 1));
  if (fresh) {
    pool_.append(text);
    text_ends_.push_back(static_cast<std::uint32_t>(pool_.size()));
  }
  return at->second;
}

std::unique_ptr<std::uint64_t[]> IndexImageBuilder::Finish(std::size_t* size) {
  std::vector<char> out(kHeaderSize, '\0');
  ImageHeader h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kImageVersion;
  h.row_count = static_cast<std::uint32_t>(rows_);
  h.slot_count = static_cast<std::uint32_t>(slots_.size());
  for (const Slot& slot : slots_) {
    Append32(out, slot.hash);
    Append32(out, slot.row_plus_one);
  }
  h.block_offset = static_cast<std::uint32_t>(out.size());
  h.block_size = static_cast<std::uint32_t>(block_.size());
  out.insert(out.end(), block_.begin(), block_.end());
  AlignTo8(out);
  if (text_ends_.empty()) text_ends_.push_back(0);
  h.text_count = static_cast<std::uint32_t>(text_ends_.size() - 1);
  h.text_ends_offset = static_cast<std::uint32_t>(out.size());
  for (std::uint32_t end : text_ends_) Append32(out, end);
  AlignTo8(out);
  h.pool_offset = static_cast<std::uint32_t>(out.size());
  h.pool_size = static_cast<std::uint32_t>(pool_.size());
  out.insert(out.end(), pool_.begin(), pool_.end());
  AlignTo8(out);

  // The lists: every row whose column 1 is the list marker puts its code on its list.
  std::vector<std::string> names;
  std::map<std::string, std::uint64_t> members;  // prefix "_" code -> bits, in key order
  bool names_complete = true;
  for (std::size_t offset = 0; offset < block_.size();) {
    const char* p = block_.data() + offset;
    std::string_view key(p + 1, static_cast<unsigned char>(p[0]));
    const char* q = p + 1 + key.size();
    const std::uint32_t columns = Load32(q);
    const char* numbers = q + 4;
    offset = static_cast<std::size_t>(numbers - block_.data()) + 4 * std::size_t{columns};
    std::string_view prefix, name, code;
    if (columns == 0) continue;
    const std::uint32_t first = Load32(numbers);
    const std::string_view first_text(pool_.data() + text_ends_[first],
                                      text_ends_[first + 1] - text_ends_[first]);
    if (first_text != kListMarker || !SplitListKey(key, prefix, name, code)) continue;
    std::size_t id = 0;
    while (id < names.size() && names[id] != name) ++id;
    if (id == names.size()) {
      if (names.size() == static_cast<std::size_t>(kImageListMax)) {
        names_complete = false;
        continue;
      }
      names.emplace_back(name);
    }
    std::string member(prefix);
    member.append("_").append(code);
    members[member] |= std::uint64_t{1} << id;
  }
  h.names_offset = static_cast<std::uint32_t>(out.size());
  for (const std::string& name : names) {
    out.push_back(static_cast<char>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
  }
  h.names_size = static_cast<std::uint32_t>(out.size() - h.names_offset);
  h.name_count = static_cast<std::uint32_t>(names.size());
  h.names_complete = names_complete ? 1 : 0;
  AlignTo8(out);

  std::vector<char> entries;
  std::size_t member_capacity = std::bit_ceil(std::max<std::size_t>(16, members.size() * 2));
  std::vector<std::uint32_t> member_slots(2 * member_capacity, 0);
  const std::uint32_t member_mask = static_cast<std::uint32_t>(member_capacity - 1);
  for (const auto& [key, bits] : members) {
    const std::uint32_t hash = ImageKeyHash(key);
    std::uint32_t i = hash & member_mask;
    while (member_slots[2 * i + 1] != 0) i = (i + 1) & member_mask;
    member_slots[2 * i] = hash;
    member_slots[2 * i + 1] = static_cast<std::uint32_t>(entries.size() + 1);
    entries.push_back(static_cast<char>(key.size()));
    entries.insert(entries.end(), key.begin(), key.end());
    Append64(entries, bits);
  }
  h.member_slot_count = static_cast<std::uint32_t>(member_capacity);
  h.member_slots_offset = static_cast<std::uint32_t>(out.size());
  for (std::uint32_t v : member_slots) Append32(out, v);
  h.members_offset = static_cast<std::uint32_t>(out.size());
  h.members_size = static_cast<std::uint32_t>(entries.size());
  out.insert(out.end(), entries.begin(), entries.end());
  AlignTo8(out);

  h.image_size = static_cast<std::uint32_t>(out.size());
  std::memcpy(out.data(), &h, kHeaderSize);
  SealImage(out.data(), out.size());

  auto storage = std::make_unique_for_overwrite<std::uint64_t[]>(out.size() / 8);
  std::memcpy(storage.get(), out.data(), out.size());
  *size = out.size();
  return storage;
}

// --- Reading -------------------------------------------------------------------------------

bool IndexImage::Adopt(std::unique_ptr<std::uint64_t[]> storage, std::size_t size,
                       std::string& error) {
  const char* data = reinterpret_cast<const char*>(storage.get());
  return Adopt(std::move(storage), data, size, error);
}

bool IndexImage::Adopt(std::unique_ptr<std::uint64_t[]> storage, const char* data, std::size_t size,
                       std::string& error) {
  if (!Take(data, size, error)) return false;
  storage_ = std::move(storage);
  return true;
}

bool IndexImage::Take(const char* base, std::size_t size, std::string& error) {
  *this = IndexImage();
  auto fail = [&](const std::string& what) {
    *this = IndexImage();
    error = what;
    return false;
  };
  if (base == nullptr || size < kHeaderSize) return fail("shorter than its header");
  ImageHeader h;
  std::memcpy(&h, base, kHeaderSize);
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return fail("not a lookup image");
  if (h.version != kImageVersion) {
    return fail("lookup image version " + std::to_string(h.version) + "; this program reads " +
                std::to_string(kImageVersion));
  }
  if (h.image_size != size) {
    return fail("its size " + std::to_string(size) + " is not the " +
                std::to_string(h.image_size) + " bytes its header gives");
  }
  // The sections lie inside the image in their order, each at a multiple of 8 and after the end
  // of the one before it: no two overlap.
  struct Section {
    std::uint64_t offset;
    std::uint64_t length;
  };
  const Section sections[] = {{kHeaderSize, 8ull * h.slot_count},
                              {h.block_offset, h.block_size},
                              {h.text_ends_offset, 4ull * h.text_count + 4},
                              {h.pool_offset, h.pool_size},
                              {h.names_offset, h.names_size},
                              {h.member_slots_offset, 8ull * h.member_slot_count},
                              {h.members_offset, h.members_size}};
  std::uint64_t end = kHeaderSize;
  for (const Section& section : sections) {
    if (section.offset % 8 != 0 || section.offset < end || section.offset > size ||
        section.length > size - section.offset) {
      return fail("its sections do not fit the image");
    }
    end = section.offset + section.length;
  }
  const bool powers = std::has_single_bit(h.slot_count) && std::has_single_bit(h.member_slot_count);
  if (!powers || h.row_count >= h.slot_count ||
      h.name_count > static_cast<std::uint32_t>(kImageListMax)) {
    return fail("its counts do not fit its tables");
  }
  if (Checksum(base + kHeaderSize, size - kHeaderSize) != h.checksum) {
    return fail("its checksum does not match");
  }
  base_ = base;
  slots_ = base_ + kHeaderSize;
  mask_ = h.slot_count - 1;
  block_ = base_ + h.block_offset;
  block_size_ = h.block_size;
  row_count_ = h.row_count;
  text_ends_ = base_ + h.text_ends_offset;
  text_count_ = h.text_count;
  pool_ = base_ + h.pool_offset;
  pool_size_ = h.pool_size;
  member_slots_ = base_ + h.member_slots_offset;
  member_mask_ = h.member_slot_count - 1;
  members_ = base_ + h.members_offset;
  members_size_ = h.members_size;
  names_complete_ = h.names_complete != 0;
  for (std::size_t at = h.names_offset, n = 0; n < h.name_count; ++n) {
    if (at >= h.names_offset + h.names_size ||
        at + 1 + static_cast<unsigned char>(base_[at]) > h.names_offset + h.names_size) {
      return fail("its list names do not fit the image");
    }
    names_.emplace_back(base_ + at + 1, static_cast<unsigned char>(base_[at]));
    at += 1 + names_.back().size();
  }
  std::string why;
  if (!CheckTexts(why) || !CheckRows(why) || !CheckMembers(why)) return fail(why);
  return true;
}

bool IndexImage::CheckTexts(std::string& error) const {
  // The ends start at 0, never go back and end at the pool's end: every text lies in the pool.
  std::uint32_t last = Load32(text_ends_);
  bool backwards = last != 0;
  for (std::uint32_t n = 1; n <= text_count_; ++n) {
    const std::uint32_t end = Load32(text_ends_ + 4 * static_cast<std::size_t>(n));
    backwards |= end < last;
    last = end;
  }
  if (backwards || last != pool_size_) {
    error = "its texts do not fit its text pool";
    return false;
  }
  return true;
}

bool IndexImage::CheckRows(std::string& error) const {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < row_count_; ++i) {
    RowView row;
    if (!RowAt(offset, row) || row.key().empty() ||
        row.key().size() > static_cast<std::size_t>(kIndexKeyMax)) {
      error = "row " + std::to_string(i + 1) + " does not fit its block";
      return false;
    }
    // Whether a text number is the text count or more, without a branch per column (a row has
    // dozens), in arithmetic the compiler does on several numbers at once: for a count below
    // 2^31 (the texts' ends fit the image), count - 1 - n has its top bit set when n is the
    // count or more and below 2^31, and n has it from there on.
    std::uint32_t beyond = 0;
    for (std::uint32_t c = 0; c < row.column_count(); ++c) {
      const std::uint32_t n = RowView::Load(row.numbers_ + 4 * static_cast<std::size_t>(c));
      beyond |= (text_count_ - 1 - n) | n;
    }
    if (beyond >> 31 != 0) {
      error = "the columns of row " + std::to_string(i + 1) + " name no text of the image";
      return false;
    }
    offset = NextRow(row);
  }
  if (offset != block_size_) {
    error = "its rows do not fill the row block";
    return false;
  }
  return CheckSlots(slots_, mask_ + 1, row_count_, block_size_, "key table", error);
}

bool IndexImage::CheckMembers(std::string& error) const {
  std::size_t entries = 0;
  for (std::size_t offset = 0; offset < members_size_; ++entries) {
    const std::string_view key = KeyAt(members_, members_size_, offset);
    const std::size_t next = offset + 1 + key.size() + 8;
    if (key.empty() || key.size() > static_cast<std::size_t>(kIndexKeyMax) ||
        next > members_size_) {
      error = "list entry " + std::to_string(entries + 1) + " does not fit its block";
      return false;
    }
    offset = next;
  }
  return CheckSlots(member_slots_, member_mask_ + 1, entries, members_size_, "list table", error);
}

bool IndexImage::RowAt(std::size_t offset, RowView& row) const {
  if (offset >= block_size_) return false;
  const std::size_t key_size = static_cast<unsigned char>(block_[offset]);
  const std::size_t head = offset + 1 + key_size;
  if (head + 4 > block_size_) return false;
  const std::uint64_t columns = Load32(block_ + head);
  if (head + 4 + 4 * columns > block_size_) return false;
  row.key_ = std::string_view(block_ + offset + 1, key_size);
  row.column_count_ = static_cast<std::uint32_t>(columns);
  row.numbers_ = block_ + head + 4;
  row.text_count_ = text_count_;
  row.text_ends_ = text_ends_;
  row.pool_ = pool_;
  row.pool_size_ = pool_size_;
  return true;
}

std::size_t IndexImage::NextRow(const RowView& row) const {
  return static_cast<std::size_t>(row.numbers_ - block_) + 4 * std::size_t{row.column_count_};
}

bool IndexImage::Find(std::string_view key, RowView& row) const {
  if (base_ == nullptr) return false;
  std::int64_t at = Probe(slots_, mask_, key, [this](std::size_t offset) {
    return KeyAt(block_, block_size_, offset);
  });
  return at >= 0 && RowAt(static_cast<std::size_t>(at), row);
}

int IndexImage::ListId(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<int>(i);
  }
  return names_complete_ ? kNeverListed : kNotInImage;
}

std::uint64_t IndexImage::ListBits(std::string_view prefix, std::string_view code) const {
  if (base_ == nullptr || prefix.size() + 1 + code.size() > static_cast<std::size_t>(kIndexKeyMax)) {
    return 0;
  }
  char key[kIndexKeyMax];
  std::memcpy(key, prefix.data(), prefix.size());
  key[prefix.size()] = '_';
  if (!code.empty()) std::memcpy(key + prefix.size() + 1, code.data(), code.size());
  std::string_view member(key, prefix.size() + 1 + code.size());
  std::int64_t at = Probe(member_slots_, member_mask_, member, [this](std::size_t offset) {
    return KeyAt(members_, members_size_, offset);
  });
  if (at < 0) return 0;
  const std::size_t bits = static_cast<std::size_t>(at) + 1 + member.size();
  return bits + 8 <= members_size_ ? Load64(members_ + bits) : 0;
}

}  // namespace korval
