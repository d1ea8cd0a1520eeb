// libFuzzer harness: arbitrary bytes, decoded leniently as UTF-8, compiled and run as a script
// on a fresh engine with an execution budget, so every input ends.
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Steps (activations and backward jumps) bound the run, not the work one step may do: enough
// to build a chain of 50,000 objects and let it go. Building a string or evaluating a text
// costs time in its length, so a loop that grows one can cost time in the square of the steps:
// the harness is run with a per-input timeout that allows for it.
constexpr int64_t kStepsPerInput = 200000;

} // namespace

// Errors of the script are expected; crashes, hangs, leaks and sanitizer reports are not.
// The engine's tear-down frees what the run left, cycles included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text =
        ZORDecodeUtf8Lenient(std::string_view(reinterpret_cast<const char*>(data), size));
    tZOR engine;
    engine.SetExecutionBudget(kStepsPerInput);
    try {
        engine.RunScript(text.c_str());
    } catch (const eZOR&) {
    }
    return 0;
}
