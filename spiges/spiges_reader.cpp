/*
 * Turns the reader's public calls into calls on a shared Impl, which holds a source of bytes, a
 * parser and a flag saying whether reading has begun. Opening fills the source and starts the
 * parser on it; after that each Next pulls one case from the parser. The push form is a loop over
 * this pull form. Table lookups and error texts are handled here too.
 */
#include "spiges/spiges_reader.h"

#include <utility>

#include "spiges/spiges_parser.h"

namespace korval {

namespace {

struct TableName {
  std::string_view name;
  SpigesTable table;
};
// kOther has no row, so a search by table ends empty for it and a search by name falls back to it.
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

std::string ErrorText(const std::string& file, SpigesPlace place, const std::string& reason) {
  std::string text(file);
  if (place.line > 0) {
    text.append(", line ").append(std::to_string(place.line));
    text.append(", column ").append(std::to_string(place.column));
  }
  text.append(": ").append(reason);
  return text;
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

// The result points into the storage behind `attributes` and is valid only as long as that is.
const SpigesAttribute* SpigesElement::Find(std::string_view attribute) const {
  for (const SpigesAttribute& a : attributes) {
    if (a.name == attribute) return &a;
  }
  return nullptr;
}

// The base class is initialised before the members, so the text is built before `file` and
// `reason` are moved from.
SpigesError::SpigesError(SpigesErrorKind kind, std::string file, SpigesPlace place,
                         std::string reason)
    : std::runtime_error(ErrorText(file, place, reason)),
      kind_(kind),
      file_(std::move(file)),
      place_(place),
      reason_(std::move(reason)) {}

SpigesReader::SpigesReader(SpigesLimits limits) : impl_(std::make_unique<Impl>(limits)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
SpigesReader::~SpigesReader() = default;

void SpigesReader::Open(const std::string& path) {
  impl_->source.OpenFile(path);
  impl_->parser.Start(impl_->source, nullptr, false);
  // Set last: if opening throws on a fresh reader, Next goes on returning null.
  impl_->started = true;
}

void SpigesReader::OpenBytes(std::string_view bytes, std::string name) {
  impl_->source.OpenBytes(bytes, std::move(name));
  impl_->parser.Start(impl_->source, nullptr, false);
  impl_->started = true;
}

const SpigesCase* SpigesReader::Next(SpigesVisitor* visitor) {
  return impl_->started ? impl_->parser.Next(visitor) : nullptr;
}

const SpigesDocument& SpigesReader::document() const { return impl_->parser.document(); }

std::int64_t SpigesReader::bytes_read() const { return impl_->parser.bytes_read(); }

// The reader is local, so the views a visitor receives must be copied if they are to outlive the
// call.
void ReadSpiges(const std::string& path, SpigesVisitor& visitor, SpigesLimits limits) {
  SpigesReader reader(limits);
  reader.Open(path);
  while (const SpigesCase* c = reader.Next(&visitor)) visitor.OnCase(*c);
}

}  // namespace korval
