// Terminfo entries that are not regular files (a FIFO, a device, a link to either, or one
// swapped in while the runner looks): the run never waits on them and falls back as it does
// for an unreadable entry.

#include "tests/e2e/suite_run.hpp"
#include "tests/e2e/terminfo_entry.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* suite = "credential_config_tests";
constexpr const char* term = "tt-e2e";

// A legacy compiled entry with "colors" 8, "setaf" and "setab", and an "sgr0" that differs from
// the built-in MSYS description's, so that each source of colour can be told apart.
std::string compiled_entry() {
    std::vector<std::uint16_t> numbers(14, 0xFFFF);
    numbers[13] = 8; // colors
    return e2e::compiled_terminfo_entry(
        std::string(term) + "|test terminal", numbers,
        {{39, "\x1b[m"}, {359, "\x1b[3%p1%dm"}, {360, "\x1b[4%p1%dm"}});
}

struct TerminfoDir {
    e2e::TempDir dir;
    fs::path entry() const { return dir.path() / "t" / term; }

    TerminfoDir() {
        fs::create_directories(dir.path() / "t");
        std::ofstream(dir.path() / "regular", std::ios::binary) << compiled_entry();
        EXPECT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    }
};

e2e::ProcessRequest coloured_run(const TerminfoDir& terminfo, bool mintty) {
    e2e::Environment environment = {{"TERM", term}, {"TERMINFO", terminfo.dir.path().string()}};
    if (mintty) {
        environment.emplace_back("MSYSCON", "mintty.exe");
    }
    auto request = e2e::suite_request(suite, {"--color", "always", "--test-threads", "1"},
                                      std::move(environment));
    request.timeout = std::chrono::seconds(20);
    return request;
}

constexpr const char* entry_ok = "\x1b[32mok\x1b[m\n";
constexpr const char* builtin_ok = "\x1b[32mok\x1b[0m\n";

TEST(TerminfoFiles, RegularEntryColoursTheReport) {
    const TerminfoDir terminfo;
    fs::create_symlink(terminfo.dir.path() / "regular", terminfo.entry());
    const auto run = e2e::run_request(coloured_run(terminfo, false));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(entry_ok), std::string::npos) << run.out;
}

TEST(TerminfoFiles, EntriesThatAreNotRegularFilesFallBackAtOnce) {
    const std::vector<std::pair<std::string, fs::path>> targets = {
        {"fifo", "fifo"},
        {"link to a fifo", "fifo-link"},
        {"link to a character device", "/dev/zero"},
        {"directory", "."},
    };
    for (const auto& [what, target] : targets) {
        SCOPED_TRACE(what);
        const TerminfoDir terminfo;
        if (what == "fifo") {
            fs::rename(terminfo.dir.path() / "fifo", terminfo.entry());
        } else if (what == "link to a fifo") {
            fs::create_symlink(terminfo.dir.path() / "fifo", terminfo.entry());
        } else if (what == "directory") {
            fs::create_directory(terminfo.entry());
        } else {
            fs::create_symlink(target, terminfo.entry());
        }
        const auto plain = e2e::run_request(coloured_run(terminfo, false));
        EXPECT_EQ(plain.status, 0);
        EXPECT_EQ(plain.out.find('\x1b'), std::string::npos) << plain.out;
        EXPECT_NE(plain.out.find(" ... ok\n"), std::string::npos) << plain.out;

        const auto mintty = e2e::run_request(coloured_run(terminfo, true));
        EXPECT_EQ(mintty.status, 0);
        EXPECT_NE(mintty.out.find(builtin_ok), std::string::npos) << mintty.out;
    }
}

// The entry is a link that another thread keeps pointing at the regular file and at a FIFO,
// so that a check by name and the open that follows it see different files.
TEST(TerminfoFiles, EntrySwappedForAFifoNeverHangsTheRun) {
    const TerminfoDir terminfo;
    const fs::path entry = terminfo.entry();
    const fs::path staging = terminfo.dir.path() / "t" / "staging";
    fs::create_symlink(terminfo.dir.path() / "regular", entry);
    std::atomic<bool> stop{false};
    std::jthread swapper([&] {
        bool fifo = true;
        while (!stop.load()) {
            std::error_code ignored;
            fs::remove(staging, ignored);
            fs::create_symlink(terminfo.dir.path() / (fifo ? "fifo" : "regular"), staging, ignored);
            fs::rename(staging, entry, ignored);
            fifo = !fifo;
        }
    });
    auto request = coloured_run(terminfo, false);
    request.timeout = std::chrono::seconds(5);
    int ended = 0;
    for (int i = 0; i < 200; ++i) {
        const auto result = e2e::run_process(request);
        ASSERT_TRUE(result.has_value()) << result.error();
        if (result->timed_out) {
            break;
        }
        EXPECT_EQ(result->status, 0) << result->err;
        ++ended;
    }
    stop = true;
    EXPECT_EQ(ended, 200) << "a run waited on the swapped entry until it was killed";
}

} // namespace

#endif
