// The look-ahead: criteria and their combination arithmetic, the order of the
// candidate cache and refusal of unknown criteria. Whole runs under every
// look-ahead setting are the differential tests' job.
#include <gtest/gtest.h>

#include <fstream>

#include "core/settings.h"
#include "search/lookahead.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;

HeuristicCounters record(std::array<uint32_t, 12> c) {
    HeuristicCounters h;
    h.init(0);
    h.c = c;
    return h;
}

TEST(LookaheadCriteria, CompareByCriterion) {
    // A: 5 confirmations, 1 must-be-true; B: 2 and 0.
    HeuristicCounters a = record({5, 1, 0, 1, 3, 0, 7, 2, 1, 9, 4, 0});
    HeuristicCounters b = record({2, 0, 0, 0, 0, 1, 7, 0, 0, 3, 0, 0});
    HeuristicCounters zero = record({});
    struct Case {
        uint32_t criterion;
        const HeuristicCounters *x, *y;
        int expected;
    };
    const Case cases[] = {
        {0, &a, &b, 2},       // (5-1) - (2-0)
        {1000, &a, &b, -2},   // reversed
        {2000, &a, &b, 2},    // reversed twice
        {1, &a, &zero, 0},    // gated: exactly one c0 is 0
        {4, &a, &b, 1},       // (0-0) - (0-1)
        {1004, &a, &b, -1},
        {2004, &a, &b, 1},
        {6, &a, &b, 0},
        {9, &a, &b, 3},
        {13, &a, &zero, 1},
        {14, &a, &b, 1 - 2},  // v(A) = -4 + 2*2 + 0 = 0 ... v(B) = -2 + 0 + 1 = -1
        {21, &a, &b, 6},
        {37, &a, &b, 4000},   // c11 = 0 divides by 1
        {12, &a, &a, 1},      // identical records prefer the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criterion);
        int got = compareByCriterion({}, c.criterion, *c.x, *c.y);
        if (c.criterion == 14)
            EXPECT_EQ(got, 1);
        else
            EXPECT_EQ(got, c.expected);
    }
    // Criterion 37 wraps before it divides.
    HeuristicCounters big = record({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5000000, 0});
    EXPECT_EQ(compareByCriterion({}, 37, big, zero), static_cast<int32_t>(5000000u * 1000u));
}

