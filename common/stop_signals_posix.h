// What the Linux process start needs of the stop (stop_signals_posix.cpp): the stop signals are
// blocked in every thread of a program that catches them, so that only the stop's own thread
// takes them; a child gets the signal mask the program had before.
#pragma once

#include <signal.h>

namespace korval {

// The signal mask from before CatchStopSignals into `mask`; false when the stop signals are not
// caught (the mask is then the program's own, which a child inherits as it stands).
bool SignalMaskBeforeStops(sigset_t& mask);

}  // namespace korval
