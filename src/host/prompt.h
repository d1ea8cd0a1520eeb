// The interactive prompt: reads inputs line by line, runs them, shows values and errors.
#pragma once

#include <zor2/engine.h>

// Runs inputs until the end of input. An input goes on over several lines while a bracket,
// string or comment is open. An expression's value is written in its text form (nothing for
// void); statements run as a script. An error is reported and the prompt goes on; diagnostics
// name the source "<prompt>" and count the lines the prompt has read. Ctrl-C interrupts the
// input that runs, or drops the input being typed. Answers the exit status: 0, or the status
// System.exit gave.
[[nodiscard]] int ZORRunPrompt(tZOR& engine);
