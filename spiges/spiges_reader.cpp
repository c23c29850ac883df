#include "spiges/spiges_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The library is built with DTD support on every platform (Debian's and the Windows build's);
// the declarations of its entity-expansion bounds are only seen with this defined.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

namespace korval {

namespace {

// Expat hands over a namespaced name as "namespace" kNameSeparator "local". A control character
// that no XML name or namespace name can hold.
constexpr char kNameSeparator = '\x1f';
// Bytes handed to the parser at a time.
constexpr int kChunkBytes = 1 << 16;

constexpr std::string_view kRootName = "Unternehmen";
constexpr std::string_view kSiteName = "Standort";
constexpr std::string_view kCaseName = "Fall";
constexpr std::string_view kVersionAttribute = "version";
constexpr std::string_view kEnterpriseAttribute = "ent_id";
constexpr std::string_view kSiteAttribute = "burnr";
constexpr std::string_view kCaseAttribute = "fall_id";
// The first version of the data files that the reader reads (1.3 and every later 1.x).
constexpr int kFirstMinorVersion = 3;

struct TableName {
  std::string_view name;
  SpigesTable table;
};
constexpr TableName kTableNames[] = {
    {"Administratives", SpigesTable::kAdministratives},
    {"Neugeborene", SpigesTable::kNeugeborene},
    {"Psychiatrie", SpigesTable::kPsychiatrie},
    {"KostentraegerFall", SpigesTable::kKostentraegerFall},
    {"Diagnose", SpigesTable::kDiagnose},
    {"Behandlung", SpigesTable::kBehandlung},
    {"Operierende", SpigesTable::kOperierende},
    {"Medikament", SpigesTable::kMedikament},
    {"Rechnung", SpigesTable::kRechnung},
    {"Patientenbewegung", SpigesTable::kPatientenbewegung},
    {"Kantonsdaten", SpigesTable::kKantonsdaten},
    {"KostentraegerStandort", SpigesTable::kKostentraegerStandort},
    {"KostentraegerUnternehmen", SpigesTable::kKostentraegerUnternehmen},
};

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name as expat gives it, split into its namespace (empty: none) and local part.
struct Name {
  std::string_view uri;
  std::string_view local;
  bool namespaced = false;
};
Name SplitName(const char* expat_name) {
  const std::string_view all(expat_name);
  const std::size_t sep = all.find(kNameSeparator);
  if (sep == std::string_view::npos) return {{}, all, false};
  return {all.substr(0, sep), all.substr(sep + 1), true};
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

// "1.4" and the like: the minor number of a "1.N" version, or -1.
int MinorVersionOf(std::string_view version) {
  if (version.size() < 3 || version.substr(0, 2) != "1.") return -1;
  int minor = 0;
  for (char c : version.substr(2)) {
    if (c < '0' || c > '9' || minor > 1000) return -1;
    minor = minor * 10 + (c - '0');
  }
  return minor;
}

}  // namespace

std::string_view SpigesTableName(SpigesTable table) {
  for (const TableName& t : kTableNames) {
    if (t.table == table) return t.name;
  }
  return {};
}

SpigesTable SpigesTableOf(std::string_view local_name) {
  for (const TableName& t : kTableNames) {
    if (t.name == local_name) return t.table;
  }
  return SpigesTable::kOther;
}

const SpigesAttribute* SpigesElement::Find(std::string_view attribute) const {
  for (const SpigesAttribute& a : attributes) {
    if (a.name == attribute) return &a;
  }
  return nullptr;
}

namespace {

std::string ErrorText(const std::string& file, SpigesPlace place, const std::string& reason) {
  std::string text(file);
  if (place.line > 0) {
    text.append(", line ").append(std::to_string(place.line));
    text.append(", column ").append(std::to_string(place.column));
  }
  text.append(": ").append(reason);
  return text;
}

// Elements with their attributes, gathered as offsets into one store of names and values and
// turned into views once complete (the store may move while it grows).
class ElementStore {
 public:
  void Clear() {
    bytes_.clear();
    elements_.clear();
    attributes_.clear();
  }
  // Starts an element; returns its index.
  int Begin(SpigesTable table, std::string_view name, SpigesPlace place, int parent) {
    elements_.push_back({table, Put(name), place, parent, attributes_.size(), attributes_.size()});
    return static_cast<int>(elements_.size() - 1);
  }
  // Adds an attribute to the element begun last.
  void Attribute(std::string_view name, std::string_view value) {
    attributes_.push_back({Put(name), Put(value)});
    elements_.back().attributes_end = attributes_.size();
  }
  // What the gathered elements hold, for the bound on one case.
  std::size_t footprint() const {
    return bytes_.size() + elements_.size() * sizeof(Raw) + attributes_.size() * sizeof(RawAttr);
  }
  std::size_t size() const { return elements_.size(); }
  // The views of the gathered elements, valid until the store changes.
  std::span<const SpigesElement> Views() {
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
  struct RawAttr {
    Piece name;
    Piece value;
  };
  Piece Put(std::string_view text) {
    Piece p{bytes_.size(), text.size()};
    bytes_.append(text);
    return p;
  }
  std::string_view View(Piece p) const { return {bytes_.data() + p.offset, p.size}; }

  std::string bytes_;
  std::vector<Raw> elements_;
  std::vector<RawAttr> attributes_;
  std::vector<SpigesAttribute> attribute_views_;
  std::vector<SpigesElement> element_views_;
};

// The attributes of one element that is not kept in an ElementStore (the root, a site, a case's
// own Fall element), with their views.
class AttributeStore {
 public:
  void Set(const char** atts) {
    bytes_.clear();
    pieces_.clear();
    for (const char** a = atts; a[0] != nullptr; a += 2) {
      pieces_.push_back({bytes_.size(), std::strlen(a[0]), 0, std::strlen(a[1])});
      bytes_.append(a[0], pieces_.back().name_size);
      pieces_.back().value_offset = bytes_.size();
      bytes_.append(a[1], pieces_.back().value_size);
    }
    views_.clear();
    for (const Piece& p : pieces_) {
      views_.push_back({{bytes_.data() + p.name_offset, p.name_size},
                        {bytes_.data() + p.value_offset, p.value_size}});
    }
  }
  std::span<const SpigesAttribute> views() const { return views_; }
  // The value of `name`, or null.
  const std::string_view* Find(std::string_view name) const {
    for (const SpigesAttribute& a : views_) {
      if (a.name == name) return &a.value;
    }
    return nullptr;
  }
  std::size_t bytes() const { return bytes_.size(); }

