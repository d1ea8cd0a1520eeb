// How the console host reports an error that ended a script.
#pragma once

#include <zor2/exceptions.h>

#include <string_view>

// The error line on standard output ("エラーが発生しました : message", English in English mode);
// on standard error "source:line:column: message", the source line with a caret under the
// column, and the frames the error left. `sourceName` is what the user knows the script by: its
// path, "-" or "-e"; it stands in for the script's own name in every place.
void ZORReportError(const eZORError& error, std::string_view sourceName);
// The error line of an exception outside the engine's family.
void ZORReportUnknownError();
