#include "engine/case_work.h"

#include <new>

#include "common/korval_global.h"

namespace korval {

void ResetCase(CaseWork& work) {
  // A fresh record by default-initialisation: every field's length becomes 0 without clearing
  // the 8 KB of field bytes, which a batch would otherwise do twice per case.
  work.CaseRecord.~TSPGRec();
  new (&work.CaseRecord) TSPGRec;
  work.StayDays = work.StayDays2 = work.StayHours = work.GrossStayDays = work.GrossStayHours = 0;
  TSPGRec& rec = work.CaseRecord;
  const VersionSet& v = work.Versions;
  rec.ProgramName = kProgramName;
  rec.ProgramVersion = kProgramVersion;
  rec.GrouperVersionStamp = v.GrouperVersion.text();
  rec.CostWeightVersionStamp = v.CostWeightVersion;
  rec.CostWeightVersionStamp6 = v.CostWeightVersion;
  rec.LogicVersionStamp = v.RunModeVersion;
}

}  // namespace korval