 private:
  struct Piece {
    std::size_t name_offset;
    std::size_t name_size;
    std::size_t value_offset;
    std::size_t value_size;
  };
  std::string bytes_;
  std::vector<Piece> pieces_;
  std::vector<SpigesAttribute> views_;
};

// What an open element is to the reader.
enum class Frame : std::uint8_t {
  kRoot,
  kSite,
  kCase,
  kCaseElement,   // inside a case, at any depth
  kOuterElement,  // a site- or enterprise-level element gathered for the visitor, at any depth
  kSkipped,       // a site- or enterprise-level element the visitor does not want, at any depth
};

struct OpenElement {
  Frame frame;
  int index;  // in the case's or the outer element's store
  std::string name;
  SpigesPlace place;
};

}  // namespace

SpigesError::SpigesError(SpigesErrorKind kind, std::string file, SpigesPlace place,
                         std::string reason)
    : std::runtime_error(ErrorText(file, place, reason)),
      kind_(kind),
      file_(std::move(file)),
      place_(place),
      reason_(std::move(reason)) {}

struct SpigesReader::Impl {
  explicit Impl(SpigesLimits l) : limits(l) {}
  ~Impl() {
    if (parser != nullptr) XML_ParserFree(parser);
    if (file != nullptr) std::fclose(file);
  }

  SpigesLimits limits;
  std::string name;
  std::FILE* file = nullptr;
  std::string_view bytes;  // the input when read from memory
  std::size_t bytes_taken = 0;
  std::int64_t read_total = 0;
  bool fed_final = false;
  bool suspended = false;
  bool finished = false;
  std::exception_ptr failure;  // the error that finished the reader, thrown again on every call

