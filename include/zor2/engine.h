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

    // The global object; null after the host released it.
    tZORCustomObject* GetGlobal() const { return Global_; }
    // Host tear-down steps: release the global object, destroy the script cache.
    void ReleaseGlobal();
    void DestroyScriptCache();

    tZORCompileVariables& CompileVariables() { return *CompileVariables_; }

    // Script blocks register themselves while they live.
    void AddScriptBlock(tZORScriptBlock* block) { ScriptBlocks_.push_back(block); }
    void RemoveScriptBlock(tZORScriptBlock* block);
    const std::vector<tZORScriptBlock*>& ScriptBlocks() const { return ScriptBlocks_; }

protected:
    virtual ~tZOR();

private:
    void Shutdown();
    void RegisterBuiltInClasses();

    int32_t RefCount_ = 1;
    bool HoldsPoolShare_ = false;
    bool HoldsStringMap_ = false;
    std::unique_ptr<tZORCompileVariables> CompileVariables_;
    std::vector<tZORScriptBlock*> ScriptBlocks_;
    tZORCustomObject* Global_ = nullptr; // counted
    std::unique_ptr<tZORScriptCache> Cache_;
};
