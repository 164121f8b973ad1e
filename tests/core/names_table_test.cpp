// The interning tables: dense indices in insertion order, lookups that find
// exactly what was entered.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/names_table.h"

namespace zeb {
namespace {

// Integers spread over the whole range, runs of neighbours and multiples of
// large powers of two (which share low bits) get dense indices in the order
// first entered, survive the table's growth, and are found again; values
// never entered are not found.
TEST(IntegerNamesTable, DenseIndicesAcrossGrowth) {
    INTEGER_NAMES_TABLE table;
    std::vector<int32_t> keys = {0, -1, 1, INT32_MIN, INT32_MAX};
    for (int32_t i = 2; i < 50000; ++i) keys.push_back(i);
    for (int32_t i = 1; i < 3000; ++i) keys.push_back(i * 65536);
    for (int32_t i = 1; i < 3000; ++i) keys.push_back(-i * 700001);
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(table.find(keys[i]).ok, false) << keys[i];
        NameLookup added = table.insert(keys[i]);
        ASSERT_TRUE(added.ok);
        ASSERT_EQ(added.index, i);
    }
    ASSERT_EQ(table.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        NameLookup again = table.insert(keys[i]);
        ASSERT_FALSE(again.ok);
        ASSERT_EQ(again.index, i);
        NameLookup found = table.find(keys[i]);
        ASSERT_TRUE(found.ok);
        ASSERT_EQ(found.index, i);
        ASSERT_EQ(table[i], keys[i]);
    }
    EXPECT_EQ(table.size(), keys.size());
    EXPECT_FALSE(table.find(-7).ok);
    EXPECT_FALSE(table.find(65536 * 3001).ok);
}

}  // namespace
}  // namespace zeb
