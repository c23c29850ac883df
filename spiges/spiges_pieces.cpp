// Reading one file on several threads: the cutter, the reader of one piece and the chain that
// checks the pieces in file order (spiges_reader.h says how they fit together).
//
// The cutter looks at the bytes only to guess: a piece ends right after an end tag of a case
// (`</Fall>` or `</prefix:Fall>`), and the site a piece begins in is the last `<Standort` start
// tag before it. Either guess may be wrong (such text inside a comment, a file that is not
// well-formed): every guess is checked by expat's reading of the piece and by the chain, so a
// wrong guess costs time (the rest of the file is read on one thread), never a wrong case.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "spiges/spiges_parser.h"
#include "spiges/spiges_reader.h"

#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

namespace korval {

namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;
// A piece without a case's end within this many times its target size ends there.
constexpr std::size_t kLongestPiece = 4;
constexpr std::string_view kCaseEnd = "Fall>";
constexpr std::string_view kSiteName = "Standort";

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// True when the name that ends right before `at` in `b` is preceded by `opener` ("<" or "</"),
// directly or after a prefix and a colon.
bool NameOpenedBy(std::string_view b, std::size_t at, std::string_view opener) {
  if (at >= opener.size() && b.substr(at - opener.size(), opener.size()) == opener) return true;
  if (at == 0 || b[at - 1] != ':') return false;
  std::size_t j = at - 1;
  while (j > 0 && IsNameByte(b[j - 1])) --j;
  return j < at - 1 && j >= opener.size() && b.substr(j - opener.size(), opener.size()) == opener;
}

// The place after `text`, whose first byte stands at `place`: lines and columns as expat counts
// them (LF, CR LF and a lone CR end a line; a column is a character, so UTF-8 continuation bytes
// do not count).
SpigesPlace Advance(SpigesPlace place, std::string_view text) {
  std::int64_t breaks = std::count(text.begin(), text.end(), '\n');
  std::size_t last_break = std::string_view::npos;
  for (std::size_t at = text.find('\r'); at != std::string_view::npos;
       at = text.find('\r', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] != '\n') ++breaks;
  }
  if (breaks > 0) last_break = text.find_last_of("\r\n");
  const std::size_t from = last_break == std::string_view::npos ? 0 : last_break + 1;
  const std::int64_t characters =
      std::count_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      });
  if (breaks == 0) return {place.line, place.column + characters};
  return {place.line + breaks, 1 + characters};
}

bool Same(SpigesPlace a, SpigesPlace b) { return a.line == b.line && a.column == b.column; }

}  // namespace

// ---- SpigesCutter ----

struct SpigesCutter::Impl {
  explicit Impl(SpigesLimits l) : limits(l) {}

  SpigesLimits limits;
  SpigesSource source;
  // The bytes read; those from `begin` to `end` are not yet handed out.
  std::vector<char> buf;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::int64_t buf_offset = 0;  // where buf[begin] stands in the file
  SpigesPlace place{1, 1};      // and its place
  std::int64_t read_total = 0;
  bool eof = false;
  bool head_read = false;
  bool done = false;
  std::int64_t index = 0;
  std::string root_tag;
  SpigesPlace root_place;
  std::string site_tag;
  std::int64_t site_offset = -1;
  SpigesPlace site_place;

  std::string_view Pending() const { return {buf.data() + begin, end - begin}; }

  // Reads on until `size` bytes are pending or the file has ended. The pending bytes move to the
  // front only when the room behind them runs out, so each byte is moved about once.
  void Fill(std::size_t size) {
    while (end - begin < size && !eof) {
      if (buf.size() - end < kReadBytes) {
        if (begin > 0) {
          std::memmove(buf.data(), buf.data() + begin, end - begin);
          end -= begin;
          begin = 0;
        }
        if (buf.size() - end < kReadBytes) buf.resize(end + kReadBytes);
      }
      const std::size_t got = source.Read(buf.data() + end, kReadBytes);
      end += got;
      read_total += static_cast<std::int64_t>(got);
      eof = got < kReadBytes;
    }
  }

