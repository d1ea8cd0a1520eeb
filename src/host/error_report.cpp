// The host's error line on standard output and the error's place on standard error.
#include "host/error_report.h"

#include "compiler/script_block.h"
#include "host/console_output.h"

#include <zor2/text.h>

#include <cstdio>
#include <string>

namespace {

std::u16string Text(const tZORStringRef& s) {
    return std::u16string(s.Text(), s.Length());
}

} // namespace

void ZORReportError(const eZORError& error, std::string_view sourceName) {
    const tZORStringRef line = ZORFormatMessage(ZORHostErrorLine, {error.GetMessageText()});
    ZORWriteToStdout(Text(line) + u"\n");
    std::fflush(stdout);
    auto* scriptError = dynamic_cast<const eZORScriptError*>(&error);
    if (!scriptError) return;
    std::u16string location = ZORDecodeUtf8Lenient(sourceName);
    if (tZORScriptBlock* block = scriptError->Block) {
        // The script itself runs as "test code"; other blocks are evaluated texts.
        const char16_t* name = block->Name();
        if (name && std::u16string_view(name) == u"test code")
            location += u":" + ZORDecodeUtf8Lenient(
                                   std::to_string(block->GetLineNumber(scriptError->Position) + 1));
        else
            location += u": in " + Text(block->DescribeLine(scriptError->Position));
    }
    ZORWriteToStderr(location + u"\n");
    if (!scriptError->Trace.IsEmpty()) ZORWriteMessageToStderr(ZORHostTrace, {scriptError->Trace});
}

void ZORReportUnknownError() {
    ZORWriteToStdout(ZORMessageText(ZORHostUnknownErrorLine) + std::u16string(u"\n"));
}
