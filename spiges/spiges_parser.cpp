/*
 * Reads a SpiGes XML file as a stream with expat and gives out its cases one at a time. Feed
 * passes bytes of a SpigesSource to expat, whose callbacks keep a stack of open elements and
 * gather names and values in reused stores. When a case closes, expat is suspended and Next
 * returns the case; the following call resumes there. Errors and visitor exceptions stop expat,
 * are kept, and are thrown from Next. Start comes first, and with a start state it can begin
 * inside a file.
 */
#include "spiges/spiges_parser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

// The library is built with DTD support on every platform (Debian's and the Windows build's);
// the declarations of its entity-expansion bounds are only seen with this defined.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

namespace korval {

namespace {

// Expat hands over a namespaced name as "namespace" kNameSeparator "local": a control character
// that no XML name or namespace name can hold.
constexpr char kNameSeparator = '\x1f';
// Bytes handed to expat at a time.
constexpr std::size_t kChunkBytes = 1 << 16;

constexpr std::string_view kRootName = "Unternehmen";
constexpr std::string_view kSiteName = "Standort";
constexpr std::string_view kCaseName = "Fall";
constexpr std::string_view kVersionAttribute = "version";
constexpr std::string_view kEnterpriseAttribute = "ent_id";
constexpr std::string_view kSiteAttribute = "burnr";
constexpr std::string_view kCaseAttribute = "fall_id";
// The first version of the data files that the reader reads (1.3 and every later 1.x).
constexpr int kFirstMinorVersion = 3;

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name as expat gives it, split into its namespace and local part.
struct Name {
  // Both views point into the string of expat, which lasts no longer than the callback that
  // received it.
  std::string_view uri;
  std::string_view local;
  bool namespaced = false;
};
Name SplitName(const char* expat_name) {
  const std::string_view all(expat_name);
  const std::size_t sep = all.find(kNameSeparator);
  // Without a separator the name has no namespace. This is also the normal case for an attribute
  // without a prefix, which a default namespace does not cover.
  if (sep == std::string_view::npos) return {{}, all, false};
  return {all.substr(0, sep), all.substr(sep + 1), true};
}

// "{namespace}local": the name of an element or attribute of another namespace.
void ForeignName(const Name& n, std::string& out) {
  out.assign("{").append(n.uri).append("}").append(n.local);
}

// A short piece of a text for a message.
std::string Excerpt(std::string_view text) {
  constexpr std::size_t kMost = 40;
  std::string shown(text.substr(0, kMost));
  if (text.size() > kMost) shown.append("...");
  return shown;
}

std::string Quoted(std::string_view text) {
  std::string q("\"");
  q.append(text).push_back('"');
  return q;
}

// The minor number of a "1.N" version, or -1.
int MinorVersionOf(std::string_view version) {
  // "1.4" gives 4 and "1.12" gives 12; "1.", "2.0" and "1.4a" give -1. As -1 is below
  // kFirstMinorVersion, CheckRoot refuses malformed and too old versions with one comparison.
  if (version.size() < 3 || version.substr(0, 2) != "1.") return -1;
  int minor = 0;
  for (char c : version.substr(2)) {
    // The bound is tested before multiplying, so the number stays at or below 1000 * 10 + 9 and
    // cannot overflow.
    if (c < '0' || c > '9' || minor > 1000) return -1;
    minor = minor * 10 + (c - '0');
  }
  return minor;
}

// Line breaks as expat counts them: LF, CR LF and a lone CR each end a line.
std::int64_t LineBreaks(std::string_view text) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR before an LF is left to the LF to count: "a\r\nb\r" has 2 line breaks.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++n;
  }
  return n;
}

}  // namespace

// ---- SpigesSource ----

SpigesSource::~SpigesSource() {
  if (file_ != nullptr) std::fclose(file_);
}

void SpigesSource::OpenFile(const std::string& path) {
  name_ = path;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    // Saved first, because building the message could change errno.
    const int error = errno;
    throw SpigesError(SpigesErrorKind::kRead, path, {},
                      std::string("cannot be opened (") + std::strerror(error) + ")");
  }
}

void SpigesSource::OpenBytes(std::string_view bytes, std::string name) {
  // Keeps a view, not a copy: the bytes must outlive the source. The name serves the error
  // messages.
  bytes_ = bytes;
  name_ = std::move(name);
}