  // The root's start tag, as expat finds it at the file's start; left empty when the file does
  // not begin with a well-formed prolog and root tag (the pieces after the first then cannot be
  // read on their own, and the chain sends the file to one reader).
  void ReadHead() {
    head_read = true;
    Fill(limits.max_markup_bytes + kReadBytes);
    XML_Parser p = XML_ParserCreate("UTF-8");
    if (p == nullptr) throw std::bad_alloc();
    struct Head {
      XML_Parser parser;
      std::string* tag;
      SpigesPlace* place;
    } head{p, &root_tag, &root_place};
    XML_SetUserData(p, &head);
    XML_SetStartElementHandler(p, [](void* user, const char*, const char**) {
      Head& h = *static_cast<Head*>(user);
      int offset = 0;
      int size = 0;
      const char* context = XML_GetInputContext(h.parser, &offset, &size);
      const int count = XML_GetCurrentByteCount(h.parser);
      if (context != nullptr && offset >= 0 && count > 0 && offset + count <= size) {
        h.tag->assign(context + offset, static_cast<std::size_t>(count));
        *h.place = {static_cast<std::int64_t>(XML_GetCurrentLineNumber(h.parser)),
                    static_cast<std::int64_t>(XML_GetCurrentColumnNumber(h.parser)) + 1};
      }
      XML_StopParser(h.parser, XML_FALSE);
    });
    XML_SetStartDoctypeDeclHandler(
        p, [](void* user, const char*, const char*, const char*, int) {
          XML_StopParser(static_cast<Head*>(user)->parser, XML_FALSE);
        });
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    const std::string_view head_bytes = Pending();
    const std::size_t n = std::min(head_bytes.size(), limits.max_markup_bytes + kReadBytes);
    XML_Parse(p, head_bytes.data(), static_cast<int>(n), XML_FALSE);
    XML_ParserFree(p);
  }

  // Where the next piece ends: right after the end tag of the first case that ends `target`
  // bytes or more on, or at the file's end, or at the longest piece.
  std::size_t CutAt(std::size_t target) {
    const std::size_t longest = kLongestPiece * std::max<std::size_t>(target, 1);
    Fill(longest + kCaseEnd.size());
    const std::string_view b = Pending();
    if (eof && b.size() <= target) return b.size();
    const std::size_t limit = std::min(b.size(), longest);
    for (std::size_t at = b.find(kCaseEnd, target > kCaseEnd.size() ? target - kCaseEnd.size() : 0);
         at != std::string_view::npos && at + kCaseEnd.size() <= limit;
         at = b.find(kCaseEnd, at + 1)) {
      if (at + kCaseEnd.size() >= target && NameOpenedBy(b, at, "</")) {
        return at + kCaseEnd.size();
      }
    }
    if (eof && b.size() <= longest) return b.size();
    std::size_t cut = limit;
    // Never between the CR and the LF of one line end, which would count as two.
    if (cut > 0 && cut < b.size() && b[cut - 1] == '\r' && b[cut] == '\n') ++cut;
    return cut;
  }

  // Looks for the site tags in the first `length` pending bytes: the last one stands open where
  // the next piece begins. The places are counted on from the piece's start, site by site.
  void FindSites(std::size_t length) {
    const std::string_view b = Pending().substr(0, length);
    std::size_t counted = 0;
    SpigesPlace counted_place = place;
    for (std::size_t at = b.find(kSiteName); at != std::string_view::npos;
         at = b.find(kSiteName, at + 1)) {
      const std::size_t after = at + kSiteName.size();
      if (after >= b.size() || !NameOpenedBy(b, at, "<")) continue;
      const char next = b[after];
      if (next != ' ' && next != '\t' && next != '\n' && next != '\r' && next != '>' &&
          next != '/') {
        continue;
      }
      std::size_t begin = at;
      while (b[begin] != '<') --begin;
      // The tag ends at the first ">" outside quotes (a value may hold ">", never "<").
      char quote = 0;
      std::size_t close = after;
      for (; close < b.size() && close - begin <= limits.max_markup_bytes; ++close) {
        const char c = b[close];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (close >= b.size() || b[close] != '>' || b[close - 1] == '/') {
        // Not a start tag that stays open: no guess for the pieces after it.
        site_tag.clear();
        site_offset = -1;
        continue;
      }
      site_tag.assign(b.substr(begin, close + 1 - begin));
      site_offset = buf_offset + static_cast<std::int64_t>(begin);
      counted_place = Advance(counted_place, b.substr(counted, begin - counted));
      counted = begin;
      site_place = counted_place;
    }
  }

  bool Next(SpigesPiece& piece, std::size_t target) {
    if (done) return false;
    if (!head_read) ReadHead();
    const std::size_t cut = CutAt(target);
    piece.index = index++;
    piece.offset = buf_offset;
    piece.start = place;
    piece.root_tag = root_tag;
    piece.root_place = root_place;
    piece.site_tag = site_tag;
    piece.site_offset = site_offset;
    piece.site_place = site_place;
    piece.bytes.assign(Pending().substr(0, cut));
    piece.last = eof && cut == end - begin;
    FindSites(cut);
    place = Advance(place, piece.bytes);
    begin += cut;
    buf_offset += static_cast<std::int64_t>(cut);
    done = piece.last;
    return true;
  }
};

SpigesCutter::SpigesCutter(SpigesLimits limits) : impl_(std::make_unique<Impl>(limits)) {}
SpigesCutter::~SpigesCutter() = default;

void SpigesCutter::Open(const std::string& path) { impl_->source.OpenFile(path); }

void SpigesCutter::OpenBytes(std::string_view bytes, std::string name) {
  impl_->source.OpenBytes(bytes, std::move(name));
}

bool SpigesCutter::Next(SpigesPiece& piece, std::size_t target_bytes) {
  return impl_->Next(piece, target_bytes);
}

std::int64_t SpigesCutter::bytes_read() const { return impl_->read_total; }

// ---- SpigesPieceReader ----

struct SpigesPieceReader::Impl {
  explicit Impl(SpigesLimits limits) : limits(limits) {}

