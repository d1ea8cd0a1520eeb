// The engine object: owns the global object, the script cache and the conditional-compilation
// variables, registers the built-in classes, and runs scripts and expressions.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/variant.h>

#include <cstdint>
#include <memory>
#include <vector>

class tZORCustomObject;
class tZORScriptBlock;
class tZORScriptCache;
class tZORCompileVariables;
class tZORRunLimits;

class tZOR {
public:
    // A ready engine with its global object; the creator holds the only reference.
    tZOR();
    tZOR(const tZOR&) = delete;
    tZOR& operator=(const tZOR&) = delete;

    void AddRef() { ++RefCount_; }
    // Destroys the engine when the count is 1, else decrements it.
    void Release();

    // Compiles and runs a script text in the global context. The context, name and line
    // offset are accepted for embedders but not used: every script runs as "test code".
    void RunScript(const char16_t* script, tZORVariant* result = nullptr,
                   iZORDispatch2* context = nullptr, const char16_t* name = nullptr,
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
    // operation any thread may call at any time; a request while nothing runs stops nothing.
    void Interrupt();
    // True when the last run ended because of an interrupt (until the next run starts).
    bool WasInterrupted() const;

    // The global object; null after the host released it.
    iZORDispatch2* GetGlobal() const;
    // Host tear-down steps: release the global object, destroy the script cache.
    void ReleaseGlobal();
    void DestroyScriptCache();

protected:
    virtual ~tZOR();

private:
    friend class tZOREngineAccess; // the engine's own code reaches the parts below through it

    void AddScriptBlock(tZORScriptBlock* block) { ScriptBlocks_.push_back(block); }
    void RemoveScriptBlock(tZORScriptBlock* block);
    void Shutdown();
    void RegisterBuiltInClasses();

    int32_t RefCount_ = 1;
    std::unique_ptr<tZORRunLimits> Limits_;
    bool HoldsPoolShare_ = false;
    bool HoldsStringMap_ = false;
    std::unique_ptr<tZORCompileVariables> CompileVariables_;
    std::vector<tZORScriptBlock*> ScriptBlocks_;
    tZORCustomObject* Global_ = nullptr; // counted
    std::unique_ptr<tZORScriptCache> Cache_;
};
