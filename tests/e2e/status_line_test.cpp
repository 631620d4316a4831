// The live status line under a console report: drawn on a terminal that can erase a line,
// never anywhere else, and erased so completely that the screen ends as without it. The
// terminal is a pseudo-terminal with a described "el"; a small screen model replays its bytes.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"
#include "tests/e2e/terminfo_entry.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* suite = "fixture_progress";
constexpr const char* term = "tt-status";
constexpr std::string_view clear_to_end = "\x1b[K";

// A compiled entry with only "cr", "el" and "cub1": no colours, so the report's bytes are text.
std::string compiled_entry() {
    return e2e::compiled_terminfo_entry(std::string(term) + "|status line test terminal", {},
                                        {{2, "\r"}, {6, clear_to_end}, {14, "\b"}});
}

struct PtyRun {
    std::string bytes; // everything the terminal received
    int status = -1;
    int signal = 0; // the signal that ended the suite, 0 when it exited
};

// What a test does to a run while it reads the terminal: given the suite's process, the
// terminal's controlling side and the bytes so far.
using DuringRun = std::function<void(pid_t child, int master, std::string_view bytes)>;

// Runs the suite with its standard output and error on a fresh pseudo-terminal of the given
// width, and reads the terminal until the suite ends.
PtyRun run_on_terminal(const std::vector<std::string>& arguments, const e2e::Environment& env,
                       unsigned short columns, const DuringRun& during = {}) {
    PtyRun run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 40;
    ::ioctl(master, TIOCSWINSZ, &size);
    const std::string slave_name = ::ptsname(master);

    const std::string program = e2e::sibling_executable(suite).string();
    std::vector<std::string> argv_text{suite};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (const auto& [name, value] : env) {
        env_text.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& e : env_text) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int slave = ::open(slave_name.c_str(), O_RDWR);
        if (slave < 0) {
            ::_exit(127);
        }
        ::ioctl(slave, TIOCSCTTY, 0);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::close(master);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::array<char, 4096> buffer;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                break;
            }
            continue;
        }
        const ssize_t got = ::read(master, buffer.data(), buffer.size());
        if (got <= 0) {
            break; // EIO: the terminal's last user has gone
        }
        run.bytes.append(buffer.data(), static_cast<std::size_t>(got));
        if (during) {
            during(child, master, run.bytes);
        }
    }
    if (run.status == -1) {
        int status = 0;
        ::waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    ::close(master);
    return run;
}

// The screen a terminal shows after the bytes: carriage return, line feed, backspace, "el"
// and printable text; the lines without trailing spaces.
std::string screen_of(std::string_view bytes) {
    std::vector<std::string> rows(1);
    std::size_t row = 0;
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (bytes.substr(i, clear_to_end.size()) == clear_to_end) {
            rows[row].resize(std::min(rows[row].size(), column));
            i += clear_to_end.size() - 1;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            ++row;
            if (row == rows.size()) {
                rows.emplace_back();
            }
        } else if (c == '\b') {
            column = column == 0 ? 0 : column - 1;
        } else {
            if (rows[row].size() <= column) {
                rows[row].resize(column + 1, ' ');
            }
            rows[row][column++] = c;
        }
    }
    std::string screen;
    for (std::string& r : rows) {
        while (!r.empty() && r.back() == ' ') {
            r.pop_back();
        }
        screen += r + "\n";
    }
    return e2e::normalize(screen);
}

class StatusLine : public ::testing::TestWithParam<std::vector<std::string>> {
protected:
    void SetUp() override {
        fs::create_directories(terminfo_.path() / "t");
        std::ofstream(terminfo_.path() / "t" / term, std::ios::binary) << compiled_entry();
    }

    e2e::Environment environment(bool progress) const {
        e2e::Environment env{{"TERM", term},
                             {"TERMINFO", terminfo_.path().string()},
                             {"FIXTURE_PROGRESS_SLOW_MS", "700"}};
        if (!progress) {
            env.emplace_back("TEST_RUNNER_PROGRESS", "0");
        }
        return env;
    }

    e2e::TempDir terminfo_;
};

