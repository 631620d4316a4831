// Checks of what code writes, as real suites write them: descriptor 1 or 2 pointed at a pipe
// (dup2, an EXPECT_WRITE-style helper, close and dup) or GoogleTest's CaptureStdout, and code
// that writes through printf, std::cout, fwrite or write. Built on the real GoogleTest and on
// this runner; every case passes on both.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#ifdef _WIN32
// The C runtime's names for the same calls, as Windows suites write them.
#include <fcntl.h>
#include <io.h>
// _pipe also wants a buffer size and a mode. Binary mode keeps the runtime from turning "\n" into
// "\r\n", so the same expected texts hold on both platforms.
#define pipe(ends) _pipe(ends, 65536, _O_BINARY)
#define dup _dup
#define dup2 _dup2
#define close _close
// As a plain name macro this also renames OutputRedirect::read and its callers; declaration and
// uses change alike, so they still match.
#define read _read
#define write _write
#else
#include <unistd.h>
#endif

namespace {

// Points a descriptor at a pipe until read() puts it back and returns what reached the pipe,
// as a formatting library's output checks do.
class OutputRedirect {
public:
    explicit OutputRedirect(FILE* stream) : stream_(stream), descriptor_(fileno(stream)) {
        // Text buffered before the redirect belongs to the old target; without this flush it would
        // turn up in the pipe.
        std::fflush(stream_);
        original_ = dup(descriptor_);
        // Checked before dup2, so the descriptor still has its old target when perror reports the
        // problem.
        if (pipe(ends_) != 0 || original_ < 0) {
            std::perror("OutputRedirect");
            std::abort();
        }
        dup2(ends_[1], descriptor_);
        // The descriptor itself is now the remaining write end. A spare one left open would keep
        // read() from ever seeing end of file.
        close(ends_[1]);
    }
    OutputRedirect(const OutputRedirect&) = delete;
    OutputRedirect& operator=(const OutputRedirect&) = delete;
    // Covers a statement that leaves early by an exception: the stream goes back even if read()
    // was not reached. After read(), original_ is -1 and the restore is skipped.
    ~OutputRedirect() {
        if (original_ >= 0) {
            restore();
        }
        close(ends_[0]);
    }

