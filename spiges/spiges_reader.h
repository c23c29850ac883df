// The streaming reader of the federal statistics office's SpiGes data files (XML, spiges-data
// 1.3, 1.4 and later 1.x; doc/spiges.md). It knows the document's skeleton
// (Unternehmen > Standort > Fall) and the names of its tables, nothing of what their attributes
// mean: it hands over each case with every element inside it, each element with its attributes as
// UTF-8 name/value pairs in file order, and leaves the meaning to its users (the engine's mapping
// onto the case record, the loader of the plausibility rules' tables).
//
// What it promises:
// - One case in memory at a time, whatever the size of the file: memory is bounded by the
//   limits below, never by the number of cases. The site- and enterprise-level elements
//   (KostentraegerStandort, KostentraegerUnternehmen, Kantonsdaten) are stored only when the
//   visitor asks for them, and then one at a time.
// - No file, however made, makes it use more than a bounded amount of memory or time: a document
//   type declaration (and with it every entity declaration) is refused, so no entity but the five
//   predefined ones and character references is ever expanded, no external entity or DTD is ever
//   fetched; elements nest at most `max_depth` deep; no markup (start tag, comment, processing
//   instruction) longer than `max_markup_bytes` is held; no case holds more than
//   `max_case_bytes` of names and values.
// - Entities and character references are resolved (`&amp;`, `&#233;`); element names may carry
//   a namespace prefix bound to the SpiGes namespace (`n1:Behandlung`); comments, processing
//   instructions and blanks between elements are skipped.
// - A file that is not a well-formed UTF-8 XML document, whose root is not `Unternehmen` of the
//   SpiGes data namespace with a version it reads, whose skeleton is broken (a `Fall` outside a
//   `Standort`), that holds text inside an element (SpiGes keeps all data in attributes) or that
//   breaks a limit stops the reading with a SpigesError naming the file, line, column and reason.
//   What it says about the document up to that point has been handed over; a caller that must
//   write nothing for a broken file keeps its output staged until the end.
// - It validates no value: absent, empty or unknown attributes and unknown elements inside a
//   case are handed over as they stand, for the caller to judge.
//
// Thread safety: a reader is used by one thread at a time; readers of their own may run at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korval {

// The tables of a SpiGes data file, one element name each (spelled as in the XML).
enum class SpigesTable : std::uint8_t {
  // Inside a Fall:
  kAdministratives,
  kNeugeborene,
  kPsychiatrie,
  kKostentraegerFall,
  kDiagnose,
  kBehandlung,
  kOperierende,  // inside a Behandlung
  kMedikament,
  kRechnung,
  kPatientenbewegung,
  kKantonsdaten,  // also at site and enterprise level
  // At site and enterprise level:
  kKostentraegerStandort,
  kKostentraegerUnternehmen,
  // An element the reader does not know: another name in the SpiGes namespace, or an element of
  // another namespace (its name then written "{namespace}local").
  kOther,
};

// The element name of `table` as spelled in the XML; "" for kOther.
std::string_view SpigesTableName(SpigesTable table);
// The table named `local_name` (case-sensitive, without a prefix); kOther for any other name.
SpigesTable SpigesTableOf(std::string_view local_name);

// One attribute. The name is the attribute's name as in the file for an attribute of no
// namespace (every SpiGes attribute); an attribute of a namespace (`xsi:schemaLocation`) is named
// "{namespace}local". The value is UTF-8, with entities and character references resolved and
// blanks, tabs and line ends of the file normalised as XML does (a line end written as `&#10;`
// stays a line end).
struct SpigesAttribute {
  std::string_view name;
  std::string_view value;
};

// Where a piece of the document starts: the line and column (both from 1; the column counts
// characters) of the `<` of its start tag.
struct SpigesPlace {
  std::int64_t line = 0;
  std::int64_t column = 0;
};

