// The prompt's line readers: libedit on a terminal, plain standard input otherwise.
#include "line_reader.h"

#include "interrupt_signal.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#if ZOR2_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace {

class tZORPlainLineReader final : public tZORLineReader {
public:
    tZORLineRead ReadLine(const char* prompt, std::string& line) override {
        std::fflush(stdout);
        std::fputs(prompt, stderr);
        line.clear();
        int c;
        while ((c = std::getchar()) != EOF && c != '\n')
            line += static_cast<char>(c);
        if (c == EOF && tZORNoteSigint::Take()) {
            std::clearerr(stdin); // the read failed; the next one waits again
            std::fputs("\n", stderr);
            return tZORLineRead::Interrupted;
        }
        if (c == EOF && line.empty()) {
            std::fputs("\n", stderr);
            return tZORLineRead::EndOfInput;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return tZORLineRead::Line;
    }

    void AddHistory(const std::string&) override {}
};

#if ZOR2_HAVE_LIBEDIT
class tZOREditingLineReader final : public tZORLineReader {
public:
    tZORLineRead ReadLine(const char* prompt, std::string& line) override {
        std::fflush(stdout);
        char* read = readline(prompt);
        const bool interrupted = tZORNoteSigint::Take();
        if (read) {
            line = read;
            std::free(read);
        }
        if (interrupted || !read) std::fputs("\n", stdout);
        if (interrupted) return tZORLineRead::Interrupted;
        return read ? tZORLineRead::Line : tZORLineRead::EndOfInput;
    }

    void AddHistory(const std::string& input) override { add_history(input.c_str()); }
};
#endif

} // namespace

std::unique_ptr<tZORLineReader> ZORMakeLineReader() {
#if ZOR2_HAVE_LIBEDIT
    if (isatty(STDIN_FILENO)) return std::make_unique<tZOREditingLineReader>();
#endif
    return std::make_unique<tZORPlainLineReader>();
}
