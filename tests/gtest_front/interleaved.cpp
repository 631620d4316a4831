// Cases that print straight to standard output and standard error, and one that ends its
// worker process, so that the report's lines, the cases' own text and the report host's lines on
// standard error can be checked in the order a terminal shows them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Both streams, each pushed at once: without capture they are the terminal's.
void say(const char* out, const char* err) {
    std::fputs(out, stdout);
    std::fflush(stdout);
    std::fputs(err, stderr);
    std::fflush(stderr);
}

} // namespace

TEST(Interleaved, PrintsFirst) { say("first out\n", "first err\n"); }

TEST(Interleaved, EndsItsProcess) {
    say("ending out\n", "ending err\n");
    std::_Exit(3);
}

TEST(Interleaved, PrintsAfterTheEnd) { say("after out\n", "after err\n"); }