std::size_t SpigesSource::Read(char* to, std::size_t n) {
  if (file_ == nullptr) {
    // At the end of the bytes this gives 0, as fread does at the end of a file.
    const std::size_t got = std::min(n, bytes_.size() - taken_);
    std::memcpy(to, bytes_.data() + taken_, got);
    taken_ += got;
    return got;
  }
  const std::size_t got = std::fread(to, 1, n, file_);
  // fread returns fewer bytes than asked at the end of the file or on an error. The error throws,
  // so Feed can take a short read to mean the end.
  if (got < n && std::ferror(file_)) {
    const int error = errno;
    throw SpigesError(SpigesErrorKind::kRead, name_, {},
                      std::string("cannot be read (") + std::strerror(error) + ")");
  }
  return got;
}

// Moves past n bytes, which must not be negative. Fewer bytes than that are no error: the next
// Read then finds the end.
void SpigesSource::Skip(std::int64_t n) {
  if (file_ == nullptr) {
    taken_ = std::min(bytes_.size(), taken_ + static_cast<std::size_t>(n));
    return;
  }
  // Reads and discards, which needs no file that can seek.
  std::vector<char> scratch(kChunkBytes);
  while (n > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(n, kChunkBytes));
    const std::size_t got = Read(scratch.data(), want);
    if (got == 0) return;
    n -= static_cast<std::int64_t>(got);
  }
}

// ---- the stores ----

void SpigesElementStore::Clear() {
  bytes_.clear();
  elements_.clear();
  attributes_.clear();
}

// The index returned is what child elements pass as `parent`; -1 stands for none. The element
// starts with an empty range of attributes at the end of the list.
int SpigesElementStore::Begin(SpigesTable table, std::string_view name, SpigesPlace place,
                              int parent) {
  elements_.push_back({table, Put(name), place, parent, attributes_.size(), attributes_.size()});
  return static_cast<int>(elements_.size() - 1);
}

// Belongs to the element begun last. All attributes of an element must therefore be added before
// the next Begin, which keeps each element's range in one piece.
void SpigesElementStore::Attribute(std::string_view name, std::string_view value) {
  attributes_.push_back({Put(name), Put(value)});
  elements_.back().attributes_end = attributes_.size();
}

// Counts the entries as well as their text, so that a mass of elements with short names also
// reaches the limit.
std::size_t SpigesElementStore::footprint() const {
  return bytes_.size() + elements_.size() * sizeof(Raw) +
         attributes_.size() * sizeof(RawAttribute);
}

// Turns the stored offsets into views once gathering is done; earlier views could dangle when
// bytes_ grows and moves. The attribute views come first because each element's span points into
// them. The result holds until the store is changed or Views runs again.
std::span<const SpigesElement> SpigesElementStore::Views() {
  attribute_views_.resize(attributes_.size());
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    attribute_views_[i] = {View(attributes_[i].name), View(attributes_[i].value)};
  }
  element_views_.resize(elements_.size());
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    const Raw& e = elements_[i];
    element_views_[i] = {e.table, View(e.name), e.place, e.parent,
                         std::span<const SpigesAttribute>(
                             attribute_views_.data() + e.attributes_begin,
                             e.attributes_end - e.attributes_begin)};
  }
  return element_views_;
}

// Returns an offset and a length instead of a pointer, which stay right when bytes_ is
// reallocated.
SpigesElementStore::Piece SpigesElementStore::Put(std::string_view text) {
  Piece p{bytes_.size(), text.size()};
  bytes_.append(text);
  return p;
}

// Stores three offsets per attribute: start of name, start of value, end of value. Name "a" with
// value "xy" gives 0, 1, 3, hence lengths 1 and 2. The views are made in a second pass, when
// bytes_ no longer grows. The result of `name_of` is copied at once, as the next call may
// overwrite its buffer.
template <typename NameOf>
void SpigesAttributeStore::Set(const char** atts, NameOf name_of) {
  bytes_.clear();
  offsets_.clear();
  for (const char** a = atts; a[0] != nullptr; a += 2) {
    offsets_.push_back(bytes_.size());
    bytes_.append(name_of(a[0]));
    offsets_.push_back(bytes_.size());
    bytes_.append(a[1]);
    offsets_.push_back(bytes_.size());
  }
  views_.clear();
  for (std::size_t i = 0; i < offsets_.size(); i += 3) {
    views_.push_back({{bytes_.data() + offsets_[i], offsets_[i + 1] - offsets_[i]},
                      {bytes_.data() + offsets_[i + 1], offsets_[i + 2] - offsets_[i + 1]}});
  }
}

// Null means that the attribute is missing, which callers can so tell from an empty value. The
// pointer holds until the next Set.
const std::string_view* SpigesAttributeStore::Find(std::string_view name) const {
  for (const SpigesAttribute& a : views_) {
    if (a.name == name) return &a.value;
  }
  return nullptr;
}

