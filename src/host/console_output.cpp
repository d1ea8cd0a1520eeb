// Standard output in UTF-8: lone surrogates become U+FFFD.
#include "host/console_output.h"

#include "values/narrow_text.h"

#include <cstdio>

void ZORWriteToStdout(std::u16string_view text) {
    std::string bytes = ZOREncodeUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}
