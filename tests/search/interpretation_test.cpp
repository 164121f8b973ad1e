// Cost vectors, the interpretation's trails and the counter undo logs.
#include <gtest/gtest.h>

#include "core/cost_vector.h"
#include "search/interpretation.h"

namespace zeb {
namespace {

COST_VECTOR costs(std::vector<uint64_t> v) {
    COST_VECTOR c;
    c.values = std::move(v);
    return c;
}

TEST(CostVector, ComparesFromTheHighestLevelDown) {
    struct Case {
        std::vector<uint64_t> left, right;
        bool greater, greaterOrEqual;
    };
    const Case cases[] = {
        {{0, 5000, 0}, {9000, 4000, 0}, true, true},    // level 2 decides over level 1
        {{9000, 4000, 0}, {0, 5000, 0}, false, false},
        {{1, 2, 3}, {1, 2, 3}, false, true},            // equal
        {{}, {}, false, true},                          // no levels
        {{5000}, {COST_UNLIMITED}, false, false},       // "no limit" beats every cost
        {{0, 7}, {0, 7, 99}, false, true},              // levels taken from the left operand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.left));
        EXPECT_EQ(costs(c.left).greater(costs(c.right)), c.greater);
        EXPECT_EQ(costs(c.left).greaterOrEqual(costs(c.right)), c.greaterOrEqual);
    }
}

TEST(CostVector, SumsDoNotWrap) {
    // Three weights of 1,431,656 units pass 2^32 thousandths together; the sum
    // must stay above a cost of one unit and below "no limit".
    COST_VECTOR c(1, 0);
    for (int i = 0; i < 3; ++i) c.add(1, 1431656000);
    EXPECT_EQ(c[0], 4294968000ull);
    EXPECT_TRUE(c.greater(costs({1000})));
    EXPECT_FALSE(c.greaterOrEqual(COST_VECTOR(1, UINT32_MAX))) << "the 32-bit 'no limit' widens";
    c[0] = COST_UNLIMITED - 2;
    c.add(1, 10);
    EXPECT_EQ(c[0], COST_UNLIMITED - 1);
}

TEST(Interpretation, UndoRestoresValuesCountsAndCost) {
    INTERPRETATION I(3, UNDEFINED, COST_VECTOR(2, 0));
    GROUND_WEAK_CONSTRAINT w;
    w.weight = TERM::ofInteger(2500);
    w.level = TERM::ofInteger(2);
    I.addWeakConstraintCost(w);  // trail off: certain cost, never taken back
    I.trailEnabled = true;
    I.pushChoiceMarkers();
    I.set(0, MUST_BE_TRUE);
    ++I.mustBeTrueCount;
    I.set(0, CONFIRMED_TRUE);
    --I.mustBeTrueCount;
    I.set(1, MUST_BE_TRUE);
    ++I.mustBeTrueCount;
    I.addWeakConstraintCost(w);
    EXPECT_EQ(I.cost[1], 5000u);
    I.undoToMarker();
    EXPECT_EQ(I.values, (std::vector<uint8_t>{UNDEFINED, UNDEFINED, UNDEFINED}));
    EXPECT_EQ(I.mustBeTrueCount, 0u);
    EXPECT_EQ(I.cost[1], 2500u);
    EXPECT_TRUE(I.trail.empty());
    EXPECT_TRUE(I.costTrail.empty());

    // A must-be-true atom from before the choice is restored and counted.
    I.set(2, MUST_BE_TRUE);
    ++I.mustBeTrueCount;
    I.pushChoiceMarkers();
    I.set(2, CONFIRMED_TRUE);
    --I.mustBeTrueCount;
    I.undoToMarker();
    EXPECT_EQ(I.values[2], MUST_BE_TRUE);
    EXPECT_EQ(I.mustBeTrueCount, 1u);
}

TEST(UndoLog, MarkersPerLevelAndPartialUnwinding) {
    uint32_t a = 1, b = 2, c = 3;
    UndoLog<uint32_t> log;
    log.record(5, &a);
    a = 10;
    ASSERT_EQ(log.entries.size(), 7u) << "markers for levels 0 to 5, then the value";
    log.record(2, &b);  // a lower level adds no marker
    b = 20;
    EXPECT_EQ(log.level, 5);
    log.record(7, &c);
    c = 30;
    log.unwindTo(2);
    EXPECT_EQ(log.level, 2);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u) << "recorded after the marker of level 3";
    EXPECT_EQ(c, 3u);
    ASSERT_EQ(log.entries.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log.entries[i].oldValue, static_cast<uint32_t>(i));
    log.unwindTo(4);  // above the log's level: nothing happens
    EXPECT_EQ(log.level, 2);

    log.record(3, &a);
    a = 99;
    log.unwindAll();
    EXPECT_EQ(a, 1u);
    EXPECT_TRUE(log.entries.empty());
}

}  // namespace
}  // namespace zeb
