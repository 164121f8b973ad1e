// Runs of rules and constraints that share everything but one atom's leading
// arguments.
#include "core/rule_runs.h"

#include <algorithm>

namespace zeb {

namespace {

const LITERAL* keyOf(const CONSTRAINT& constraint) {
    return constraint.body.empty() ? nullptr : constraint.body.literals().data();
}


void startRun(RULE_RUN& run, RUN_PLACE place, uint32_t width, size_t expected, const std::vector<TERM>& args) {
    run.place = place;
    run.width = width;
    run.arguments.reserve(expected * width);
    run.arguments.insert(run.arguments.end(), args.begin(), args.begin() + width);
}

void appendMember(RULE_RUN& run, const TERM* arguments) {
    run.arguments.insert(run.arguments.end(), arguments, arguments + run.width);
}

void showMember(const RULE_RUN& run, size_t member, std::vector<TERM>& args) {
    const TERM* from = run.arguments.data() + member * run.width;
    std::copy(from, from + run.width, args.begin());
}

// Each statement of a run followed by copies showing its other members.
template <class Statement>
void spellOut(RULE_RUNS& runs, std::vector<Statement>& statements) {
    size_t total = 0;
    for (const Statement& s : statements) total += runs.memberCount(s);
    if (total == statements.size()) return;
    std::vector<Statement> spelled;
    spelled.reserve(total);
    for (Statement& s : statements) {
        const size_t members = runs.memberCount(s);
        const size_t first = spelled.size();
        spelled.push_back(std::move(s));
        for (size_t m = 1; m < members; ++m) {
            runs.select(spelled[first], m);
            spelled.push_back(spelled[first]);
        }
        runs.select(spelled[first], 0);
        if (members > 1) runs.forget(spelled[first]);
    }
    statements = std::move(spelled);
}

}  // namespace

std::vector<TERM>& RULE_RUNS::varyingArguments(const RULE& rule, RUN_PLACE place) {
    return place.side == RUN_HEAD ? (*rule.head)[place.position].args : (*rule.body)[place.position].atom.args;
}

void RULE_RUNS::start(const RULE& rule, RUN_PLACE place, uint32_t width, size_t expected) {
    startRun(rules_[rule.body.get()], place, width, expected, varyingArguments(rule, place));
}

void RULE_RUNS::start(const CONSTRAINT& constraint, uint32_t width, size_t expected) {
    startRun(constraints_[keyOf(constraint)], {RUN_BODY, 0}, width, expected, constraint.body[0].atom.args);
}

void RULE_RUNS::add(const RULE& rule, const TERM* arguments) { appendMember(rules_.at(rule.body.get()), arguments); }

void RULE_RUNS::add(const CONSTRAINT& constraint, const TERM* arguments) {
    appendMember(constraints_.at(keyOf(constraint)), arguments);
}

const RULE_RUN* RULE_RUNS::find(const RULE& rule) const {
    if (rules_.empty() || !rule.body) return nullptr;
    auto it = rules_.find(rule.body.get());
    return it == rules_.end() ? nullptr : &it->second;
}

const RULE_RUN* RULE_RUNS::find(const CONSTRAINT& constraint) const {
    if (constraints_.empty() || !keyOf(constraint)) return nullptr;
    auto it = constraints_.find(keyOf(constraint));
    return it == constraints_.end() ? nullptr : &it->second;
}

size_t RULE_RUNS::memberCount(const RULE& rule) const {
    const RULE_RUN* run = find(rule);
    return run ? run->size() : 1;
}

size_t RULE_RUNS::memberCount(const CONSTRAINT& constraint) const {
    const RULE_RUN* run = find(constraint);
    return run ? run->size() : 1;
}

void RULE_RUNS::select(const RULE& rule, size_t member) const {
    if (const RULE_RUN* run = find(rule)) showMember(*run, member, varyingArguments(rule, run->place));
}

void RULE_RUNS::select(CONSTRAINT& constraint, size_t member) const {
    if (const RULE_RUN* run = find(constraint)) showMember(*run, member, constraint.body[0].atom.args);
}

void RULE_RUNS::forget(const RULE& rule) {
    if (!rules_.empty() && rule.body) rules_.erase(rule.body.get());
}

void RULE_RUNS::forget(const CONSTRAINT& constraint) {
    if (!constraints_.empty() && keyOf(constraint)) constraints_.erase(keyOf(constraint));
}

void RULE_RUNS::expand(std::vector<RULE>& rules) {
    if (!rules_.empty()) spellOut(*this, rules);
}

void RULE_RUNS::expand(std::vector<CONSTRAINT>& constraints) {
    if (!constraints_.empty()) spellOut(*this, constraints);
}

}  // namespace zeb
