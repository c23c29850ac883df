// The lookup image inside an index file: it answers every lookup exactly as the rows do, and a
// damaged image is found out and passed over for the rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/def_lookup.h"
#include "lookup/index_table.h"
#include "lookup/read_mp_index.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// The image's offset and size from the file's trailer.
void ImagePlace(const std::string& path, std::uint64_t& offset, std::uint64_t& size) {
  std::string bytes = test::ReadFile(path);
  ASSERT_TRUE(ReadImageTrailer(bytes.data() + bytes.size() - kImageTrailerSize, offset, size));
}

struct Opened {
  IndexHandle handle;
  std::string note;
};

Opened Open(const std::string& path) {
  Opened o;
  std::string why;
  o.handle = ReadMPIndex_Open(path.c_str(), &why, &o.note);
  EXPECT_TRUE(ReadMPIndex_IsOpen(o.handle)) << path << ": " << why;
  return o;
}

// A list membership as the rules see it: through the per-code sets where they answer, else by the
// row.
bool OnList(IndexHandle h, const std::string& prefix, const std::string& name,
            const std::string& code) {
  const int id = ReadMPIndex_ListId(h, name);
  if (id == kListLookUp || name.find('_') != std::string::npos ||
      code.find('_') != std::string::npos) {
    return LookupColumn(h, prefix + "_" + name + "_" + code, 1, 'D') == "KEY";
  }
  return id >= 0 && ((ReadMPIndex_ListBits(h, prefix, code) >> id) & 1);
}

// Every key, column and language, absent keys, and every list question that the keys suggest,
// through the image and through the rows.
void ExpectSameAnswers(const std::string& file) {
  test::TempDir dir;
  const std::string with = dir / "image.inx";
  const std::string without = dir / "rows.inx";
  std::filesystem::copy_file(file, with);
  std::filesystem::copy_file(file, without);
  test::StripIndexImage(without);
  Opened image = Open(with);
  Opened rows = Open(without);
  EXPECT_EQ(image.note, "");
  EXPECT_NE(rows.note.find("no lookup image"), std::string::npos) << rows.note;

  IndexTable table;
  std::string error, note;
  ASSERT_TRUE(table.Load(without.c_str(), error, note)) << error;
  std::set<std::string> prefixes, names, codes;
  std::vector<std::string> keys;
  table.ForEachRow([&](const RowView& row) {
    keys.emplace_back(row.key());
    std::size_t last = row.key().rfind('_');
    std::size_t before = last == std::string_view::npos || last == 0
                             ? std::string_view::npos
                             : row.key().rfind('_', last - 1);
    if (before != std::string_view::npos) {
      prefixes.emplace(row.key().substr(0, before));
      names.emplace(row.key().substr(before + 1, last - before - 1));
      codes.emplace(row.key().substr(last + 1));
    }
    for (std::int32_t c = 0; c <= static_cast<std::int32_t>(row.column_count()) + 2; ++c) {
      for (char language : {'D', 'F'}) {
        std::string a(LookupColumn(image.handle, row.key(), c, language));
        std::string b(LookupColumn(rows.handle, row.key(), c, language));
        ASSERT_EQ(a, b) << row.key() << " column " << c << " " << language;
      }
    }
  });
  for (const std::string& key : keys) {
    for (const std::string& absent : {key + "x", key.substr(0, key.size() - 1)}) {
      if (std::find(keys.begin(), keys.end(), absent) != keys.end()) continue;
      EXPECT_EQ(LookupColumn(image.handle, absent, 1, 'D'), "") << absent;
    }
  }
  codes.emplace("NOSUCHCODE");
  names.emplace("Lnone");
  for (const std::string& prefix : prefixes) {
    for (const std::string& name : names) {
      for (const std::string& code : codes) {
        ASSERT_EQ(OnList(image.handle, prefix, name, code), OnList(rows.handle, prefix, name, code))
            << prefix << " " << name << " " << code;
        ASSERT_EQ(OnList(image.handle, prefix, name, code),
                  LookupColumn(rows.handle, prefix + "_" + name + "_" + code, 1, 'D') == "KEY")
            << prefix << " " << name << " " << code;
      }
    }
  }
  ReadMPIndex_Close(image.handle);
  ReadMPIndex_Close(rows.handle);
}

