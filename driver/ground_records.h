// Helper of the programs that search real ground programs (zeb_solve,
// zeb_frontend_search): grounds the program store with zeb's grounder, its
// numeric output captured, and turns that output into ground records over
// ground atom ids.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/depgraph.h"
#include "builtins/aggregate_kinds.h"
#include "core/print.h"
#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/aggregate_tables.h"
#include "grounding/ground_phase.h"
#include "grounding/propositional.h"
#include "grounding/instantiator.h"

namespace zeb::solving {

struct SolveInput {
    std::vector<GROUND_RULE> rules;
    std::vector<GROUND_CONSTRAINT> constraints;
    std::vector<GROUND_WEAK_CONSTRAINT> weak;
    uint32_t levels = 0;
    int modelLimit = 0;
    int status = 0;
    // The numeric format writes a rule's head atoms last first; set, the
    // records get them back in the grounder's order (first head atom first).
    bool grounderHeadOrder = false;
};

[[noreturn]] inline void refuse(const std::string& why) {
    std::cout.flush();
    std::cerr << programName << ": " << why << std::endl;
    std::exit(3);
}

// The atom of an output name that the ground atom table does not hold (input
// facts, true atoms of the grounder, the builder's own atoms): a hidden
// atom's name carries an extra leading '#'; arguments become integers or
// constants with the same text.
inline uint32_t atomOfName(const std::string& name) {
    static const std::set<std::string> builderAtoms = {"#violated", "#fakeAtom", "#fake_hidden_atom_weak_constraint"};
    if (builderAtoms.count(name)) return internGroundAtom(ATOM(name + "/0", {}, PRED_UNKNOWN));
    std::string text = name[0] == '#' ? name.substr(1) : name;
    size_t open = text.find('(');
    std::vector<std::string> args;
    if (open != std::string::npos) {
        int depth = 0;
        std::string arg;
        for (size_t i = open + 1; i + 1 < text.size(); ++i) {
            char ch = text[i];
            if (ch == '(' || ch == '[') ++depth;
            if (ch == ')' || ch == ']') --depth;
            if (ch == ',' && depth == 0) {
                args.push_back(arg);
                arg.clear();
            } else {
                arg += ch;
            }
        }
        args.push_back(arg);
    }
    std::vector<TERM> terms;
    for (const std::string& a : args) {
        bool number = !a.empty() && a.find_first_not_of("-0123456789") == std::string::npos;
        terms.push_back(number ? TERM::ofInteger(std::stoi(a)) : makeConstant(a));
    }
    std::string predicate = text.substr(0, open) + "/" + std::to_string(terms.size());
    ATOM atom(predicate, terms, PRED_UNKNOWN);
    // A hidden name must give a hidden atom: the internal predicates that
    // the rewritings renamed ("pred" and a number) are known under another
    // key, so their name alone finds an ordinary predicate.
    if (name[0] == '#' && !isHidden(atom)) atom = ATOM("#" + predicate, std::move(terms), PRED_UNKNOWN);
    return internGroundAtom(atom);
}

// The ground program of the grounder's numeric output, with the builder's
// atom numbers mapped to ground atom ids through the atoms' output names.
inline void collect(const std::string& text, const PrinterOutputBuilder& builder, SolveInput& in) {
    std::unordered_map<std::string, uint32_t> idOfName;
    for (uint32_t id = 0; id < GROUND_ATOM_TABLE.size(); ++id)
        idOfName.emplace(outputName(GROUND_ATOM_TABLE.atomOf(id)), id);
    std::vector<uint32_t> idOf(builder.nameCount());
    std::set<uint32_t> given;
    for (size_t n = 1; n < builder.nameCount(); ++n) {
        std::string name(builder.nameOf(static_cast<int32_t>(n)));
        auto it = idOfName.find(name);
        // Each number is an atom of its own: hidden atoms share a name, and
        // the names of aggregate-derived atoms are no atoms to read back.
        bool readable = it != idOfName.end() || name.find('{') == std::string::npos;
        if (readable) idOf[n] = it != idOfName.end() ? it->second : atomOfName(name);
        if (!readable || !given.insert(idOf[n]).second)
            idOf[n] = internGroundAtom(ATOM("#output_atom_" + std::to_string(n) + "/0", {}, PRED_UNKNOWN));
    }
    // Numbers the builder adds while writing (its own atoms) have no entry
    // in its names yet: each becomes an atom of its own.
    auto atom = [&](int64_t n) {
        size_t k = static_cast<size_t>(n < 0 ? -n : n);
        while (idOf.size() <= k) {
            std::string own = "#output_atom_" + std::to_string(idOf.size()) + "/0";
            idOf.push_back(internGroundAtom(ATOM(own, {}, PRED_UNKNOWN)));
        }
        return idOf[k];
    };

    std::vector<std::vector<int64_t>> records;
    {
        std::istringstream lines(text.substr(text.find("-1 Parsed program:")));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::vector<int64_t> v;
            for (int64_t x; fields >> x;) v.push_back(x);
            if (!v.empty()) records.push_back(std::move(v));
        }
    }
    // Threshold records first, as the rules use their atoms: "10 n lower
    // upper k e..." (a count) and "11 n lower upper k e w..." (a sum) become
    // ground aggregate atoms over their element atoms, all undefined.
    for (const std::vector<int64_t>& v : records) {
        if (v[0] != 10 && v[0] != 11) continue;
        const bool sum = v[0] == 11;
        AGGREGATE_SPEC spec;
        spec.kind = sum ? AGGR_SUM : AGGR_COUNT;
        std::unique_ptr<AGGREGATEFUNCTION> f = makeAggregateFunction(spec);
        f->reset();
        f->groundSet = std::make_unique<GROUND_SET>();
        for (size_t i = 5; i < v.size(); i += sum ? 2 : 1) {
            TERM value = TERM::ofInteger(sum ? static_cast<int32_t>(v[i + 1]) : 1);
            f->groundSet->elements.push_back({value, atom(v[i])});
            ++f->groundSet->count;
            f->addUndefinedElement(value);
        }
        f->finalize();
        ATOM a;
        a.predicate = static_cast<uint32_t>(PREDICATE_TABLE.insert(sum ? "#sum" : "#count", 0, PRED_AGGREGATE).index);
        a.aggregate = std::make_unique<AGGREGATE_ATOM>();
        a.aggregate->function = std::move(f);
        a.aggregate->lowerGuard = TERM::ofInteger(static_cast<int32_t>(v[2]));
        a.aggregate->upperGuard = TERM::ofInteger(static_cast<int32_t>(v[3]));
        internAggregateFunction(*a.aggregate);
        idOf[static_cast<size_t>(v[1])] = internGroundAtom(a);
    }