// One element with its attributes in file order.
struct SpigesElement {
  SpigesTable table = SpigesTable::kOther;
  std::string_view name;  // the local name as in the file ("{namespace}local" for another one)
  SpigesPlace place;
  // Inside a case: the index in SpigesCase::elements of the element this one is nested in (the
  // Behandlung of an Operierende), -1 for a child of the Fall itself. Outside a case: the index in
  // the same way among the outer element's own nested elements, -1 for the outer element itself.
  int parent = -1;
  std::span<const SpigesAttribute> attributes;

  // The attribute named `name`, or null when the element has none of that name.
  const SpigesAttribute* Find(std::string_view name) const;
};

// The root element `Unternehmen`.
struct SpigesDocument {
  std::string_view namespace_uri;  // as declared: "http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4"
  std::string_view version;        // the root's `version` attribute: "1.3", "1.4", ...
  std::string_view ent_id;         // the root's `ent_id`; empty when absent (has_ent_id false)
  bool has_ent_id = false;
  SpigesPlace place;
  std::span<const SpigesAttribute> attributes;  // all of the root's attributes, in file order
};

// One `Standort`.
struct SpigesSite {
  std::string_view burnr;  // its `burnr`; empty when absent (has_burnr false)
  bool has_burnr = false;
  std::int64_t number = 0;  // 1 for the file's first site, 2 for the second, ...
  SpigesPlace place;
  std::span<const SpigesAttribute> attributes;
};

// One `Fall` with everything inside it.
struct SpigesCase {
  const SpigesDocument* document = nullptr;
  const SpigesSite* site = nullptr;  // the site it stands under
  std::string_view fall_id;          // its `fall_id`; empty when absent (has_fall_id false)
  bool has_fall_id = false;
  std::int64_t number = 0;  // 1 for the file's first case, 2 for the second, ... over all sites
  SpigesPlace place;
  std::span<const SpigesAttribute> attributes;  // all of the Fall's attributes, fall_id included
  // Every element inside the Fall, at any depth, in file order (a Behandlung before its
  // Operierende).
  std::span<const SpigesElement> elements;
};

// A site- or enterprise-level element other than Standort and Fall, with what is nested in it.
struct SpigesOuterElement {
  const SpigesDocument* document = nullptr;
  const SpigesSite* site = nullptr;  // null at enterprise level
  // The element first, then what is nested in it (each with its `parent`).
  std::span<const SpigesElement> elements;
};

// What the reader hands over besides the cases. Every member has an empty default.
class SpigesVisitor {
 public:
  virtual ~SpigesVisitor() = default;
  // Once, when the root has been read and found to be a SpiGes data file.
  virtual void OnDocument(const SpigesDocument&) {}
  // At the start of each Standort.
  virtual void OnSite(const SpigesSite&) {}
  // Each case, when its `</Fall>` (or `<Fall .../>`) has been read (ReadSpiges only).
  virtual void OnCase(const SpigesCase&) {}
  // True to be handed the site- and enterprise-level elements; the reader skips them otherwise,
  // without storing them.
  virtual bool WantsOuterElements() const { return false; }
  virtual void OnOuterElement(const SpigesOuterElement&) {}
};

// Bounds on what one file can make the reader hold.
struct SpigesLimits {
  // Longest start tag, comment, processing instruction or declaration held at once (the longest
  // SpiGes element, a cost-unit element of some 90 amounts, is a few thousand bytes).
  std::size_t max_markup_bytes = std::size_t{1} << 20;
  // Names and values of one case (a case of 1,000 diagnoses and treatments is some 200 KB).
  std::size_t max_case_bytes = std::size_t{16} << 20;
  // Deepest nesting of elements (Unternehmen > Standort > Fall > Behandlung > Operierende is 5).
  int max_depth = 16;
};

// Why the reading stopped.
enum class SpigesErrorKind {
  kRead,           // the file cannot be opened or read
  kNotWellFormed,  // not a well-formed XML document, or not UTF-8
  kNotSpiges,      // well-formed, but no SpiGes data file (root, namespace)
  kVersion,        // a SpiGes data file of a version the reader does not read
  kStructure,      // the skeleton is broken, or an element holds text
  kLimit,          // a limit of SpigesLimits is broken, or a document type declaration is there
};

