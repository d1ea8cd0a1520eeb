// SIGINT to tZOR::Interrupt, which only stores an atomic flag and so may run in a handler.
#include "interrupt_signal.h"

#include <zor2/engine.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<tZOR*> Target{nullptr};
struct sigaction Previous;
volatile std::sig_atomic_t Noted = 0;
struct sigaction PreviousToNoting;

void OnSigint(int) {
    if (tZOR* engine = Target.load()) engine->Interrupt();
}

void NoteSigint(int) {
    Noted = 1;
}

} // namespace

tZORNoteSigint::tZORNoteSigint() {
    struct sigaction action {};
    action.sa_handler = NoteSigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: the read that waits for a key fails
    sigaction(SIGINT, &action, &PreviousToNoting);
}

tZORNoteSigint::~tZORNoteSigint() {
    sigaction(SIGINT, &PreviousToNoting, nullptr);
}

bool tZORNoteSigint::Take() {
    const bool noted = Noted != 0;
    Noted = 0;
    return noted;
}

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
