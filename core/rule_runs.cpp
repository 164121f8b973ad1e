// Runs of rules that share everything but one literal's leading arguments.
#include "core/rule_runs.h"

#include <algorithm>

namespace zeb {

std::vector<TERM>& RULE_RUNS::varyingArguments(const RULE& rule, RUN_PLACE place) {
    return place.side == RUN_HEAD ? (*rule.head)[place.position].args : (*rule.body)[place.position].atom.args;
}

void RULE_RUNS::start(const RULE& rule, RUN_PLACE place, uint32_t width, size_t expected) {
    RULE_RUN& run = runs_[rule.body.get()];
    run.place = place;
    run.width = width;
    run.arguments.reserve(expected * width);
    const std::vector<TERM>& args = varyingArguments(rule, place);
    run.arguments.insert(run.arguments.end(), args.begin(), args.begin() + width);
}

void RULE_RUNS::add(const RULE& rule, const TERM* arguments) {
    RULE_RUN& run = runs_.at(rule.body.get());
    run.arguments.insert(run.arguments.end(), arguments, arguments + run.width);
}

const RULE_RUN* RULE_RUNS::find(const RULE& rule) const {
    if (runs_.empty() || !rule.body) return nullptr;
    auto it = runs_.find(rule.body.get());
    return it == runs_.end() ? nullptr : &it->second;
}

size_t RULE_RUNS::memberCount(const RULE& rule) const {
    const RULE_RUN* run = find(rule);
    return run ? run->size() : 1;
}

void RULE_RUNS::select(const RULE& rule, size_t member) const {
    const RULE_RUN* run = find(rule);
    if (!run) return;
    std::vector<TERM>& args = varyingArguments(rule, run->place);
    const TERM* from = run->arguments.data() + member * run->width;
    std::copy(from, from + run->width, args.begin());
}

void RULE_RUNS::forget(const RULE& rule) {
    if (!runs_.empty() && rule.body) runs_.erase(rule.body.get());
}

void RULE_RUNS::expand(std::vector<RULE>& rules) {
    if (runs_.empty()) return;
    size_t total = 0;
    for (const RULE& r : rules) total += memberCount(r);
    std::vector<RULE> spelled;
    spelled.reserve(total);
    for (RULE& r : rules) {
        const size_t members = memberCount(r);
        const size_t first = spelled.size();
        spelled.push_back(std::move(r));
        for (size_t m = 1; m < members; ++m) {
            select(spelled[first], m);
            spelled.push_back(spelled[first]);
        }
        select(spelled[first], 0);
    }
    runs_.clear();
    rules = std::move(spelled);
}

}  // namespace zeb
