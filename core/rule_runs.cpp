// Runs of rules and constraints that share everything but one atom's leading
// arguments.
#include "core/rule_runs.h"

#include <algorithm>

namespace zeb {

namespace {

// Keeps statements that differ only in some leading arguments as one statement plus a flat array
// of those arguments. Starting a run copies member 0 out of the statement, adding appends further
// members, and selecting writes one member back in. The maps are keyed by addresses that survive a
// move of the statement, while a copied rule gets a new body and so belongs to no run; expansion
// relies on both.
const CONJUNCTION* keyOf(const RULE& rule) { return rule.body.get(); }

const LITERAL* keyOf(const CONSTRAINT& constraint) {
    return constraint.body.empty() ? nullptr : constraint.body.literals().data();
}

// The run known by `key` (null for a statement without body); null for none.
template <class Key>
const RULE_RUN* lookUp(const std::unordered_map<Key, RULE_RUN>& runs, Key key) {
    if (runs.empty() || !key) return nullptr;
    auto it = runs.find(key);
    return it == runs.end() ? nullptr : &it->second;
}

template <class Key>
void drop(std::unordered_map<Key, RULE_RUN>& runs, Key key) {
    if (!runs.empty() && key) runs.erase(key);
}

// A statement without a run counts as one, so counts can be summed over a mixed vector.
size_t membersOf(const RULE_RUN* run) { return run ? run->size() : 1; }

void startRun(RULE_RUN& run, RUN_PLACE place, uint32_t width, size_t expected, const std::vector<TERM>& args) {
    run.place = place;
    run.width = width;
    // 1000 expected members of width 2 reserve 2000 terms, member 0 included.
    run.arguments.reserve(expected * width);
    run.arguments.insert(run.arguments.end(), args.begin(), args.begin() + width);
}

void appendMember(RULE_RUN& run, const TERM* arguments) {
    run.arguments.insert(run.arguments.end(), arguments, arguments + run.width);
}

void showMember(const RULE_RUN& run, size_t member, std::vector<TERM>& args) {
    // With width 2, member 3 starts at term 6. The index is not checked and must be below size().
    const TERM* from = run.arguments.data() + member * run.width;
    std::copy(from, from + run.width, args.begin());
}

// Each statement of a run followed by copies showing its other members.
template <class Statement>
void spellOut(RULE_RUNS& runs, std::vector<Statement>& statements) {
    size_t total = 0;
    for (const Statement& s : statements) total += runs.memberCount(s);
    // Three statements, one standing for 4 members, total 6; a total of 3 would mean there is
    // nothing to spell out.
    if (total == statements.size()) return;
    std::vector<Statement> spelled;
    spelled.reserve(total);
    for (Statement& s : statements) {
        const size_t members = runs.memberCount(s);
        const size_t first = spelled.size();
        // The move keeps the key address, so the run is still found through spelled[first].
        spelled.push_back(std::move(s));
        for (size_t m = 1; m < members; ++m) {
            // The copy takes whichever member is on show, so selecting comes first.
            runs.select(spelled[first], m);
            spelled.push_back(spelled[first]);
        }
        // The loop leaves the last member on show; member 0 must return to keep the order.
        runs.select(spelled[first], 0);
        // Otherwise this statement would still count for the whole run, and expanding again would
        // duplicate its members.
        if (members > 1) runs.forget(spelled[first]);
    }
    statements = std::move(spelled);
}

}  // namespace

std::vector<TERM>& RULE_RUNS::varyingArguments(const RULE& rule, RUN_PLACE place) {
    // Writable although the rule is const, since a const unique_ptr does not make its target
    // const.
    return place.side == RUN_HEAD ? (*rule.head)[place.position].args : (*rule.body)[place.position].atom.args;
}

void RULE_RUNS::start(const RULE& rule, RUN_PLACE place, uint32_t width, size_t expected) {
    startRun(rules_[keyOf(rule)], place, width, expected, varyingArguments(rule, place));
}

void RULE_RUNS::start(const CONSTRAINT& constraint, uint32_t width, size_t expected) {
    startRun(constraints_[keyOf(constraint)], {RUN_BODY, 0}, width, expected, constraint.body[0].atom.args);
}

// at() throws if no run was started for this rule.
void RULE_RUNS::add(const RULE& rule, const TERM* arguments) { appendMember(rules_.at(keyOf(rule)), arguments); }

void RULE_RUNS::add(const CONSTRAINT& constraint, const TERM* arguments) {
    appendMember(constraints_.at(keyOf(constraint)), arguments);
}

const RULE_RUN* RULE_RUNS::find(const RULE& rule) const { return lookUp(rules_, keyOf(rule)); }

const RULE_RUN* RULE_RUNS::find(const CONSTRAINT& constraint) const { return lookUp(constraints_, keyOf(constraint)); }

size_t RULE_RUNS::memberCount(const RULE& rule) const { return membersOf(find(rule)); }

size_t RULE_RUNS::memberCount(const CONSTRAINT& constraint) const { return membersOf(find(constraint)); }

void RULE_RUNS::select(const RULE& rule, size_t member) const {
    if (const RULE_RUN* run = find(rule)) showMember(*run, member, varyingArguments(rule, run->place));
}

void RULE_RUNS::select(CONSTRAINT& constraint, size_t member) const {
    if (const RULE_RUN* run = find(constraint)) showMember(*run, member, constraint.body[0].atom.args);
}

// Call this while the rule still has its body: the key is read from it, and a later body at the
// same address would otherwise pick up the old run.
void RULE_RUNS::forget(const RULE& rule) { drop(rules_, keyOf(rule)); }

void RULE_RUNS::forget(const CONSTRAINT& constraint) { drop(constraints_, keyOf(constraint)); }

void RULE_RUNS::expand(std::vector<RULE>& rules) {
    if (!rules_.empty()) spellOut(*this, rules);
}

void RULE_RUNS::expand(std::vector<CONSTRAINT>& constraints) {
    if (!constraints_.empty()) spellOut(*this, constraints);
}

}  // namespace zeb
