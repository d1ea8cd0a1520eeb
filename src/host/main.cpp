// The console program: reads the options, runs the script they name or the prompt, reports an
// uncaught error.
//
// Exit status: 0 when the script ran to its end (or no script was given), 1 when an uncaught
// error ended it or the script could not be read, 2 for a command line the host refuses, 130
// when Ctrl-C (SIGINT) interrupted it, the status System.exit gave. Standard output carries only
// what the script prints and the error line; where the error happened goes to standard error.
#include "allocator_tuning.h"
#include "console_output.h"
#include "error_report.h"
#include "file_text_stream.h"
#include "interrupt_signal.h"
#include "options.h"
#include "prompt.h"
#include "stream_bytes.h"
#include "system_class.h"

#include <zor2/debug.h>
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/ignored_errors.h>
#include <zor2/text.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {

tZORStringRef Wide(std::string_view narrow) {
    const std::u16string text = ZORDecodeUtf8Lenient(narrow);
    return tZORStringRef(text.c_str(), static_cast<int32_t>(text.size()));
}

// ZOR2_LANG=en or ja chooses the language unless --lang does.
void ChooseLanguage(const tZORHostOptions& options) {
    if (options.Language) {
        ZORSetMessageLanguage(*options.Language);
    } else if (const char* lang = std::getenv("ZOR2_LANG")) {
        if (std::string_view(lang) == "en") ZORSetMessageLanguage(tZORMessageLanguage::English);
    }
}

bool ReadFile(const char* path, std::string& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    const bool read = ZORReadAllBytes(file, bytes);
    const int error = errno;
    std::fclose(file);
    errno = error;
    return read;
}

// The script's text and the name diagnostics know it by; false when it cannot be read.
bool ReadScript(const tZORHostOptions& options, std::string& bytes, std::string& sourceName) {
    if (!options.EvalTexts.empty()) {
        sourceName = "-e";
        for (const std::string& text : options.EvalTexts)
            bytes += (bytes.empty() ? "" : "\n") + text;
        return true;
    }
    sourceName = options.ScriptFromStdin ? "-" : *options.ScriptPath;
    if (options.ScriptFromStdin ? ZORReadAllBytes(stdin, bytes)
                                : ReadFile(options.ScriptPath->c_str(), bytes))
        return true;
    ZORWriteMessageToStderr(ZORHostCannotRead, {Wide(sourceName), Wide(std::strerror(errno))});
    return false;
}

void PrintVersion() {
    constexpr int32_t version = ZOR_LANGUAGE_VERSION;
    std::printf("zor2 %s (ZOR2 %d.%d.%d)\n", ZOR2_VERSION, version >> 24, (version >> 16) & 0xFF,
                version & 0xFFFF);
}

// Sets the host's class into the global object, which then holds the only reference.
void SetClass(tZOR& engine, const char16_t* name, tZORObjectRef<> classObject) {
    tZORVariant value(classObject.Get());
    iZORDispatch2* global = engine.GetGlobal();
    (void)global->MemberSet(ZOR_MF_CREATE | ZOR_MF_DIRECT, name, nullptr, &value, global);
}

// The Debug and System classes, in the global object.
void SetHostClasses(tZOR& engine, const tZORHostOptions& options) {
    SetClass(engine, u"Debug", ZORMakeDebugClass());
    SetClass(engine, u"System", ZORMakeSystemClass(options.ScriptArguments));
}

struct tRunOutcome {
    int Status;
    bool Exited; // by System.exit
};

// Runs the script text; the bytes go once decoded and the engine takes over the text.
tRunOutcome Run(tZOR& engine, std::string& bytes, const std::string& sourceName) {
    try {
        std::u16string text = ZORDecodeScriptText(bytes);
        std::string().swap(bytes);
        if (!text.empty()) {
            const tZORInterruptOnSigint interruptible(engine);
            tZORVariant result;
            engine.RunScript(std::move(text), &result);
        }
        return {0, false};
    } catch (const eZORHostExit& exit) {
        return {exit.Status, true};
    } catch (const eZORError& e) {
        ZORReportError(e, sourceName);
        if (engine.WasInterrupted()) return {ZOR_INTERRUPTED_EXIT_STATUS, true};
    } catch (...) {
        ZORReportUnknownError();
    }
    return {1, false};
}

// Makes the engine, runs the script (bytes, when there is one) and the prompt, and ends the
// engine; answers the exit status.
int RunEngine(const tZORHostOptions& options, std::string* bytes, const std::string& sourceName,
              bool prompt) {
    tRunOutcome outcome{0, false};
    tZOR engine;
    engine.SetMemoryLimit(options.MemoryLimit);
    try {
        SetHostClasses(engine, options);
        if (bytes) outcome = Run(engine, *bytes, sourceName);
        if (prompt && !outcome.Exited)
            outcome.Status = ZORRunPrompt(engine);
        else if (!bytes)
            ZORWriteMessageToStderr(ZORHostUsage);
    } catch (...) {
        ZORReportUnknownError();
        outcome.Status = 1;
    }
    std::fflush(stdout); // what the script printed comes before what its tear-down reports
    return outcome.Status;
}

} // namespace

int main(int argc, char** argv) {
    ZORTuneAllocator();
    tZORHostOptions options;
    const std::optional<tZORHostOptionError> refused = ZORParseHostOptions(argc, argv, options);
    ChooseLanguage(options);
    if (refused) {
        ZORWriteMessageToStderr(*refused->Message, {Wide(refused->Option), Wide(refused->Value)});
        return 2;
    }
    if (options.ShowHelp) {
        ZORWriteToStdout(ZORHostHelpText());
        return 0;
    }
    if (options.ShowVersion) {
        PrintVersion();
        return 0;
    }
    const bool hasScript =
        !options.EvalTexts.empty() || options.ScriptFromStdin || options.ScriptPath.has_value();
    const bool prompt = options.Interactive || (!hasScript && isatty(STDIN_FILENO));
    std::string bytes;
    std::string sourceName;
    if (hasScript && !ReadScript(options, bytes, sourceName)) return 1;
    ZORInstallFileTextStreams(); // load, save and saveStruct work on files named by scripts
    int status = RunEngine(options, hasScript ? &bytes : nullptr, sourceName, prompt);
    try {
        ZORRaiseKeptSilent(); // System.exit in a finalizer the tear-down ran
    } catch (const eZORHostExit& exit) {
        status = exit.Status;
    }
    return status;
}
