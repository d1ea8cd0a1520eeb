// The host's error line on standard output and the error's diagnostics on standard error.
#include "error_report.h"

#include "console_output.h"

#include <zor2/text.h>

#include <cstdio>
#include <string>

namespace {

std::u16string Text(const tZORStringRef& s) {
    return std::u16string(s.Text(), s.Length());
}

std::u16string Number(int32_t n) {
    return ZORDecodeUtf8Lenient(std::to_string(n));
}

// The name the user knows a source by: the script itself runs as "test code", which the host
// shows as the script's path; evaluated texts are "eval".
std::u16string ShownSource(const std::u16string& source, const std::u16string& scriptName) {
    return source == u"test code" ? scriptName : source;
}

// The source line of the error, and a caret under its column (tabs kept, so it lines up).
std::u16string SourceExcerpt(const std::u16string& line, int32_t column) {
    if (line.empty()) return {};
    std::u16string caret;
    for (int32_t i = 0; i + 1 < column && i < static_cast<int32_t>(line.size()); ++i)
        caret += line[i] == u'\t' ? u'\t' : u' ';
    return u"    " + line + u"\n    " + caret + u"^\n";
}

// The frames the error left, innermost first: "source:line in function".
std::u16string FrameTrace(const eZORScriptError& error, const std::u16string& scriptName) {
    std::u16string trace;
    for (const tZORErrorFrame& frame : error.Frames) {
        if (!trace.empty()) trace += u" <-- ";
        trace += ShownSource(frame.Source, scriptName) + u":" + Number(frame.Line) + u" in " +
                 frame.Function;
    }
    return trace;
}

} // namespace

void ZORReportError(const eZORError& error, std::string_view sourceName) {
    const tZORStringRef line = ZORFormatMessage(ZORHostErrorLine, {error.GetMessageText()});
    ZORWriteToStdout(Text(line) + u"\n");
    std::fflush(stdout);
    auto* scriptError = dynamic_cast<const eZORScriptError*>(&error);
    if (!scriptError) return;
    const std::u16string scriptName = ZORDecodeUtf8Lenient(sourceName);
    const std::u16string message = Text(error.GetMessageText());
    if (!scriptError->Block) {
        ZORWriteToStderr(scriptName + u": " + message + u"\n");
        return;
    }
    const int32_t column = scriptError->Column();
    ZORWriteToStderr(ShownSource(scriptError->SourceName(), scriptName) + u":" +
                     Number(scriptError->Line()) + u":" + Number(column) + u": " + message + u"\n" +
                     SourceExcerpt(scriptError->SourceLine(), column));
    const std::u16string trace = FrameTrace(*scriptError, scriptName);
    if (!trace.empty()) ZORWriteMessageToStderr(ZORHostTrace, {tZORStringRef(trace.c_str())});
}

void ZORReportUnknownError() {
    ZORWriteToStdout(ZORMessageText(ZORHostUnknownErrorLine) + std::u16string(u"\n"));
}
