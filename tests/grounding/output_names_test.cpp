// The name arena: numbers in order first met, names intact across blocks.
#include <gtest/gtest.h>

#include <string>

#include "grounding/output_names.h"

namespace zeb {
namespace {

// Names that fill several blocks unevenly, an empty name, and one name
// longer than a block all come back whole and are found by their text.
TEST(OutputNames, NamesAcrossBlocks) {
    OutputNames names;
    names.appendUnindexed("#false");
    std::vector<std::string> texts;
    for (int i = 0; i < 150000; ++i) texts.push_back("name_" + std::to_string(i) + std::string(i % 7, 'x'));
    texts.insert(texts.begin() + 70000, std::string(OutputNames::blockBytes + 5, 'L'));
    texts.insert(texts.begin() + 3, "");
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(names.intern(texts[i]), std::make_pair(static_cast<int32_t>(i + 1), true));
    ASSERT_EQ(names.size(), texts.size() + 1);
    EXPECT_EQ(names.name(0), "#false");
    EXPECT_EQ(names.find("#false"), -1) << "an unindexed name is not found";
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(names.name(static_cast<int32_t>(i + 1)), texts[i]) << i;
        ASSERT_EQ(names.intern(texts[i]), std::make_pair(static_cast<int32_t>(i + 1), false)) << i;
    }
}

}  // namespace
}  // namespace zeb
