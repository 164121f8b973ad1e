// Runs of rules that differ only in the leading arguments of one atom, in
// the head or in the body. A front-end that generates one such rule per input item keeps the
// first as a RULE and the varying arguments of all of them in one flat array:
// a few bytes per item instead of a rule's separately allocated head, body
// and argument lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/statement.h"

namespace zeb {

// Where the varying atom of a run is: a head atom or a body literal, by
// position.
enum RUN_SIDE : uint8_t { RUN_HEAD, RUN_BODY };
struct RUN_PLACE {
    RUN_SIDE side = RUN_BODY;
    uint32_t position = 0;
};

struct RULE_RUN {
    RUN_PLACE place;
    uint32_t width = 0;           // how many of the atom's leading arguments vary
    std::vector<TERM> arguments;  // `width` terms per member, member 0 first

    size_t size() const { return arguments.size() / width; }
};

// The runs of a rule vector, each known by the body of the rule that stands
// for it (a body stays where it is when its rule moves). The rule shows one
// member at a time: select() writes a member's arguments into its body, so
// the rule as it stands is that member in every respect.
class RULE_RUNS {
public:
    // Makes the rule (which has a body) member 0 of a new run whose members
    // vary in the first `width` (at least 1) arguments of the atom at
    // `place`; room is made for `expected` members.
    void start(const RULE& rule, RUN_PLACE place, uint32_t width, size_t expected);
    // Appends a member: the `width` varying arguments, the rest as in member 0.
    void add(const RULE& rule, const TERM* arguments);

    bool empty() const { return runs_.empty(); }
    // The run the rule stands for; null for a rule of its own.
    const RULE_RUN* find(const RULE& rule) const;
    // How many rules the rule stands for (1 for a rule of its own).
    size_t memberCount(const RULE& rule) const;
    void select(const RULE& rule, size_t member) const;
    // The arguments of the rule's varying atom.
    static std::vector<TERM>& varyingArguments(const RULE& rule, RUN_PLACE place);
    // The rule gives up its run (it is released or replaced).
    void forget(const RULE& rule);
    // Spells every run of `rules` out as its members, in place and in order,
    // and forgets all runs.
    void expand(std::vector<RULE>& rules);
    void clear() { runs_.clear(); }

private:
    // Only looked up, never walked: no order depends on the hash.
    std::unordered_map<const CONJUNCTION*, RULE_RUN> runs_;
};

// The runs of programRules.
extern RULE_RUNS programRuleRuns;

}  // namespace zeb
