// SIGINT to tZOR::Interrupt, which only stores an atomic flag and so may run in a handler.
#include "interrupt_signal.h"

#include <zor2/engine.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<tZOR*> Target{nullptr};
struct sigaction Previous;

void OnSigint(int) {
    if (tZOR* engine = Target.load()) engine->Interrupt();
}

} // namespace

tZORInterruptOnSigint::tZORInterruptOnSigint(tZOR& engine) {
    static_assert(std::atomic<tZOR*>::is_always_lock_free, "used in a signal handler");
    Target.store(&engine);
    struct sigaction action {};
    action.sa_handler = OnSigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &Previous);
}

tZORInterruptOnSigint::~tZORInterruptOnSigint() {
    sigaction(SIGINT, &Previous, nullptr);
    Target.store(nullptr);
}
