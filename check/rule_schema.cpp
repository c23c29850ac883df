/*
 * Holds the tables and columns that rules can name, and the reasons for some names that it lacks.
 * The constructor builds one SchemaTable for each entry of kTables, with column names made by
 * ColumnOfAttribute; AddCodeList appends further tables whose columns are all texts. Lookups by
 * name ignore the case of ASCII letters. SchemaTable::Find is more than a lookup: in a table with
 * `amounts` it can add the column asked for, so a schema may grow while it is used.
 */
#include "check/rule_schema.h"

#include <span>

#include "check/sql_lexer.h"

namespace korval {

namespace {

// An attribute with the spelling that SchemaColumn::attribute keeps; the column name is in
// capitals, so "alter_U1" gives UV_ALTER_U1.
struct Attribute {
  std::string_view name;
  ColumnType type;
};

constexpr ColumnType kInt = ColumnType::kInteger;
constexpr ColumnType kDec = ColumnType::kDecimal;
constexpr ColumnType kText = ColumnType::kText;

// The attributes of each element with the type of the data format: codes and counts are
// integers, amounts decimals, codes of letters, dates and identifiers texts. An attribute whose
// type the format leaves open is a text, so that no rule compares it as a number on a guess.
constexpr Attribute kAdministratives[] = {
    {"burnr_gesv", kInt},
    {"abc_fall", kText},
    {"geschlecht", kInt},
    {"alter", kInt},
    {"alter_U1", kInt},
    {"wohnort_medstat", kText},
    {"wohnkanton", kText},
    {"wohnland", kText},
    {"nationalitaet", kText},
    {"eintrittsdatum", kText},
    {"eintritt_aufenthalt", kInt},
    {"eintrittsart", kInt},
    {"einw_instanz", kInt},
    {"liegeklasse", kInt},
    {"versicherungsklasse", kInt},
    {"admin_urlaub", kInt},
    {"chlz", kInt},
    {"aufenthalt_ips", kInt},
    {"beatmung", kInt},
    {"schwere_score", kInt},
    {"art_score", kText},
    {"nems", kInt},
    {"aufenthalt_imc", kInt},
    {"aufwand_imc", kInt},
    {"hauptleistungsstelle", kText},
    {"grundversicherung", kInt},
    {"tarif", kInt},
    {"austrittsdatum", kText},
    {"austrittsentscheid", kInt},
    {"austritt_aufenthalt", kInt},
    {"austritt_behandlung", kInt},
    {"sekundaertransport", kInt},
};

constexpr Attribute kNeugeborene[] = {
    {"geburtszeit", kInt},       {"vitalstatus", kInt},     {"mehrling", kInt},
    {"geburtsrang", kInt},       {"geburtsgewicht", kInt},  {"laenge", kInt},
    {"missbildungen", kInt},     {"fall_id_mutter", kText}, {"gestationsalter1", kInt},
    {"gestationsalter2", kInt},  {"vorh_schwanger", kInt},  {"vorh_lebendgeburten", kInt},
    {"vorh_fehlgeburten", kInt}, {"vorh_abbrueche", kInt},  {"aufnahmegewicht", kInt},
    {"kopfumfang", kInt},
};

// Every psychiatry attribute is a coded answer.
constexpr Attribute kPsychiatrie[] = {
    {"psy_zivilstand", kInt},
    {"psy_eintritt_aufenthalt", kInt},
    {"psy_einweisende_instanz", kInt},
    {"psy_fu", kInt},
    {"psy_behandlung", kInt},
    {"psy_behandlungsbereich", kInt},
    {"psy_schulbildung", kInt},
    {"psy_eintritt_vollzeit", kInt},
    {"psy_eintritt_teilzeit", kInt},
    {"psy_eintritt_arbeitslos", kInt},
    {"psy_eintritt_gesch_arbeit", kInt},
    {"psy_eintritt_ausbildung", kInt},
    {"psy_eintritt_hausarbeit", kInt},
    {"psy_eintritt_rente", kInt},
    {"psy_eintritt_reha", kInt},
    {"psy_eintritt_unbekannt", kInt},
    {"psy_entsch_austritt", kInt},
    {"psy_austritt_aufenthalt", kInt},
    {"psy_austritt_behandlung", kInt},
    {"psy_pp_neuroleptika", kInt},
    {"psy_pp_depotneuroleptika", kInt},
    {"psy_pp_antidepressiva", kInt},
    {"psy_pp_tranquilizer", kInt},
    {"psy_pp_hypnotika", kInt},
    {"psy_pp_antiepileptika", kInt},
    {"psy_pp_lithium", kInt},
    {"psy_pp_substitution", kInt},
    {"psy_pp_suchtaversion", kInt},
    {"psy_pp_antiparkinson", kInt},
    {"psy_pp_andere", kInt},
    {"psy_pp_koerper_medi", kInt},
};

// Shared by the three tables with `amounts`. As these columns exist from the start,
// SchemaTable::Find meets UV_KTR_TYP here, as an integer, before it could take the name for an
// amount and add it as a decimal.
constexpr Attribute kCostUnit[] = {
    {"ktr_typ", kInt}, {"ktr_beschr", kText}, {"ktr_methodik", kText}};

constexpr Attribute kDiagnose[] = {
    {"diagnose_id", kInt},  {"diagnose_kode", kText},   {"diagnose_seitigkeit", kInt},
    {"diagnose_poa", kInt}, {"diagnose_zusatz", kText},
};

constexpr Attribute kBehandlung[] = {
    {"behandlung_id", kInt},      {"behandlung_chop", kText},     {"behandlung_seitigkeit", kInt},
    {"behandlung_beginn", kText}, {"behandlung_auswaerts", kInt}, {"behandlung_bur", kInt},
};

constexpr Attribute kOperierende[] = {{"op_gln", kText}, {"op_liste", kInt}, {"op_rolle", kInt}};

constexpr Attribute kMedikament[] = {
    {"medi_id", kInt},      {"medi_atc", kText},
    {"medi_zusatz", kText}, {"medi_verabreichungsart", kText},
    {"medi_dosis", kText},  {"medi_einheit", kText},
};

constexpr Attribute kRechnung[] = {
    {"rech_id", kInt},         {"rech_kostentraeger", kInt}, {"rech_versicherer", kText},
    {"rech_unfallnr", kText},  {"rech_betrag", kDec},        {"rech_tariftyp", kInt},
    {"rech_tarifcode", kText}, {"rech_ext_faktor", kDec},    {"rech_basispreis", kDec},
    {"rech_einheit", kInt},    {"rech_menge", kDec},
};

constexpr Attribute kPatientenbewegung[] = {
    {"episode_id", kInt},
    {"episode_beginn", kText},
    {"episode_ende", kText},
    {"episode_art", kInt},
    {"burnr_episode", kText},
    {"wiedereintritt_aufenthalt", kInt},
    {"grund_wiedereintritt", kText},
};

// `in_case` gives the table a UV_FALL_ID column, and `amounts` lets SchemaTable::Find add UV_KTR_
// columns on demand. `attributes` owns nothing: it points to one of the arrays above, which last
// as long as the program.
struct Table {
  std::string_view name;
  SpigesTable element;
  bool in_case;
  bool amounts;
  std::span<const Attribute> attributes;
};

// RuleSchema keeps its tables in this order. KANTONSDATENFALL lists no attributes and so starts
// with just KEY and UV_FALL_ID.
const Table kTables[] = {
    {"ADMINISTRATIVES", SpigesTable::kAdministratives, true, false, kAdministratives},
    {"NEUGEBORENE", SpigesTable::kNeugeborene, true, false, kNeugeborene},
    {"PSYCHIATRIE", SpigesTable::kPsychiatrie, true, false, kPsychiatrie},
    {"KOSTENTRAEGERFALL", SpigesTable::kKostentraegerFall, true, true, kCostUnit},
    {"DIAGNOSE", SpigesTable::kDiagnose, true, false, kDiagnose},
    {"BEHANDLUNG", SpigesTable::kBehandlung, true, false, kBehandlung},
    {"OPERIERENDE", SpigesTable::kOperierende, true, false, kOperierende},
    {"MEDIKAMENT", SpigesTable::kMedikament, true, false, kMedikament},
    {"RECHNUNG", SpigesTable::kRechnung, true, false, kRechnung},
    {"PATIENTENBEWEGUNG", SpigesTable::kPatientenbewegung, true, false, kPatientenbewegung},
    {"KANTONSDATENFALL", SpigesTable::kKantonsdaten, true, false, {}},
    {"KOSTENTRAEGERSTANDORT", SpigesTable::kKostentraegerStandort, false, true, kCostUnit},
    {"KOSTENTRAEGERUNTERNEHMEN", SpigesTable::kKostentraegerUnternehmen, false, true, kCostUnit},
};

// Folds only a to z; any other byte must be equal. The lengths are compared first, so the loop can
// index both names.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

SchemaColumn Column(std::string name, ColumnType type, std::string attribute) {
  SchemaColumn c;
  c.name = std::move(name);
  c.type = type;
  c.attribute = std::move(attribute);
  return c;
}

}  // namespace

// Returns an empty string for what cannot be a plain column name: an empty text, a leading digit,
// or a character other than ASCII letters, digits and "_". ForAttribute tests for that; the
// constructor need not, since the names in the arrays above all qualify.
std::string ColumnOfAttribute(std::string_view attribute) {
  if (attribute.empty() || (attribute[0] >= '0' && attribute[0] <= '9')) return {};
  for (char c : attribute) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      return {};
    }
  }
  return "UV_" + UpperAscii(attribute);
}

