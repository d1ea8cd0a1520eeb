// The engine's state behind a tZOR handle: the global object, the script cache, the
// conditional-compilation variables and the run limits. Script blocks hold counted references
// to it, so it outlives its handle while code compiled by it lives. (No list of the live blocks
// is kept: nothing reads one, and removing each block from it made freeing many blocks take
// time that grew with the square of their number.)
#pragma once

#include <zor2/dispatch.h>
#include <zor2/variant.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class tZORCustomObject;
class tZORScriptBlock;
class tZORScriptCache;
class tZORCompileVariables;
class tZORRunLimits;

// A script text as an entry point receives it: borrowed, and copied once the engine is entered
// (running out of memory there is then the engine's error), or handed over and moved.
class tZORSourceText {
public:
    explicit tZORSourceText(const char16_t* borrowed) : Borrowed_(borrowed) {}
    explicit tZORSourceText(std::u16string&& owned) : Owned_(&owned) {}
    std::u16string Take() const { return Owned_ ? std::move(*Owned_) : std::u16string(Borrowed_); }

private:
    const char16_t* Borrowed_ = nullptr;
    std::u16string* Owned_ = nullptr;
};

class tZOREngineCore {
public:
    // A ready engine with its global object and built-in classes; the creator holds the only
    // reference.
    tZOREngineCore();
    tZOREngineCore(const tZOREngineCore&) = delete;
    tZOREngineCore& operator=(const tZOREngineCore&) = delete;

    void AddRef() { ++RefCount_; }
    // Destroys the engine when the count is 1, else decrements it.
    void Release();

    // See tZOR::RunScript and tZOR::EvaluateExpression. Both raise ZOREngineEnded once the
    // engine's tear-down has run.
    void RunScript(tZORSourceText script, tZORVariant* result, iZORDispatch2* context,
                   const char16_t* name, int32_t lineoffset);
    void EvaluateExpression(const char16_t* expression, tZORVariant* result,
                            iZORDispatch2* context = nullptr, const char16_t* name = nullptr,
                            int32_t lineoffset = 0);
    // A new block holding the compiled text under `name`, not yet run; the caller owns it.
    [[nodiscard]] tZORScriptBlock* Compile(tZORSourceText text, const char16_t* name,
                                           int32_t lineoffset, bool isExpression);
    // Runs a block compiled by this engine in the global context.
    void Run(tZORScriptBlock& block, tZORVariant* result);
    // The first steps of ZOREnterEngine (engine/engine_entry.h): ZOREngineEnded after the
    // tear-down, else the floating-point state masked and the memory reserve kept. Answers the
    // limits the run is then charged to.
    [[nodiscard]] tZORRunLimits& EnterRun();

    // The host's tear-down: stale registers compacted, the global object's members cleared
    // (breaking cycles through it), the global object released, the script cache destroyed.
    // Afterwards the engine runs nothing.
    void TearDown();
    bool HasEnded() const { return Global_ == nullptr; }

    // The global object; null once the engine has ended.
    tZORCustomObject* Global() const { return Global_; }
    tZORRunLimits& RunLimits() { return *Limits_; }
    tZORCompileVariables& CompileVariables() { return *CompileVariables_; }

private:
    ~tZOREngineCore();
    void Shutdown();
    void RegisterBuiltInClasses();
    void ReleaseGlobal();

    int32_t RefCount_ = 1;
    std::unique_ptr<tZORRunLimits> Limits_;
    bool HoldsPoolShare_ = false;
    bool HoldsStringMap_ = false;
    std::unique_ptr<tZORCompileVariables> CompileVariables_;
    tZORCustomObject* Global_ = nullptr; // counted
    std::unique_ptr<tZORScriptCache> Cache_;
};
