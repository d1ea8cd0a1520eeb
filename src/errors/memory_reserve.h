// A reserve of memory each thread keeps so that running out of memory can still be reported.
#pragma once

// The reserve is two things: a block of real memory, and room above the memory cap of the
// engine running (values/memory_meter.h); running out of either gives back both.

// Sets this thread's reserve aside when it has none (and the memory is there); each run of an
// engine calls it.
void ZORKeepMemoryReserve();
// False once the reserve went (the memory ran out) until it is set aside again.
bool ZORHasMemoryReserve();
// Gives the reserve back to the system: the error handling after a failed allocation then has
// room to make its message, the Exception object a catch block sees, and the host's report.
void ZORReleaseMemoryReserve();
