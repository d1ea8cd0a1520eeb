// The engine's state: construction in a fixed order, running texts, tear-down and shutdown.
#include "engine/engine_core.h"

#include "compiler/compile_variables.h"
#include "compiler/script_block.h"
#include "compiler/script_cache.h"
#include "engine/engine_entry.h"
#include "errors/exception_class.h"
#include "errors/memory_reserve.h"
#include "library/array_class.h"
#include "library/date_class.h"
#include "library/dictionary_class.h"
#include "library/math_class.h"
#include "library/random_generator_class.h"
#include "objects/custom_object.h"
#include "values/floating_point.h"
#include "values/string_map.h"
#include "vm/register_pool.h"
#include "vm/run_limits.h"

#include <zor2/exceptions.h>

namespace {

constexpr int ZOR_GLOBAL_HASH_BITS = 7; // 128 buckets
constexpr int32_t ZOR_EXPRESSION_CACHE_SIZE = 64;

} // namespace

tZOREngineCore::tZOREngineCore() : Limits_(std::make_unique<tZORRunLimits>()) {
    // Each flag is set just after its share is taken, so Shutdown gives back exactly what was
    // acquired.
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
        // A constructor that throws gets no destructor call, so what was acquired so far is given
        // back here.
        Shutdown();
        throw;
    }
}

tZOREngineCore::~tZOREngineCore() {
    Shutdown();
}

void tZOREngineCore::Release() {
    // The count stays 1 while the destructor runs, so a paired AddRef and Release made during it
    // goes 1, 2, 1 and does not delete again.
    if (RefCount_ == 1)
        delete this;
    else
        --RefCount_;
}

// Every step tolerates an item that is already gone.
void tZOREngineCore::Shutdown() {
    if (HoldsPoolShare_) {
        // Registers are compacted while this engine still holds its share of the pool.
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

namespace {

// Sets a new class object into its holder with ZOR_MF_CREATE; the holder keeps the only
// reference.
void RegisterClass(iZORDispatch2* holder, const char16_t* name, iZORDispatch2* classobject) {
    // Adopt takes over the reference the new object came with and drops it on leaving, also when
    // MemberSet fails and the next line but one throws.
    tZORObjectRef<> owned = tZORObjectRef<>::Adopt(classobject);
    tZORVariant value(owned.Get());
    ZORThrowFromResult(holder->MemberSet(ZOR_MF_CREATE, name, nullptr, &value, holder), name);
}

} // namespace

void tZOREngineCore::RegisterBuiltInClasses() {
    RegisterClass(Global_, u"Array", new tZORArrayClass());
    RegisterClass(Global_, u"Dictionary", new tZORDictionaryClass());
    RegisterClass(Global_, u"Date", new tZORNC_Date());
    // The plain pointer stays usable after registration because the global object holds the class.
    // RandomGenerator becomes a member of Math, not of the global object.
    auto* math = new tZORNC_Math();
    RegisterClass(Global_, u"Math", math);
    RegisterClass(math, u"RandomGenerator", new tZORNC_RandomGenerator());
    RegisterClass(Global_, u"Exception", new tZORNC_Exception());
}

void tZOREngineCore::TearDown() {
    if (PoolExists()) CompactPool();
    // Members are cleared while the global object is still held: a member that refers back to it
    // would otherwise keep it alive after the release.
    if (Global_) Global_->ClearMembers();
    ReleaseGlobal();
    Cache_.reset();
}

void tZOREngineCore::ReleaseGlobal() {
    if (tZORCustomObject* global = Global_) {
        // Cleared before the release, so anything that runs during it already sees HasEnded answer
        // true.
        Global_ = nullptr;
        global->Release();
    }
}

// After running out of memory, stale registers may hold what filled it: they go first.
tZORRunLimits& tZOREngineCore::EnterRun() {
    // A block can keep this core alive after its handle has ended; this check stops such code from
    // running again.
    if (HasEnded()) ZORThrowError(ZOREngineEnded);
    ZORMaskFloatingPoint();
    if (!ZORHasMemoryReserve()) CompactPool();
    // Comes after the compaction, when memory held only by stale registers has been freed and the
    // reserve can more likely be had again.
    ZORKeepMemoryReserve();
    return *Limits_;
}

void tZOREngineCore::RunScript(tZORSourceText script, tZORVariant* result, iZORDispatch2* context,
                               const char16_t* name, int32_t lineoffset) {
    ZOREnterEngine(
        *this, [&] { Cache_->RunScriptText(script.Take(), result, context, name, lineoffset); });
}

tZORScriptBlock* tZOREngineCore::Compile(tZORSourceText text, const char16_t* name,
                                         int32_t lineoffset, bool isExpression) {
    return ZOREnterEngine(*this, [&] {
        tZORScriptBlock* block = new tZORScriptBlock(this);
        try {
            block->SetName(name);
            block->SetLineOffset(lineoffset);
            // The flag fills both parameters, so a script passes false twice and an expression
            // true twice.
            block->Compile(text.Take(), isExpression, isExpression);
        } catch (...) {
            // Functions compiled before the failure may hold the block, so dropping only this
            // reference would leave it alive. The contexts go first, then the error continues to
            // the caller.
            block->ReleaseContexts();
            block->Release();
            throw;
        }
        // The block leaves with the reference it was created with, which the caller has to
        // release.
        return block;
    });
}

void tZOREngineCore::Run(tZORScriptBlock& block, tZORVariant* result) {
    // The null context selects the global one.
    ZOREnterEngine(*this, [&] { block.Run(result, nullptr); });
}

void tZOREngineCore::EvaluateExpression(const char16_t* expression, tZORVariant* result,
                                        iZORDispatch2* context, const char16_t* name,
                                        int32_t lineoffset) {
    ZOREnterEngine(*this,
                   [&] { Cache_->EvaluateText(expression, result, context, name, lineoffset); });
}