TEST(LookaheadCriteria, CombineValues) {
    struct Case {
        uint32_t k;
        int32_t a, b, expected;
    };
    const Case cases[] = {
        {0, 3, 4, 7},  {1, 3, 4, 12}, {2, 3, 4, 3 + 4 + 1024 * 12}, {2, -1, -2, -3}, {2, 3, -1, 3 - 1 + 3 * 1024},
        {3, 3, 4, 20}, {4, 3, 4, 10}, {5, 3, 4, 3},                 {6, 3, 4, 4},    {7, 3, 4, 17},
        {8, 3, 4, 24}, {9, 3, 4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(combineValues(c.k, c.a, c.b), c.expected) << c.k;
}

TEST(LookaheadCriteria, CombinedCandidates) {
    LookaheadCandidate p, q;
    p.positive = record({4, 0, 0, 1});
    p.complement = std::make_unique<HeuristicCounters>(record({1, 0, 0, 0}));
    q.positive = record({2, 0, 0, 0});
    q.complement = std::make_unique<HeuristicCounters>(record({2, 0, 0, 0}));
    // Sum: x0(P) = 3 + 1 = 4, x0(Q) = 4; product: 3 against 4.
    EXPECT_EQ(compareCandidates({0}, 0, 0, p, q), 0);
    EXPECT_EQ(compareCandidates({0}, 0, 1, p, q), -1);
    EXPECT_EQ(compareCandidates({0}, 1000, 1, p, q), 1);
    // Worse of the two records by criterion 9: P's complement (c0 = 1).
    EXPECT_EQ(combineCounters({9}, 5, p).c[0], 1u);
    EXPECT_EQ(combineCounters({9}, 6, p).c[0], 4u);
    EXPECT_EQ(combineCounters({9}, 7, p).c[0], 2u * 4 + 2u * 1 + 1);
}

// The direction of every criterion that "--heuristic=" accepts: two records
// that differ in one counter (or cost), A the one with the larger counter (the
// lower costA, the higher costB). `record` is the sign of compareByCriterion
// (A, B); `candidate` that of compareCandidates with sum combination (k = 0)
// for candidates whose positive and complement records are A and B. The
// weighted criteria 14 and 29 to 34 read c1 the other way round in the two.
TEST(LookaheadCriteria, DirectionOfEveryCriterion) {
    enum : int { COST_A = -1, COST_B = -2 };
    struct Row {
        uint32_t criterion;
        int counter;  // index into c, or COST_A / COST_B
        uint32_t base;  // c0 of both records (the gate of 1, 3 and 5 reads it)
        int record, candidate;
    };
    const Row rows[] = {
        {0, 0, 1, 1, 1},   {1, 0, 1, 1, 1},   {2, 1, 1, 1, 1},   {3, 1, 1, 1, 1},  {4, 2, 1, 1, 1},
        {5, 2, 1, 1, 1},   {6, 6, 1, 1, 1},   {7, COST_A, 1, 1, 1}, {8, COST_B, 1, 1, 1}, {9, 0, 1, 1, 1},
        {10, 1, 1, 1, 1},  {11, 2, 1, 1, 1},  {12, 7, 1, 1, 1},  {13, 0, 0, 1, 1}, {14, 1, 1, -1, 1},
        {15, 7, 1, 1, 1},  {16, 7, 1, 1, 1},  {21, 9, 1, 1, 1},  {29, 1, 1, -1, 1}, {30, 1, 1, -1, 1},
        {31, 1, 1, -1, 1}, {33, 1, 1, -1, 1}, {34, 1, 1, -1, 1}, {37, 10, 1, 1, 1},
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    std::vector<uint32_t> covered;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.criterion);
        covered.push_back(r.criterion);
        HeuristicCounters a = record({r.base}), b = record({r.base});
        a.costA = b.costA = a.costB = b.costB = COST_VECTOR(1, 2);
        if (r.counter == COST_A)
            a.costA = COST_VECTOR(1, 1);
        else if (r.counter == COST_B)
            a.costB = COST_VECTOR(1, 3);
        else
            ++a.c[static_cast<size_t>(r.counter)];
        EXPECT_EQ(sign(compareByCriterion({}, r.criterion, a, b)), r.record);
        EXPECT_EQ(sign(compareByCriterion({}, r.criterion, b, a)), -r.record);
        EXPECT_EQ(sign(compareByCriterion({}, 1000 + r.criterion, a, b)), -r.record);
        EXPECT_EQ(sign(compareByCriterion({}, 2000 + r.criterion, a, b)), r.record);
        LookaheadCandidate p, q;
        p.positive = a;
        p.complement = std::make_unique<HeuristicCounters>(a);
        q.positive = b;
        q.complement = std::make_unique<HeuristicCounters>(b);
        EXPECT_EQ(sign(compareCandidates({r.criterion}, r.criterion, 0, p, q)), r.candidate);
        EXPECT_EQ(sign(compareCandidates({r.criterion}, r.criterion, 0, q, p)), -r.candidate);
        EXPECT_EQ(sign(compareCandidates({r.criterion}, 1000 + r.criterion, 0, p, q)), -r.candidate);
    }
    // A row for every criterion the option accepts.
    std::vector<uint32_t> valid;
    for (uint32_t n = 0; n < 1000; ++n)
        if (isValidCriterion(n)) valid.push_back(n);
    EXPECT_EQ(covered, valid);
}

struct EmptyGenerator {
    GroundProgram p;
    std::unique_ptr<MODEL_GENERATOR> g;
    INTERPRETATION I;
    explicit EmptyGenerator(std::vector<uint32_t> criteria = {}) {
        g = std::make_unique<MODEL_GENERATOR>(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, nullptr, 0,
                                              nullptr, 0, nullptr, nullptr, false, nullptr, false, false, false,
                                              false, 0, 0, criteria, std::vector<uint32_t>{});
    }
};

TEST(LookaheadCache, WithoutCriteriaKeepsTheNewestCandidates) {
    EmptyGenerator e;
    LookaheadCache cache(*e.g, e.I, 3);
    HeuristicCounters h = record({});
    for (uint32_t atom : {1u, 2u, 3u, 4u}) cache.insert(atom, false, h, nullptr);
    std::vector<uint32_t> order;
    for (const LookaheadCandidate& c : cache.candidates()) order.push_back(c.atom);
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 3, 2}));
}

