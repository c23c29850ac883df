#include "engine/spg_record.h"

#include <new>

#include "common/korval_global.h"
#include "engine/run_object.h"

namespace korval {

void ResetCase(TKorvalener& run) {
  // A fresh record by default-initialisation: every field's length becomes 0 without clearing
  // the 8 KB of field bytes, which a batch would otherwise do twice per case.
  run.CaseRecord.~TSPGRec();
  new (&run.CaseRecord) TSPGRec;
  run.StayDays = run.StayDays2 = run.StayHours = run.GrossStayDays = run.GrossStayHours = 0;
  TSPGRec& rec = run.CaseRecord;
  rec.ProgramName = kProgramName;
  rec.ProgramVersion = kProgramVersion;
  rec.GrouperVersionStamp = run.GrouperVersion;
  rec.CostWeightVersionStamp = run.CostWeightVersion;
  rec.CostWeightVersionStamp6 = run.CostWeightVersion;
  rec.LogicVersionStamp = run.RunModeVersion;
}

}  // namespace korval
