// The prompt on a terminal: the program runs on a pseudo-terminal with no argument, as a user
// starts it, and answers what is typed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PromptTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        Child_ = forkpty(&Terminal_, nullptr, nullptr, nullptr);
        ASSERT_GE(Child_, 0);
        if (Child_ == 0) {
            setenv("TERM", "dumb", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("ZOR2_LANG");
            execl(ZOR2_BINARY, "zor2", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    void TearDown() override {
        if (Child_ > 0 && !Reaped_) {
            kill(Child_, SIGKILL);
            waitpid(Child_, nullptr, 0);
        }
        if (Terminal_ >= 0) close(Terminal_);
    }

    void Type(const std::string& text) {
        ASSERT_EQ(write(Terminal_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Reads what the program shows until `wanted` appears (true) or the time passes (false).
    bool ShowsWithin(const std::string& wanted,
                     std::chrono::milliseconds time = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + time;
        while (Shown_.find(wanted, Seen_) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{Terminal_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t got = read(Terminal_, buffer, sizeof buffer);
            if (got <= 0) return false;
            Shown_.append(buffer, static_cast<size_t>(got));
        }
        Seen_ = Shown_.find(wanted, Seen_) + wanted.size();
        return true;
    }

    // The exit status once the program ends; -1 when it has not ended within `seconds`.
    int ExitStatus(int seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(Child_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            char buffer[4096];
            pollfd ready{Terminal_, POLLIN, 0};
            if (poll(&ready, 1, 10) > 0 && read(Terminal_, buffer, sizeof buffer) > 0)
                continue; // drain what it shows meanwhile
        }
        Reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Types end of input until the program ends, and answers its exit status (-1 when it does
    // not end). The line editor switches the terminal to reading keys one by one after it has
    // shown the prompt, and the switch discards a key typed just before it, so a lost key is
    // typed again.
    int EndInputAndExitStatus() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (write(Terminal_, "\x04", 1) != 1) break;
            const int status = ExitStatus(1);
            if (status != -1 || Reaped_) return status;
        }
        return ExitStatus();
    }

    // Types Ctrl-C at the prompt until a fresh prompt shows. A Ctrl-C typed while the line
    // editor switches the terminal's mode is noted before the editor waits for a key, so the
    // wait goes on; the next Ctrl-C ends it.
    bool CtrlCShowsAFreshPrompt() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Type("\x03");
            if (ShowsWithin("> ", std::chrono::seconds(1))) return true;
        }
        return false;
    }

    std::string Shown() const { return Shown_; }

private:
    int Terminal_ = -1;
    pid_t Child_ = -1;
    bool Reaped_ = false;
    std::string Shown_;
    size_t Seen_ = 0;
};

TEST_F(PromptTerminal, ValuesMultiLineClassesAndErrorsThenEndOfInputExitsZero) {
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    Type("20 + 22\n");
    ASSERT_TRUE(ShowsWithin("42")) << Shown();
    // One line at a time, each once its prompt is shown: a line typed ahead could reach the
    // line editor while it switches the terminal's mode, and be read twice or not at all.
    Type("class Counter {\n");
    ASSERT_TRUE(ShowsWithin("... ")) << Shown();
    Type("  var n = 0;\n");
    ASSERT_TRUE(ShowsWithin("... ")) << Shown();
    Type("  function up() { return ++n; }\n");
    ASSERT_TRUE(ShowsWithin("... ")) << Shown();
    Type("}\n");
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    Type("var c = new Counter();\n");
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    Type("c.up() + c.up() * 10\n");
    ASSERT_TRUE(ShowsWithin("21")) << Shown();
    Type("nosuch\n");
    ASSERT_TRUE(ShowsWithin("\"nosuch\"")) << Shown();
    Type("\"still \" + \"going\"\n");
    ASSERT_TRUE(ShowsWithin("still going")) << Shown();
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    EXPECT_EQ(EndInputAndExitStatus(), 0) << Shown();
}

// Ctrl-C interrupts the input that runs and the prompt goes on; at the prompt it drops the line
// being typed and shows a fresh prompt.
TEST_F(PromptTerminal, CtrlCInterruptsTheRunningInputOrDropsTheLine) {
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    Type("Debug.message('loop' + 'ing'); for (;;) {}\n");
    ASSERT_TRUE(ShowsWithin("looping")) << Shown(); // printed, so the loop runs
    Type("\x03");
    ASSERT_TRUE(ShowsWithin("スクリプトの実行が中断されました")) << Shown();
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    ASSERT_TRUE(CtrlCShowsAFreshPrompt()) << Shown();
    Type("var dropped = 1");
    ASSERT_TRUE(ShowsWithin("dropped = 1")) << Shown(); // echoed: the line editor has it
    Type("\x03");
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    Type("typeof global.dropped\n");
    ASSERT_TRUE(ShowsWithin("undefined")) << Shown();
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    EXPECT_EQ(EndInputAndExitStatus(), 0) << Shown();
}

TEST_F(PromptTerminal, SystemExitEndsThePromptWithItsStatus) {
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    Type("System.exit(5);\n");
    EXPECT_EQ(ExitStatus(), 5) << Shown();
}

} // namespace
