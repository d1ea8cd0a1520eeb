// Errors that cannot be passed on, such as those of a finalizer run by the release of an
// object's last reference (often inside a destructor), are reported here and then ignored.
#pragma once

#include <string_view>

using tZORIgnoredErrorHandler = void (*)(std::u16string_view message);

// Replaces the handler; null restores the default, which writes one line to standard error.
void ZORSetIgnoredErrorHandler(tZORIgnoredErrorHandler handler);
// Reports an error message through the handler.
void ZORReportIgnoredError(std::u16string_view message);
// Reports the exception being handled (call inside a catch block). An exception outside the
// error family (eZORSilent and what derives from it, such as a host's request to exit) is not
// an error: the first of the thread is kept, and raised again where it can travel: at the next
// call or loop step of a script, when an error is caught, and when the run ends.
void ZORReportCurrentExceptionIgnored();
// Raises, and forgets, the exception kept as above; nothing when none is kept. A host calls it
// after an engine has ended, for what the engine's tear-down kept.
void ZORRaiseKeptSilent();
