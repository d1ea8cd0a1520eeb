// Interrupt latency: how long after tZOR::Interrupt a running script stops, for a bare loop, a
// deep recursion, a sort with a script comparator and a long saveStruct. One thread owns the
// engine and runs each case; the main thread interrupts it after a while and the time until
// RunScript has returned is printed.
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/text_streams.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using tClock = std::chrono::steady_clock;

class tDiscardedOutput final : public iZORTextOutput {
public:
    void Write(const tZORStringRef&) override {}
    void Destroy() override { delete this; }
};
iZORTextOutput* OpenDiscardedOutput(const tZORStringRef&, const tZORStringRef&) {
    return new tDiscardedOutput;
}

struct tCase {
    const char* Name;
    const char16_t* Script;
    int RunningMs; // how long it runs before the interrupt
};
constexpr tCase kCases[] = {
    {"while (true) {}", u"while (true) {}", 300},
    {"while (true) {}", u"while (true) {}", 700},
    {"deep recursion",
     u"function grow(n) { return n == 0 ? 1 : grow(n - 1) + grow(n - 1); } grow(60);", 300},
    {"deep recursion",
     u"function grow(n) { return n == 0 ? 1 : grow(n - 1) + grow(n - 1); } grow(60);", 700},
    {"sort with a script comparator", u"big.sort(function(a, b) { return a < b; });", 150},
    {"sort with a script comparator", u"big.sort(function(a, b) { return a < b; });", 400},
    {"saveStruct", u"tree.saveStruct('discarded');", 100},
    {"saveStruct", u"tree.saveStruct('discarded');", 250},
};

// Shared by the two threads: the case the runner has started, and its outcome.
std::atomic<tZOR*> Engine{nullptr};
std::atomic<int> Started{-1};
std::atomic<int> Finished{-1};
std::atomic<bool> Interrupted{false};
tClock::time_point Began, Ended;

void RunCases() {
    auto engine = std::make_unique<tZOR>();
    engine->RunScript(u"var big = [], tree = [];"
                      u"for (var i = 0; i < 1000000; i++) {"
                      u"  big[i] = (i * 7919) % 1000003; tree[i] = [i, 'text', [i, i]]; }");
    Engine = engine.get();
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
        Began = tClock::now();
        Started = i;
        try {
            engine->RunScript(kCases[i].Script);
            Interrupted = false;
        } catch (const eZOR&) {
            Interrupted = engine->WasInterrupted();
        }
        Ended = tClock::now();
        Finished = i;
        while (Started == i) // the main thread has read the outcome
            std::this_thread::yield();
    }
    Engine = nullptr;
}

} // namespace

int main() {
    ZORSetTextStreamHooks(nullptr, OpenDiscardedOutput);
    std::thread runner(RunCases);
    std::printf("%-32s %12s %14s\n", "case", "after (ms)", "latency (ms)");
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
        while (Started != i)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(kCases[i].RunningMs));
        const tClock::time_point requested = tClock::now();
        Engine.load()->Interrupt();
        while (Finished != i)
            std::this_thread::yield();
        const double latency = std::chrono::duration<double, std::milli>(Ended - requested).count();
        if (Interrupted)
            std::printf("%-32s %12d %14.3f\n", kCases[i].Name, kCases[i].RunningMs, latency);
        else // the case ran to its end first: too short a case for this machine
            std::printf("%-32s %12d %14s (ran %.0f ms in all)\n", kCases[i].Name,
                        kCases[i].RunningMs, "not stopped",
                        std::chrono::duration<double, std::milli>(Ended - Began).count());
        Started = -1;
    }
    runner.join();
    return 0;
}
