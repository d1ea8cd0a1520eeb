// The printf-style formatter behind the string method sprintf.
#pragma once

#include "values/string_block.h"

#include <zor2/variant.h>

#include <cstdint>

// Formats the arguments by `format`: "%" [flag #+-] [0] [width|*] [.precision|.*] conversion,
// conversions d i o u x X e E f g G c s and %. A shortage of arguments raises ZORBadParamCount,
// a malformed format ZORInvalidFormatString; extra arguments are ignored.
tZORStringRef ZORFormatArguments(const tZORStringRef& format, int32_t argc, tZORVariant** argv);
