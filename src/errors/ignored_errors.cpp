// Reporting errors that cannot be passed on: one line on standard error by default.
#include <zor2/ignored_errors.h>

#include "errors/kept_silent.h"
#include "vm/run_limits.h"

#include <zor2/exceptions.h>
#include <zor2/messages.h>
#include <zor2/text.h>

#include <cstdio>
#include <exception>
#include <utility>

namespace {

void WriteToStderr(std::u16string_view message) {
    const tZORStringRef text =
        ZORFormatMessage(ZORIgnoredFinalizerError,
                         {tZORStringRef(message.data(), static_cast<int32_t>(message.size()))});
    std::string line = ZOREncodeUtf8(std::u16string_view(text.Text(), text.Length())) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

tZORIgnoredErrorHandler Handler = WriteToStderr;

thread_local std::exception_ptr KeptSilent;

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
    } catch (const eZORSilent&) {
        ZORKeepCurrentSilent();
    } catch (const eZOR& e) {
        const tZORStringRef& text = e.GetMessageText();
        ZORReportIgnoredError(std::u16string_view(text.Text(), text.Length()));
    } catch (const std::exception& e) {
        std::u16string text;
        ZORDecodeUtf8Strict(e.what(), text);
        ZORReportIgnoredError(text);
    } catch (...) {
        ZORReportIgnoredError(ZORMessageText(ZORUnknownException));
    }
}

void ZORKeepCurrentSilent() {
    if (!KeptSilent) KeptSilent = std::current_exception();
    // Inside a run, the run ends at its next step or native call; the finalizers of a
    // tear-down (no engine charged) all run, and the host raises the exception afterwards.
    if (!ZORChargedLimits) return;
    ZORSilentKept = true;
    ZORStepsLeft = 0; // the next step takes the slow path, which raises it
}

void ZORRaiseKeptSilent() {
    if (!KeptSilent) return;
    ZORSilentKept = false;
    std::rethrow_exception(std::exchange(KeptSilent, nullptr));
}
