// Errors that cannot be passed on, such as those of a finalizer run by the release of an
// object's last reference (often inside a destructor), are reported here and then ignored.
#pragma once

#include <string_view>

using tZORIgnoredErrorHandler = void (*)(std::u16string_view message);

// Replaces the handler; null restores the default, which writes one line to standard error.
void ZORSetIgnoredErrorHandler(tZORIgnoredErrorHandler handler);
// Reports an error message through the handler.
void ZORReportIgnoredError(std::u16string_view message);
// Reports the exception being handled (call inside a catch block).
void ZORReportCurrentExceptionIgnored();