// ---- the parser ----

// expat's callbacks, each handing its event to the parser. After a stop of our own (or of the
// visitor) expat may still call a few: they are ignored.
struct SpigesParser::Handlers {
  static SpigesParser& Of(void* user) { return *static_cast<SpigesParser*>(user); }

  static void XMLCALL Start(void* user, const char* element, const char** atts) {
    SpigesParser& p = Of(user);
    if (p.Stopped()) return;
    p.Consumed();
    p.StartElement(element, atts);
  }
  static void XMLCALL End(void* user, const char*) {
    SpigesParser& p = Of(user);
    if (p.Stopped()) return;
    p.Consumed();
    p.EndElement();
  }
  static void XMLCALL Text(void* user, const char* text, int size) {
    SpigesParser& p = Of(user);
    if (p.Stopped()) return;
    p.Consumed();
    p.Text({text, static_cast<std::size_t>(size)});
  }
  // Comments and processing instructions carry no data, but their bytes must count as consumed, or
  // CheckUnfinished would take a long run of them for markup that never ends.
  static void XMLCALL Comment(void* user, const char*) {
    SpigesParser& p = Of(user);
    if (!p.Stopped()) p.Consumed();
  }
  static void XMLCALL Instruction(void* user, const char*, const char*) {
    SpigesParser& p = Of(user);
    if (!p.Stopped()) p.Consumed();
  }
  static void XMLCALL Other(void* user, const char*, int) {
    SpigesParser& p = Of(user);
    if (!p.Stopped()) p.Consumed();
  }
  static void XMLCALL Declaration(void* user, const char*, const char* encoding, int) {
    SpigesParser& p = Of(user);
    if (p.Stopped()) return;
    p.Consumed();
    p.Declaration(encoding);
  }
  static void XMLCALL Doctype(void* user, const char*, const char*, const char*, int) {
    SpigesParser& p = Of(user);
    if (p.Stopped()) return;
    p.Stop(SpigesErrorKind::kLimit, p.Here(),
           "a document type declaration (<!DOCTYPE ...>) is not read: a SpiGes file has none, "
           "and the entities it could declare are never expanded");
  }
  static void XMLCALL Entity(void* user, const char*, int, const char*, int, const char*,
                             const char*, const char*, const char*) {
    SpigesParser& p = Of(user);
    if (p.Stopped()) return;
    p.Stop(SpigesErrorKind::kLimit, p.Here(), "an entity declaration is not read");
  }
};

// The expat parser is made in Start, so the destructor may find none.
SpigesParser::SpigesParser(SpigesLimits limits) : limits_(limits) {}

SpigesParser::~SpigesParser() {
  if (parser_ != nullptr) XML_ParserFree(parser_);
}

// Without a state the source begins at the start of the file. With one it begins inside a site,
// and the tags of the root and the site are replayed before it so that expat accepts what follows.
// `piece_end` says that the source may end while these elements are still open. The source is not
// owned and must outlive the parsing.
void SpigesParser::Start(SpigesSource& source, const SpigesStartState* state, bool piece_end) {
  source_ = &source;
  piece_end_ = piece_end;
  if (state != nullptr) {
    // The assumed open elements, then a line end, so that the source's first line is a line of
    // its own for the places.
    prefix_.assign(state->root_tag).append(state->site_tag).push_back('\n');
    prefix_lines_ = LineBreaks(prefix_);
    // The first two start tags that expat reports are then the assumed root and site; StartElement
    // tells them by counting.
    synthetic_depth_ = 2;
    offset_ = state->offset;
    start_ = state->start;
    site_tag_ = state->site_tag;
    root_tag_ = state->root_tag;
    root_place_ = state->root_place;
    site_place_ = state->site_place;
    site_offset_ = state->site_offset;
  }
  // The encoding given here overrides the one that the document declares; Declaration refuses a
  // file that names a different one.
  parser_ = XML_ParserCreateNS("UTF-8", kNameSeparator);
  if (parser_ == nullptr) throw std::bad_alloc();
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &Handlers::Start, &Handlers::End);
  XML_SetCharacterDataHandler(parser_, &Handlers::Text);
  XML_SetCommentHandler(parser_, &Handlers::Comment);
  XML_SetProcessingInstructionHandler(parser_, &Handlers::Instruction);
  XML_SetXmlDeclHandler(parser_, &Handlers::Declaration);
  XML_SetStartDoctypeDeclHandler(parser_, &Handlers::Doctype);
  XML_SetEntityDeclHandler(parser_, &Handlers::Entity);
  // Receives what no other handler takes, so that these bytes count as consumed too. The Expand
  // form leaves the expansion of internal entities as it is, where the plain form would turn it
  // off.
  XML_SetDefaultHandlerExpand(parser_, &Handlers::Other);
  // No external entity or DTD is ever read (there is no handler that could read one), and no
  // parameter entity is parsed; the document type declaration itself is refused above, so no
  // entity but the predefined ones can be expanded. The amplification bounds stand guard all the
  // same.
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser_, 2.0F);
  // The factor of 2 applies only once 1,048,576 bytes have been passed, so a short input is not
  // refused for its ratio.
  XML_SetBillionLaughsAttackProtectionActivationThreshold(parser_, 1 << 20);
