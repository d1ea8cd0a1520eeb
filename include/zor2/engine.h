// The engine: a handle that owns one script engine (its global object with the built-in
// classes, its script cache and conditional-compilation variables) and its whole tear-down;
// and compiled scripts, which run many times.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/variant.h>

#include <cstdint>
#include <string>

// The value of the conditional-compilation variable "version" scripts read: 2 in bits 24 to 31,
// 4 in bits 16 to 23, 28 in bits 0 to 15.
inline constexpr int32_t ZOR_LANGUAGE_VERSION = 0x0204001C;

class tZOREngineCore;  // the engine's state, shared with the code compiled by it
class tZORScriptBlock; // a compiled script text; counted

// A script compiled once by Compile, run any number of times. Movable, not copyable; a
// default-made or moved-from one holds nothing. It keeps the code alive, not the engine's
// global object: once its engine has ended, Run raises ZOREngineEnded.
class tZORCompiledScript {
public:
    tZORCompiledScript() = default;
    tZORCompiledScript(tZORCompiledScript&& other) noexcept;
    tZORCompiledScript& operator=(tZORCompiledScript&& other) noexcept;
    tZORCompiledScript(const tZORCompiledScript&) = delete;
    tZORCompiledScript& operator=(const tZORCompiledScript&) = delete;
    ~tZORCompiledScript();

    // Runs the script in its engine's global context, from its first statement each time.
    // Throws what running throws; ZOREngineEnded when its engine has ended or it holds nothing.
    void Run(tZORVariant* result = nullptr) const;

private:
    friend class tZOR;
    explicit tZORCompiledScript(tZORScriptBlock* block) : Block_(block) {}

    tZORScriptBlock* Block_ = nullptr; // counted, with its compiled contexts
};

// Engines on one thread share values: an object made by one may be stored in another. An
// engine is made, used and destroyed on one thread (only Interrupt may come from another).
// Movable, not copyable: a moved-from engine holds nothing; Interrupt does nothing on it,
// WasInterrupted answers false, and every other operation raises ZOREngineEnded.
class tZOR {
public:
    // A ready engine with its global object and the built-in classes registered.
    tZOR();
    tZOR(tZOR&& other) noexcept;
    tZOR& operator=(tZOR&& other) noexcept;
    tZOR(const tZOR&) = delete;
    tZOR& operator=(const tZOR&) = delete;
    // The whole tear-down: stale registers, the global object's members (breaking cycles
    // through it), the global object, the script cache, the engine's state. When this is the
    // last engine of the thread, the objects left over (cycles nothing outside refers to) are
    // then invalidated, without running their finalize methods, and freed; objects an embedder
    // still holds stay allocated but invalidated. Errors of finalizers go to the ignored-error
    // handler (zor2/ignored_errors.h).
    ~tZOR();

    // Compiles and runs a script text in the global context, as a script named "test code".
    // The context, name and line offset are accepted but not used.
    void RunScript(const char16_t* script, tZORVariant* result = nullptr,
                   iZORDispatch2* context = nullptr, const char16_t* name = nullptr,
                   int32_t lineoffset = 0);
    // The same, taking over the text: the compiled script keeps it without a copy.
    void RunScript(std::u16string&& script, tZORVariant* result = nullptr,
                   iZORDispatch2* context = nullptr, const char16_t* name = nullptr,
                   int32_t lineoffset = 0);
    // Reads a script file (UTF-8; a byte-order mark is skipped, a NUL ends the text, invalid
    // bytes become U+FFFD) and runs it in the global context under its path: errors, positions
    // and traces name the path. ZORCannotOpenFile or ZORFileReadError when it cannot be read.
    void RunFile(const char* path, tZORVariant* result = nullptr);
    // Compiles a script text under `name` (null: errors name it "eval") without running it, its
    // lines numbered from lineoffset + 1. Throws eZORCompileError naming `name` when the text
    // does not compile.
    [[nodiscard]] tZORCompiledScript Compile(const char16_t* text, const char16_t* name,
                                             int32_t lineoffset = 0);
    // The same for an expression text: running it stores the expression's value in the result.
    [[nodiscard]] tZORCompiledScript CompileExpression(const char16_t* text, const char16_t* name,
                                                       int32_t lineoffset = 0);
    // Compiles (cached) and evaluates an expression text with `context` as this.
    void EvaluateExpression(const char16_t* expression, tZORVariant* result,
                            iZORDispatch2* context = nullptr, const char16_t* name = nullptr,
                            int32_t lineoffset = 0);

    // The execution budget of this engine's scripts, in steps: every script call and every
    // backward jump (each loop iteration) costs one. When it is spent the running code ends
    // with an error no `try` catches, and every later step raises it again until a new budget
    // is set. 0 turns it off (the default).
    void SetExecutionBudget(int64_t steps);
    // Steps left; negative once spent, INT64_MAX while the budget is off.
    int64_t ExecutionBudgetLeft() const;
    // Asks the script this engine runs to stop: it ends at its next call or loop iteration with
    // ZORScriptInterrupted, which no `try` catches; the next run goes on normally. The one
    // operation any thread may call at any time (not while the handle is moved); a request
    // while nothing runs stops nothing.
    void Interrupt();
    // True when the last run ended because of an interrupt (until the next run starts).
    bool WasInterrupted() const;

    // Caps the bytes that strings, octets, objects, arrays, dictionaries and compiled code may
    // hold while this engine runs scripts. An allocation that would pass it fails as if memory
    // had run out: the script gets ZORInsufficientMem (ZORStringAllocError for a string's text),
    // which `try` catches, and the memory it lets go of is back for it. The count is the calling
    // thread's, shared by the engines of the thread. 0 lifts the cap (the default).
    void SetMemoryLimit(int64_t bytes);
    int64_t MemoryLimit() const;
    // The bytes the engines of the calling thread hold now, as the cap counts them.
    static int64_t MemoryInUse();

    // The global object, where a host sets its own classes and functions.
    iZORDispatch2* GetGlobal() const;

private:
    friend class tZOREngineAccess; // the engine's own code and tests reach the state through it

    // The state; ZOREngineEnded for a moved-from engine.
    tZOREngineCore& Core() const;
    void End();

    tZOREngineCore* Core_; // counted
};