TEST(IndexImage, ShippedIndexesAnswerAsTheirRows) {
  ExpectSameAnswers(test::BinDir() + "drg.inx");
  ExpectSameAnswers(test::BinDir() + "dom.inx");
}

TEST(IndexImage, EdgeCasesAnswerAsTheRows) {
  test::TempDir dir;
  const std::string key31 = "cw6.0_Lcdef_ABCDEFGHIJKLMNOPQRS";
  ASSERT_EQ(key31.size(), 31u);
  test::BuildIndex(dir / "edge.inx",
                   "6.0#1\tM\t\t04\tText D\tTexte F\n"  // an empty column, two languages
                   "6.0#2\n"                            // no columns
                   "6.0#3\t\t\t\n"                      // only empty columns
                   + key31 + "\tKEY\n"                  // a 31-byte key on a list
                   "cw6.0_Lcdef_0051\tKEY\n"
                   "cw6.0_Lcdef_0052\tKEY2\n"           // another marker: not on the list
                   "cw6.0_Lcdef_0053\tKEY \n"           // not exactly the marker
                   "cw6.0_Litic_0051\tKEY\textra\n"
                   "cw3_1_Lcdef_0051\tKEY\n"            // a version with "_" in it
                   "cw6.0_Lx_A_B\tKEY\n"                // a code with "_" in it
                   "cw6.0_Lpremdc_\tKEY\n");            // an empty code
  ExpectSameAnswers(dir / "edge.inx");
}

TEST(IndexImage, MoreListsThanTheImageHoldsAreLookedUpByRow) {
  test::TempDir dir;
  std::string tsv;
  for (int i = 0; i < 70; ++i) tsv += "cw6.0_L" + std::to_string(i) + "_0051\tKEY\n";
  test::BuildIndex(dir / "many.inx", tsv);
  Opened o = Open(dir / "many.inx");
  EXPECT_GE(ReadMPIndex_ListId(o.handle, "L0"), 0);
  EXPECT_EQ(ReadMPIndex_ListId(o.handle, "L69"), kListLookUp);
  ExpectSameAnswers(dir / "many.inx");
  ReadMPIndex_Close(o.handle);
}

// A damaged image is found out by its version, sizes or checksum; the rows are read instead, the
// note says why, and every answer stays the same.
TEST(IndexImage, DamagedImageFallsBackToTheRows) {
  test::TempDir dir;
  const std::string intact = test::BinDir() + "dom.inx";
  std::uint64_t offset = 0, size = 0;
  ImagePlace(intact, offset, size);
  auto change_byte = [](const std::string& path, std::uint64_t at, char value) {
    std::string bytes = test::ReadFile(path);
    bytes[at] = value;
    test::WriteFile(path, bytes);
  };
  struct Damage {
    const char* what;
    std::function<void(const std::string&)> apply;
    const char* reason;
  } damages[] = {
      {"cut short",
       [&](const std::string& p) { std::filesystem::resize_file(p, offset + size / 2); },
       "no lookup image"},
      {"one byte of a text changed",
       [&](const std::string& p) {
         change_byte(p, offset + size / 2, static_cast<char>(test::ReadFile(p)[offset + size / 2] ^ 1));
       },
       "checksum does not match"},
      {"another version", [&](const std::string& p) { change_byte(p, offset + 8, 9); },
       "its lookup image is of another layout (lookup image version 9"},
      {"an older inxtool's layout", [&](const std::string& p) { change_byte(p, offset + 8, 1); },
       "its lookup image is of an older layout (lookup image version 1; this program reads "
       "version 2: rebuild the file with this program's inxtool to open it fast)"},
      {"trailer pointing beyond the file",
       [&](const std::string& p) {
         std::string bytes = test::ReadFile(p);
         bytes.replace(bytes.size() - 8, 8, std::string(8, '\x7f'));
         test::WriteFile(p, bytes);
       },
       "does not fit the file"},
  };
  Opened good = Open(intact);
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    const std::string path = dir / "dom.inx";
    std::filesystem::copy_file(intact, path, std::filesystem::copy_options::overwrite_existing);
    d.apply(path);
    Opened damaged = Open(path);
    EXPECT_NE(damaged.note.find(path), std::string::npos) << damaged.note;
    EXPECT_NE(damaged.note.find(d.reason), std::string::npos) << damaged.note;
    for (const char* key : {"cw6.0_Lcdef_3780", "cw6.0_Tdelic_7221", "cw6.0_YICD_J960", "nokey"}) {
      for (std::int32_t c = 1; c <= 4; ++c) {
        EXPECT_EQ(std::string(LookupColumn(damaged.handle, key, c, 'D')),
                  std::string(LookupColumn(good.handle, key, c, 'D')))
            << key << " " << c;
      }
    }
    ReadMPIndex_Close(damaged.handle);
  }
  ReadMPIndex_Close(good.handle);
}

