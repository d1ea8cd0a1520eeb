// Writing wide text to standard output as UTF-8, whatever the locale.
#pragma once

#include <string_view>

void ZORWriteToStdout(std::u16string_view text);
