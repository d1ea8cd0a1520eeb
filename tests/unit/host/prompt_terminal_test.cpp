// The prompt on a terminal: the program runs on a pseudo-terminal with no argument, as a user
// starts it, and answers what is typed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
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

    // True once the line editor reads the terminal key by key (or false when it does not within
    // five seconds). The editor switches the terminal back to lines while an input runs and to
    // keys again at the next prompt; a key typed during the switch is lost or read twice, so
    // keys are typed only once the switch is done.
    bool ReadsKeyByKey() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        termios mode{};
        while (tcgetattr(Terminal_, &mode) == 0 && (mode.c_lflag & ICANON) != 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            usleep(1000);
        }
        return true;
    }

    // Types `keys` at the prompt once the line editor waits for them.
    void TypeAtPrompt(const std::string& keys) {
        ASSERT_TRUE(ReadsKeyByKey()) << Shown();
        Type(keys);
    }

    // Types Ctrl-C at the prompt until a fresh prompt shows. The editor reads keys one by one
    // a moment before it waits for the first; a Ctrl-C in that moment is noted, the wait goes
    // on, and the next Ctrl-C ends it.
    bool CtrlCShowsAFreshPrompt() {
        if (!ReadsKeyByKey()) return false;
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
    TypeAtPrompt("20 + 22\n");
    ASSERT_TRUE(ShowsWithin("42")) << Shown();
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("class Counter {\n");
    ASSERT_TRUE(ShowsWithin("... ")) << Shown();
    TypeAtPrompt("  var n = 0;\n");
    ASSERT_TRUE(ShowsWithin("... ")) << Shown();
    TypeAtPrompt("  function up() { return ++n; }\n");
    ASSERT_TRUE(ShowsWithin("... ")) << Shown();
    TypeAtPrompt("}\n");
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("var c = new Counter();\n");
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("c.up() + c.up() * 10\n");
    ASSERT_TRUE(ShowsWithin("21")) << Shown();
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("nosuch\n");
    ASSERT_TRUE(ShowsWithin("\"nosuch\"")) << Shown();
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("\"still \" + \"going\"\n");
    ASSERT_TRUE(ShowsWithin("still going")) << Shown();
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("\x04");
    EXPECT_EQ(ExitStatus(), 0) << Shown();
}

// Ctrl-C interrupts the input that runs and the prompt goes on; at the prompt it drops the line
// being typed and shows a fresh prompt.
TEST_F(PromptTerminal, CtrlCInterruptsTheRunningInputOrDropsTheLine) {
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("Debug.message('loop' + 'ing'); for (;;) {}\n");
    ASSERT_TRUE(ShowsWithin("looping")) << Shown(); // printed, so the loop runs
    Type("\x03");
    ASSERT_TRUE(ShowsWithin("スクリプトの実行が中断されました")) << Shown();
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    ASSERT_TRUE(CtrlCShowsAFreshPrompt()) << Shown();
    TypeAtPrompt("var dropped = 1");
    ASSERT_TRUE(ShowsWithin("dropped = 1")) << Shown(); // echoed: the line editor has it
    Type("\x03");
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("typeof global.dropped\n");
    ASSERT_TRUE(ShowsWithin("undefined")) << Shown();
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("\x04");
    EXPECT_EQ(ExitStatus(), 0) << Shown();
}

TEST_F(PromptTerminal, SystemExitEndsThePromptWithItsStatus) {
    ASSERT_TRUE(ShowsWithin("> ")) << Shown();
    TypeAtPrompt("System.exit(5);\n");
    EXPECT_EQ(ExitStatus(), 5) << Shown();
}

} // namespace