// --- Hand-made images ------------------------------------------------------------------------
// Images that a checksum does not refuse: each is changed by hand and sealed with its checksum
// again, as an attacker would make it, so that only the checks behind the checksum stand
// between it and the lookups.

// Where the header keeps its numbers (4 bytes each).
enum HeaderField : std::size_t {
  kRowCount = 12,
  kSlotCount = 16,
  kBlockOffset = 20,
  kBlockSize = 24,
  kNamesSize = 32,
  kNameCount = 36,
  kMemberSlotCount = 44,
  kMemberSlotsOffset = 48,
  kMembersOffset = 52,
  kMembersSize = 56,
  kTextCount = 72,
  kTextEndsOffset = 76,
  kPoolOffset = 80,
  kPoolSize = 84,
};

// An index file split into what stands before its image, the image, and its trailer.
struct IndexBytes {
  std::string before;
  std::string image;
  std::uint64_t offset = 0;

  explicit IndexBytes(const std::string& path) {
    std::string bytes = test::ReadFile(path);
    std::uint64_t size = 0;
    EXPECT_TRUE(ReadImageTrailer(bytes.data() + bytes.size() - kImageTrailerSize, offset, size));
    before = bytes.substr(0, offset);
    image = bytes.substr(offset, size);
  }
  std::uint32_t Get(std::size_t at) const {
    std::uint32_t v;
    std::memcpy(&v, image.data() + at, 4);
    return v;
  }
  void Set(std::size_t at, std::uint32_t v) { std::memcpy(image.data() + at, &v, 4); }
  // Every free slot of the table at `slots` (`count` slots) made a copy of its first used one.
  void FillSlots(std::size_t slots, std::uint32_t count) {
    std::string used;
    for (std::uint32_t i = 0; i < count && used.empty(); ++i) {
      if (Get(slots + 8 * i + 4) != 0) used = image.substr(slots + 8 * i, 8);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      if (Get(slots + 8 * i + 4) == 0) image.replace(slots + 8 * i, 8, used);
    }
  }
  // The first used slot of the table at `slots` made to point at 1 + offset `plus_one` - 1.
  void SetFirstUsedSlot(std::size_t slots, std::uint32_t plus_one) {
    for (std::size_t at = slots + 4;; at += 8) {
      if (Get(at) != 0) return Set(at, plus_one);
    }
  }
  // Seals the image with its checksum and writes the file, its trailer naming it as it stands.
  void Write(const std::string& path) {
    SealImage(image.data(), image.size());
    test::WriteFile(path, before + image + ImageTrailer(offset, image.size()));
  }
};

// The small index of the hand-made images: DRG rows, and list rows for the member table.
constexpr const char* kHandMadeSource =
    "6.0#1\tM\t\t04\tText D\tTexte F\n"
    "6.0#2\tP\n"
    "cw6.0_Lcdef_0051\tKEY\n"
    "cw6.0_Lcdef_0052\tKEY\n"
    "cw6.0_Litic_0051\tKEY\n";

// The answers that the hand-made images are held to: present and absent keys, and list sets.
std::vector<std::string> Answers(IndexHandle h) {
  std::vector<std::string> answers;
  for (const char* key : {"6.0#1", "6.0#2", "cw6.0_Lcdef_0051", "absent", "6.0#3", "cw6.0_X_0"}) {
    for (std::int32_t c = 1; c <= 4; ++c) answers.emplace_back(LookupColumn(h, key, c, 'D'));
  }
  for (const char* name : {"Lcdef", "Litic", "Lnone"}) {
    answers.push_back(std::to_string(ReadMPIndex_ListId(h, name)));
  }
  for (const char* code : {"0051", "0052", "9999"}) {
    answers.push_back(std::to_string(ReadMPIndex_ListBits(h, "cw6.0", code)));
  }
  return answers;
}

