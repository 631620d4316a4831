// Mocks called from threads a case starts, and cases using mocks at the same time: counts are
// exact, sequences hold, and each failure is counted in the case that set the expectation.

#include "tests/gmock_mocks/intercept.hpp"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace ::testing;

class MockSink {
public:
    MOCK_METHOD(void, Put, (int value));
    MOCK_METHOD(int, Next, ());
};

constexpr int threads = 8;
constexpr int calls = 500;

void hammer(MockSink& sink) {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&sink, t] {
            for (int i = 0; i < calls; ++i) {
                sink.Put(t);
                sink.Next();
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

TEST(Threads, CallsFromManyThreadsAreCountedExactly) {
    MockSink sink;
    std::atomic<int> next{0};
    EXPECT_CALL(sink, Put(_)).Times(threads * calls);
    EXPECT_CALL(sink, Next()).Times(threads * calls).WillRepeatedly([&next] { return ++next; });
    hammer(sink);
    EXPECT_EQ(next.load(), threads * calls);
}

TEST(Threads, AnExcessCallOnAnotherThreadFailsTheCaseThatExpected) {
    const auto result = gmock_tests::intercept([] {
        MockSink sink;
        EXPECT_CALL(sink, Put(_)).Times(threads * calls - 1);
        EXPECT_CALL(sink, Next()).Times(AnyNumber());
        hammer(sink);
    });
    EXPECT_EQ(result.failures, 1u);
    EXPECT_NE(result.output.find("Mock function called more times than expected"),
              std::string::npos);
}

// Several cases of one suite at once (TEST_RUNNER_PARALLEL=all) or of several suites: each
// with its own mock and its own expectations, sharing the layer's registry.
class Overlapping : public Test {
protected:
    void run_one() {
        MockSink sink;
        InSequence in_order;
        for (int i = 0; i < 200; ++i) {
            EXPECT_CALL(sink, Put(i));
        }
        for (int i = 0; i < 200; ++i) {
            sink.Put(i);
        }
    }
};

TEST_F(Overlapping, A) { run_one(); }
TEST_F(Overlapping, B) { run_one(); }
TEST_F(Overlapping, C) { run_one(); }
TEST_F(Overlapping, D) { run_one(); }
TEST(OverlappingToo, E) {
    MockSink sink;
    EXPECT_CALL(sink, Put(1)).Times(100);
    for (int i = 0; i < 100; ++i) {
        sink.Put(1);
    }
}

} // namespace