  XML_Parser parser = nullptr;
  // The end of the last piece of the document that the parser handed over (an event's last
  // byte + 1): what lies between it and the bytes fed is markup the parser holds unfinished.
  std::int64_t consumed = 0;
  std::optional<SpigesError> own_error;  // a stop of our own inside a handler
  std::exception_ptr visitor_error;      // what a member of the visitor threw
  SpigesVisitor* visitor = nullptr;
  bool case_ready = false;

  // The open elements, outermost first: the first `depth` entries of `open` (the entries are
  // reused, so that a name is copied into a string that already has room).
  std::vector<OpenElement> open;
  std::size_t depth = 0;
  OpenElement& Top() { return open[depth - 1]; }
  void Push(Frame frame, int index, std::string_view element, SpigesPlace place) {
    if (depth == open.size()) open.emplace_back();
    OpenElement& e = open[depth++];
    e.frame = frame;
    e.index = index;
    e.name.assign(element);
    e.place = place;
  }
  std::string document_namespace;

  AttributeStore root_attributes;
  SpigesDocument document;
  AttributeStore site_attributes;
  SpigesSite site;
  std::int64_t sites = 0;

  AttributeStore case_attributes;
  ElementStore case_elements;
  SpigesCase current;
  std::int64_t cases = 0;

  ElementStore outer_elements;
  bool outer_at_site = false;

  void Start(std::string shown_name) {
    name = std::move(shown_name);
    parser = XML_ParserCreateNS("UTF-8", kNameSeparator);
    if (parser == nullptr) throw std::bad_alloc();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Impl::OnStart, &Impl::OnEnd);
    XML_SetCharacterDataHandler(parser, &Impl::OnText);
    XML_SetCommentHandler(parser, &Impl::OnComment);
    XML_SetProcessingInstructionHandler(parser, &Impl::OnInstruction);
    XML_SetXmlDeclHandler(parser, &Impl::OnDeclaration);
    XML_SetStartDoctypeDeclHandler(parser, &Impl::OnDoctype);
    XML_SetEntityDeclHandler(parser, &Impl::OnEntityDeclaration);
    XML_SetDefaultHandlerExpand(parser, &Impl::OnOther);
    // No external entity or DTD is ever read (there is no handler that could read one), and no
    // parameter entity is parsed; the document type declaration itself is refused above.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, 2.0F);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, 1 << 20);
#ifdef KORVAL_EXPAT_REPARSE_DEFERRAL
    // Markup longer than a chunk is parsed again as each chunk arrives, so that what the parser
    // holds unfinished is measured after every chunk; the limit on markup bounds that work.
    XML_SetReparseDeferralEnabled(parser, XML_FALSE);
#endif
  }

  static Impl& Of(void* user) { return *static_cast<Impl*>(user); }

  SpigesPlace Here() const {
    return {static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser)),
            static_cast<std::int64_t>(XML_GetCurrentColumnNumber(parser)) + 1};
  }
  // The parser has handed over everything up to the end of the current event.
  void Consumed() {
    const std::int64_t end = static_cast<std::int64_t>(XML_GetCurrentByteIndex(parser)) +
                             XML_GetCurrentByteCount(parser);
    consumed = std::max(consumed, end);
  }
  // Stops the parsing with an error of our own.
  void Stop(SpigesErrorKind kind, SpigesPlace place, std::string reason) {
    if (!own_error && !visitor_error) own_error.emplace(kind, name, place, std::move(reason));
    XML_StopParser(parser, XML_FALSE);
  }
  bool Stopped() const { return own_error.has_value() || visitor_error != nullptr; }

  // Runs a member of the visitor; what it throws stops the parsing and is thrown by Next.
  template <typename F>
  void Visit(F&& call) {
    if (visitor == nullptr || Stopped()) return;
    try {
      call(*visitor);
    } catch (...) {
      visitor_error = std::current_exception();
      XML_StopParser(parser, XML_FALSE);
    }
  }

