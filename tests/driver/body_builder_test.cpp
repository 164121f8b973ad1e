// Bodies as the reader collects them: a repeated literal is left out, and
// the positive literals come before the negated ones, each part in the
// order first written, for short bodies and for long ones alike.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "driver/grammar/body_builder.h"
#include "tests/driver/reader_fixture.h"

namespace zeb {
namespace {

struct Written {
    std::string text;     // as written in the body
    std::string printed;  // as the listing shows it
};

// Literals that differ only in argument order, in an argument's type, in
// negation or in an aggregate's strictness are different literals.
std::vector<Written> candidates() {
    std::vector<Written> all = {
        {"bq(1,2)", "bq(1,2)"},
        {"bq(2,1)", "bq(2,1)"},
        {"bp(a)", "bp(a)"},
        {"bp(\"a\")", "bp(\"a\")"},
        {"Z < #count{X : bq(X,1)}", "_0 < #count{_1 : bq(_1,1)} <= 2147483647"},
        {"Z <= #count{X : bq(X,1)}", "_0 <= #count{_1 : bq(_1,1)} <= 2147483647"},
        {"Z < #count{X : bq(X,2)}", "_0 < #count{_1 : bq(_1,2)} <= 2147483647"},
    };
    for (int i = 0; i < 40; ++i) all.push_back({"bp(" + std::to_string(i) + ")", "bp(" + std::to_string(i) + ")"});
    const size_t positive = all.size();
    for (size_t i = 0; i < positive; ++i) all.push_back({"not " + all[i].text, "not " + all[i].printed});
    return all;
}

TEST(BodyBuilder, LeavesOutRepeatsAndKeepsTheWrittenOrder) {
    const std::vector<Written> all = candidates();
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
        const size_t length = 1 + random() % 70;
        std::string text = "bh :- bz(Z)";
        std::vector<std::string> positives{"bz(_0)"}, negatives;
        std::set<std::string> seen{"bz(_0)"};
        for (size_t i = 0; i < length; ++i) {
            const Written& w = all[random() % all.size()];
            text += ", " + w.text;
            if (seen.insert(w.printed).second) (w.text.rfind("not ", 0) == 0 ? negatives : positives).push_back(w.printed);
        }
        std::string stored = "{}\nbh :- ";
        bool first = true;
        for (const auto* part : {&positives, &negatives})
            for (const std::string& p : *part) {
                stored += (first ? "" : ", ") + p;
                first = false;
            }
        testing::clearProgram();
        testing::ReadResult r = testing::readText(text + ".");
        ASSERT_EQ(r.err, "") << text;
        EXPECT_EQ(testing::listing(), stored + ".\n") << text;
    }
}

// Aggregates with the same guards but different sets must not all share one
// hash: a body of many of them would compare each with all the others.
TEST(BodyBuilder, AggregateHashTakesTheSetIntoAccount) {
    testing::clearProgram();
    testing::ReadResult r = testing::readText("bh :- #count{X : bq(X,1)} > 0, #count{X : bq(X,2)} > 0, #count{X : bq(2,X)} > 0.");
    ASSERT_EQ(r.err, "");
    ASSERT_EQ(programRules.size(), 1u);
    const CONJUNCTION& body = *programRules[0].body;
    ASSERT_EQ(body.size(), 3u);
    std::set<uint64_t> hashes;
    for (const LITERAL& l : body) hashes.insert(literalHash(l));
    EXPECT_EQ(hashes.size(), 3u);
}

}  // namespace
}  // namespace zeb
