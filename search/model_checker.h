// The model checker: whether the true atoms of an interpretation are
// unfounded-free, that is, whether no nonempty set of them lacks support from
// outside itself. Supported atoms are eliminated first; what remains is
// decided at once in head-cycle-free parts and otherwise by a check program
// handed to the satisfiability solver or to a nested search.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/gdg.h"
#include "core/ground_program.h"

namespace zeb {

struct INTERPRETATION;

// Process-wide statistics of the checks (never reset).
extern double worstModelCheckTime;
extern double worstInnerCheckTime;
extern uint32_t maxInnerCheckAtoms;

// Full-check kinds: 1 a nested search, 2 the satisfiability solver; 0 where no
// full check may happen.
inline constexpr int CHECK_NONE = 0;
inline constexpr int CHECK_NESTED_SEARCH = 1;
inline constexpr int CHECK_SAT = 2;

// The entry: whether the candidate I passes under MC_MODE (0 whole program,
// 1 per component, 5 by the reduct's components, 9 whole program without
// elimination). A failing satisfiability check writes its unfounded set into
// unfoundedSetOut and sets unfoundedSetFound. assumeHCF skips the full check
// where the program is head-cycle-free.
bool checkModel(INTERPRETATION& I, std::vector<GROUND_RULE>& rules, bool assumeHCF, GDG& gdg,
                std::vector<uint8_t>& flaggedTrue, std::vector<uint8_t>& unfoundedSetOut, bool& unfoundedSetFound);

// The quick test of a recorded unfounded set U. collectSupportingRules walks
// the whole program: false at the first rule that supports U, otherwise true
// with the positions of the rules that touch U without supporting it in
// `collected`. isUnfoundedSet re-tests U over those positions only.
bool collectSupportingRules(const std::vector<uint8_t>& unfoundedSet, const INTERPRETATION& I,
                            std::vector<GROUND_RULE>& rules, std::vector<uint32_t>& collected);
bool isUnfoundedSet(const std::vector<uint8_t>& unfoundedSet, const INTERPRETATION& I,
                    std::vector<GROUND_RULE>& rules, const std::vector<uint32_t>& collected);

// The steps, over one component's rules or over the whole program.
bool removeSupportedAtoms(const GroundComponentRules& component, const INTERPRETATION& I, std::vector<uint8_t>& set,
                          uint32_t& count);
bool removeSupportedAtomsWholeProgram(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                                      std::vector<uint8_t>& set, uint32_t& count);
bool isRuleApplicable(const GROUND_RULE& rule, const INTERPRETATION& I, const std::vector<uint8_t>& set);

// The working record of one reduct rule: positive body literals are kept
// before negated ones.
struct ReductBuilder {
    std::vector<uint32_t> head;
    std::vector<GROUND_LITERAL> body;
    size_t firstNegative = 0;
    std::vector<GROUND_RULE>* outRules = nullptr;
    std::vector<GROUND_CONSTRAINT>* outConstraints = nullptr;
    bool headEmpty = true;
    bool bodyEmpty = true;
};
// Emits the reduct of an applicable rule: its true head atoms and its positive
// body atoms in the set; inverted, they change sides (head: the body atoms,
// body: the head atoms), which reads "if every true head atom is unfounded, so
// is some positive body atom".
bool buildReductRule(const GROUND_RULE& rule, const INTERPRETATION& I, const std::vector<uint8_t>& set,
                     ReductBuilder& builder, bool inverted);

// The check program: the disjunctive fact over the flagged or must-be-true
// atoms of the set, then the inverted reduct of every applicable rule.
// Returns the number of applicable rules.
int buildCheckProgram(const GroundComponentRules& component, const INTERPRETATION& I,
                      const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set,
                      std::vector<GROUND_RULE>& outRules, std::vector<GROUND_CONSTRAINT>& outConstraints);
int buildCheckProgramWholeProgram(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                                  const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set,
                                  std::vector<GROUND_RULE>& outRules, std::vector<GROUND_CONSTRAINT>& outConstraints);
bool innerGeneratorCheck(const GroundComponentRules& component, const INTERPRETATION& I,
                         const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set);
bool innerGeneratorCheckWholeProgram(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                                     const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set);
bool fullModelCheck(const GroundComponentRules& component, const INTERPRETATION& I,
                    const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set, uint32_t count, int type);
bool fullModelCheckWholeProgram(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                                const std::vector<uint8_t>& flagged, const std::vector<uint8_t>& set, uint32_t count,
                                int type);
bool checkComponent(GDG& gdg, const INTERPRETATION& I, const std::vector<uint8_t>& flagged, unsigned component,
                    int type);
bool checkModelWholeProgram(GDG& gdg, const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                            const std::vector<uint8_t>& flagged, bool eliminate, int type);
bool checkModelByReduct(const std::vector<GROUND_RULE>& rules, const INTERPRETATION& I,
                        const std::vector<uint8_t>& flagged);

// The three statistics on standard error.
void printModelCheckStatistics();

}  // namespace zeb
