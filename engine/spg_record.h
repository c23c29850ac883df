// TSPGRec: the engine's working record for one case. Every reader fills it, the grouper input
// writer reads it, the SPG procedure and the completion add their results, the writers print it.
// A flat record of fixed-capacity texts; assigning a longer value keeps its first characters.
#pragma once

#include <array>
#include <string>

#include "common/fixed_text.h"

namespace korval {

inline constexpr int kDiagnosisEntries = 100;
inline constexpr int kProcedureEntries = 100;
inline constexpr int kExtraFieldEntries = 10;
inline constexpr int kCostWeightParams = 6;
inline constexpr int kDrgCodeTexts = 3;
// A birth weight is written with leading zeros to this many digits (grams).
inline constexpr std::size_t kBirthWeightDigits = 4;

// One code of the DRG table with its text (columns 18/19, 21/22, 24/25).
struct TDrgCodeText {
  FixedText<12> Code;
  FixedText<255> Text;
};

struct TSPGRec {
  // Case data read from the input (fields 1 to 29 of an SPG input text line).
  FixedText<5> LayoutTag;  // field 1: "DRG09" marks the full layout
  FixedText<128> CaseId;
  FixedText<20> InputKind;
  FixedText<20> AuxField4;  // carried, never read
  FixedText<64> WriterTag;  // who wrote the line (the MEDSTAT reader stamps it)
  FixedText<8> MbField2;    // MEDSTAT "MB" fields 2 to 4: carried
  FixedText<5> MbField3;
  FixedText<2> MbField4;
  FixedText<128> CaseIdCopy;
  FixedText<1> MbField6;  // MB field 6: passed to the grouper (its column 113)
  FixedText<2> Sex;
  FixedText<14> BirthDate;
  FixedText<3> Age;
  FixedText<4> MbField14;  // MB fields 14 and 15: carried
  FixedText<4> MbField15;
  FixedText<14> AdmissionDate;
  // MB field 17, stay before admission: the SPG rules test its first character.
  FixedText<10> MbField17;
  FixedText<10> AdmissionType;
  FixedText<10> MbField19;  // MB fields 19 to 21: carried
  FixedText<10> MbField20;
  FixedText<10> MbField21;
  FixedText<4> MbField22;  // MB field 22: the SPG rules test it for empty or "0"
  FixedText<4> LeaveHours;
  FixedText<4> MbField24;  // MB fields 24 and 25: carried
  FixedText<2> MbField25;
  FixedText<14> DischargeDate;
  FixedText<2> DischargeDecision;
  FixedText<2> DischargeDestination;
  FixedText<2> DischargeTreatment;

  // Code lists; entry 0 is the principal code.
  std::array<FixedText<12>, kDiagnosisEntries> Diagnoses;
  FixedText<6> DiagnosisSystem;
  FixedText<12> ProcedureExtra;
  std::array<FixedText<12>, kProcedureEntries> Procedures;
  FixedText<6> ProcedureSystem;
  FixedText<4> BirthWeight;
  FixedText<15> MfField2;  // field 2 of a MEDSTAT "MF" record: carried
  FixedText<1> AuxFlag;    // tested by the SPG rules ("0")
  std::array<FixedText<255>, kExtraFieldEntries> ExtraFields;  // carried unchanged

  // Program stamps, set by ResetCase.
  FixedText<64> ProgramName;
  FixedText<64> ProgramVersion;

  // Grouper, SPG and completion results.
  FixedText<10> GrouperDrg;
  FixedText<5> GrouperVersionStamp;
  // DRG table column 3, which the SPG rules test: "15" keeps a group out of the short-stay exits
  // and the severity class, "25" stops its severity class at 2.
  FixedText<3> DrgAttribute3;
  FixedText<128> SpgTrace;
  FixedText<5> CostWeightVersionStamp;
  FixedText<10> FinalDrg;
  FixedText<6> CostWeight;
  FixedText<6> CostWeightVersionStamp6;
  FixedText<12> EffectiveCostWeight;
  FixedText<1> OutlierFlag;
  FixedText<12> StayDaysText;
  FixedText<12> GrossStayDaysText;
  FixedText<12> StayHoursText;
  FixedText<12> GrossStayHoursText;
  FixedText<5> LogicVersionStamp;
  FixedText<1> DrgAttribute15;  // DRG table column 15
  // DRG table column 1, the partition: "P" operative, "M" medical, "A" other.
  FixedText<1> DrgAttribute1;
  FixedText<255> DrgText;
  FixedText<255> DrgText2;
  // MeanStay, LowTrimPoint, HighTrimPoint, SecondHighTrimPoint, HighOutlierFactor,
  // LongStayDayFactor (DRG table columns 9 to 14), in this order.
  std::array<FixedText<8>, kCostWeightParams> CostWeightParams;
  // DRG table column 2, the major diagnostic category ("PRE", "01" to "25", "ERR", "SPG"): only
  // written, for the result's readers.
  FixedText<10> DrgAttribute2;
  FixedText<64> DrgAttribute14Text;
  std::array<TDrgCodeText, kDrgCodeTexts> DrgCodeTexts;
  FixedText<51> DiagLevels;
  FixedText<100> DiagUsed;
  FixedText<2> MaxDiagLevel;
  std::string SpgNote1;  // never assigned; printed empty
  FixedText<100> ProcUsed;
  FixedText<100> ProcLevels;
  FixedText<2> MaxProcLevel;
  std::string SpgNote2;  // never assigned; printed empty
  FixedText<2> SpgMark1;
  FixedText<2> ProcLevelCount;
  FixedText<12> StayDaysText2;
  FixedText<2> Severity;
  FixedText<5> FshFlag;

  // Named access to the six cost-weight parameters.
  FixedText<8>& MeanStay() { return CostWeightParams[0]; }
  FixedText<8>& LowTrimPoint() { return CostWeightParams[1]; }
  FixedText<8>& HighTrimPoint() { return CostWeightParams[2]; }
  FixedText<8>& SecondHighTrimPoint() { return CostWeightParams[3]; }
  FixedText<8>& HighOutlierFactor() { return CostWeightParams[4]; }
  FixedText<8>& LongStayDayFactor() { return CostWeightParams[5]; }
};

}  // namespace korval
