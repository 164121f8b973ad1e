// Ground records in the text form of the listings.
#include <gtest/gtest.h>

#include <sstream>

#include "core/print.h"
#include "core/store.h"

namespace zeb {
namespace {

// Interns three ground atoms, builds a rule and a weak constraint from their ids, and compares the
// printed text with the expected listing. The same rule is then printed with satlikeOutput on,
// where ids replace the atom texts.
TEST(GroundPrinting, RulesConstraintsAndSatlikeIds) {
    const uint32_t a = internGroundAtom(ATOM("gpa/1", {makeConstant("x")}, PRED_IDB));
    const uint32_t b = internGroundAtom(ATOM("gpb/0", {}, PRED_IDB));
    const uint32_t c = internGroundAtom(ATOM("gpc/0", {}, PRED_IDB));
    GROUND_RULE r;
    r.head = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{a, b});
    r.body = std::make_unique<GROUND_CONJUNCTION>(std::vector<GROUND_LITERAL>{{c, true}});
    GROUND_WEAK_CONSTRAINT w;
    w.body = GROUND_CONJUNCTION({{a, false}, {c, true}});
    w.weight = TERM::ofInteger(2500);
    w.level = TERM::ofInteger(1);

    std::ostringstream os;
    printGroundRule(os, r);
    os << '|';
    // The separator goes between the two constraints and not after the last one. The weight 2500
    // is printed as 2, the level as it is.
    printGroundWeakConstraints(os, {w, w}, "\n");
    EXPECT_EQ(os.str(), "gpa(x) v gpb :- not gpc.|:~ gpa(x), not gpc. [2:1]\n:~ gpa(x), not gpc. [2:1]");

    satlikeOutput = true;
    std::ostringstream ids;
    printGroundRule(ids, r);
    satlikeOutput = false;
    EXPECT_EQ(ids.str(), std::to_string(a) + " v " + std::to_string(b) + " :- not " + std::to_string(c) + ".");

    // The body pointer is left null, which prints a bare head with no arrow.
    GROUND_RULE fact;
    fact.head = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{b});
    std::ostringstream f;
    printGroundRule(f, fact);
    EXPECT_EQ(f.str(), "gpb.");
}

}  // namespace
}  // namespace zeb