    // Restoring comes first because it closes the pipe's write end, which is what ends the loop.
    // Nothing drains the pipe while the statement runs, so the output has to fit the pipe's
    // buffer. Call it once per object, since the saved descriptor is used up.
    std::string read() {
        restore();
        std::string bytes;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(ends_[0], chunk, sizeof chunk);
            // A signal interrupted the call before any bytes came; try again.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // Zero is end of file. An error also ends the loop, with the bytes collected so far.
            if (got <= 0) {
                return bytes;
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    void restore() {
        // Must precede dup2, or text still in the stream's buffer would go to the original target
        // and be missing from the result.
        std::fflush(stream_);
        dup2(original_, descriptor_);
        close(original_);
        // Tells the destructor that the descriptor is already back.
        original_ = -1;
    }

    FILE* stream_;
    int descriptor_;
    int original_ = -1;
    int ends_[2] = {-1, -1};
};

// The check that suites build on the helper: the statement's output to the stream equals the
// expected text.
#define EXPECT_WRITE(stream, statement, expected)                                                  \
    do {                                                                                           \
        OutputRedirect redirect_(stream);                                                          \
        statement;                                                                                 \
        EXPECT_EQ(redirect_.read(), expected);                                                     \
    } while (false)

// Goes around the stdio buffers, so callers flush first if order matters. It returns void because
// ASSERT_EQ returns from the function on failure; a short write counts as one.
void write_all(int descriptor, const char* text) {
    const auto length = static_cast<unsigned>(std::strlen(text));
    const long long written = write(descriptor, text, length);
    ASSERT_EQ(written, static_cast<long long>(length));
}

// Code under test that prints through every way at once.
void print_everything() {
    std::printf("printf %d\n", 1);
    std::cout << "cout " << 2 << '\n' << std::flush;
    std::fwrite("fwrite\n", 1, 7, stdout);
    std::puts("puts");
    // The raw write below skips stdout's buffer; without this flush "write" could arrive ahead of
    // the earlier lines.
    std::fflush(stdout);
    write_all(1, "write\n");
}

} // namespace

TEST(Redirected, PrintfReachesThePipe) {
    EXPECT_WRITE(stdout, std::printf("%s %d\n", "value", 42), "value 42\n");
}

TEST(Redirected, CoutReachesThePipe) {
    EXPECT_WRITE(stdout, std::cout << "streamed " << 7 << std::endl, "streamed 7\n");
}

TEST(Redirected, RawWriteReachesThePipe) { EXPECT_WRITE(stdout, write_all(1, "raw\n"), "raw\n"); }

TEST(Redirected, EveryWayInOrder) {
    EXPECT_WRITE(stdout, print_everything(), "printf 1\ncout 2\nfwrite\nputs\nwrite\n");
}

TEST(Redirected, StderrReachesItsPipe) {
    EXPECT_WRITE(stderr, std::fprintf(stderr, "fprintf %s\n", "err"), "fprintf err\n");
    EXPECT_WRITE(stderr, std::cerr << "cerr\n", "cerr\n");
    EXPECT_WRITE(stderr, std::fputs("fputs\n", stderr), "fputs\n");
    // The comma expression sets errno right before perror reads it, and its outer parentheses keep
    // it a single macro argument.
    EXPECT_WRITE(stderr, (errno = ENOENT, std::perror("perror")),
                 std::string("perror: ") + std::strerror(ENOENT) + "\n");
}

TEST(Redirected, OnlyTheMovedStreamIsTaken) {
    // Used without the macro so that writes to both streams fall inside one redirect.
    OutputRedirect redirect(stdout);
    std::fprintf(stderr, "%s", "");
    std::cerr << "";
    std::printf("only stdout\n");
    EXPECT_EQ(redirect.read(), "only stdout\n");
}

TEST(Redirected, AfterTheRestoreNothingMoreArrives) {
    OutputRedirect redirect(stdout);
    std::printf("inside\n");
    const std::string inside = redirect.read();
    std::printf("%s", "");
    EXPECT_EQ(inside, "inside\n");
}

TEST(Redirected, ThreadsOfTheCaseWriteThere) {
    EXPECT_WRITE(
        stdout,
        {
            std::thread writer([] {
                std::printf("from a thread\n");
                // Flushed in the thread, and joined before read() runs, so the text is in the pipe
                // by the time it is collected.
                std::fflush(stdout);
            });
            writer.join();
        },
        "from a thread\n");
}

TEST(Redirected, ClosedAndDuplicatedIntoPlace) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::fflush(stdout);
    const int saved = dup(1);
    close(1);
    // dup returns the lowest free descriptor. With 0 open and 1 just closed that is 1, which the
    // assertion confirms.
    ASSERT_EQ(dup(ends[1]), 1);
    close(ends[1]);
    std::printf("through dup\n");
    std::fflush(stdout);
    // Closes the last write end, so the read below cannot wait for more than what was printed.
    close(1);
    ASSERT_EQ(dup(saved), 1);
    close(saved);
    char bytes[64] = {};
    const ssize_t got = read(ends[0], bytes, sizeof bytes - 1);
    close(ends[0]);
    EXPECT_EQ(std::string(bytes, got > 0 ? static_cast<std::size_t>(got) : 0), "through dup\n");
}

TEST(Captured, StdoutTakesEveryWay) {
    testing::internal::CaptureStdout();
    print_everything();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "printf 1\ncout 2\nfwrite\nputs\nwrite\n");
}

TEST(Captured, StderrTakesEveryWay) {
    testing::internal::CaptureStderr();
    std::fprintf(stderr, "fprintf\n");
    std::cerr << "cerr\n";
    write_all(2, "write\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fprintf\ncerr\nwrite\n");
}

TEST(Captured, StdoutAndStderrApart) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::printf("out\n");
    std::fprintf(stderr, "err\n");
    const std::string err = testing::internal::GetCapturedStderr();
    // Each stream has a capture of its own, so ending one leaves the other running.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "out\n");
    EXPECT_EQ(err, "err\n");
}

TEST(Captured, OneAfterAnother) {
    testing::internal::CaptureStdout();
    std::printf("first\n");
    const std::string first = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    std::cout << "second\n";
    const std::string second = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first, "first\n");
    EXPECT_EQ(second, "second\n");
}

TEST(Captured, NothingWrittenIsEmpty) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Captured, ARedirectInsideTheCapture) {
    testing::internal::CaptureStdout();
    std::printf("before\n");
    // The redirect saves the capture's target, not the original one, and puts that back. So
    // "inner" goes to the pipe alone and "after" lands in the capture again.
    EXPECT_WRITE(stdout, std::printf("inner\n"), "inner\n");
    std::printf("after\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "before\nafter\n");
}
