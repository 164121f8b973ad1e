// The option walk and the readers of integer and list options.
#include <gtest/gtest.h>

#include <vector>

#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "driver/options.h"

namespace zeb {
namespace {

// Runs the walk over the words (the program name is added).
OptionWalk walk(std::vector<std::string> words) {
    // Settings live in globals, so the reset makes what a test reads after this call the result of
    // these words alone. The values stay set when the walk returns, and tests that leave unusual
    // ones behind reset again at their end.
    resetOptions();
    words.insert(words.begin(), "zeb");
    std::vector<char*> argv;
    // The pointers lead into the strings' own buffers, so words must not grow or change once argv
    // is being filled. No null pointer closes the array; the count passed below marks its end.
    for (std::string& w : words) argv.push_back(w.data());
    return readOptions(static_cast<int>(argv.size()), argv.data());
}

// A matching prefix makes the reader return true even when it refuses the number, so the target
// and the message together show the outcome. 4294967296 would narrow to 0 in 32 bits. 4294967303
// would narrow to 7, the starting value, so there only the message proves the refusal.
TEST(IntegerOptions, RangeCheckedBeforeNarrowing) {
    struct Case {
        const char* word;
        bool stored;
        int value;
    };
    const Case cases[] = {
        {"-N=0", true, 0},          {"-N=999999999", true, 999999999}, {"-N=", true, 0},
        {"-N=1000000000", false, 7}, {"-N=-1", false, 7},               {"-N=4294967296", false, 7},
        {"-N=4294967303", false, 7}, {"-N=12abc", false, 7},            {"-N=abc", false, 7},
    };
    for (const Case& c : cases) {
        int target = 7;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(parseIntOption("-N=", c.word, target)) << c.word;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(target, c.stored ? c.value : 7) << c.word;
        EXPECT_EQ(err, c.stored ? ""
                                : "Argument to -N=<n> must be an integer between 0 and 999999999 (inclusive) - "
                                  "ignored.\n")
            << c.word;
    }
    // False means that the word belongs to another option, so a caller can go on to try the next
    // reader.
    uint32_t u = 3;
    EXPECT_FALSE(parseUnsignedOption("-maxlist=", "-maxnesting=4", u));
    EXPECT_TRUE(parseUnsignedOption("-maxlist=", "-maxlist=42", u));
    EXPECT_EQ(u, 42u);
}

// A name without an arity stands for the arities 0 to 9. In the last text the empty item does the
// same for an empty name: p/2, q/0 and ten more make 12.
TEST(ListOptions, FilterSpecifications) {
    std::set<std::string> set;
    parseFilterSpec("p", set);
    EXPECT_EQ(set, (std::set<std::string>{"p/0", "p/1", "p/2", "p/3", "p/4", "p/5", "p/6", "p/7", "p/8", "p/9"}));
    set.clear();
    parseFilterSpec("p/2,q/1,", set);
    EXPECT_EQ(set, (std::set<std::string>{"p/2", "q/1"})) << "a final comma adds nothing";
    set.clear();
    parseFilterSpec("p/2,,q/0", set);
    EXPECT_EQ(set.size(), 12u) << "an empty item enters /0 to /9";
    EXPECT_TRUE(set.count("/9"));
}

TEST(ListOptions, CostBounds) {
    struct Case {
        std::vector<std::string> specs;
        std::vector<uint32_t> bounds;
        std::string warnings;
    };
    // An underscore leaves its level without a bound. A semicolon ends the reading without a
    // warning, so "2;7" keeps just 2. 4294967296 is one more than 32 bits hold and counts as bad;
    // as nothing was stored by then, the warning about an empty specification follows.
    const Case cases[] = {
        {{"_,3"}, {NO_COST_BOUND, 3}, ""},
        {{"3,"}, {3}, "Warning: costbound specification terminated by comma.\n"},
        {{""}, {}, "Warning: Empty costbound specification. Using default costbound.\n"},
        {{"2;7"}, {2}, ""},
        {{"1", "x"}, {1}, "Warning: costbound specification is bad: 'x'\n"},
        {{"4294967296"}, {},
         "Warning: costbound specification is bad: '4294967296'\n"
         "Warning: Empty costbound specification. Using default costbound.\n"},
    };
    for (const Case& c : cases) {
        resetOptions();
        testing::internal::CaptureStderr();
        // Specifications add to one list: after "1", the bad "x" leaves the 1 in place and brings
        // no warning about an empty list.
        for (const std::string& s : c.specs) parseCostBoundSpec(s);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warnings) << c.specs[0];
        EXPECT_EQ(costBound, c.bounds) << c.specs[0];
        // The flag is set even when no bound was stored, as with the empty text.
        EXPECT_TRUE(costBoundGiven);
    }
}

TEST(ListOptions, HeuristicSpecifications) {
    std::vector<uint32_t> list;
    testing::internal::CaptureStderr();
    // The number before a bad delimiter still counts, so both 1 and 2 are kept. With "x" alone no
    // number is found, which adds the second warning below.
    EXPECT_EQ(parseHeuristicSpec("1,2x", list), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Heuristic specification contains a bad delimiter: 'x'\n");
    EXPECT_EQ(list, (std::vector<uint32_t>{1, 2}));
    list.clear();
    testing::internal::CaptureStderr();
    parseHeuristicSpec("x", list);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Heuristic specification is bad: 'x'\n"
              "Warning: Empty heuristic specification. Using default heuristic.\n");
}

TEST(OptionWalk, SettingsFilesAndOverrides) {
    // Later words override earlier ones: -OGo0 wins over -OGo1, and -OR turns rewriting on again
    // after -O0. The words after "--" are still read as options, which the list length of 5 shows.
    ASSERT_EQ(walk({"a.dl", "-n=all", "-n=3", "-FD", "-FPsec", "-OGo1", "-OGo0", "-O0", "-OR", "--print-idb",
                    "--print-gwconstraints", "-stats++", "-filter=p/2", "b.lp", "--", "-maxlist=5"}),
              OptionWalk::CONTINUE);
    EXPECT_EQ(inputFiles, (std::vector<std::string>{"a.dl", "b.lp"}));
    EXPECT_EQ(FRONTEND_MODE, 7) << "the last front-end option counts";
    EXPECT_EQ(PLANNING_MODE, 1);
    EXPECT_EQ(DIAGNOSIS_MODE, 0);
    EXPECT_EQ(bodyReorderingLevel, 0);
    EXPECT_TRUE(basicRewritingOn && projectionRewritingOn && deleteFalseRulesOn);
    EXPECT_FALSE(propositionalGrounderOn || semiNaiveOn || heuristicsOn || disjunctiveMagicSetsOn);
    EXPECT_EQ(listingRequests, uint32_t{LIST_IDB | LIST_GROUND_WEAK_CONSTRAINTS});
    EXPECT_EQ(statsLevel, 2);
    EXPECT_EQ(statisticsLevel, 2) << "the grounder's name for the same setting";
    EXPECT_EQ(outputFilter, (std::set<std::string>{"p/2"}));
    EXPECT_TRUE(readStdin);
    EXPECT_EQ(maxListLength, 5u);

    testing::internal::CaptureStderr();
    // The accepted methods are stored one lower than written: 2 becomes 1 and 1 becomes 0. The
    // refused 3 leaves -1. No front-end option is among these words, yet the mode is 7, so the
    // check options select it themselves.
    ASSERT_EQ(walk({"-FPcheck=2", "-FPsoundcheck=1", "-FPcompletecheck=3"}), OptionWalk::CONTINUE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "-FPcompletecheck Ignored - Implemented checks are 1 and 2.\n");
    EXPECT_EQ(secureCheckMethod, 1);
    EXPECT_EQ(soundCheckMethod, 0);
    EXPECT_EQ(completeCheckMethod, -1);
    EXPECT_EQ(FRONTEND_MODE, 7);
    resetOptions();
}

TEST(OptionWalk, WordsThatEndTheWalk) {
    programName = "zeb";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The usage line goes to standard error and the banner to standard output, so both streams are
    // captured. The banner is compared at its two ends, which leaves the build text between them
    // open.
    EXPECT_EQ(walk({"-stats", "-statsx", "-h"}), OptionWalk::END_USAGE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "usage: zeb {FRONTEND} {OPTIONS} [filename [filename [...]]]\n\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with("ZEB [build ")) << out;
    EXPECT_TRUE(out.ends_with("]\n\nSpecify -help for more detailed usage information.\n\n")) << out;

    testing::internal::CaptureStdout();
    EXPECT_EQ(walk({"-help", "-x"}), OptionWalk::END_SUCCESS);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Default options: -OR -ORdr -OGp -OGo2 -OGs -OH -OPf\n\n"),
              std::string::npos);
    resetOptions();
}

TEST(OptionWalk, NamedConstantRefusals) {
    // In order: a capital name, a capital value, no value, letters after digits, a quote inside
    // quoted text, one more than the largest 32-bit integer, and a number beyond 64 bits.
    const char* refused[] = {"N=5", "n=X", "n=", "n=5a", "n=\"a\"b\"", "n=2147483648", "n=99999999999999999999"};
    // Each refusal ends the process, so it runs in a child. The word goes into the pattern
    // unescaped; a new one with characters special to regular expressions would need escaping.
    for (const char* word : refused)
        EXPECT_EXIT(walk({"-c", word}), ::testing::ExitedWithCode(1), std::string("^Error parsing ") + word + "\n$")
            << word;
    EXPECT_EXIT(walk({"a.dl", "-c"}), ::testing::ExitedWithCode(1),
                "^Option -c must be followed by a parameter of the form <name>=<value>.\n$");
}

}  // namespace
}  // namespace zeb
