// Splitting the text of a plain fact, and refusing the words that the
// scanner reads otherwise.
#include <gtest/gtest.h>

#include <string>

#include "driver/grammar/plain_fact.h"

namespace zeb {
namespace {

struct SplitCase {
    const char* text;
    bool taken;
    const char* words;  // predicate, then each argument after a "|"
};

TEST(PlainFact, SplitsIntoWordsOrRefuses) {
    const SplitCase cases[] = {
        {"p(1,b).", true, "p|1|b"},
        {"p ( 12 ,\tabc_D9 ) .", true, "p|12|abc_D9"},
        {"q.", true, "q"},
        {"v(v).", true, "v|v"},
        {"p(123456789).", true, "p|123456789"},
        {"p(1234567890).", false, ""},
        {"not(1).", false, ""},
        {"non.", false, ""},
        {"p(a,not).", false, ""},
        {"p(nota,nonb).", true, "p|nota|nonb"},
    };
    for (const SplitCase& c : cases) {
        PLAIN_FACT fact;
        const std::string text = c.text;
        ASSERT_EQ(fact.take(text.data(), text.size()), c.taken) << c.text;
        if (!c.taken) continue;
        std::string words(fact.predicate());
        for (std::string_view a : fact.arguments()) words += "|" + std::string(a);
        EXPECT_EQ(words, c.words) << c.text;
    }
}

}  // namespace
}  // namespace zeb
