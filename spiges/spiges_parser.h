// The parser behind SpigesReader and SpigesPieceReader (spiges_reader.h): expat driven over one
// source of bytes, the document's skeleton tracked, each case gathered and handed out when its
// end tag has been read. Internal to the library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spiges/spiges_reader.h"

typedef struct XML_ParserStruct* XML_Parser;

namespace korval {

// What a parser reading from the middle of a file takes to be open where its bytes begin: the
// start tags of the root and of the site (as they stand in the file), read before the bytes.
struct SpigesStartState {
  std::string root_tag;
  std::string site_tag;
  std::int64_t site_offset = -1;  // where the site tag stands in the file
  SpigesPlace root_place;         // and the places of the two tags
  SpigesPlace site_place;
  std::int64_t offset = 0;        // where the bytes begin in the file
  SpigesPlace start{1, 1};        // the place of their first byte
};

// What a parser left open where its bytes ended.
struct SpigesEndState {
  // The bytes ended between two cases inside a site, no markup unfinished (a piece that is not
  // the file's last), or with the document's end (the last).
  bool whole = false;
  std::string root_tag;           // the root's start tag as it stands in the file
  std::string site_tag;           // the start tag of the site open at the end
  std::int64_t site_offset = -1;  // where it stands in the file
  SpigesPlace root_place;         // and the places of the two tags
  SpigesPlace site_place;
};

// Bytes as the parser reads them: a file, or bytes in memory.
class SpigesSource {
 public:
  SpigesSource() = default;
  ~SpigesSource();
  SpigesSource(const SpigesSource&) = delete;
  SpigesSource& operator=(const SpigesSource&) = delete;

  // Throws SpigesError (kRead) when the file cannot be opened.
  void OpenFile(const std::string& path);
  // `bytes` are kept alive by the caller.
  void OpenBytes(std::string_view bytes, std::string name);
  // Reads up to `n` bytes into `to`; fewer only at the end. Throws SpigesError (kRead).
  std::size_t Read(char* to, std::size_t n);
  // Skips `n` bytes.
  void Skip(std::int64_t n);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::FILE* file_ = nullptr;
  std::string_view bytes_;
  std::size_t taken_ = 0;
};

// Elements with their attributes, gathered as offsets into one store of names and values and
// turned into views once complete (the store may move while it grows).
class SpigesElementStore {
 public:
  void Clear();
  // Starts an element; returns its index.
  int Begin(SpigesTable table, std::string_view name, SpigesPlace place, int parent);
  // Adds an attribute to the element begun last.
  void Attribute(std::string_view name, std::string_view value);
  // What the gathered elements hold, for the bound on one case.
  std::size_t footprint() const;
  // The views of the gathered elements, valid until the store changes.
  std::span<const SpigesElement> Views();

 private:
  struct Piece {
    std::size_t offset;
    std::size_t size;
  };
  struct Raw {
    SpigesTable table;
    Piece name;
    SpigesPlace place;
    int parent;
    std::size_t attributes_begin;
    std::size_t attributes_end;
  };
  struct RawAttribute {
    Piece name;
    Piece value;
  };
  Piece Put(std::string_view text);
  std::string_view View(Piece p) const { return {bytes_.data() + p.offset, p.size}; }

  std::string bytes_;
  std::vector<Raw> elements_;
  std::vector<RawAttribute> attributes_;
  std::vector<SpigesAttribute> attribute_views_;
  std::vector<SpigesElement> element_views_;
};

// The attributes of the root, a site or a case's Fall element, with their views.
class SpigesAttributeStore {
 public:
  // Takes expat's name/value array (names already turned into SpiGes form by `name_of`).
  template <typename NameOf>
  void Set(const char** atts, NameOf name_of);
  std::span<const SpigesAttribute> views() const { return views_; }
  // The value of `name`, or null.
  const std::string_view* Find(std::string_view name) const;
  std::size_t bytes() const { return bytes_.size(); }

 private:
  std::string bytes_;
  std::vector<std::size_t> offsets_;  // name, name end, value end for each attribute
  std::vector<SpigesAttribute> views_;
};

class SpigesParser {
 public:
  explicit SpigesParser(SpigesLimits limits);
  ~SpigesParser();
  SpigesParser(const SpigesParser&) = delete;
  SpigesParser& operator=(const SpigesParser&) = delete;

  // Starts reading `source` (kept alive by the caller) from the file's start, or with `state`
  // from the middle of a file. With `piece_end` the bytes end inside the document (a piece that
  // is not the file's last): no end of the document is looked for there.
  void Start(SpigesSource& source, const SpigesStartState* state, bool piece_end);

