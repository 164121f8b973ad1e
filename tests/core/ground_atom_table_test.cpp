// The ground atom table: dense ids in order first met, and atoms that come
// back whole from their compact arguments.
#include <gtest/gtest.h>

#include <vector>

#include "core/print.h"
#include "core/store.h"
#include "core/ground_program.h"

namespace zeb {
namespace {

// Interns 3000 atoms with mixed arguments and one without arguments, then goes back over them by
// atom and by id. Both directions must agree, including the printed text and a nested function
// term.
TEST(GroundAtomTable, IdsAndAtomsRoundTrip) {
    TERM f = makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert("gat_f").index,
                             {TERM::ofInteger(-2000000000), makeConstant("gat_c")});
    std::vector<ATOM> atoms;
    // The integers run from -5000000 to 18749081 without repeats, so each atom is new.
    for (int32_t i = 0; i < 3000; ++i)
        atoms.emplace_back("gat_p/3", std::vector<TERM>{TERM::ofInteger(i * 7919 - 5000000), f, makeConstant("gat_d")},
                           PRED_IDB);
    atoms.emplace_back("gat_q/0", std::vector<TERM>{}, PRED_IDB);
    std::vector<uint32_t> ids;
    for (const ATOM& a : atoms) ids.push_back(GROUND_ATOM_TABLE.intern(a));
    // Consecutive ids hold only because no gat_ atom was interned before this loop.
    for (size_t i = 1; i < ids.size(); ++i) ASSERT_EQ(ids[i], ids[i - 1] + 1) << "new atoms take the next id";
    for (size_t i = 0; i < atoms.size(); ++i) {
        ASSERT_EQ(GROUND_ATOM_TABLE.intern(atoms[i]), ids[i]);
        ASSERT_EQ(GROUND_ATOM_TABLE.find(atoms[i]), ids[i]);
        const ATOM& back = GROUND_ATOM_TABLE.atomOf(ids[i]);
        ASSERT_EQ(ATOM::compare(back, atoms[i]), 0) << i;
        ASSERT_EQ(toString(back), toString(atoms[i]));
        if (!back.args.empty()) {
            ASSERT_EQ(back.args[0].integerValue(), atoms[i].args[0].integerValue());
        }
    }
    // No i gives i * 7919 - 5000000 = 1, so this atom differs from the stored ones in its first
    // argument alone.
    ATOM other("gat_p/3", {TERM::ofInteger(1), f, makeConstant("gat_d")}, PRED_IDB);
    EXPECT_EQ(GROUND_ATOM_TABLE.find(other), -1);
}

}  // namespace
}  // namespace zeb