    for (const std::vector<int64_t>& v : records) {
        switch (v[0]) {
            case 1: {
                int64_t heads = v[2];
                std::vector<uint32_t> head;
                std::vector<GROUND_LITERAL> body;
                for (size_t i = 3; i < v.size(); ++i) {
                    if (static_cast<int64_t>(i) < 3 + heads)
                        head.push_back(atom(v[i]));
                    else
                        body.push_back({atom(v[i]), v[i] < 0});
                }
                std::stable_partition(body.begin(), body.end(), [](const GROUND_LITERAL& l) { return !l.negated; });
                if (in.grounderHeadOrder) std::reverse(head.begin(), head.end());
                if (head.empty()) {
                    GROUND_CONSTRAINT c;
                    c.body = GROUND_CONJUNCTION(std::move(body));
                    in.constraints.push_back(std::move(c));
                } else {
                    GROUND_RULE r;
                    r.head = std::make_unique<std::vector<uint32_t>>(std::move(head));
                    if (!body.empty()) r.body = std::make_unique<GROUND_CONJUNCTION>(std::move(body));
                    in.rules.push_back(std::move(r));
                }
                break;
            }
            case 15: {
                GROUND_WEAK_CONSTRAINT w;
                w.weight = TERM::ofInteger(static_cast<int32_t>(v[1] * 1000));
                w.level = TERM::ofInteger(static_cast<int32_t>(v[2]));
                in.levels = std::max(in.levels, static_cast<uint32_t>(v[2]));
                std::vector<GROUND_LITERAL> body;
                for (size_t i = 4; i < v.size(); ++i) body.push_back({atom(v[i]), v[i] < 0});
                std::stable_partition(body.begin(), body.end(), [](const GROUND_LITERAL& l) { return !l.negated; });
                w.body = GROUND_CONJUNCTION(std::move(body));
                in.weak.push_back(std::move(w));
                break;
            }
            case 2:
                for (size_t i = 2; i < v.size(); ++i) {
                    GROUND_RULE r;
                    r.head = std::make_unique<std::vector<uint32_t>>(1, atom(v[i]));
                    in.rules.push_back(std::move(r));
                }
                break;
            case 3:
            case 4:
                for (size_t i = 2; i < v.size(); ++i) {
                    GROUND_CONSTRAINT c;
                    c.body = GROUND_CONJUNCTION({{atom(v[i]), v[0] == 3}});
                    in.constraints.push_back(std::move(c));
                }
                break;
            default:
                break;
        }
    }
}

// Grounds the program with zeb's grounder, its output captured.
// Grounds as zeb does: a ground program without builtins goes through the
// propositional grounder when -OGp allows it (pass the basic rewriting's
// builtinsUsed), every other program through the grounder.
inline void ground(SolveInput& in, bool builtinsUsed = true) {
    if (propositionalGrounderOn && rulesAreGround && constraintsAreGround && weakConstraintsAreGround &&
        queryIsGround && !builtinsUsed) {
        std::ostringstream out;
        PrinterOutputBuilder builder(out);
        groundPropositionalWith(builder);
        collect(out.str(), builder, in);
        return;
    }
    static const std::vector<CONSTRAINT> noConstraints;
    DEPGRAPH graph(programRules, noConstraints, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    if (finiteCheckOn) {
        std::ostringstream report;
        if (!graph.finiteCheck(report)) {
            std::cerr << report.str();
            std::exit(1);
        }
    }
    COMPONENT_PLAN plan = planOf(graph);
    std::ostringstream out;
    INSTANTIATOR grounder(plan, false, out);
    grounder.instantiate(in.status);
    if (in.status != 0) std::exit(in.status);
    collect(out.str(), grounder.outputBuilder(), in);
}

}  // namespace zeb::solving
