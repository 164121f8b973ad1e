// Runs of rules (and of single-literal constraints) that differ only in the
// leading arguments of one atom. A front-end that generates one such
// statement per input item keeps the first as a statement and the varying
// arguments of all of them in one flat array: a few bytes per item instead
// of a statement's separately allocated head, body and argument lists.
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

// The runs of a rule vector and of a constraint vector. A rule's run is known
// by its body, a constraint's by its body's literal array: neither moves when
// its statement moves. The statement shows one member at a time: select()
// writes a member's arguments into it, so the statement as it stands is that
// member in every respect.
class RULE_RUNS {
public:
    // Makes the rule (which has a body) member 0 of a new run whose members
    // vary in the first `width` (at least 1) arguments of the atom at
    // `place`; room is made for `expected` members.
    void start(const RULE& rule, RUN_PLACE place, uint32_t width, size_t expected);
    // The same for a constraint whose body is one literal, which varies.
    void start(const CONSTRAINT& constraint, uint32_t width, size_t expected);
    // Appends a member: the `width` varying arguments, the rest as in member 0.
    void add(const RULE& rule, const TERM* arguments);
    void add(const CONSTRAINT& constraint, const TERM* arguments);

    bool empty() const { return rules_.empty() && constraints_.empty(); }
    // The run the statement stands for; null for a statement of its own.
    const RULE_RUN* find(const RULE& rule) const;
    const RULE_RUN* find(const CONSTRAINT& constraint) const;
    // How many statements it stands for (1 for a statement of its own).
    size_t memberCount(const RULE& rule) const;
    size_t memberCount(const CONSTRAINT& constraint) const;
    void select(const RULE& rule, size_t member) const;
    void select(CONSTRAINT& constraint, size_t member) const;
    // The arguments of the rule's varying atom.
    static std::vector<TERM>& varyingArguments(const RULE& rule, RUN_PLACE place);
    // The statement gives up its run (it is released or replaced).
    void forget(const RULE& rule);
    void forget(const CONSTRAINT& constraint);
    // Spells every run of the vector out as its members, in place and in
    // order, and forgets those runs.
    void expand(std::vector<RULE>& rules);
    void expand(std::vector<CONSTRAINT>& constraints);
    void clear() {
        rules_.clear();
        constraints_.clear();
    }

private:
    // Only looked up, never walked: no order depends on the hash.
    std::unordered_map<const CONJUNCTION*, RULE_RUN> rules_;
    std::unordered_map<const LITERAL*, RULE_RUN> constraints_;
};

// The runs of programRules and programConstraints.
extern RULE_RUNS programRuleRuns;

}  // namespace zeb