#ifdef KORVAL_EXPAT_REPARSE_DEFERRAL
  // Markup longer than a chunk is parsed again as each chunk arrives, so that what expat holds
  // unfinished is known after every chunk; the bound on markup bounds that work.
  XML_SetReparseDeferralEnabled(parser_, XML_FALSE);
#endif
}

SpigesPlace SpigesParser::Here() const {
  const auto line = static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser_));
  const auto column = static_cast<std::int64_t>(XML_GetCurrentColumnNumber(parser_));
  const std::int64_t first = prefix_lines_ + 1;  // expat's line of the source's first byte
  if (line < first) return start_;
  if (line == first) return {start_.line, start_.column + column};
  return {start_.line + (line - first), column + 1};
}

// Expat's index counts the prefix as well: with an offset of 1000, a prefix of 50 bytes and index
// 70, the event is at byte 1020 of the file.
std::int64_t SpigesParser::FileOffsetOfEvent() const {
  return offset_ + static_cast<std::int64_t>(XML_GetCurrentByteIndex(parser_)) -
         static_cast<std::int64_t>(prefix_.size());
}

// The current event as it was written, for keeping the tags of the root and the site. The view
// points into expat's buffer and must be copied before the callback returns; it is empty when
// expat has no context to give.
std::string_view SpigesParser::EventBytes() const {
  int offset = 0;
  int size = 0;
  const char* context = XML_GetInputContext(parser_, &offset, &size);
  const int count = XML_GetCurrentByteCount(parser_);
  if (context == nullptr || offset < 0 || count < 0 || offset + count > size) return {};
  return {context + offset, static_cast<std::size_t>(count)};
}

// Notes how far expat has come, in bytes that include the prefix, as fed_ does, so that the two
// can be compared. The maximum keeps the mark from going back.
void SpigesParser::Consumed() {
  const std::int64_t end = static_cast<std::int64_t>(XML_GetCurrentByteIndex(parser_)) +
                           XML_GetCurrentByteCount(parser_);
  consumed_ = std::max(consumed_, end);
}

// Keeps the first error and ends parsing for good. It does not throw, because it runs inside a
// callback and an exception must not pass through expat's C code; ThrowParseError throws the error
// once expat has returned.
void SpigesParser::Stop(SpigesErrorKind kind, SpigesPlace place, std::string reason) {
  if (!Stopped()) own_error_.emplace(kind, source_->name(), place, std::move(reason));
  XML_StopParser(parser_, XML_FALSE);
}

// Calls the visitor, if there is one. What it throws is held back from expat's C frames and later
// rethrown unchanged by ThrowParseError.
template <typename F>
void SpigesParser::Visit(F&& call) {
  if (visitor_ == nullptr || Stopped()) return;
  try {
    call(*visitor_);
  } catch (...) {
    visitor_error_ = std::current_exception();
    XML_StopParser(parser_, XML_FALSE);
  }
}

// depth_ counts the open elements, while open_ never shrinks, so closed slots and their name
// strings are used again. Growing open_ can move its entries, which ends references to them.
void SpigesParser::Push(Frame frame, int index, std::string_view name, SpigesPlace place) {
  if (depth_ == open_.size()) open_.emplace_back();
  OpenElement& e = open_[depth_++];
  e.frame = frame;
  e.index = index;
  e.name.assign(name);
  e.place = place;
}

// The result lies either in expat's string or in attribute_name_, which the next call overwrites:
// use or copy it before asking for another name.
std::string_view SpigesParser::AttributeName(const char* expat_name) {
  const Name n = SplitName(expat_name);
  if (!n.namespaced) return n.local;
  ForeignName(n, attribute_name_);
  return attribute_name_;
}