  static void XMLCALL OnStart(void* user, const char* element, const char** atts) {
    Impl& r = Of(user);
    if (r.Stopped()) return;
    r.Consumed();
    r.StartElement(element, atts);
  }
  static void XMLCALL OnEnd(void* user, const char*) {
    Impl& r = Of(user);
    if (r.Stopped()) return;
    r.Consumed();
    r.EndElement();
  }
  static void XMLCALL OnText(void* user, const char* text, int size) {
    Impl& r = Of(user);
    if (r.Stopped()) return;
    r.Consumed();
    const std::string_view t(text, static_cast<std::size_t>(size));
    const auto first = std::find_if_not(t.begin(), t.end(), IsXmlBlank);
    if (first == t.end()) return;
    const std::string inside =
        r.depth == 0 ? std::string("the document") : "the element " + Quoted(r.Top().name);
    r.Stop(SpigesErrorKind::kStructure, r.Here(),
           "text " + Quoted(Excerpt(t.substr(static_cast<std::size_t>(first - t.begin())))) +
               " inside " + inside + ": a SpiGes element holds its data in attributes only");
  }
  static void XMLCALL OnComment(void* user, const char*) {
    Impl& r = Of(user);
    if (!r.Stopped()) r.Consumed();
  }
  static void XMLCALL OnInstruction(void* user, const char*, const char*) {
    Impl& r = Of(user);
    if (!r.Stopped()) r.Consumed();
  }
  static void XMLCALL OnOther(void* user, const char*, int) {
    Impl& r = Of(user);
    if (!r.Stopped()) r.Consumed();
  }
  static void XMLCALL OnDeclaration(void* user, const char*, const char* encoding, int) {
    Impl& r = Of(user);
    if (r.Stopped()) return;
    r.Consumed();
    if (encoding == nullptr) return;
    std::string e(encoding);
    std::transform(e.begin(), e.end(), e.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    if (e != "UTF-8") {
      r.Stop(SpigesErrorKind::kNotWellFormed, r.Here(),
             "the XML declaration names the encoding " + Quoted(encoding) +
                 ": a SpiGes file is UTF-8");
    }
  }
  static void XMLCALL OnDoctype(void* user, const char*, const char*, const char*, int) {
    Impl& r = Of(user);
    if (r.Stopped()) return;
    r.Stop(SpigesErrorKind::kLimit, r.Here(),
           "a document type declaration (<!DOCTYPE ...>) is not read: a SpiGes file has none, and "
           "the entities it could declare are never expanded");
  }
  static void XMLCALL OnEntityDeclaration(void* user, const char*, int, const char*, int,
                                          const char*, const char*, const char*, const char*) {
    Impl& r = Of(user);
    if (r.Stopped()) return;
    r.Stop(SpigesErrorKind::kLimit, r.Here(), "an entity declaration is not read");
  }

  void CheckRoot(const Name& n, const char** atts) {
    const SpigesPlace at = Here();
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
    if (n.uri.substr(0, kSpigesIdsNamespace.size()) == kSpigesIdsNamespace) {
      Stop(SpigesErrorKind::kNotSpiges, at,
           "is a SpiGes identifier file (namespace " + std::string(n.uri) +
               "), not a data file: the cases are in the data file");
      return;
    }
    const std::string_view rest = n.uri.substr(std::min(n.uri.size(), kSpigesDataNamespace.size()));
    if (n.uri.substr(0, kSpigesDataNamespace.size()) != kSpigesDataNamespace ||
        (!rest.empty() && rest[0] != '/')) {
      Stop(SpigesErrorKind::kNotSpiges, at,
           "is not a SpiGes data file: the namespace of its root element is " + Quoted(n.uri) +
               ", not " + std::string(kSpigesDataNamespace) + "/<version>");
      return;
    }
    root_attributes.Set(atts);
    const std::string_view* version = root_attributes.Find(kVersionAttribute);
    if (version == nullptr) {
      Stop(SpigesErrorKind::kVersion, at,
           "the root element Unternehmen has no version attribute (version=\"1.4\")");
      return;
    }
    const int minor = MinorVersionOf(*version);
    if (minor < kFirstMinorVersion) {
      Stop(SpigesErrorKind::kVersion, at,
           "SpiGes version " + Quoted(*version) + " is not read: this reader reads 1.3, 1.4 and "
           "later 1.x data files");
      return;
    }
    const std::string_view step = rest.empty() ? rest : rest.substr(1);
    if (!step.empty() && step != *version) {
      Stop(SpigesErrorKind::kVersion, at,
           "the namespace names version " + Quoted(step) + ", the version attribute " +
               Quoted(*version) + ": they must agree");
      return;
    }
    document_namespace.assign(n.uri);
    const std::string_view* ent_id = root_attributes.Find(kEnterpriseAttribute);
    document = {document_namespace, *version, ent_id != nullptr ? *ent_id : std::string_view(),
                ent_id != nullptr, at, root_attributes.views()};
    Push(Frame::kRoot, -1, n.local, at);
    Visit([&](SpigesVisitor& v) { v.OnDocument(document); });
  }

  // The name of an element as handed over: the local name in the document's namespace,
  // "{namespace}local" in another one.
  static std::string ForeignName(const Name& n) {
    std::string s("{");
    s.append(n.uri).append("}").append(n.local);
    return s;
  }

  void StartElement(const char* element, const char** atts) {
    const Name n = SplitName(element);
    if (depth == 0) {
      CheckRoot(n, atts);
      return;
    }
    const SpigesPlace at = Here();
    if (depth >= static_cast<std::size_t>(limits.max_depth)) {
      Stop(SpigesErrorKind::kLimit, at,
           "elements nested deeper than " + std::to_string(limits.max_depth) + " levels");
      return;
    }
    const bool ours = n.namespaced && n.uri == document_namespace;
    if (!ours) foreign_name = ForeignName(n);
    const std::string_view name = ours ? n.local : std::string_view(foreign_name);
    const SpigesTable table = ours ? SpigesTableOf(n.local) : SpigesTable::kOther;
    const OpenElement& parent = Top();
    const bool site_element = ours && n.local == kSiteName;
    const bool case_element = ours && n.local == kCaseName;

    if (parent.frame == Frame::kCaseElement || parent.frame == Frame::kCase) {
      if (site_element || case_element) {
        Stop(SpigesErrorKind::kStructure, at,
             "a " + std::string(name) + " element inside the case element " + Quoted(parent.name) +
                 ": sites stand under Unternehmen, cases under a Standort");
        return;
      }
      const int index = case_elements.Begin(
          table, name, at, parent.frame == Frame::kCase ? -1 : parent.index);
      for (const char** a = atts; a[0] != nullptr; a += 2) {
        case_elements.Attribute(AttributeName(a[0]), a[1]);
      }
      Push(Frame::kCaseElement, index, name, at);
      CheckCaseSize(at);
      return;
    }
    if (parent.frame == Frame::kOuterElement || parent.frame == Frame::kSkipped) {
      if (site_element || case_element) {
        Stop(SpigesErrorKind::kStructure, at,
             "a " + std::string(name) + " element inside the element " + Quoted(parent.name) +
                 ": sites stand under Unternehmen, cases under a Standort");
        return;
      }
      int index = -1;
      if (parent.frame == Frame::kOuterElement) {
        index = outer_elements.Begin(table, name, at, parent.index);
        for (const char** a = atts; a[0] != nullptr; a += 2) {
          outer_elements.Attribute(AttributeName(a[0]), a[1]);
        }
        CheckOuterSize(at);
      }
      Push(parent.frame, index, name, at);
      return;
    }
    if (site_element) {
      if (parent.frame != Frame::kRoot) {
        Stop(SpigesErrorKind::kStructure, at,
             "a Standort element inside " + Quoted(parent.name) +
                 ": sites stand directly under Unternehmen");
        return;
      }
      site_attributes.Set(atts);
      const std::string_view* burnr = site_attributes.Find(kSiteAttribute);
      site = {burnr != nullptr ? *burnr : std::string_view(), burnr != nullptr, ++sites, at,
              site_attributes.views()};
      Push(Frame::kSite, -1, name, at);
      Visit([&](SpigesVisitor& v) { v.OnSite(site); });
      return;
    }
    if (case_element) {
      if (parent.frame != Frame::kSite) {
        Stop(SpigesErrorKind::kStructure, at,
             "a Fall element directly under " + Quoted(parent.name) +
                 ": a case stands under a Standort");
        return;
      }
      case_attributes.Set(atts);
      case_elements.Clear();
      const std::string_view* fall_id = case_attributes.Find(kCaseAttribute);
      current = {&document, &site, fall_id != nullptr ? *fall_id : std::string_view(),
                 fall_id != nullptr, ++cases, at, case_attributes.views(), {}};
      Push(Frame::kCase, -1, name, at);
      CheckCaseSize(at);
      return;
    }
    // A site- or enterprise-level element: gathered for a visitor that wants it, else skipped.
    if (visitor != nullptr && visitor->WantsOuterElements()) {
      outer_elements.Clear();
      outer_at_site = parent.frame == Frame::kSite;
      const int index = outer_elements.Begin(table, name, at, -1);
      for (const char** a = atts; a[0] != nullptr; a += 2) {
        outer_elements.Attribute(AttributeName(a[0]), a[1]);
      }
      Push(Frame::kOuterElement, index, name, at);
      CheckOuterSize(at);
    } else {
      Push(Frame::kSkipped, -1, name, at);
    }
  }

  // An attribute's name as handed over: as in the file without a namespace, "{namespace}local"
  // with one.
  std::string_view AttributeName(const char* expat_name) {
    const Name n = SplitName(expat_name);
    if (!n.namespaced) return n.local;
    attribute_name = ForeignName(n);
    return attribute_name;
  }
  std::string attribute_name;
  std::string foreign_name;

  void CheckCaseSize(SpigesPlace at) {
    if (case_elements.footprint() + case_attributes.bytes() <= limits.max_case_bytes) return;
    Stop(SpigesErrorKind::kLimit, at,
         "the case " + Quoted(Excerpt(current.fall_id)) + " begun at line " +
             std::to_string(current.place.line) + " holds more than " +
             std::to_string(limits.max_case_bytes) + " bytes of names and values");
  }
  void CheckOuterSize(SpigesPlace at) {
    if (outer_elements.footprint() <= limits.max_case_bytes) return;
    Stop(SpigesErrorKind::kLimit, at,
         "the element " + Quoted(depth == 0 ? std::string() : Top().name) +
             " holds more than " + std::to_string(limits.max_case_bytes) +
             " bytes of names and values");
  }

  void EndElement() {
    const OpenElement& closed = open[--depth];
    switch (closed.frame) {
      case Frame::kCase:
        current.elements = case_elements.Views();
        case_ready = true;
        XML_StopParser(parser, XML_TRUE);
        break;
      case Frame::kOuterElement:
        if (closed.index == 0) {
          const SpigesOuterElement outer{&document, outer_at_site ? &site : nullptr,
                                         outer_elements.Views()};
          Visit([&](SpigesVisitor& v) { v.OnOuterElement(outer); });
        }
        break;
      default:
        break;
    }
  }

  // Hands the next chunk of the input to the parser (the last one marked final).
  XML_Status Feed() {
    void* buffer = XML_GetBuffer(parser, kChunkBytes);
    if (buffer == nullptr) throw std::bad_alloc();
    std::size_t got = 0;
    if (file != nullptr) {
      got = std::fread(buffer, 1, kChunkBytes, file);
      if (got < static_cast<std::size_t>(kChunkBytes) && std::ferror(file)) {
        const int error = errno;
        throw SpigesError(SpigesErrorKind::kRead, name, {},
                          std::string("cannot be read (") + std::strerror(error) + ")");
      }
      fed_final = got < static_cast<std::size_t>(kChunkBytes);
    } else {
      got = std::min<std::size_t>(kChunkBytes, bytes.size() - bytes_taken);
      std::memcpy(buffer, bytes.data() + bytes_taken, got);
      bytes_taken += got;
      fed_final = bytes_taken == bytes.size();
    }
    if (read_total == 0) CheckFirstBytes(static_cast<const char*>(buffer), got);
    read_total += static_cast<std::int64_t>(got);
    return XML_ParseBuffer(parser, static_cast<int>(got), fed_final ? XML_TRUE : XML_FALSE);
  }

  // What the parser would report less plainly: an empty file, a file in UTF-16.
  void CheckFirstBytes(const char* b, std::size_t n) {
    if (n == 0) {
      throw SpigesError(SpigesErrorKind::kNotSpiges, name, {},
                        "is empty: a SpiGes file holds at least its root element Unternehmen");
    }
    if (n >= 2 && ((b[0] == '\xff' && b[1] == '\xfe') || (b[0] == '\xfe' && b[1] == '\xff'))) {
      throw SpigesError(SpigesErrorKind::kNotWellFormed, name, {1, 1},
                        "is UTF-16 (it begins with a UTF-16 byte order mark): a SpiGes file is "
                        "UTF-8");
    }
  }

  // The error that the parser's status `XML_STATUS_ERROR` stands for.
  [[noreturn]] void ThrowParseError() {
    if (visitor_error) std::rethrow_exception(visitor_error);
    if (own_error) throw *own_error;
    const XML_Error code = XML_GetErrorCode(parser);
    if (code == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
    const SpigesPlace at = Here();
    std::string reason("not well-formed XML: ");
    reason.append(XML_ErrorString(code));
    if ((code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
         code == XML_ERROR_UNCLOSED_CDATA_SECTION) &&
        fed_final && depth > 0) {
      reason.append(" (the file ends inside the element ")
          .append(Quoted(Top().name))
          .append(" begun at line ")
          .append(std::to_string(Top().place.line))
          .append(": is it cut off?)");
    } else if (code == XML_ERROR_INVALID_TOKEN) {
      reason.append(" (or a byte that is not UTF-8)");
    }
    throw SpigesError(SpigesErrorKind::kNotWellFormed, name, at, reason);
  }

  // Markup the parser holds unfinished after a chunk: bounded, so that no attribute, comment or
  // name is held beyond the limit however long it is.
  void CheckUnfinished() {
    if (read_total - consumed <= static_cast<std::int64_t>(limits.max_markup_bytes)) return;
    const SpigesPlace at = Here();
    throw SpigesError(SpigesErrorKind::kLimit, name, at,
                      "markup (a start tag, comment or processing instruction) longer than " +
                          std::to_string(limits.max_markup_bytes) +
                          " bytes follows here: no SpiGes element is that long");
  }

  const SpigesCase* Next(SpigesVisitor* v) {
    if (failure) std::rethrow_exception(failure);
    if (finished) return nullptr;
    visitor = v;
    case_ready = false;
    try {
      for (;;) {
        XML_Status status;
        if (suspended) {
          status = XML_ResumeParser(parser);
        } else if (fed_final) {
          finished = true;
          return nullptr;
        } else {
          status = Feed();
        }
        if (status == XML_STATUS_ERROR) ThrowParseError();
        suspended = status == XML_STATUS_SUSPENDED;
        if (suspended && case_ready) return &current;
        if (!suspended) CheckUnfinished();
      }
    } catch (...) {
      failure = std::current_exception();
      std::rethrow_exception(failure);
    }
  }
};

SpigesReader::SpigesReader(SpigesLimits limits) : impl_(std::make_unique<Impl>(limits)) {}
SpigesReader::~SpigesReader() = default;

void SpigesReader::Open(const std::string& path) {
  impl_->file = std::fopen(path.c_str(), "rb");
  if (impl_->file == nullptr) {
    const int error = errno;
    throw SpigesError(SpigesErrorKind::kRead, path, {},
                      std::string("cannot be opened (") + std::strerror(error) + ")");
  }
  impl_->Start(path);
}

void SpigesReader::OpenBytes(std::string_view bytes, std::string name) {
  impl_->bytes = bytes;
  impl_->Start(std::move(name));
}

const SpigesCase* SpigesReader::Next(SpigesVisitor* visitor) { return impl_->Next(visitor); }

const SpigesDocument& SpigesReader::document() const { return impl_->document; }

std::int64_t SpigesReader::bytes_read() const { return impl_->read_total; }

void ReadSpiges(const std::string& path, SpigesVisitor& visitor, SpigesLimits limits) {
  SpigesReader reader(limits);
  reader.Open(path);
  while (const SpigesCase* c = reader.Next(&visitor)) visitor.OnCase(*c);
}

}  // namespace korval