// Before, a key table without a free slot made every lookup of an absent key probe forever
// (korval and inxtool get hung), the same for the member table of the list sets, and slot counts,
// offsets, key lengths and column ends were trusted as the header gave them. Now the open check
// refuses each such image, the rows are read instead with the note, and every answer stays.
TEST(IndexImage, HandMadeImagesThatDoNotHoldAreReadFromTheRows) {
  test::TempDir dir;
  const std::string intact = dir / "intact.inx";
  test::BuildIndex(intact, kHandMadeSource);
  Opened good = Open(intact);
  ASSERT_EQ(good.note, "");
  const std::vector<std::string> want = Answers(good.handle);
  ASSERT_EQ(want[0], "M");

  struct HandMade {
    const char* what;
    std::function<void(IndexBytes&)> change;
    const char* reason;
  } images[] = {
      {"key table without a free slot",
       [](IndexBytes& b) { b.FillSlots(kImageHeaderSize, b.Get(kSlotCount)); },
       "its key table has no free slot"},
      {"member table without a free slot",
       [](IndexBytes& b) { b.FillSlots(b.Get(kMemberSlotsOffset), b.Get(kMemberSlotCount)); },
       "its list table has no free slot"},
      {"as many rows as key slots", [](IndexBytes& b) { b.Set(kRowCount, b.Get(kSlotCount)); },
       "its counts do not fit its tables"},
      {"a key slot pointing beyond the rows",
       [](IndexBytes& b) { b.SetFirstUsedSlot(kImageHeaderSize, b.Get(kBlockSize) + 1); },
       "a slot of its key table points beyond its block"},
      {"a member slot pointing beyond the entries",
       [](IndexBytes& b) { b.SetFirstUsedSlot(b.Get(kMemberSlotsOffset), 0x7FFFFFFF); },
       "a slot of its list table points beyond its block"},
      {"a slot count beyond the image", [](IndexBytes& b) { b.Set(kSlotCount, 1u << 28); },
       "its sections do not fit the image"},
      {"a row block beyond the image",
       [](IndexBytes& b) { b.Set(kBlockSize, static_cast<std::uint32_t>(b.image.size())); },
       "its sections do not fit the image"},
      {"member slots over the row block",
       [](IndexBytes& b) { b.Set(kMemberSlotsOffset, b.Get(kBlockOffset)); },
       "its sections do not fit the image"},
      {"members beyond the image",
       [](IndexBytes& b) { b.Set(kMembersSize, b.Get(kMembersSize) + 4096); },
       "its sections do not fit the image"},
      {"more list names than the image holds", [](IndexBytes& b) { b.Set(kNameCount, 65); },
       "its counts do not fit its tables"},
      {"list names beyond their section", [](IndexBytes& b) { b.Set(kNamesSize, 0); },
       "its list names do not fit the image"},
      {"a key of 200 bytes", [](IndexBytes& b) { b.image[b.Get(kBlockOffset)] = '\xC8'; },
       "row 1 does not fit its block"},
      {"a column count beyond the block",
       [](IndexBytes& b) { b.Set(b.Get(kBlockOffset) + 1 + 5, 0x40000000); },
       "row 1 does not fit its block"},
      {"a column's text number beyond the texts",
       [](IndexBytes& b) { b.Set(b.Get(kBlockOffset) + 1 + 5 + 4, b.Get(kTextCount)); },
       "the columns of row 1 name no text of the image"},
      {"a text end beyond the text pool",
       [](IndexBytes& b) { b.Set(b.Get(kTextEndsOffset) + 4, b.Get(kPoolSize) + 1); },
       "its texts do not fit its text pool"},
      {"text ends out of order",
       [](IndexBytes& b) {
         b.Set(b.Get(kTextEndsOffset) + 4, b.Get(b.Get(kTextEndsOffset) + 8) + 1);
       },
       "its texts do not fit its text pool"},
      {"more texts than the text ends hold",
       [](IndexBytes& b) { b.Set(kTextCount, b.Get(kTextCount) + 2); },
       "its sections do not fit the image"},
      {"the text pool over the text ends",
       [](IndexBytes& b) { b.Set(kPoolOffset, b.Get(kTextEndsOffset)); },
       "its sections do not fit the image"},
      {"a row fewer than the block holds",
       [](IndexBytes& b) { b.Set(kRowCount, b.Get(kRowCount) - 1); },
       "its rows do not fill the row block"},
      {"a list entry beyond its block",
       [](IndexBytes& b) { b.image[b.Get(kMembersOffset)] = '\x7F'; },
       "list entry 1 does not fit its block"},
      {"a header size that is not the trailer's",
       [](IndexBytes& b) { b.Set(kImageSizeField, b.Get(kImageSizeField) + 8); },
       "its header gives"},
  };
  for (const HandMade& image : images) {
    SCOPED_TRACE(image.what);
    const std::string path = dir / "dom.inx";
    IndexBytes bytes(intact);
    image.change(bytes);
    bytes.Write(path);
    Opened o = Open(path);
    EXPECT_NE(o.note.find(path + ": its lookup image is damaged ("), std::string::npos) << o.note;
    EXPECT_NE(o.note.find(image.reason), std::string::npos) << o.note;
    EXPECT_EQ(Answers(o.handle), want);
    ReadMPIndex_Close(o.handle);
  }
  ReadMPIndex_Close(good.handle);
}

