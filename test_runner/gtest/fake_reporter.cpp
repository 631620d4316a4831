/*
 * Takes failed checks away from the running case and judges what was taken. intercept_failure
 * builds a result and offers it to the calling thread's own reporter, then to the newest
 * all-threads reporter of the same case; when neither exists the failure stays with the case. The
 * reporter appends to the array its creator passed in, which has_one_failure later examines.
 * Construction and destruction put a reporter in place and take it away, so scopes must end
 * innermost first, and before the array goes.
 */
#include "test_runner/gtest/fake_reporter.hpp"

#include <cstring>
#include <mutex>
#include <ostream>
#include <sstream>
#include <vector>

#include "test_runner/run/capture.hpp"

namespace testing {

namespace {
// The calling thread's fake reporter, and those that take the failures of every thread of
// their case when the reporting thread has none of its own. "Every thread" is every thread of
// the case that set the reporter up (the threads sharing its failure record): cases run in
// parallel here, and one case's check must never swallow another's failures.
thread_local TestPartResultReporterInterface* thread_reporter = nullptr;
struct AllThreadsReporter {
    const void* case_key;
    TestPartResultReporterInterface* reporter;
};
// Recursive because intercept_failure holds it while calling ReportTestPartResult, which locks it
// again on the same thread; a plain mutex would deadlock there.
std::recursive_mutex all_threads_mutex;
std::vector<AllThreadsReporter> all_threads_reporters;

// The address serves purely as an identity to compare: threads that share one failure record get
// equal keys.
const void* case_key() { return test_runner::current_thread_failures().get(); }

const char* type_text(TestPartResult::Type type) {
    switch (type) {
    case TestPartResult::kSuccess:
        return "Success";
    case TestPartResult::kSkip:
        return "Skipped";
    case TestPartResult::kFatalFailure:
        return "Fatal failure";
    case TestPartResult::kNonFatalFailure:
        break;
    }
    return "Non-fatal failure";
}
} // namespace

std::ostream& operator<<(std::ostream& os, const TestPartResult& result) {
    if (result.file_name() == nullptr) {
        os << "unknown file:";
    } else if (result.line_number() < 0) {
        os << result.file_name() << ":";
    } else {
        os << result.file_name() << ":" << result.line_number() << ":";
    }
    return os << " " << type_text(result.type()) << ":\n" << result.message() << "\n";
}

ScopedFakeTestPartResultReporter::ScopedFakeTestPartResultReporter(TestPartResultArray* result)
    : ScopedFakeTestPartResultReporter(INTERCEPT_ONLY_CURRENT_THREAD, result) {}

ScopedFakeTestPartResultReporter::ScopedFakeTestPartResultReporter(InterceptMode intercept_mode,
                                                                   TestPartResultArray* result)
    : mode_(intercept_mode), result_(result) {
    if (mode_ == INTERCEPT_ALL_THREADS) {
        const std::lock_guard lock(all_threads_mutex);
        // Nesting in this mode comes from the order of the vector, so there is no outer reporter
        // to remember.
        outer_ = nullptr;
        all_threads_reporters.push_back({case_key(), this});
    } else {
        // Saved so that the destructor can put it back. The pointer is per thread, so the reporter
        // must be destroyed on the thread that made it.
        outer_ = thread_reporter;
        thread_reporter = this;
    }
}

ScopedFakeTestPartResultReporter::~ScopedFakeTestPartResultReporter() {
    if (mode_ == INTERCEPT_ALL_THREADS) {
        const std::lock_guard lock(all_threads_mutex);
        // Searched by identity from the newest end: cases running in parallel may have added their
        // own reporters after this one, so it need not be the last.
        for (auto it = all_threads_reporters.end(); it != all_threads_reporters.begin();) {
            if ((--it)->reporter == this) {
                all_threads_reporters.erase(it);
                break;
            }
        }
    } else {
        thread_reporter = outer_;
    }
}

void ScopedFakeTestPartResultReporter::ReportTestPartResult(const TestPartResult& result) {
    if (mode_ == INTERCEPT_ALL_THREADS) {
        // Threads report at once into the caller's plain array.
        const std::lock_guard lock(all_threads_mutex);
        result_->Append(result);
    } else {
        // No lock here: intercept_failure gets to such a reporter through the thread-local
        // pointer, so just its own thread appends.
        result_->Append(result);
    }
}

namespace detail {

bool intercept_failure(bool fatal, const char* file, int line, const std::string& message) {
    const TestPartResult result(fatal ? TestPartResult::kFatalFailure
                                      : TestPartResult::kNonFatalFailure,
                                file, line, message.c_str());
    // The thread's own reporter wins even over an all-threads reporter set up later in the same
    // case.
    if (thread_reporter != nullptr) {
        thread_reporter->ReportTestPartResult(result);
        return true;
    }
    // Held while reporting, so that the reporter's scope cannot end meanwhile.
    const void* key = case_key();
    const std::lock_guard lock(all_threads_mutex);
    // Newest first, so that the innermost of nested reporters takes the failure.
    for (auto it = all_threads_reporters.rbegin(); it != all_threads_reporters.rend(); ++it) {
        if (it->case_key == key) {
            it->reporter->ReportTestPartResult(result);
            return true;
        }
    }
    return false;
}

AssertionResult has_one_failure(const TestPartResultArray& results, TestPartResult::Type type,
                                const std::string& substr) {
    const std::string expected =
        type == TestPartResult::kFatalFailure ? "1 fatal failure" : "1 non-fatal failure";
    std::ostringstream text;
    // Checked first, since reading result 0 below needs at least one. With none or several, the
    // text lists whatever was taken.
    if (results.size() != 1) {
        text << "Expected: " << expected << "\n  Actual: " << results.size() << " failures";
        for (int i = 0; i < results.size(); ++i) {
            text << "\n" << results.GetTestPartResult(i);
        }
        return AssertionFailure() << text.str();
    }
    const TestPartResult& result = results.GetTestPartResult(0);
    if (result.type() != type) {
        text << "Expected: " << expected << "\n  Actual:\n" << result;
        return AssertionFailure() << text.str();
    }
    // A plain, case-sensitive substring search, not a regular expression; an empty substr accepts
    // every message.
    if (std::strstr(result.message(), substr.c_str()) == nullptr) {
        text << "Expected: " << expected << " containing \"" << substr << "\"\n  Actual:\n"
             << result;
        return AssertionFailure() << text.str();
    }
    return AssertionSuccess();
}

} // namespace detail
} // namespace testing
