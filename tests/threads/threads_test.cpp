// Engines on separate threads at the same time: each thread runs engines of its own through a
// mixed workload, hands values between its two engines, and one engine is interrupted from a
// watchdog thread. Run under ThreadSanitizer by `make test-tsan`, where no race may show.
#include "engine/engine_test_support.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Strings, arrays, sorting, dictionaries, classes, exceptions, dates, eval and formatting.
constexpr const char16_t* kWorkload = uR"(
var text = ""; for (var i = 0; i < 300; i++) text += "w" + i + ",";
var pieces = text.split(",");
var upper = text.toUpperCase().substring(0, 5);
var list = []; for (var i = 0; i < 500; i++) list.add(i * 7 % 101);
list.sort();
var dict = %[]; for (var i = 0; i < 300; i++) dict["k" + i] = i * 2;
var copy = %[]; (Dictionary.assign incontextof copy)(dict);
class Point { var x; var y; function Point(a, b) { x = a; y = b; } function sum() { return x + y; } }
var total = 0; for (var i = 0; i < 300; i++) total += (new Point(i, 1)).sum();
var caught = 0;
for (var i = 0; i < 50; i++) { try { throw new Exception("e" + i); } catch (e) { if (e.message == "e" + i) caught++; } }
for (var i = 0; i < 20; i++) { try { var none; none.member = 1; } catch (e) { caught++; } }
var date = new Date(2020, 1, 29, 12, 30, 0); date.setDate(date.getDate() + 1);
var evaluated = ("6 * 7")!;
var formatted = "%05d|%s".sprintf(42, "ok");
function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }
var deep = depth(3000);
var result = [pieces.count, upper, list[0], list[499], copy["k299"], total, caught,
    date.getMonth() + 1, date.getDate(), evaluated, formatted, deep].join(" ");
)";
constexpr const char* kExpected = "301 W0,W1 0 100 598 45150 70 3 1 42 00042|ok 3000";

// Seconds each thread keeps running the workload; `make test-tsan` asks for more.
int WorkloadSeconds() {
    const char* seconds = std::getenv("ZOR2_THREAD_TEST_SECONDS");
    return seconds ? std::atoi(seconds) : 1;
}

// What one thread saw: runs completed and the first wrong answer or error, if any.
struct tThreadReport {
    int Runs = 0;
    std::string Fault;
};

// Runs the workload in one engine until the time is up; after each run a second engine of the
// same thread is handed the first one's result string and sorted array and reads them.
void RunWorkload(tThreadReport& report, std::chrono::steady_clock::time_point until) {
    auto engine = std::make_unique<tZOR>();
    auto other = std::make_unique<tZOR>();
    try {
        while (std::chrono::steady_clock::now() < until && report.Fault.empty()) {
            engine->RunScript(kWorkload);
            const std::string result = ZORTestEvaluate(*engine, u"result");
            tZORVariant value, list;
            iZORDispatch2* global = engine->GetGlobal();
            ZORThrowFromResult(global->MemberGet(0, u"result", nullptr, &value, global));
            ZORThrowFromResult(global->MemberGet(0, u"list", nullptr, &list, global));
            iZORDispatch2* otherGlobal = other->GetGlobal();
            ZORThrowFromResult(
                otherGlobal->MemberSet(ZOR_MF_CREATE, u"handed", nullptr, &value, otherGlobal));
            ZORThrowFromResult(
                otherGlobal->MemberSet(ZOR_MF_CREATE, u"handedList", nullptr, &list, otherGlobal));
            const std::string read =
                ZORTestEvaluate(*other, u"handed.length + ' ' + handedList[499]");
            if (result != kExpected)
                report.Fault = "result " + result;
            else if (read != "49 100")
                report.Fault = "handed over " + read;
            ++report.Runs;
        }
    } catch (const eZOR& e) {
        report.Fault = "error " + ZOREncodeUtf8(e.GetMessageText().Text());
    }
    other.reset();
    engine.reset();
}

TEST(tThreads, EightEnginesOnEightThreadsAndAnInterruptedOne) {
    constexpr int kThreads = 8;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(WorkloadSeconds());
    std::vector<tThreadReport> reports(kThreads);
    std::vector<std::thread> threads;
    for (tThreadReport& report : reports)
        threads.emplace_back(RunWorkload, std::ref(report), until);

    // A ninth engine loops for ever until a watchdog thread interrupts it, then works on.
    auto looping = std::make_unique<tZOR>();
    std::atomic<bool> stopped{false};
    std::thread watchdog([&] {
        while (!stopped.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            looping->Interrupt();
        }
    });
    std::string message = "no error";
    try {
        looping->RunScript(u"var n = 0; try { while (true) n++; } catch (e) { n = -1; }");
    } catch (const eZORScriptError& e) {
        message = ZOREncodeUtf8(e.GetMessageText().Text());
    }
    stopped = true;
    watchdog.join();
    EXPECT_EQ(message, ZOREncodeUtf8(ZORMessageText(ZORScriptInterrupted)));
    looping->RunScript(kWorkload);
    EXPECT_EQ(ZORTestEvaluate(*looping, u"result"), kExpected);

    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(reports[i].Fault, "") << "thread " << i;
        EXPECT_GT(reports[i].Runs, 0) << "thread " << i;
    }
}

} // namespace
