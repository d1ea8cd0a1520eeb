// Reading the prompt's input lines: with line editing and history on a terminal when the
// program was built with libedit, else plain lines from standard input.
#pragma once

#include <memory>
#include <string>

// What reading a line gave: a line, the end of input, or Ctrl-C (the line is dropped).
enum class tZORLineRead { Line, EndOfInput, Interrupted };

// Readers run inside a tZORNoteSigint scope, which makes Ctrl-C end the read.
class tZORLineReader {
public:
    virtual ~tZORLineReader() = default;
    // The next line without its line end, after showing the prompt.
    [[nodiscard]] virtual tZORLineRead ReadLine(const char* prompt, std::string& line) = 0;
    // Remembers a finished input for the history, when there is one.
    virtual void AddHistory(const std::string& input) = 0;
};

// Line editing when standard input is a terminal and libedit is built in; plain reading, the
// prompt written to standard error, otherwise.
[[nodiscard]] std::unique_ptr<tZORLineReader> ZORMakeLineReader();
