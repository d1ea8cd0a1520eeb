// Ctrl-C for the console host: SIGINT interrupts the engine's running script.
#pragma once

class tZOR;

// While the scope lives, SIGINT asks the engine to stop its script (tZOR::Interrupt), which then
// ends with an error reported as any other; the previous handling comes back afterwards.
class tZORInterruptOnSigint {
public:
    explicit tZORInterruptOnSigint(tZOR& engine);
    ~tZORInterruptOnSigint();
    tZORInterruptOnSigint(const tZORInterruptOnSigint&) = delete;
    tZORInterruptOnSigint& operator=(const tZORInterruptOnSigint&) = delete;
};

// While the scope lives, SIGINT is only noted, and a read it interrupts fails (EINTR): Ctrl-C
// while the prompt reads a line. A tZORInterruptOnSigint made meanwhile takes SIGINT over.
class tZORNoteSigint {
public:
    tZORNoteSigint();
    ~tZORNoteSigint();
    tZORNoteSigint(const tZORNoteSigint&) = delete;
    tZORNoteSigint& operator=(const tZORNoteSigint&) = delete;

    // Whether SIGINT came since the last call.
    static bool Take();
};

// The exit status of a run an interrupt ended, as shells expect of a program stopped by SIGINT.
inline constexpr int ZOR_INTERRUPTED_EXIT_STATUS = 130;