void SpigesParser::Text(std::string_view t) {
  // Blanks and line breaks between elements pass. Expat may deliver one text in several calls, and
  // the first that holds anything else stops the parser.
  const auto first = std::find_if_not(t.begin(), t.end(), IsXmlBlank);
  if (first == t.end()) return;
  const std::string inside =
      depth_ == 0 ? std::string("the document") : "the element " + Quoted(Top().name);
  Stop(SpigesErrorKind::kStructure, Here(),
       "text " + Quoted(Excerpt(t.substr(static_cast<std::size_t>(first - t.begin())))) +
           " inside " + inside + ": a SpiGes element holds its data in attributes only");
}

void SpigesParser::Declaration(const char* encoding) {
  // No encoding named means UTF-8, the default of XML.
  if (encoding == nullptr) return;
  std::string e(encoding);
  // Changes ASCII letters only and does not depend on the locale, so "utf-8" is accepted as well.
  std::transform(e.begin(), e.end(), e.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  if (e != "UTF-8") {
    Stop(SpigesErrorKind::kNotWellFormed, Here(),
         "the XML declaration names the encoding " + Quoted(encoding) +
             ": a SpiGes file is UTF-8");
  }
}

// Checks the root and fills document_ from it. An assumed root goes through the same checks, since
// the elements and cases after it need the namespace and the document. Each refusal stops parsing
// before anything is pushed.
void SpigesParser::CheckRoot(const char* element, const char** atts) {
  const Name n = SplitName(element);
  // An assumed root stands where the file's root stands.
  const SpigesPlace at = synthetic_depth_ != 0 ? root_place_ : Here();
  if (n.local != kRootName) {
    Stop(SpigesErrorKind::kNotSpiges, at,
         "is not a SpiGes file: the root element is " + Quoted(n.local) + ", not \"Unternehmen\"");
    return;
  }
  if (!n.namespaced) {
    Stop(SpigesErrorKind::kNotSpiges, at,
         "is not a SpiGes file: its root element Unternehmen has no namespace, where a SpiGes "
         "data file declares xmlns=\"" +
             std::string(kSpigesDataNamespace) + "/<version>\"");
    return;
  }
  // Tested before the data namespace, so that someone who picked the identifier file is told so
  // instead of getting the general message.
  if (n.uri.starts_with(kSpigesIdsNamespace)) {
    Stop(SpigesErrorKind::kNotSpiges, at,
         "is a SpiGes identifier file (namespace " + std::string(n.uri) +
             "), not a data file: the cases are in the data file");
    return;
  }
  // What follows the known namespace: "/1.4" is accepted, while a letter directly after it means
  // another namespace. The minimum keeps substr from throwing when the name is shorter.
  const std::string_view rest =
      n.uri.substr(std::min(n.uri.size(), kSpigesDataNamespace.size()));
  if (!n.uri.starts_with(kSpigesDataNamespace) || (!rest.empty() && rest[0] != '/')) {
    Stop(SpigesErrorKind::kNotSpiges, at,
         "is not a SpiGes data file: the namespace of its root element is " + Quoted(n.uri) +
             ", not " + std::string(kSpigesDataNamespace) + "/<version>");
    return;
  }
  root_attributes_.Set(atts, [&](const char* a) { return AttributeName(a); });
  const std::string_view* version = root_attributes_.Find(kVersionAttribute);
  if (version == nullptr) {
    Stop(SpigesErrorKind::kVersion, at,
         "the root element Unternehmen has no version attribute (version=\"1.4\")");
    return;
  }
  if (MinorVersionOf(*version) < kFirstMinorVersion) {
    Stop(SpigesErrorKind::kVersion, at,
         "SpiGes version " + Quoted(*version) +
             " is not read: this reader reads 1.3, 1.4 and later 1.x data files");
    return;
  }
  // "/1.4" becomes "1.4" and must equal the version attribute as text. A namespace without a
  // version is accepted.
  const std::string_view step = rest.empty() ? rest : rest.substr(1);
  if (!step.empty() && step != *version) {
    Stop(SpigesErrorKind::kVersion, at,
         "the namespace names version " + Quoted(step) + ", the version attribute " +
             Quoted(*version) + ": they must agree");
    return;
  }
  // Copied because expat's string ends with this callback, while StartElement compares each later
  // element with it.
  document_namespace_.assign(n.uri);
  const std::string_view* ent_id = root_attributes_.Find(kEnterpriseAttribute);
  // Made of views into document_namespace_ and root_attributes_, which are set once and stay put,
  // so each case can point to it.
  document_ = {document_namespace_, *version,
               ent_id != nullptr ? *ent_id : std::string_view(),
               ent_id != nullptr, at, root_attributes_.views()};
  Push(Frame::kRoot, -1, n.local, at);
  // An assumed root is not announced to the visitor, and its tag and place are already known from
  // the start state.
  if (synthetic_depth_ == 0) {
    root_tag_.assign(EventBytes());
    root_place_ = at;
    Visit([&](SpigesVisitor& v) { v.OnDocument(document_); });
  }
}

void SpigesParser::StartElement(const char* element, const char** atts) {
  // With an assumed depth of 2 the first two tags compare 0 and 1 with 2 and count as assumed; the
  // third is the first of the source.
  const bool synthetic = starts_++ < synthetic_depth_;
  if (depth_ == 0) {
    CheckRoot(element, atts);
    return;
  }
  const Name n = SplitName(element);
  const SpigesPlace at = synthetic ? site_place_ : Here();
  if (depth_ >= static_cast<std::size_t>(limits_.max_depth)) {
    Stop(SpigesErrorKind::kLimit, at,
         "elements nested deeper than " + std::to_string(limits_.max_depth) + " levels");
    return;
  }
  // An element of another namespace is kept under its full name and as kOther, so a foreign "Fall"
  // is not taken for a case.
  const bool ours = n.namespaced && n.uri == document_namespace_;
  if (!ours) ForeignName(n, foreign_name_);
  const std::string_view name = ours ? n.local : std::string_view(foreign_name_);
  const SpigesTable table = ours ? SpigesTableOf(n.local) : SpigesTable::kOther;
  const OpenElement& parent = Top();
  // Copied out because Push may move the entries of open_ and leave `parent` dangling.
  const Frame parent_frame = parent.frame;
  const int parent_index = parent.index;
  const bool site_element = ours && n.local == kSiteName;
  const bool case_element = ours && n.local == kCaseName;

  if (parent_frame == Frame::kCaseElement || parent_frame == Frame::kCase ||
      parent_frame == Frame::kOuterElement || parent_frame == Frame::kSkipped) {
    if (site_element || case_element) {
      Stop(SpigesErrorKind::kStructure, at,
           "a " + std::string(name) + " element inside the element " + Quoted(parent.name) +
               ": sites stand under Unternehmen, cases under a Standort");
      return;
    }
    // The whole subtree of a skipped element is skipped too, though a site or case inside it is
    // still an error.
    if (parent_frame == Frame::kSkipped) {
      Push(Frame::kSkipped, -1, name, at);
      return;
    }
    const bool in_case = parent_frame != Frame::kOuterElement;
    // Below a case or an outer element, each element goes into the store of its outermost
    // ancestor.
    SpigesElementStore& store = in_case ? case_elements_ : outer_elements_;
    // A direct child of a case has no parent in the store. For A in a case and B in A, A gets
    // index 0 and parent -1, B gets parent 0.
    const int index =
        store.Begin(table, name, at, parent_frame == Frame::kCase ? -1 : parent_index);
    for (const char** a = atts; a[0] != nullptr; a += 2) store.Attribute(AttributeName(a[0]), a[1]);
    Push(in_case ? Frame::kCaseElement : Frame::kOuterElement, index, name, at);
    if (in_case) {
      CheckCaseSize(at);
    } else {
      CheckOuterSize(at);
    }
    return;
  }
  if (site_element) {
    if (parent_frame != Frame::kRoot) {
      Stop(SpigesErrorKind::kStructure, at,
           "a Standort element inside " + Quoted(parent.name) +
               ": sites stand directly under Unternehmen");
      return;
    }
    site_attributes_.Set(atts, [&](const char* a) { return AttributeName(a); });
    const std::string_view* burnr = site_attributes_.Find(kSiteAttribute);
    // The number counts the sites that this parser has read itself; an assumed site gets 0.
    site_ = {burnr != nullptr ? *burnr : std::string_view(), burnr != nullptr,
             synthetic ? 0 : ++sites_, at, site_attributes_.views()};
    Push(Frame::kSite, -1, name, at);
    if (!synthetic) {
      // Kept for EndBytes, which reports the last site read.
      site_tag_.assign(EventBytes());
      site_offset_ = FileOffsetOfEvent();
      site_place_ = at;
      Visit([&](SpigesVisitor& v) { v.OnSite(site_); });
    }
    return;
  }
  if (case_element) {
    if (parent_frame != Frame::kSite) {
      Stop(SpigesErrorKind::kStructure, at,
           "a Fall element directly under " + Quoted(parent.name) +
               ": a case stands under a Standort");
      return;
    }
    case_attributes_.Set(atts, [&](const char* a) { return AttributeName(a); });
    // Cleared here and not when a case ends, because the case that Next returned still points into
    // the store until the following call.
    case_elements_.Clear();
    const std::string_view* fall_id = case_attributes_.Find(kCaseAttribute);
    // The elements stay empty until EndElement sets them, when the store no longer grows.
    current_ = {&document_, &site_, fall_id != nullptr ? *fall_id : std::string_view(),
                fall_id != nullptr, ++cases_, at, case_attributes_.views(), {}};
    Push(Frame::kCase, -1, name, at);
    CheckCaseSize(at);
    return;
  }
  // A site- or enterprise-level element: gathered for a visitor that wants it, else skipped.
  if (wants_outer_) {
    // The store holds one outermost element with all that is below it. That element gets index 0,
    // by which EndElement knows when the tree is complete.
    outer_elements_.Clear();
    outer_at_site_ = parent_frame == Frame::kSite;
    const int index = outer_elements_.Begin(table, name, at, -1);
    for (const char** a = atts; a[0] != nullptr; a += 2) {
      outer_elements_.Attribute(AttributeName(a[0]), a[1]);
    }
    Push(Frame::kOuterElement, index, name, at);
    CheckOuterSize(at);
  } else {
    // Nothing is stored, but the element is still pushed, so that its end tag finds its own entry.
    Push(Frame::kSkipped, -1, name, at);
  }
}

void SpigesParser::CheckCaseSize(SpigesPlace at) {
  // The case's own attributes count as well. The check runs after each element, so the store can
  // pass the limit by one element at most.
  if (case_elements_.footprint() + case_attributes_.bytes() <= limits_.max_case_bytes) return;
  Stop(SpigesErrorKind::kLimit, at,
       "the case " + Quoted(Excerpt(current_.fall_id)) + " begun at line " +
           std::to_string(current_.place.line) + " holds more than " +
           std::to_string(limits_.max_case_bytes) + " bytes of names and values");
}

void SpigesParser::CheckOuterSize(SpigesPlace at) {
  if (outer_elements_.footprint() <= limits_.max_case_bytes) return;
  std::string_view outermost;
  // Goes from the innermost element outwards; the last name assigned is that of the outermost.
  for (std::size_t i = depth_; i-- > 0;) {
    if (open_[i].frame == Frame::kOuterElement) outermost = open_[i].name;
  }
  Stop(SpigesErrorKind::kLimit, at,
       "the element " + Quoted(outermost) + " holds more than " +
           std::to_string(limits_.max_case_bytes) + " bytes of names and values");
}

void SpigesParser::EndElement() {
  // The slot is closed but not erased, so the reference holds until the next Push.
  const OpenElement& closed = open_[--depth_];
  if (closed.frame == Frame::kCase) {
    current_.elements = case_elements_.Views();
    case_ready_ = true;
    // Stops in a way that can be resumed: expat reports itself suspended, and Next returns the
    // case with the rest of the chunk still waiting.
    XML_StopParser(parser_, XML_TRUE);
  } else if (closed.frame == Frame::kOuterElement && closed.index == 0) {
    // Reached once per tree, since nested elements have higher indexes. The site is given only for
    // an element that stands under one.
    const SpigesOuterElement outer{&document_, outer_at_site_ ? &site_ : nullptr,
                                   outer_elements_.Views()};
    Visit([&](SpigesVisitor& v) { v.OnOuterElement(outer); });
  }
}

int SpigesParser::Feed() {
  // Memory of expat itself, so the bytes are read straight into place. The extra room is for the
  // prefix, which goes in front of the first chunk.
  void* buffer = XML_GetBuffer(parser_, static_cast<int>(kChunkBytes + prefix_.size()));
  if (buffer == nullptr) throw std::bad_alloc();
  char* to = static_cast<char*>(buffer);
  std::size_t given = 0;
  if (fed_ == 0 && !prefix_.empty()) {
    std::memcpy(to, prefix_.data(), prefix_.size());
    given = prefix_.size();
  }
  const std::size_t got = source_->Read(to + given, kChunkBytes);
  if (read_total_ == 0) CheckFirstBytes(to + given, got);
  read_total_ += static_cast<std::int64_t>(got);
  given += got;
  fed_ += static_cast<std::int64_t>(given);
  // A file of exactly 65,536 bytes fills the first chunk and takes a second read of 0 bytes to be
  // known as ended.
  fed_final_ = got < kChunkBytes;
  // For a piece, expat is not told of the end, because the root and site still open would then be
  // an error.
  const bool final_for_expat = fed_final_ && !piece_end_;
  return XML_ParseBuffer(parser_, static_cast<int>(given), final_for_expat ? XML_TRUE : XML_FALSE);
}

void SpigesParser::CheckFirstBytes(const char* b, std::size_t n) {
  // A source that begins inside a file may be empty and has no byte order mark to check.
  if (synthetic_depth_ != 0) return;
  if (n == 0) {
    throw SpigesError(SpigesErrorKind::kNotSpiges, source_->name(), {},
                      "is empty: a SpiGes file holds at least its root element Unternehmen");
  }
  if (n >= 2 && ((b[0] == '\xff' && b[1] == '\xfe') || (b[0] == '\xfe' && b[1] == '\xff'))) {
    throw SpigesError(SpigesErrorKind::kNotWellFormed, source_->name(), {1, 1},
                      "is UTF-16 (it begins with a UTF-16 byte order mark): a SpiGes file is "
                      "UTF-8");
  }
}

void SpigesParser::ThrowParseError() {
  // After a stop of our own, expat reports no more than that it was aborted, so the visitor's
  // exception and our own error come first, with the real cause.
  if (visitor_error_) std::rethrow_exception(visitor_error_);
  if (own_error_) throw *own_error_;
  const XML_Error code = XML_GetErrorCode(parser_);
  if (code == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
  const SpigesPlace at = Here();
  std::string reason("not well-formed XML: ");
  if (code == XML_ERROR_INVALID_TOKEN) {
    reason.append("a character that XML does not allow here, or a byte that is not UTF-8");
  } else {
    reason.append(XML_ErrorString(code));
  }
  // These errors at the end of the input, with an element still open, suggest a file that was cut
  // off; the message then names the innermost open element.
  if ((code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
       code == XML_ERROR_UNCLOSED_CDATA_SECTION) &&
      fed_final_ && depth_ > 0) {
    reason.append(" (the file ends inside the element ")
        .append(Quoted(Top().name))
        .append(" begun at line ")
        .append(std::to_string(Top().place.line))
        .append(": is it cut off?)");
  }
  throw SpigesError(SpigesErrorKind::kNotWellFormed, source_->name(), at, reason);
}

void SpigesParser::CheckUnfinished() {
  // What was fed but belongs to no event yet is markup that expat is still holding. Without this
  // bound, an endless tag would make its buffer grow with each chunk.
  if (fed_ - consumed_ <= static_cast<std::int64_t>(limits_.max_markup_bytes)) return;
  throw SpigesError(SpigesErrorKind::kLimit, source_->name(), Here(),
                    "after this place markup (a start tag, comment or processing instruction) "
                    "runs on for more than " +
                        std::to_string(limits_.max_markup_bytes) +
                        " bytes: no SpiGes element is that long");
}

void SpigesParser::EndBytes() {
  finished_ = true;
  // Reports the root and the site last seen, with their tags and places, whether this parser read
  // them or was started with them.
  end_.root_tag = root_tag_;
  end_.root_place = root_place_;
  end_.site_place = site_place_;
  end_.site_tag = site_tag_;
  end_.site_offset = site_offset_;
  if (!piece_end_) {
    // Expat has accepted the end of the document by now, so nothing can be open.
    end_.whole = true;
    return;
  }
  // A piece is whole when it ends between the elements of a site: exactly the root and a Standort
  // are open and no byte is left unconsumed.
  end_.whole = depth_ == 2 && open_[1].frame == Frame::kSite && consumed_ == fed_;
}

// Returns the next case, or null at the end and on each call after it. The case and its texts hold
// until the next call, which reuses the stores. After a failure, each further call throws the same
// exception again.
const SpigesCase* SpigesParser::Next(SpigesVisitor* visitor) {
  if (failure_) std::rethrow_exception(failure_);
  if (finished_) return nullptr;
  if (!asked_outer_ && visitor != nullptr) {
    // Asked once, of the first visitor given, so that the choice between gathering and skipping
    // does not change within an element.
    wants_outer_ = visitor->WantsOuterElements();
    asked_outer_ = true;
  }
  visitor_ = visitor;
  case_ready_ = false;
  try {
    for (;;) {
      XML_Status status;
      // A suspended chunk may hold further cases, so it is resumed and used up before more bytes
      // are fed.
      if (suspended_) {
        status = XML_ResumeParser(parser_);
      } else if (fed_final_) {
        EndBytes();
        return nullptr;
      } else {
        status = static_cast<XML_Status>(Feed());
      }
      if (status == XML_STATUS_ERROR) ThrowParseError();
      suspended_ = status == XML_STATUS_SUSPENDED;
      if (suspended_ && case_ready_) return &current_;
      // Not checked while suspended, as the unread rest of the chunk would count as unfinished
      // markup.
      if (!suspended_) CheckUnfinished();
    }
  } catch (...) {
    failure_ = std::current_exception();
    throw;
  }
}

}  // namespace korval