// Known columns come first. After that, only a table with `amounts` accepts a new name, which must
// begin with UV_KTR_; null means that the name can be no column here. "uv_ktr_10" is stored as the
// decimal column UV_KTR_10 with the attribute "ktr_10", and the next lookup finds it in the loop
// instead of adding it again.
SchemaColumn* SchemaTable::Find(std::string_view name) {
  for (SchemaColumn& c : columns)
    if (SameName(c.name, name)) return &c;
  if (!amounts) return nullptr;
  const std::string upper = UpperAscii(name);
  // Seven is the length of "UV_KTR_": the bare prefix names no amount.
  if (!upper.starts_with("UV_KTR_") || upper.size() == 7) return nullptr;
  for (char c : upper) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return nullptr;
  }
  // Cutting three characters drops "UV_" and leaves "KTR_10", which the loop turns into small
  // letters.
  std::string attribute = upper.substr(3);
  for (char& c : attribute)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  columns.push_back(Column(upper, ColumnType::kDecimal, attribute));
  return &columns.back();
}

// Goes through Find, so it too can add an amount column. It reaches only columns that begin with
// UV_: KEY, and BEHANDLUNG_ID of OPERIERENDE, are found by column name alone.
SchemaColumn* SchemaTable::ForAttribute(std::string_view attribute) {
  const std::string column = ColumnOfAttribute(attribute);
  return column.empty() ? nullptr : Find(column);
}

