// Reporting errors that cannot be passed on: one line on standard error by default.
#include <zor2/ignored_errors.h>

#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <cstdio>
#include <exception>

namespace {

void WriteToStderr(std::u16string_view message) {
    std::string line = "zor2: exception ignored in a finalizer: " + ZOREncodeUtf8(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

tZORIgnoredErrorHandler Handler = WriteToStderr;

} // namespace

void ZORSetIgnoredErrorHandler(tZORIgnoredErrorHandler handler) {
    Handler = handler ? handler : WriteToStderr;
}

void ZORReportIgnoredError(std::u16string_view message) {
    Handler(message);
}

void ZORReportCurrentExceptionIgnored() {
    try {
        throw;
    } catch (const eZOR& e) {
        const tZORStringRef& text = e.GetMessageText();
        ZORReportIgnoredError(std::u16string_view(text.Text(), text.Length()));
    } catch (const std::exception& e) {
        std::u16string text;
        ZORDecodeUtf8Strict(e.what(), text);
        ZORReportIgnoredError(text);
    } catch (...) {
        ZORReportIgnoredError(u"unknown exception");
    }
}
