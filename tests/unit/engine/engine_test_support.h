// Engine helpers shared by tests: evaluating an expression to text, and the host's tear-down.
#pragma once

#include "engine/engine_access.h"
#include "objects/custom_object.h"
#include "vm/register_pool.h"

#include <zor2/engine.h>
#include <zor2/text.h>

#include <string>

// The string form of an expression's value, narrow.
inline std::string ZORTestEvaluate(tZOR& engine, const char16_t* expression) {
    tZORVariant result;
    engine.EvaluateExpression(expression, &result);
    return ZOREncodeUtf8(result.ToString().Text());
}

// The host's tear-down order: stale registers, the global object's members, the global object,
// the script cache, the engine.
inline void ZORTestShutDown(tZOR* engine) {
    CompactPool();
    tZOREngineAccess::Global(*engine)->ClearMembers();
    engine->ReleaseGlobal();
    engine->DestroyScriptCache();
    engine->Release();
}
