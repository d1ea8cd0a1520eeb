// The engine object: construction in a fixed order, running texts, and shutdown.
#include <zor2/engine.h>

#include "compiler/script_cache.h"
#include "engine/compile_variables.h"
#include "values/string_map.h"
#include "vm/register_pool.h"

#include <zor2/custom_object.h>

#include <algorithm>

namespace {

constexpr int ZOR_GLOBAL_HASH_BITS = 7; // 128 buckets
constexpr int32_t ZOR_EXPRESSION_CACHE_SIZE = 64;

} // namespace

tZOR::tZOR() {
    AcquirePool();
    HoldsPoolShare_ = true;
    ZORStringMapAddRef();
    HoldsStringMap_ = true;
    try {
        Cache_ = std::make_unique<tZORScriptCache>(this, ZOR_EXPRESSION_CACHE_SIZE);
        CompileVariables_ = std::make_unique<tZORCompileVariables>();
        Global_ = new tZORCustomObject(ZOR_GLOBAL_HASH_BITS);
        RegisterBuiltInClasses();
    } catch (...) {
        Shutdown();
        throw;
    }
}

tZOR::~tZOR() { Shutdown(); }

void tZOR::Release() {
    if (RefCount_ == 1)
        delete this;
    else
        --RefCount_;
}

// Every step tolerates an item that is already gone.
void tZOR::Shutdown() {
    if (HoldsPoolShare_) {
        CompactPool();
        HoldsPoolShare_ = false;
        ReleasePool();
    }
    ReleaseGlobal();
    CompileVariables_.reset();
    Cache_.reset();
    if (HoldsStringMap_) {
        HoldsStringMap_ = false;
        ZORStringMapRelease();
    }
}

// The built-in classes are registered here as they become available, in the order Array,
// Dictionary, Date, Math (with Math.RandomGenerator), Exception: each class object is set into
// its holder with ZOR_MF_CREATE, and the holder keeps the only reference.
void tZOR::RegisterBuiltInClasses() {}

void tZOR::ReleaseGlobal() {
    if (tZORCustomObject* global = Global_) {
        Global_ = nullptr;
        global->Release();
    }
}

void tZOR::DestroyScriptCache() { Cache_.reset(); }

void tZOR::RemoveScriptBlock(tZORScriptBlock* block) {
    auto found = std::find(ScriptBlocks_.begin(), ScriptBlocks_.end(), block);
    if (found != ScriptBlocks_.end()) ScriptBlocks_.erase(found);
}

void tZOR::RunScript(const char16_t* script, tZORVariant* result, iZORDispatch2* context,
                     const char16_t* name, int32_t lineoffset) {
    ZORMaskFloatingPoint();
    Cache_->RunScriptText(script, result, context, name, lineoffset);
}

void tZOR::EvaluateExpression(const char16_t* expression, tZORVariant* result,
                              iZORDispatch2* context, const char16_t* name, int32_t lineoffset) {
    ZORMaskFloatingPoint();
    Cache_->EvaluateText(expression, result, context, name, lineoffset);
}