// Before, the image that the trailer claimed was mapped and read whole before its header was
// looked at: a sparse file claiming 1.5 GB cost that much memory and seconds. Now the claims
// are held against the file's size and the image's header first.
TEST(IndexImage, TrailerClaimsBeyondTheFileAreRefusedBeforeReading) {
  test::TempDir dir;
  const std::string intact = dir / "intact.inx";
  test::BuildIndex(intact, kHandMadeSource);
  const std::uint64_t claim = 1536ull << 20;
  struct Claim {
    const char* what;
    std::function<void(const std::string&, const IndexBytes&)> make;
    const char* reason;
  } claims[] = {
      {"an image larger than the file",
       [&](const std::string& p, const IndexBytes& b) {
         test::WriteFile(p, b.before + b.image + ImageTrailer(b.offset, claim));
       },
       "its lookup image does not fit the file"},
      {"an image at an offset that is no multiple of 65536",
       [&](const std::string& p, const IndexBytes& b) {
         test::WriteFile(p, b.before + b.image + ImageTrailer(b.offset - 8, b.image.size() + 8));
       },
       "its lookup image does not fit the file"},
      {"a sparse file as large as the claim",
       [&](const std::string& p, const IndexBytes& b) {
         test::WriteFile(p, b.before + b.image);
         std::filesystem::resize_file(p, b.offset + claim);
         std::ofstream(p, std::ios::binary | std::ios::app) << ImageTrailer(b.offset, claim);
       },
       "its header gives"},
  };
  for (const Claim& c : claims) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "drg.inx";
    c.make(path, IndexBytes(intact));
    Opened o = Open(path);
    EXPECT_NE(o.note.find(c.reason), std::string::npos) << o.note;
    EXPECT_EQ(LookupColumn(o.handle, "6.0#1", 1, 'D'), "M");
    ReadMPIndex_Close(o.handle);
    std::filesystem::remove(path);
  }
}

// Before, the image was used where it lay in the file: a file cut short while a run read it
// ended the run with SIGBUS. Now the image is read into memory at open, and a file cut short,
// emptied, replaced in place by another index or removed changes no answer.
TEST(IndexImage, AFileChangedAfterItsOpenChangesNoAnswer) {
  test::TempDir dir;
  const std::string intact = dir / "intact.inx";
  const std::string other = dir / "other.inx";
  test::BuildIndex(intact, kHandMadeSource);
  test::BuildIndex(other, "6.0#1\tX\n");
  struct Change {
    const char* what;
    std::function<void(const std::string&)> apply;
  } changes[] = {
      {"emptied", [](const std::string& p) { std::filesystem::resize_file(p, 0); }},
      {"cut to half",
       [](const std::string& p) {
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       }},
      {"replaced in place by another index",
       [&](const std::string& p) { test::WriteFile(p, test::ReadFile(other)); }},
      {"removed", [](const std::string& p) { std::filesystem::remove(p); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const std::string path = dir / "drg.inx";
    test::WriteFile(path, test::ReadFile(intact));
    Opened o = Open(path);
    ASSERT_EQ(o.note, "");
    const std::vector<std::string> want = Answers(o.handle);
    change.apply(path);
    EXPECT_EQ(Answers(o.handle), want);
    ReadMPIndex_Close(o.handle);
  }
}

}  // namespace
}  // namespace korval