  SpigesLimits limits;
  std::unique_ptr<SpigesSource> source;
  std::unique_ptr<SpigesParser> parser;
  SpigesStartState state;
  // The piece could not be read as it stands (it cannot begin where the cutter guessed, or
  // expat stopped inside it).
  bool broken = false;
  bool ended = false;
};

SpigesPieceReader::SpigesPieceReader(SpigesLimits limits)
    : impl_(std::make_unique<Impl>(limits)) {}
SpigesPieceReader::~SpigesPieceReader() = default;

void SpigesPieceReader::Start(const SpigesPiece& piece, std::string name) {
  Impl& r = *impl_;
  r.source = std::make_unique<SpigesSource>();
  r.parser = std::make_unique<SpigesParser>(r.limits);
  r.broken = false;
  r.ended = false;
  r.source->OpenBytes(piece.bytes, std::move(name));
  if (piece.index == 0) {
    r.parser->Start(*r.source, nullptr, !piece.last);
    return;
  }
  if (piece.root_tag.empty() || piece.site_tag.empty()) {
    r.broken = true;
    return;
  }
  r.state = {piece.root_tag, piece.site_tag, piece.site_offset, piece.root_place,
             piece.site_place, piece.offset, piece.start};
  r.parser->Start(*r.source, &r.state, !piece.last);
}

const SpigesCase* SpigesPieceReader::Next(SpigesVisitor* visitor) {
  Impl& r = *impl_;
  if (r.broken || r.ended || r.parser == nullptr) return nullptr;
  try {
    const SpigesCase* c = r.parser->Next(visitor);
    if (c == nullptr) r.ended = true;
    return c;
  } catch (const SpigesError&) {
    if (r.parser->visitor_failed()) throw;
    r.broken = true;
    return nullptr;
  }
}

// ---- SpigesPieceChain ----

struct SpigesPieceChain::Impl {
  std::int64_t next_index = 0;
  bool broken = false;
  std::string root_tag;
  std::string site_tag;
  std::int64_t site_offset = -1;
  SpigesPlace root_place;
  SpigesPlace site_place;

  SpigesStartState StartAt(const SpigesPiece& piece) const {
    return {root_tag, site_tag, site_offset, root_place, site_place, piece.offset, piece.start};
  }
};

SpigesPieceChain::SpigesPieceChain() : impl_(std::make_unique<Impl>()) {}
SpigesPieceChain::~SpigesPieceChain() = default;

bool SpigesPieceChain::Continues(const SpigesPiece& piece, const SpigesPieceReader& reader) {
  Impl& c = *impl_;
  const SpigesPieceReader::Impl& r = *reader.impl_;
  if (c.broken || piece.index != c.next_index || r.broken || !r.ended) {
    c.broken = true;
    return false;
  }
  const SpigesEndState& end = r.parser->end_state();
  const bool begins_where_left =
      piece.index == 0 ||
      (piece.root_tag == c.root_tag && piece.site_offset == c.site_offset &&
       piece.site_tag == c.site_tag && Same(piece.root_place, c.root_place) &&
       Same(piece.site_place, c.site_place));
  if (!end.whole || !begins_where_left) {
    c.broken = true;
    return false;
  }
  if (piece.index == 0) {
    c.root_tag = end.root_tag;
    c.root_place = end.root_place;
  }
  c.site_tag = end.site_tag;
  c.site_offset = end.site_offset;
  c.site_place = end.site_place;
  ++c.next_index;
  return true;
}

void SpigesPieceChain::Resume(SpigesReader& reader, const std::string& path,
                              const SpigesPiece& piece) const {
  reader.impl_->source.OpenFile(path);
  StartAt(reader, piece);
}

void SpigesPieceChain::ResumeBytes(SpigesReader& reader, std::string_view bytes, std::string name,
                                   const SpigesPiece& piece) const {
  reader.impl_->source.OpenBytes(bytes, std::move(name));
  StartAt(reader, piece);
}

void SpigesPieceChain::StartAt(SpigesReader& reader, const SpigesPiece& piece) const {
  SpigesReader::Impl& r = *reader.impl_;
  r.source.Skip(piece.offset);
  if (piece.index == 0) {
    r.parser.Start(r.source, nullptr, false);
  } else {
    r.state = impl_->StartAt(piece);
    r.parser.Start(r.source, &r.state, false);
  }
  r.started = true;
}

}  // namespace korval