// One worker keeps the order of lines fixed, so two runs can be compared.
TEST_P(StatusLine, IsShownDuringTheSlowCaseAndLeavesTheScreenAsWithoutIt) {
    const std::vector<std::string> arguments = GetParam();
    const PtyRun with = run_on_terminal(arguments, environment(true), 100);
    const PtyRun without = run_on_terminal(arguments, environment(false), 100);
    EXPECT_EQ(with.status, 101);
    EXPECT_EQ(without.status, 101);
    EXPECT_NE(with.bytes.find(clear_to_end), std::string::npos) << with.bytes;
    EXPECT_NE(with.bytes.find("4/5 done, 1 failed, "), std::string::npos) << with.bytes;
    EXPECT_EQ(without.bytes.find(clear_to_end), std::string::npos) << without.bytes;
    EXPECT_EQ(without.bytes.find(" done, "), std::string::npos) << without.bytes;
    EXPECT_EQ(screen_of(with.bytes), screen_of(without.bytes));
    // What the terminal got apart from the line is the report itself, byte for byte.
    EXPECT_NE(screen_of(with.bytes).find("test result: FAILED. 3 passed; 1 failed; 1 ignored;"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Formats, StatusLine,
                         ::testing::Values(std::vector<std::string>{"--test-threads", "1"},
                                           std::vector<std::string>{"--test-threads", "1", "-q"}));

// Several workers: the line names the case that is still running.
TEST_F(StatusLine, NamesTheCaseStillRunning) {
    const PtyRun with = run_on_terminal({"--test-threads", "4"}, environment(true), 100);
    EXPECT_EQ(with.status, 101);
    EXPECT_NE(with.bytes.find("4/5 done, 1 failed, "), std::string::npos) << with.bytes;
    EXPECT_NE(with.bytes.find("; running: slow_takes_its_time "), std::string::npos) << with.bytes;
    EXPECT_EQ(screen_of(with.bytes).find(" done, "), std::string::npos) << screen_of(with.bytes);
}

// A narrow terminal gets a line that fits: never a wrapped one.
TEST_F(StatusLine, FitsANarrowTerminal) {
    const PtyRun with = run_on_terminal({"--test-threads", "4"}, environment(true), 30);
    for (std::size_t at = with.bytes.find("4/5 done"); at != std::string::npos;
         at = with.bytes.find("4/5 done", at + 1)) {
        const std::size_t end = with.bytes.find_first_of("\r\b\n\x1b", at);
        EXPECT_LE(end - at, 29u) << with.bytes.substr(at, end - at);
    }
}

// A terminal made narrower while the line is shown: the next drawing fits the new width.
TEST_F(StatusLine, FollowsTheTerminalAsItNarrows) {
    bool resized = false;
    std::size_t resized_at = 0;
    const PtyRun with =
        run_on_terminal({"--test-threads", "4"}, environment(true), 100,
                        [&](pid_t, int master, std::string_view bytes) {
                            if (!resized && bytes.find("; running: ") != std::string_view::npos) {
                                winsize size{};
                                size.ws_col = 30;
                                size.ws_row = 40;
                                ::ioctl(master, TIOCSWINSZ, &size);
                                resized = true;
                                resized_at = bytes.size();
                            }
                        });
    ASSERT_TRUE(resized) << with.bytes;
    // After the next erase every drawn line fits 29 columns.
    const std::size_t from = with.bytes.find(clear_to_end, resized_at);
    ASSERT_NE(from, std::string::npos) << with.bytes;
    std::size_t drawn = 0;
    for (std::size_t at = with.bytes.find("4/5 done", from); at != std::string::npos;
         at = with.bytes.find("4/5 done", at + 1)) {
        const std::size_t end = with.bytes.find_first_of("\r\b\n\x1b", at);
        EXPECT_LE(end - at, 29u) << with.bytes.substr(at, end - at);
        ++drawn;
    }
    EXPECT_GT(drawn, 0u) << with.bytes;
}

// Ctrl-C while the line is shown: the line is gone before what the run has is reported, and
// the run ends by the signal.
TEST_F(StatusLine, IsErasedWhenTheRunIsInterrupted) {
    bool interrupted = false;
    const PtyRun with =
        run_on_terminal({"--test-threads", "4"}, environment(true), 100,
                        [&](pid_t child, int, std::string_view bytes) {
                            if (!interrupted && bytes.find(" done, ") != std::string_view::npos) {
                                ::kill(-child, SIGINT);
                                interrupted = true;
                            }
                        });
    ASSERT_TRUE(interrupted) << with.bytes;
    EXPECT_EQ(with.signal, SIGINT);
    const std::string screen = screen_of(with.bytes);
    EXPECT_EQ(screen.find(" done, "), std::string::npos) << screen;
    EXPECT_NE(screen.find("\ntest result: INTERRUPTED. "), std::string::npos) << screen;
}

// A case that crashes while the line is shown: the crash's report starts on a line of its
// own, and the line is gone from the screen.
TEST_F(StatusLine, IsErasedBeforeACrashIsReported) {
    e2e::Environment env = environment(true);
    env.emplace_back("FIXTURE_PROGRESS_CRASH", "1");
    const PtyRun with = run_on_terminal({"--test-threads", "4"}, env, 100);
    EXPECT_NE(with.bytes.find(" done, "), std::string::npos) << with.bytes;
    const std::string screen = screen_of(with.bytes);
    EXPECT_NE(screen.find("\nerror: test 'slow_takes_its_time' crashed: abort (SIGABRT)\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find(" done, "), std::string::npos) << screen;
}

// Where it would not belong the line is never written: the bytes are those of a run with the
// variable at 0.
TEST(StatusLineAbsent, FromAPipeAndFromMachineFormats) {
    const e2e::Environment env{{"TERM", "xterm"}, {"FIXTURE_PROGRESS_SLOW_MS", "400"}};
    e2e::Environment off = env;
    off.emplace_back("TEST_RUNNER_PROGRESS", "0");
    const e2e::Run piped = e2e::run_suite(suite, {"--test-threads", "1"}, env);
    const e2e::Run piped_off = e2e::run_suite(suite, {"--test-threads", "1"}, off);
    EXPECT_EQ(piped.out, piped_off.out);
    EXPECT_EQ(piped.out.find(" done, "), std::string::npos);
}

TEST_F(StatusLine, IsNotDrawnForJsonNoCaptureOrTheVariableAtZero) {
    e2e::Environment env = environment(true);
    env.emplace_back("TEST_RUNNER_DEV_CHANNEL", "1");
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"--format", "json", "-Z", "unstable-options"},
                                               {"--format", "junit", "-Z", "unstable-options"},
                                               {"--no-capture"}}) {
        const PtyRun run = run_on_terminal(arguments, env, 100);
        EXPECT_EQ(run.bytes.find(clear_to_end), std::string::npos) << arguments[0];
        EXPECT_EQ(run.bytes.find(" done, "), std::string::npos) << arguments[0];
    }
    const PtyRun off = run_on_terminal({}, environment(false), 100);
    EXPECT_EQ(off.bytes.find(clear_to_end), std::string::npos);
}

} // namespace

#endif
