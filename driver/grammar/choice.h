// Choice heads in the reader: the record the grammar collects for a choice
// head and its translation into rules and a constraint.
#pragma once

#include <unordered_map>
#include <vector>

#include "core/atom.h"

namespace zeb {

struct CHOICE_HEAD {
    std::vector<ATOM> atoms;
    std::vector<CONJUNCTION> conditions;  // parallel to atoms; empty when none was written
    TERM_SET variables;                   // of the atoms, the conditions and the bounds
    TERM lower;
    bool lowerNonStrict = true;
    TERM upper;
    bool upperNonStrict = true;
    bool notEqual = false;
    // Hash of an element (its atom and its condition's literals in any
    // order) to its position, so that a repeated element is found at once.
    std::unordered_multimap<uint64_t, uint32_t> elementPlaces;

    CHOICE_HEAD();  // bounds integer 0 and 2147483647, non-strict
    void addElement(const ATOM& atom, const CONJUNCTION& condition);
    // Adds the element unless an equal one (same atom, same condition up to
    // the order of its literals) is present.
    void addElementOnce(const ATOM& atom, const CONJUNCTION& condition);
    void addTermVariables(const TERM& term);
};

// Numbers the "#choice_" and "#choice-in_" predicates of each choice rule.
extern uint32_t choiceRuleCounter;

// The variables of the head's set that also occur among the arguments of
// the literals (an aggregate shows only its guard variables), in TERM order.
std::vector<TERM> variablesOfLiterals(const CHOICE_HEAD& head, const std::vector<LITERAL>& literals);

// Translates a choice rule into rules and a constraint and completes them;
// body is empty for a choice rule without body.
void makeChoiceRules(CHOICE_HEAD& head, const std::vector<LITERAL>& body);

}  // namespace zeb