// A file that cannot be read as a SpiGes data file. what() is
// `FILE, line L, column C: REASON` (without line and column for kRead).
class SpigesError : public std::runtime_error {
 public:
  SpigesError(SpigesErrorKind kind, std::string file, SpigesPlace place, std::string reason);
  SpigesErrorKind kind() const { return kind_; }
  const std::string& file() const { return file_; }
  SpigesPlace place() const { return place_; }
  const std::string& reason() const { return reason_; }

 private:
  SpigesErrorKind kind_;
  std::string file_;
  SpigesPlace place_;
  std::string reason_;
};

// The namespace of SpiGes data files up to its version step; a file's namespace is this, or this
// followed by "/" and the version.
inline constexpr std::string_view kSpigesDataNamespace =
    "http://www.bfs.admin.ch/xmlns/gvs/spiges-data";
// The namespace of the separate identifier files (AHV number, birth date): no data file.
inline constexpr std::string_view kSpigesIdsNamespace =
    "http://www.bfs.admin.ch/xmlns/gvs/spiges-ids";

// Reads a SpiGes data file case by case (pull form):
//
//   SpigesReader reader;
//   reader.Open(path);
//   while (const SpigesCase* c = reader.Next(&visitor)) { ... }
class SpigesReader {
 public:
  explicit SpigesReader(SpigesLimits limits = {});
  ~SpigesReader();
  SpigesReader(const SpigesReader&) = delete;
  SpigesReader& operator=(const SpigesReader&) = delete;

  // Reads the file `path`. Throws SpigesError (kRead) when it cannot be opened.
  void Open(const std::string& path);
  // Reads `bytes` (kept alive by the caller while the reader reads them); `name` names them in
  // errors.
  void OpenBytes(std::string_view bytes, std::string name);

  // Reads on to the end of the next case and returns it; null at the end of the document, once
  // the rest of the file has been read and found well-formed. The document, each site and the
  // outer elements met on the way are handed to `visitor` (when not null) in file order before
  // the case is returned; OnCase is not called. WantsOuterElements is asked once, of the first
  // visitor given. The case and every view in it stay valid until the next call. Throws
  // SpigesError, or what a member of the visitor throws; the reader is then finished (a later
  // call throws the same again).
  // REQUIRES: Open, OpenBytes or SpigesPieceChain::Resume was called.
  const SpigesCase* Next(SpigesVisitor* visitor = nullptr);

  // The root, once Next has read it (its fields empty before).
  const SpigesDocument& document() const;
  // Bytes of the file read so far (for a progress line).
  std::int64_t bytes_read() const;

 private:
  friend class SpigesPieceChain;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads the whole file `path`, handing every piece to `visitor` in file order (push form).
// Throws SpigesError, or what a member of the visitor throws.
void ReadSpiges(const std::string& path, SpigesVisitor& visitor, SpigesLimits limits = {});

// ---- Reading one file on several threads ----
//
// Expat reads some tens of megabytes a second; a canton's file of a million cases takes it longer
// than everything else a run does. So the file can be read in pieces, side by side:
// - SpigesCutter (on one thread) cuts the file into pieces of whole cases, each ending with a
//   case's end tag, and guesses what is open where each begins (the root and a site, from their
//   start tags met before);
// - SpigesPieceReader (on any thread) reads one piece from that guess;
// - SpigesPieceChain (on one thread, the pieces in file order) checks that each piece was read
//   from what the pieces before it left open, to a place where the next one can begin. Where
//   one was not (a guess proved wrong, a case longer than a piece, a file broken there), the
//   piece's cases are dropped and a SpigesReader reads the rest of the file from that piece on.
// The cases handed out are then exactly, and in the same order, those of a SpigesReader reading
// the whole file, and a broken file stops with the same SpigesError at the same place. Memory
// stays bounded by the pieces in hand (each at most 4 times the target size).

// The target size of a piece: some 250 cases.
inline constexpr std::size_t kSpigesPieceBytes = std::size_t{1} << 18;

struct SpigesPiece {
  std::string bytes;
  std::int64_t index = 0;   // 0 for the file's first piece
  std::int64_t offset = 0;  // where bytes[0] stands in the file
  SpigesPlace start{1, 1};  // and its place
  bool last = false;        // the piece ends with the file
  // The cutter's guess of what is open where the piece begins (from the second piece on): the
  // root's and the site's start tags as they stand in the file, where the site tag stands, and
  // the places of the two.
  std::string root_tag;
  std::string site_tag;
  std::int64_t site_offset = -1;
  SpigesPlace root_place;
  SpigesPlace site_place;
};

class SpigesCutter {
 public:
  explicit SpigesCutter(SpigesLimits limits = {});
  ~SpigesCutter();
  SpigesCutter(const SpigesCutter&) = delete;
  SpigesCutter& operator=(const SpigesCutter&) = delete;