RuleSchema::RuleSchema() {
  for (const Table& spec : kTables) {
    auto table = std::make_unique<SchemaTable>();
    table->name = spec.name;
    table->element = spec.element;
    table->in_case = spec.in_case;
    table->amounts = spec.amounts;
    // KEY comes first in each of these tables, then the columns that tie a row to its case or
    // treatment, then the attributes. OPERIERENDE gets KEY, UV_FALL_ID, BEHANDLUNG_ID, UV_OP_GLN,
    // UV_OP_LISTE and UV_OP_ROLLE.
    table->columns.push_back(Column("KEY", ColumnType::kInteger, "KEY"));
    if (spec.in_case) table->columns.push_back(Column("UV_FALL_ID", ColumnType::kText, "fall_id"));
    if (spec.element == SpigesTable::kOperierende) {
      table->columns.push_back(Column("BEHANDLUNG_ID", ColumnType::kInteger, "behandlung_id"));
    }
    for (const Attribute& a : spec.attributes) {
      table->columns.push_back(Column(ColumnOfAttribute(a.name), a.type, std::string(a.name)));
    }
    tables_.push_back(std::move(table));
  }
}

// Copies the tables themselves, not pointers to them, so that a column which Find adds in one
// schema does not appear in the other. Code lists added before the copy come along.
RuleSchema::RuleSchema(const RuleSchema& other) {
  for (const auto& t : other.tables_) tables_.push_back(std::make_unique<SchemaTable>(*t));
}

