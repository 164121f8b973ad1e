// The packed number streams that keep the output's records and lists.
#include <gtest/gtest.h>

#include <climits>

#include "grounding/packed_ints.h"

namespace zeb {
namespace {

// Numbers at the edges of the byte lengths come back, records of many
// blocks included, and no record spans two blocks.
TEST(PackedInts, NumbersComeBackAcrossBlocks) {
    const std::vector<int64_t> values{0, 1, -1, 63, -64, 64, 127, 128, 8191, -8192, INT32_MAX, INT32_MIN,
                                      int64_t{1} << 40};
    PackedInts stream;
    const int records = 40000;
    for (int r = 0; r < records; ++r) {
        stream.reserve(values.size() + 1);
        stream.put(static_cast<uint64_t>(r));
        for (int64_t v : values) stream.putSigned(v);
    }
    EXPECT_GT(stream.blocks().size(), 1u);
    int r = 0;
    for (const std::vector<uint8_t>& block : stream.blocks()) {
        PackedInts::Reader reader(block);
        while (!reader.done()) {
            ASSERT_EQ(reader.get(), static_cast<uint64_t>(r));
            for (int64_t v : values) ASSERT_EQ(reader.getSigned(), v);
            ++r;
        }
    }
    EXPECT_EQ(r, records);
}

TEST(PackedIdList, KeepsOrderSignsAndDuplicates) {
    PackedIdList list;
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 100000; ++i) ids.push_back(i % 7 == 0 ? -i : (i % 5 == 0 ? 3 : i));
    ids.push_back(INT32_MAX);
    ids.push_back(INT32_MIN + 1);
    for (int32_t id : ids) list.push_back(id);
    EXPECT_EQ(list.size(), ids.size());
    std::vector<int32_t> back;
    list.drain([&](int32_t id) { back.push_back(id); });
    EXPECT_EQ(back, ids);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace zeb
