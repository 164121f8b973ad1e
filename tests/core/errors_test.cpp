// The end of a run: whatever a run throws, the process ends with a status
// and a message, never with an uncaught exception.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "core/errors.h"

namespace zeb {
namespace {

TEST(RunEnd, StatusOfTheRunIsTheExitStatus) {
    EXPECT_EXIT(exitWithStatusOf([] { return 0; }), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(exitWithStatusOf([] { return 7; }), ::testing::ExitedWithCode(7), "^$");
}

TEST(RunEnd, ExhaustedMemoryIsAnErrorWithStatusOne) {
    EXPECT_EXIT(exitWithStatusOf([]() -> int { throw std::bad_alloc(); }), ::testing::ExitedWithCode(1),
                "^Error: out of memory.\n$");
    // A container asked for more elements than it can ever hold.
    EXPECT_EXIT(exitWithStatusOf([] {
                    std::vector<int> v;
                    v.reserve(v.max_size() + 1);
                    return 0;
                }),
                ::testing::ExitedWithCode(1), "^Error: out of memory.\n$");
}

TEST(RunEnd, OtherExceptionsAreInternalErrors) {
    EXPECT_EXIT(exitWithStatusOf([]() -> int { throw std::out_of_range("index"); }), ::testing::ExitedWithCode(99),
                "^\nAn internal error occurred \\(uncaught exception: index\\).\nPlease contact <.*>!\n$");
}

}  // namespace
}  // namespace zeb
