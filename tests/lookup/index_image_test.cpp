// The lookup image inside an index file: it answers every lookup exactly as the rows do, and a
// damaged image is found out and passed over for the rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
       "lookup image version 9"},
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

}  // namespace
}  // namespace korval
