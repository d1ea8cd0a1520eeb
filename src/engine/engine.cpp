// The engine handle: creation, moves, the whole tear-down, and the operations it forwards to
// the engine's state.
#include <zor2/engine.h>

#include "compiler/script_block.h"
#include "engine/engine_core.h"
#include "objects/custom_object.h"
#include "values/memory_meter.h"
#include "vm/run_limits.h"

#include <zor2/exceptions.h>
#include <zor2/ignored_errors.h>
#include <zor2/text.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// Engines alive on this thread; the objects of the thread are swept when the last one ends.
constinit thread_local int32_t EnginesOnThread = 0;

// The bytes of a file; ZORCannotOpenFile or ZORFileReadError naming it.
std::string ReadFileBytes(const char* path, const tZORStringRef& name) {
    // Binary mode hands the bytes over as stored, with no translation of line endings before they
    // are decoded.
    std::FILE* file = std::fopen(path, "rb");
    if (!file) ZORThrowError(ZORCannotOpenFile, {name});
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    // A read of 0 bytes means either the end or a failure, and only the stream can tell which. It
    // is asked before it is closed, and closed before the error is raised.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) ZORThrowError(ZORFileReadError, {name});
    return bytes;
}

} // namespace

// The core is built first; if that throws, the count has not been raised and no End will run to
// lower it.
tZOR::tZOR() : Core_(new tZOREngineCore()) {
    ++EnginesOnThread;
}

// The thread's count stays as it is: the same engine only changes handles, and End does nothing
// for the emptied one.
tZOR::tZOR(tZOR&& other) noexcept : Core_(std::exchange(other.Core_, nullptr)) {}

tZOR& tZOR::operator=(tZOR&& other) noexcept {
    if (this != &other) {
        // The engine held so far is ended first, or its reference would be lost. The test above
        // keeps a self-assignment from ending its own engine.
        End();
        Core_ = std::exchange(other.Core_, nullptr);
    }
    return *this;
}

tZOR::~tZOR() {
    End();
}

void tZOR::End() {
    // The handle is emptied before the tear-down, so a call through it meanwhile finds no engine,
    // and a second End returns without lowering the count again.
    tZOREngineCore* core = std::exchange(Core_, nullptr);
    if (!core) return;
    // The destructor and the move assignment must not throw, so errors are reported here and the
    // remaining steps still run.
    try {
        core->TearDown();
    } catch (...) {
        ZORReportCurrentExceptionIgnored();
    }
    core->Release(); // code compiled by the engine that is still held keeps the state
    // With two engines on the thread, ending the first leaves 1 and returns; ending the second
    // reaches 0 and sweeps.
    if (--EnginesOnThread != 0) return;
    try {
        tZORCustomObject::InvalidateRemainingObjects();
    } catch (...) {
        ZORReportCurrentExceptionIgnored();
    }
}

tZOREngineCore& tZOR::Core() const {
    if (!Core_) ZORThrowError(ZOREngineEnded);
    return *Core_;
}

void tZOR::RunScript(const char16_t* script, tZORVariant* result, iZORDispatch2* context,
                     const char16_t* name, int32_t lineoffset) {
    Core().RunScript(tZORSourceText(script), result, context, name, lineoffset);
}

void tZOR::RunScript(std::u16string&& script, tZORVariant* result, iZORDispatch2* context,
                     const char16_t* name, int32_t lineoffset) {
    // Only the string's address is passed on; its text is moved out when the core calls Take.
    Core().RunScript(tZORSourceText(std::move(script)), result, context, name, lineoffset);
}

// The bytes go once decoded, before the text compiles.
void tZOR::RunFile(const char* path, tZORVariant* result) {
    const std::u16string name = ZORDecodeUtf8Lenient(path);
    std::u16string text = ZORDecodeScriptText(ReadFileBytes(path, tZORStringRef(name.c_str())));
    // The temporary owns the block, so its contexts and the block are released after the run, also
    // when the run throws.
    tZORCompiledScript(Core().Compile(tZORSourceText(std::move(text)), name.c_str(), 0, false))
        .Run(result);
}

tZORCompiledScript tZOR::Compile(const char16_t* text, const char16_t* name, int32_t lineoffset) {
    return tZORCompiledScript(Core().Compile(tZORSourceText(text), name, lineoffset, false));
}

tZORCompiledScript tZOR::CompileExpression(const char16_t* text, const char16_t* name,
                                           int32_t lineoffset) {
    return tZORCompiledScript(Core().Compile(tZORSourceText(text), name, lineoffset, true));
}

void tZOR::EvaluateExpression(const char16_t* expression, tZORVariant* result,
                              iZORDispatch2* context, const char16_t* name, int32_t lineoffset) {
    Core().EvaluateExpression(expression, result, context, name, lineoffset);
}

void tZOR::SetExecutionBudget(int64_t steps) {
    Core().RunLimits().SetExecutionBudget(steps);
}

int64_t tZOR::ExecutionBudgetLeft() const {
    return Core().RunLimits().ExecutionBudgetLeft();
}

void tZOR::Interrupt() {
    // Unlike the limit setters, this does nothing on an ended handle instead of raising
    // ZOREngineEnded.
    if (Core_) Core_->RunLimits().Interrupt();
}

bool tZOR::WasInterrupted() const {
    return Core_ && Core_->RunLimits().WasInterrupted();
}

void tZOR::SetMemoryLimit(int64_t bytes) {
    Core().RunLimits().SetMemoryLimit(bytes);
}

int64_t tZOR::MemoryLimit() const {
    return Core().RunLimits().MemoryLimit();
}

int64_t tZOR::MemoryInUse() {
    return ZORMemoryInUse();
}

iZORDispatch2* tZOR::GetGlobal() const {
    // No reference is added here, and the engine drops its own in TearDown.
    return Core().Global();
}
