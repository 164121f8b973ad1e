// The core-language reader: what a text stores, and what it reports.
#include <gtest/gtest.h>

#include "tests/driver/reader_fixture.h"

namespace zeb {
namespace {

using testing::clearProgram;
using testing::listing;
using testing::readText;

struct StoreCase {
    const char* text;
    const char* stored;
};

class ReaderStores : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ReaderStores, ListingMatches) {
    clearProgram();
    testing::ReadResult r = readText(GetParam().text);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(listing(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ReaderStores,
    ::testing::Values(
        StoreCase{"sa(1). sa(2). sb(a, \"x y\").", "{sa(1) sa(2) sb(a,\"x y\") }\n"},
        StoreCase{"sc(X) v sd(X) | se(X) ; sf(X) :- sa(X), not sb(X, X).",
                  "{}\nsc(_0) v sd(_0) v se(_0) v sf(_0) :- sa(_0), not sb(_0,_0).\n"},
        // Facts of a predicate that becomes IDB move into the rules.
        StoreCase{"sg(1). sg(2). sg(3) :- sh. sg(4).", "{}\nsg(1).\nsg(2).\nsg(3) :- sh.\nsg(4).\n"},
        StoreCase{"-si(1). ~si(2). si(3).", "{-si(1) -si(2) si(3) }\n"},
        StoreCase{"sj :- sk, sk, not sk.", "{}\nsj :- sk, not sk.\n"},
        StoreCase{":- sa(X), not sb(X, Y), sb(Y, X).\n:~ sa(X). [X:2]\n:~ sb(X, Y). [1.5:1]",
                  "{}\n:- sa(_0), sb(_1,_0), not sb(_0,_1).\n:~ sa(_0). [_0:2]\n:~ sb(_0,_1). [1:1]\n"}));

}  // namespace
}  // namespace zeb