  // Throws SpigesError (kRead) when the file cannot be opened.
  void Open(const std::string& path);
  // `bytes` are kept alive by the caller while they are cut.
  void OpenBytes(std::string_view bytes, std::string name);
  // The next piece: from the end of the last one to the end of the first case that ends
  // `target_bytes` or more further on, or to the file's end; without such a case within 4 times
  // `target_bytes` the piece ends there (it is then read by the chain's SpigesReader). False, with
  // `piece` untouched, once the whole file has been handed out. Throws SpigesError (kRead).
  bool Next(SpigesPiece& piece, std::size_t target_bytes = kSpigesPieceBytes);
  // Bytes of the file read so far (for a progress line).
  std::int64_t bytes_read() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class SpigesPieceReader {
 public:
  explicit SpigesPieceReader(SpigesLimits limits = {});
  ~SpigesPieceReader();
  SpigesPieceReader(const SpigesPieceReader&) = delete;
  SpigesPieceReader& operator=(const SpigesPieceReader&) = delete;

  // Starts reading `piece` (kept alive by the caller while it is read) of the file `name`.
  void Start(const SpigesPiece& piece, std::string name);
  // The next case of the piece, valid until the next call. Null at the piece's end, and where the
  // piece cannot be read as it stands: it never throws SpigesError (SpigesPieceChain then sends the
  // file to a SpigesReader from this piece on). What a member of `visitor` throws is thrown on.
  // The visitor hears of what the piece itself holds (the document in the first piece, the sites
  // and outer elements that begin in it), in file order; WantsOuterElements is asked once. The
  // numbers of sites and cases count from 1 within the piece; the site a piece begins in has
  // number 0.
  const SpigesCase* Next(SpigesVisitor* visitor = nullptr);

 private:
  friend class SpigesPieceChain;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class SpigesPieceChain {
 public:
  SpigesPieceChain();
  ~SpigesPieceChain();
  SpigesPieceChain(const SpigesPieceChain&) = delete;
  SpigesPieceChain& operator=(const SpigesPieceChain&) = delete;

  // True when `reader` read `piece` whole, from what the pieces before it left open: its cases
  // are the file's. False: they must be dropped, and the file read on from `piece` with Resume
  // (the chain then accepts no more pieces).
  // REQUIRES: the pieces come in file order, each once `reader.Next` has returned null.
  bool Continues(const SpigesPiece& piece, const SpigesPieceReader& reader);
  // Starts `reader` on the file `path` (or its `bytes`, named `name`) at `piece`, which did not
  // continue the chain: it reads from there to the file's end as a SpigesReader reading the
  // whole file would. Throws SpigesError (kRead) when the file cannot be opened.
  void Resume(SpigesReader& reader, const std::string& path, const SpigesPiece& piece) const;
  void ResumeBytes(SpigesReader& reader, std::string_view bytes, std::string name,
                   const SpigesPiece& piece) const;

 private:
  // Starts `reader`, its source opened, at `piece`.
  void StartAt(SpigesReader& reader, const SpigesPiece& piece) const;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korval
