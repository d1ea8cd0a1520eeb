// Stopping runaway scripts: an execution budget that ends a script after a number of steps, a
// memory cap, and an interrupt sent from another thread while a script runs.
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/messages.h>
#include <zor2/text.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

int main() {
    ZORSetMessageLanguage(tZORMessageLanguage::English);
    tZOR engine;

    // Every call and every loop iteration costs one step.
    engine.SetExecutionBudget(10000);
    try {
        engine.RunScript(u"var n = 0; while (true) n++;");
    } catch (const eZORError& error) {
        std::printf("budget: %s\n", ZOREncodeUtf8(error.GetMessageText().Text()).c_str());
    }
    engine.SetExecutionBudget(0); // no budget

    // Past the cap an allocation fails as when memory runs out: a script may catch that, and
    // what it lets go of is back for it.
    engine.SetMemoryLimit(4 << 20);
    engine.RunScript(u"var rows = [], failure;\n"
                     u"try { for (;;) rows.add('row ' + rows.count); }\n"
                     u"catch (e) { rows = void; failure = e.message; }\n"
                     u"var again = [1, 2, 3].join('-');");
    tZORVariant failure;
    engine.EvaluateExpression(u"failure + ', then ' + again", &failure);
    std::printf("memory: %s\n", ZOREncodeUtf8(failure.ToString().Text()).c_str());
    engine.SetMemoryLimit(0); // no cap

    // Interrupt is the one call another thread may make; the script stops at its next step. A
    // request while no script runs stops nothing, so the watchdog repeats it until the run ends.
    std::atomic<bool> finished = false;
    std::thread watchdog([&engine, &finished] {
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            engine.Interrupt();
        }
    });
    try {
        engine.RunScript(u"for (;;) {}");
    } catch (const eZORError& error) {
        std::printf("interrupt: %s (interrupted: %s)\n",
                    ZOREncodeUtf8(error.GetMessageText().Text()).c_str(),
                    engine.WasInterrupted() ? "yes" : "no");
    }
    finished = true;
    watchdog.join();

    return 0;
}
