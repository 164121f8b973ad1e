// The global program store: every table and container that the phases of a
// run share. All of them are defined in store.cpp, in the order in which they
// must be built (and, reversed, destroyed): the interning tables before every
// container that holds atoms.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/atom.h"
#include "core/statement.h"
#include "core/term.h"
#include "core/timer.h"
#include "core/aggregate_tables.h"
#include "core/ground_program.h"

namespace zeb {

// Variable names of the statement being read, numbered 0, 1, 2, ... in order
// of first occurrence.
class VARIABLE_TABLE {
public:
    int32_t indexOf(const std::string& name) {
        auto [it, inserted] = numbers_.try_emplace(name, nextNumber_);
        if (inserted) ++nextNumber_;
        return it->second;
    }
    // A new number that no name refers to (anonymous variables).
    int32_t takeNumber() { return nextNumber_++; }
    bool contains(const std::string& name) const { return numbers_.count(name) != 0; }
    void clear() {
        numbers_.clear();
        nextNumber_ = 0;
    }
    int32_t nextNumber() const { return nextNumber_; }
    const std::map<std::string, int32_t>& numbers() const { return numbers_; }

private:
    int32_t nextNumber_ = 0;
    std::map<std::string, int32_t> numbers_;
};

extern std::vector<RULE> programRules;
extern std::vector<CONSTRAINT> programConstraints;
extern std::vector<WEAK_CONSTRAINT> programWeakConstraints;
// The query read from the input, when there is one.
extern std::unique_ptr<CONJUNCTION> queryConjunction;

// Predicate names with arity selected by -filter= and -pfilter=.
extern std::set<std::string> outputFilter;
extern std::set<std::string> positiveOutputFilter;
extern std::vector<uint32_t> heuristicCriteria;
extern std::vector<uint32_t> checkHeuristicCriteria;
extern std::vector<uint32_t> combinedHeuristicCriteria;
extern const std::string outputSeparator;
extern VARIABLE_TABLE statementVariables;
extern std::set<uint32_t> trueNegatedPredicates;
extern std::unordered_map<std::string, TERM> namedConstantTable;
extern std::list<LITERAL> pendingBuiltinLiterals;

// Settings that change the text form of terms and atoms.
extern char variablePrefix;
extern bool satlikeOutput;
extern bool objectsUsed;

}  // namespace zeb