SchemaTable* RuleSchema::Find(std::string_view name) {
  for (auto& t : tables_)
    if (SameName(t->name, name)) return t.get();
  return nullptr;
}

SchemaTable* RuleSchema::ForElement(SpigesTable element) {
  // No entry of kTables has kOther. Answering it here keeps the search from returning a code list,
  // for which AddCodeList sets no element.
  if (element == SpigesTable::kOther) return nullptr;
  for (auto& t : tables_)
    if (t->element == element) return t.get();
  return nullptr;
}

// Column names are taken as given, without "UV_". If the table name is already there, Find goes on
// returning the earlier table. The reference stays good when more lists are added, because each
// table is a heap object of its own and only the pointers move.
SchemaTable& RuleSchema::AddCodeList(std::string_view name,
                                     const std::vector<std::string>& columns) {
  auto table = std::make_unique<SchemaTable>();
  table->name = UpperAscii(name);
  table->present = true;
  for (const std::string& c : columns) table->columns.push_back(Column(c, ColumnType::kText, c));
  tables_.push_back(std::move(table));
  return *tables_.back();
}

// Explains a name without looking into the schema, so it fits only names that Find did not know:
// even DIAGNOSE would get "no table of that name". The listed names are tried first, then the
// prefix CL_, and the result is never empty.
std::string RuleSchema::AbsentReason(std::string_view name) {
  struct Known {
    std::string_view name;
    std::string_view reason;
  };
  static constexpr Known kKnown[] = {
      {"CO_UNITS_STAGING", "a table of the office's platform (the delivering unit)"},
      {"PDP_ADMINISTRATIVES", "a table of the office's platform (the previous year's delivery)"},
      {"AHV_RESPONSE", "a table of the office's platform (its check of the AHV numbers)"},
      {"GROUPER_DRG", "a table of the office's platform (its grouping of the cases)"},
      {"ALTER_U1", "a table of the office's platform (ages it computes)"},
      {"ITARK_SPALTE_FALL", "a table of the office's platform (values it computes)"},
      {"ITARK_SPALTE_STANDORT", "a table of the office's platform (values it computes)"},
      {"ITARK_SPALTE_UNTERNEHMEN", "a table of the office's platform (values it computes)"},
      {"USER_SYNONYMS", "a catalogue of the office's database"},
      {"KSEXPENSEACCOUNTINGS", "hospital accounts of the KS platform, not in a SpiGes file"},
      {"KSINCOMEACCOUNTINGS", "hospital accounts of the KS platform, not in a SpiGes file"},
      {"KSADDITIONALACCOUNTINGS", "hospital accounts of the KS platform, not in a SpiGes file"},
      {"PERSONENIDENTIFIKATOREN",
       "the person identifiers, delivered in a file of their own that korvalcheck does not read"},
  };
  const std::string upper = UpperAscii(name);
  for (const Known& k : kKnown)
    if (upper == k.name) return std::string(k.reason);
  if (upper.starts_with("CL_")) return "a code list not given (--codes=FOLDER)";
  return "no table of that name";
}

}  // namespace korval
