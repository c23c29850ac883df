/*
 * Turns an RGB picture into PNG bytes and writes them to a file. PngBytes puts a filter byte
 * before each row, wraps the rows in a zlib stream of stored blocks and frames everything in
 * chunks with checksums. WritePng only adds the file.
 */
#include "frontend/png_writer.h"

#include <array>
#include <fstream>
#include <string_view>

namespace korval {

namespace {

// The largest stored deflate block.
constexpr std::size_t kStoredBlock = 65535;

// Works a byte at a time through a table built on the first call. The inversion at both ends lets
// the result for one piece be passed as `crc` for the next.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (char b : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Both sums are reduced at each byte, so they cannot overflow. The single byte "a" (97) gives a =
// 98 and b = 98, thus 0x00620062.
std::uint32_t Adler32(std::string_view bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (char c : bytes) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::string body(type);
  body.append(data);
  out.append(body);
  // The checksum covers the type and the data but not the length, as PNG demands.
  PutBigEndian(out, Crc32(body));
}

// The zlib stream of `raw` in stored deflate blocks.
std::string StoredZlib(std::string_view raw) {
  std::string out = {'\x78', '\x01'};  // deflate, 32K window; no dictionary
  std::size_t at = 0;
  // The body runs at least once, so that empty input still gets its final block.
  do {
    // 70000 bytes become a block of 65535 with flag 0 and one of 4465 with flag 1, which marks the
    // last.
    const std::size_t n = std::min(kStoredBlock, raw.size() - at);
    const bool last = at + n == raw.size();
    out.push_back(last ? '\x01' : '\x00');
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    // The length is followed by its complement, low byte first in both, which lets a reader detect
    // a broken block.
    out.push_back(static_cast<char>(~n & 0xFF));
    out.push_back(static_cast<char>((~n >> 8) & 0xFF));
    out.append(raw.substr(at, n));
    at += n;
  } while (at < raw.size());
  PutBigEndian(out, Adler32(raw));
  return out;
}

}  // namespace

std::string PngBytes(const RgbImage& image) {
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  // Each row: filter type 0 (none), then its pixels.
  std::string raw;
  raw.reserve(height * (1 + width * 3));
  for (std::size_t y = 0; y < height; ++y) {
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(image.pixels.data() + y * width * 3), width * 3);
  }
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header += std::string{'\x08', '\x02', '\0', '\0', '\0'};  // 8 bits, truecolour

  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", "");
  return png;
}

bool WritePng(const std::string& path, const RgbImage& image) {
  const std::string bytes = PngBytes(image);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test below also sees an error that comes only then, such as
  // a full disk.
  out.close();
  return !out.fail();
}

}  // namespace korval
