// The CSV reader: records, line numbers and faults, strict (the findings file) and lenient (the
// office's rule file), the same from a text in memory and from a file read in blocks.
#include "csv/csv_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace korval {
namespace {

constexpr CsvSyntax kStrict{',', true, 0};
constexpr CsvSyntax kLenient{';', false, 0};

// Every record as "line:field|field|..." joined by " / ", and how the reading ended: "end", or
// the fault with its record line, reached line, quote line and field.
std::string ReadAll(CsvReader& reader) {
  std::string out;
  std::vector<std::string> fields;
  for (;;) {
    const CsvReader::Status status = reader.Next(fields);
    if (status == CsvReader::Status::kEnd) return out + "end";
    if (status == CsvReader::Status::kFault) {
      const CsvFaultPlace& f = reader.fault();
      return out + "fault " + std::to_string(static_cast<int>(f.fault)) + " at " +
             std::to_string(f.record_line) + "/" + std::to_string(f.line) + "/" +
             std::to_string(f.quote_line) + " field " + std::to_string(f.field);
    }
    out += std::to_string(reader.record_line()) + ":";
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i > 0 ? "|" : "") + fields[i];
    out += " / ";
  }
}

std::string ReadText(const std::string& text, CsvSyntax syntax) {
  CsvReader reader(text, syntax);
  return ReadAll(reader);
}

std::string ReadStreamed(const std::string& text, CsvSyntax syntax) {
  test::TempDir dir;
  test::WriteFile(dir / "f.csv", text);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen((dir / "f.csv").c_str(), "rb"),
                                                       &std::fclose);
  CsvReader reader(file.get(), syntax);
  return ReadAll(reader);
}

std::string Fault(CsvFault fault) { return "fault " + std::to_string(static_cast<int>(fault)); }

TEST(CsvReader, RecordsLinesAndFaults) {
  const std::string open = Fault(CsvFault::kQuoteLeftOpen);
  const std::string after = Fault(CsvFault::kTextAfterQuote);
  const std::string inside = Fault(CsvFault::kQuoteInUnquotedField);
  const std::string cr = Fault(CsvFault::kCrWithoutLf);
  const struct {
    std::string text;
    CsvSyntax syntax;
    std::string read;
  } cases[] = {
      {"", kStrict, "end"},
      {"a,b\r\nc,d\n", kStrict, "1:a|b / 2:c|d / end"},
      {"a,b", kStrict, "1:a|b / end"},
      {"\n\nx\n", kStrict, "1: / 2: / 3:x / end"},
      {"\"a,\"\"b\"\"\r\nc\",d\r\ne,f\r\n", kStrict, "1:a,\"b\"\r\nc|d / 3:e|f / end"},
      {"\"\",\"\"\n", kStrict, "1:| / end"},
      {"a,\"b\nc", kStrict, open + " at 1/2/1 field 2"},
      {"x\n\"a\"b,c\n", kStrict, "1:x / " + after + " at 2/2/2 field 1"},
      {"a\"b\n", kStrict, inside + " at 1/1/0 field 1"},
      {"a\rb\n", kStrict, cr + " at 1/1/0 field 1"},
      {"a\r", kStrict, cr + " at 1/1/0 field 1"},
      {"\"a\"\r", kStrict, cr + " at 1/1/1 field 1"},
      // Lenient: a quote inside a field and a lone CR are text, a CR at the very end ends a line.
      {"a\"b;c\rd\r\n", kLenient, "1:a\"b|c\rd / end"},
      {"a;b\r", kLenient, "1:a|b / end"},
      {"\"a\"\r", kLenient, "1:a / end"},
      {"\"a\";\"b\"\n\"c\"", kLenient, "1:a|b / 2:c / end"},
      {"x\n\"a\nb\"c;d\n", kLenient, "1:x / " + after + " at 2/3/2 field 1"},
      {"\"a\"\rb\n", kLenient, after + " at 1/1/1 field 1"},
      {"x\n;\"a\n\nb", kLenient, "1:x / " + open + " at 2/4/2 field 2"},
      {"a,b;c\n", kLenient, "1:a,b|c / end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + (c.syntax.strict ? " strict" : " lenient"));
    EXPECT_EQ(ReadText(c.text, c.syntax), c.read);
    EXPECT_EQ(ReadStreamed(c.text, c.syntax), c.read);
  }
}

// The file is read in blocks of 64 KiB: a doubled quote, a CR LF and the byte after a closing
// quote each read across the end of a block.
TEST(CsvReader, ReadsAcrossItsBlocks) {
  constexpr std::size_t kBlock = 1 << 16;
  const std::string quoted = "\"" + std::string(kBlock - 2, 'a');  // one byte short of a block
  const std::string closed = "\"" + std::string(kBlock - 3, 'a') + "\"";
  for (const std::string& text : {quoted + "\"\"x\"\n", closed + "\r\nb\n", quoted + "\",c\n"}) {
    SCOPED_TRACE(::testing::PrintToString(text.substr(kBlock - 2)));
    const std::string memory = ReadText(text, kStrict);
    EXPECT_EQ(ReadStreamed(text, kStrict), memory);
    EXPECT_EQ(memory.find("fault"), std::string::npos) << memory.substr(memory.size() - 40);
  }
}

TEST(CsvReader, RefusesARecordLongerThanItsBound) {
  const CsvSyntax bounded{',', true, 8};
  EXPECT_EQ(ReadStreamed("1234567\nabc\n", bounded), "1:1234567 / 2:abc / end");
  EXPECT_EQ(ReadStreamed("ok\n12345678,\n", bounded),
            "1:ok / " + Fault(CsvFault::kRecordTooLong) + " at 2/2/0 field 1");
}

}  // namespace
}  // namespace korval
