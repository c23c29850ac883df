// One case of a SpiGes data file onto the case record, as the MEDSTAT reader fills it from its
// records (the mapping and every choice it makes: doc/spiges.md). What the record cannot take as
// it stands (an unknown code, a value cut or replaced, codes beyond the case text's room, data
// the grouping never sees) is named in the findings of the case, with the element and attribute
// and the line of the XML file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/case_checks.h"
#include "engine/code_normalise.h"
#include "engine/findings_file.h"
#include "engine/case_work.h"
#include "engine/run_settings.h"
#include "spiges/spiges_reader.h"

namespace korval {

// The origin marker of every case the SpiGes reader writes: "B", as the MEDSTAT reader writes
// (with its layout tag, writer tag and code systems), so that the same cases in either format give
// the same lines; never "P" (no two-digit codes) nor "F" (no switch of the texts' language).
inline constexpr std::string_view kSpigesInputKind = "B";

// The checks of a SpiGes file (doc/checks.md), by their ids.
inline constexpr std::string_view kCheckSpigesCaseWithoutAdministratives =
    "SPIGES_CASE_WITHOUT_ADMINISTRATIVES";
inline constexpr std::string_view kCheckSpigesAttributeMissing = "SPIGES_ATTRIBUTE_MISSING";
inline constexpr std::string_view kCheckSpigesValueUnreadable = "SPIGES_VALUE_UNREADABLE";
inline constexpr std::string_view kCheckSpigesValueForm = "SPIGES_VALUE_FORM";
inline constexpr std::string_view kCheckSpigesCodeUnknown = "SPIGES_CODE_UNKNOWN";
inline constexpr std::string_view kCheckSpigesCodeNew = "SPIGES_CODE_NEW";
inline constexpr std::string_view kCheckSpigesValueCut = "SPIGES_VALUE_CUT";
inline constexpr std::string_view kCheckSpigesWeightTooHeavy = "SPIGES_WEIGHT_TOO_HEAVY";
inline constexpr std::string_view kCheckSpigesCodesCut = "SPIGES_CODES_CUT";
inline constexpr std::string_view kCheckSpigesCodeMark = "SPIGES_CODE_MARK";
inline constexpr std::string_view kCheckSpigesAdditionNotCarried = "SPIGES_ADDITION_NOT_CARRIED";
inline constexpr std::string_view kCheckSpigesVentilation = "SPIGES_VENTILATION_NOT_GROUPED";
inline constexpr std::string_view kCheckSpigesCharacter = "SPIGES_CHARACTER_NOT_IN_CODE_PAGE";
inline constexpr std::string_view kCheckSpigesSeparator = "SPIGES_SEPARATOR_IN_VALUE";
inline constexpr std::string_view kCheckSpigesElementTwice = "SPIGES_ELEMENT_TWICE";
inline constexpr std::string_view kCheckSpigesElementUnknown = "SPIGES_ELEMENT_UNKNOWN";
inline constexpr std::string_view kCheckSpigesIdSequence = "SPIGES_ID_SEQUENCE";
inline constexpr std::string_view kCheckSpigesVersionNewer = "SPIGES_VERSION_NEWER";

// The findings about the document as a whole (an enterprise without ent_id, a version after the
// last one this reader knows), as records outside any case at the root's line.
void CheckSpigesDocument(const SpigesDocument& document, FindingsFile& findings);

// Reads cases one after the other; keeps its working lists from case to case. One per thread.
class SpigesCaseReader {
 public:
  // Resets the case record of `work` and fills it from `c`, its codes mapped as the settings and
  // the case's grouper version ask; begins the case in `findings` and adds what the mapping
  // found. `lines` gets the XML lines of the case's values for the checks of the record: the
  // Administratives element, the Neugeborene element, the first Diagnose. Returns false for a
  // case that cannot be grouped (it has no Administratives element): its record is not to be
  // written.
  bool Read(const RunSettings& settings, const SpigesCase& c, CaseWork& work,
            FindingsFile& findings, CaseLines& lines);

 private:
  struct Code {
    const SpigesElement* element;
    std::int64_t id;  // the id as a number; ids that are missing or do not read sort last
    std::size_t order;
  };
  class Findings;

  void ReadAdministratives(TSPGRec& r, const SpigesElement& e, Findings& f);
  void ReadNewborn(TSPGRec& r, const SpigesElement& e, Findings& f);
  void ReadDiagnoses(TSPGRec& r, const CodeMaps& maps, Findings& f);
  void ReadTreatments(TSPGRec& r, const CodeMaps& maps, Findings& f);
  void Order(std::vector<Code>& codes, std::string_view id_name, bool from_one, Findings& f);

  std::vector<Code> diagnoses_;
  std::vector<Code> treatments_;
  std::string text_;
  std::string cut_codes_;
};

}  // namespace korval
