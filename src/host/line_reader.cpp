// The prompt's line readers: libedit on a terminal when it loads, plain standard input otherwise.
#include "line_reader.h"

#include "interrupt_signal.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#if ZOR2_HAVE_LIBEDIT
#include <clocale>
#include <dlfcn.h>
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
// libedit's entry points, loaded when the first terminal prompt starts: runs of scripts then map
// neither the library nor what it links, nor the locale it reads multibyte input in. The
// library stays loaded for the rest of the process.
struct tZORLineEditor {
    decltype(&readline) ReadLine = nullptr;
    decltype(&add_history) AddHistory = nullptr;
};

// Null when the library or one of its entry points is missing.
const tZORLineEditor* LoadLineEditor() {
    static const tZORLineEditor editor = [] {
        tZORLineEditor loaded;
        void* library = dlopen(ZOR2_LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) return loaded;
        loaded.ReadLine = reinterpret_cast<decltype(&readline)>(dlsym(library, "readline"));
        loaded.AddHistory = reinterpret_cast<decltype(&add_history)>(dlsym(library, "add_history"));
        std::setlocale(LC_CTYPE, "");
        return loaded;
    }();
    return editor.ReadLine && editor.AddHistory ? &editor : nullptr;
}

class tZOREditingLineReader final : public tZORLineReader {
public:
    explicit tZOREditingLineReader(const tZORLineEditor& editor) : Editor(editor) {}

    tZORLineRead ReadLine(const char* prompt, std::string& line) override {
        std::fflush(stdout);
        char* read = Editor.ReadLine(prompt);
        const bool interrupted = tZORNoteSigint::Take();
        if (read) {
            line = read;
            std::free(read);
        }
        if (interrupted || !read) std::fputs("\n", stdout);
        if (interrupted) return tZORLineRead::Interrupted;
        return read ? tZORLineRead::Line : tZORLineRead::EndOfInput;
    }

    void AddHistory(const std::string& input) override { Editor.AddHistory(input.c_str()); }

private:
    const tZORLineEditor& Editor;
};
#endif

} // namespace

std::unique_ptr<tZORLineReader> ZORMakeLineReader() {
#if ZOR2_HAVE_LIBEDIT
    if (isatty(STDIN_FILENO))
        if (const tZORLineEditor* editor = LoadLineEditor())
            return std::make_unique<tZOREditingLineReader>(*editor);
#endif
    return std::make_unique<tZORPlainLineReader>();
}
