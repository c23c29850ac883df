#include "lookup/read_mp_index.h"

// Placeholder until the index library lands: every open fails.
namespace korval {
IndexHandle ReadMPIndex_Open(const char*) { return 0; }
void ReadMPIndex_GetIndexCol(char*, IndexHandle, const char*, std::int32_t) {}
void ReadMPIndex_Close(IndexHandle) {}
bool ReadMPIndex_IsOpen(IndexHandle) { return false; }
std::string ReadMPIndex_LastError() { return "index library not built"; }
}  // namespace korval