  // As SpigesReader::Next.
  const SpigesCase* Next(SpigesVisitor* visitor);
  const SpigesDocument& document() const { return document_; }
  std::int64_t bytes_read() const { return read_total_; }
  // After Next returned null.
  const SpigesEndState& end_state() const { return end_; }
  // After Next threw: whether what it threw came from a member of the visitor.
  bool visitor_failed() const { return visitor_error_ != nullptr; }

 private:
  // What an open element is to the reader.
  enum class Frame : std::uint8_t {
    kRoot,
    kSite,
    kCase,
    kCaseElement,   // inside a case, at any depth
    kOuterElement,  // a site- or enterprise-level element gathered for the visitor, any depth
    kSkipped,       // a site- or enterprise-level element the visitor does not want, any depth
  };
  struct OpenElement {
    Frame frame = Frame::kRoot;
    int index = -1;  // in the case's or the outer element's store
    std::string name;
    SpigesPlace place;
  };
  struct Handlers;
  friend struct Handlers;

  SpigesPlace Here() const;
  std::int64_t FileOffsetOfEvent() const;
  std::string_view EventBytes() const;
  void Consumed();
  void Stop(SpigesErrorKind kind, SpigesPlace place, std::string reason);
  bool Stopped() const { return own_error_.has_value() || visitor_error_ != nullptr; }
  template <typename F>
  void Visit(F&& call);

  OpenElement& Top() { return open_[depth_ - 1]; }
  void Push(Frame frame, int index, std::string_view name, SpigesPlace place);
  std::string_view AttributeName(const char* expat_name);

  void StartElement(const char* element, const char** atts);
  void EndElement();
  void Text(std::string_view text);
  void Declaration(const char* encoding);
  void CheckRoot(const char* element, const char** atts);
  void CheckCaseSize(SpigesPlace at);
  void CheckOuterSize(SpigesPlace at);

  int Feed();
  void CheckFirstBytes(const char* b, std::size_t n);
  [[noreturn]] void ThrowParseError();
  void CheckUnfinished();
  void EndBytes();

  SpigesLimits limits_;
  SpigesSource* source_ = nullptr;
  XML_Parser parser_ = nullptr;
  bool piece_end_ = false;
  // With a start state: its start tags and a line end, read before the source; the elements
  // they open are the reader's assumptions, not the file's (no visitor hears of them).
  std::string prefix_;
  std::int64_t prefix_lines_ = 0;  // line breaks in prefix_
  std::size_t synthetic_depth_ = 0;
  std::size_t starts_ = 0;  // start tags read, the synthetic ones first
  std::int64_t offset_ = 0;  // where the source's first byte stands in the file
  SpigesPlace start_{1, 1};  // and its place

  std::int64_t fed_ = 0;         // bytes handed to expat, prefix_ included
  std::int64_t read_total_ = 0;  // bytes of the source
  bool fed_final_ = false;
  bool suspended_ = false;
  bool finished_ = false;
  std::exception_ptr failure_;  // what finished the parser, thrown again on every call
  // The end of the last event (its last byte + 1, in expat's count): what lies between it and
  // the bytes fed is markup that expat holds unfinished.
  std::int64_t consumed_ = 0;
  std::optional<SpigesError> own_error_;  // a stop of our own inside a handler
  std::exception_ptr visitor_error_;      // what a member of the visitor threw
  SpigesVisitor* visitor_ = nullptr;
  bool wants_outer_ = false;
  bool asked_outer_ = false;
  bool case_ready_ = false;
  SpigesEndState end_;

  std::vector<OpenElement> open_;  // the first depth_ entries, reused
  std::size_t depth_ = 0;
  std::string document_namespace_;
  std::string root_tag_;  // the root's start tag as it stands in the file
  SpigesPlace root_place_;
  std::string attribute_name_;
  std::string foreign_name_;

  SpigesAttributeStore root_attributes_;
  SpigesDocument document_;
  SpigesAttributeStore site_attributes_;
  SpigesSite site_;
  std::int64_t sites_ = 0;
  std::string site_tag_;  // the start tag of the current site as it stands in the file
  std::int64_t site_offset_ = -1;
  SpigesPlace site_place_;
  SpigesAttributeStore case_attributes_;
  SpigesElementStore case_elements_;
  SpigesCase current_;
  std::int64_t cases_ = 0;
  SpigesElementStore outer_elements_;
  bool outer_at_site_ = false;
};

// The sequential reader: one source, one parser, and the start state of a reader that the piece
// chain started in the middle of the file.
struct SpigesReader::Impl {
  explicit Impl(SpigesLimits limits) : parser(limits) {}
  SpigesSource source;
  SpigesParser parser;
  SpigesStartState state;
  bool started = false;
};

}  // namespace korval
