// Linux: file names and program output are UTF-8 already; they are shown as they are.
#include "frontend/native_text.h"

namespace korval {

std::string DisplayText(std::string_view native) { return std::string(native); }

}  // namespace korval
