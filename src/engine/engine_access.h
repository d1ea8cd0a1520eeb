// The engine's own code reaches the engine object's private parts through this class.
#pragma once

#include <zor2/engine.h>

#include <vector>

class tZOREngineAccess {
public:
    static tZORCustomObject* Global(const tZOR& engine) { return engine.Global_; }
    static tZORRunLimits& RunLimits(tZOR& engine) { return *engine.Limits_; }
    static tZORCompileVariables& CompileVariables(tZOR& engine) {
        return *engine.CompileVariables_;
    }
    // Script blocks register themselves while they live.
    static void AddScriptBlock(tZOR& engine, tZORScriptBlock* block) {
        engine.AddScriptBlock(block);
    }
    static void RemoveScriptBlock(tZOR& engine, tZORScriptBlock* block) {
        engine.RemoveScriptBlock(block);
    }
    static const std::vector<tZORScriptBlock*>& ScriptBlocks(const tZOR& engine) {
        return engine.ScriptBlocks_;
    }
};