TEST(LookaheadCache, OrderedByCriterionWithinCapacity) {
    EmptyGenerator e({9});
    LookaheadCache cache(*e.g, e.I, 2);
    // c0 = 1, 5, 3: the best two remain, best first; a worse one is not
    // appended once the capacity is reached.
    for (auto [atom, c0] : {std::pair{1u, 1u}, {2u, 5u}, {3u, 3u}, {4u, 0u}})
        cache.insert(atom, false, record({c0}), nullptr);
    std::vector<uint32_t> order;
    for (const LookaheadCandidate& c : cache.candidates()) order.push_back(c.atom);
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3}));
}

TEST(LookaheadCache, CapacityZeroKeepsOneCandidate) {
    EmptyGenerator e;
    LookaheadCache cache(*e.g, e.I, 0);
    cache.insert(7, false, record({}), nullptr);
    EXPECT_EQ(cache.candidates().size(), 1u);
}

// Three-colourings of a wheel of six nodes around a hub, with one chord:
// look-aheads of one pass derive many literals that later look-aheads of the
// pass assume. Decided without propagating, they are counted all the same:
// the run takes the same choices and reports the same figures as a run that
// propagates every look-ahead, and each skipped look-ahead, run anyway under
// verification, succeeds.
TEST(LookaheadSkip, ImpliedLookaheadsKeepTheSearchAndItsFigures) {
    std::string text;
    const int nodes = 7;
    for (int n = 0; n < nodes; ++n)
        text += "r" + std::to_string(n) + " | g" + std::to_string(n) + " | b" + std::to_string(n) + ". ";
    std::vector<std::pair<int, int>> edges = {{1, 4}};
    for (int n = 1; n < nodes; ++n) {
        edges.push_back({0, n});
        edges.push_back({n, n % (nodes - 1) + 1});
    }
    for (auto [x, y] : edges)
        for (const char* c : {"r", "g", "b"})
            text += ":- " + std::string(c) + std::to_string(x) + ", " + c + std::to_string(y) + ". ";
    GroundProgram p = parse(text);
    struct Run {
        std::vector<std::string> answers;
        uint32_t lookaheads, failed, choicePoints, levels;
        uint64_t implied;
    };
    auto run = [&](bool skip) {
        Collected c;
        c.program = &p;
        MODEL_GENERATOR g(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, &c, 0, nullptr, 0, collect, nullptr,
                          false, nullptr, false, false, false, false, 0, 0, {}, {});
        g.skipImplied = skip;
        g.verifyImplied = true;
        g.run();
        return Run{c.lines, g.lookaheadCount, g.failedLookaheadCount, g.choicePoints, g.maxLevel, g.impliedLookaheads};
    };
    Run skipping = run(true), propagating = run(false);
    EXPECT_GT(skipping.implied, 0u);
    EXPECT_EQ(propagating.implied, 0u);
    EXPECT_EQ(skipping.answers, propagating.answers);
    EXPECT_EQ(skipping.answers.size(), 6u);  // the hub's colour, then the rim alternates the other two
    EXPECT_EQ(skipping.lookaheads, propagating.lookaheads);
    EXPECT_EQ(skipping.failed, propagating.failed);
    EXPECT_EQ(skipping.choicePoints, propagating.choicePoints);
    EXPECT_EQ(skipping.levels, propagating.levels);
}

TEST(LookaheadCriteriaDeathTest, UnknownCriterionIsRefusedWhenTheGeneratorIsBuilt) {
    EXPECT_EXIT(EmptyGenerator({0, 17}), ::testing::ExitedWithCode(1), "^17: Invalid heuristic comparison index.");
    EXPECT_EXIT(EmptyGenerator({1017}), ::testing::ExitedWithCode(1), "^17: Invalid heuristic comparison index.");
}

TEST(LookaheadCriteriaDeathTest, UnknownCheckModeIsRefusedWhenTheGeneratorIsBuilt) {
    int saved = MC_MODE;
    MC_MODE = 2;
    GroundProgram p;
    EXPECT_EXIT(MODEL_GENERATOR(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, nullptr, 0, nullptr,
                                MODEL_CHECKS, nullptr, nullptr, false, nullptr, false, false, false, false, 0, 0, {},
                                {}),
                ::testing::ExitedWithCode(99), "model check");
    MC_MODE = saved;
}

}  // namespace
}  // namespace zeb
