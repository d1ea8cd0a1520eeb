// libFuzzer harness: arbitrary bytes, decoded leniently as UTF-8, through the whole compiler.
#include "compiler/script_block.h"
#include "engine/engine_access.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Nothing is run, but releasing the compiled classes calls the "finalize" methods a script may
// define in them: the budget makes such code end.
constexpr int64_t StepsPerInput = 20000;

} // namespace

// The first byte chooses the mode (script, expression, expression with a result); the rest is
// the text. Compile errors are expected; crashes, hangs, leaks and sanitizer reports are not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::u16string text =
        ZORDecodeUtf8Lenient(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const bool expression = (data[0] & 1) != 0;
    const bool wantResult = (data[0] & 2) != 0;
    // A fresh engine per input keeps runs independent ("@set" variables live in the engine).
    tZOR engine;
    engine.SetExecutionBudget(StepsPerInput);
    tZORScriptBlock* block = new tZORScriptBlock(&tZOREngineAccess::Core(engine));
    try {
        block->Compile(text.c_str(), expression, wantResult);
    } catch (const eZOR&) {
    }
    block->ReleaseContexts();
    block->Release();
    return 0;
}
