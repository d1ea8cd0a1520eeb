// The console program: runs one script file and reports an uncaught error.
//
// Exit status: 0 when the script ran to its end (or no script was given), 1 when an uncaught
// error ended it or the file could not be read. Standard output carries only what the script
// prints and the error line; where the error happened goes to standard error.
#include "compiler/script_block.h"
#include "host/console_output.h"
#include "host/debug_class.h"
#include "host/file_text_stream.h"
#include "values/narrow_text.h"
#include "vm/register_pool.h"

#include <zor2/custom_object.h>
#include <zor2/engine.h>
#include <zor2/exceptions.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char16_t kErrorLinePrefix[] = u"エラーが発生しました : ";
constexpr char16_t kUnknownErrorLine[] = u"エラーが発生しました\n";

std::u16string Text(const tZORStringRef& s) {
    return std::u16string(s.Text(), s.Length());
}

void ErrorToStderr(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Reads the whole file; false with errno set when it cannot be opened or read.
bool ReadFile(const char* path, std::string& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    bool failed = std::ferror(file);
    int error = errno;
    std::fclose(file);
    errno = error;
    return !failed;
}

void SetDebugClass(tZOR& engine) {
    tZORObjectRef<tZORNC_Debug> debug = tZORObjectRef<tZORNC_Debug>::Adopt(new tZORNC_Debug());
    tZORVariant value(debug.Get());
    tZORCustomObject* global = engine.GetGlobal();
    (void)global->MemberSet(ZOR_MF_CREATE | ZOR_MF_DIRECT, u"Debug", nullptr, &value, global);
}

// The error line on standard output; the location and trace of a script error on stderr.
void ReportError(const eZORError& error, const char* path) {
    ZORWriteToStdout(kErrorLinePrefix + Text(error.GetMessageText()) + u"\n");
    std::fflush(stdout);
    auto* scriptError = dynamic_cast<const eZORScriptError*>(&error);
    if (!scriptError) return;
    std::string location = path;
    if (tZORScriptBlock* block = scriptError->Block) {
        // The script file runs as "test code"; other blocks are evaluated texts.
        const char16_t* name = block->Name();
        if (name && std::u16string_view(name) == u"test code")
            location += ":" + std::to_string(block->GetLineNumber(scriptError->Position) + 1);
        else
            location += ": in " + ZOREncodeUtf8(Text(block->DescribeLine(scriptError->Position)));
    }
    ErrorToStderr(location);
    if (!scriptError->Trace.IsEmpty())
        ErrorToStderr("trace: " + ZOREncodeUtf8(Text(scriptError->Trace)));
}

// Tear-down: stale registers, then the global object's members (breaking cycles), the global
// object itself, the script cache, and the engine.
void TearDown(tZOR* engine) {
    try {
        if (PoolExists()) CompactPool();
        if (tZORCustomObject* global = engine->GetGlobal()) global->ClearMembers();
        engine->ReleaseGlobal();
        engine->DestroyScriptCache();
    } catch (const eZORError& e) {
        ErrorToStderr("zor2: error during shutdown: " + ZOREncodeUtf8(Text(e.GetMessageText())));
    }
    engine->Release();
    // Objects that only refer to each other in a cycle are freed without running script code.
    tZORCustomObject::InvalidateRemainingObjects();
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    ZORInstallFileTextStreams(); // load, save and saveStruct work on files named by scripts
    tZOR* engine = new tZOR();
    int status = 0;
    const char* path = argc > 1 ? argv[1] : nullptr;
    try {
        SetDebugClass(*engine);
        if (!path) {
            ErrorToStderr("usage: zor2 SCRIPT.zor");
        } else {
            std::string bytes;
            if (!ReadFile(path, bytes)) {
                ErrorToStderr(std::string("zor2: cannot read ") + path + ": " +
                              std::strerror(errno));
                status = 1;
            } else {
                // A NUL ends the script; invalid UTF-8 becomes U+FFFD.
                std::u16string text = ZORDecodeUtf8Lenient(bytes.substr(0, bytes.find('\0')));
                if (!text.empty()) {
                    tZORVariant result;
                    engine->RunScript(text.c_str(), &result);
                }
            }
        }
    } catch (const eZORError& e) {
        ReportError(e, path);
        status = 1;
    } catch (...) {
        ZORWriteToStdout(kUnknownErrorLine);
        status = 1;
    }
    std::fflush(stdout);
    TearDown(engine);
    return status;
}
