// Standard output and standard error in UTF-8: lone surrogates become U+FFFD.
#include "console_output.h"

#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <cstdio>
#include <string>

namespace {

// Encodes wide text as UTF-8 and writes it to a standard stream by byte count, with no conversion
// by the locale. Message lines are formatted first and then take the same path, with the line
// break as a second write.
void Write(std::FILE* stream, std::u16string_view text) {
    std::string bytes = ZOREncodeUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

} // namespace

void ZORWriteToStdout(std::u16string_view text) {
    Write(stdout, text);
}

void ZORWriteToStderr(std::u16string_view text) {
    Write(stderr, text);
}

void ZORWriteMessageToStderr(const tZORMessageEntry& message,
                             std::initializer_list<tZORStringRef> arguments) {
    const tZORStringRef text = ZORFormatMessage(message, arguments);
    ZORWriteToStderr(std::u16string_view(text.Text(), text.Length()));
    ZORWriteToStderr(u"\n");
}
