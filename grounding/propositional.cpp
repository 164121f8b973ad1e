// The propositional grounder: one pass over the rules, constraints and weak
// constraints of a ground program. Literals over input-fact predicates are
// decided here; everything else goes to the output builder as it is.
#include "grounding/propositional.h"

#include <algorithm>

#include "core/store.h"
#include "grounding/output_builder.h"

namespace zeb {

namespace {

// Adds the literals of a body that are not decided by the input facts. False
// as soon as an input-fact literal does not hold: the statement can never
// fire.
bool addPropositionalBody(PrinterOutputBuilder& builder, uint32_t rule, const CONJUNCTION& body) {
    for (const LITERAL& l : body) {
        if (l.atom.kind() == PRED_EDB) {
            if (edbFacts.contains(l.atom) == l.negated) return false;
            continue;
        }
        builder.addBodyAtom(rule, l.negated, l.atom);
    }
    return true;
}

// An empty body turns the constraint into the always-violated record.
void storePropositionalConstraint(PrinterOutputBuilder& builder) {
    if (!builder.hasBody())
        builder.addViolatedConstraint();
    else
        builder.endConstraint();
}

}  // namespace

bool groundPropositionalWith(PrinterOutputBuilder& builder) {
    builder.beginOutput();
    for (const RULE& r : programRules) {
        uint32_t rule = builder.beginRule();
        if (r.head)
            for (const ATOM& a : *r.head) builder.addHeadAtom(rule, a);
        if (r.body && !addPropositionalBody(builder, rule, *r.body)) {
            builder.clearHead();
            builder.clearBody();
            continue;
        }
        builder.endRule(rule);
    }
    for (const CONSTRAINT& c : programConstraints) {
        uint32_t rule = builder.beginConstraint();
        if (!addPropositionalBody(builder, rule, c.body)) continue;
        storePropositionalConstraint(builder);
        if (c.body.empty()) {
            builder.endOutput();
            return false;
        }
    }
    for (const WEAK_CONSTRAINT& w : programWeakConstraints) {
        uint32_t rule = builder.beginWeakConstraint();
        if (addPropositionalBody(builder, rule, w.body)) {
            bool certain = !builder.hasBody();
            builder.endWeakConstraint(rule, w.weight, w.level);
            if (certain) {
                GROUND_WEAK_CONSTRAINT fixed;
                fixed.weight = w.weight;
                fixed.level = w.level;
                fixedWeakConstraints.push_back(fixed);
            }
        } else {
            builder.clearBody();
            builder.endWeakConstraint(rule, TERM::ofInteger(0), w.level);
        }
        maxWeakConstraintLevel =
            std::max(maxWeakConstraintLevel, static_cast<uint32_t>(w.level.integerValue()));
    }
    builder.endOutput();
    return true;
}

bool groundPropositional(bool) { return groundPropositionalWith(globalOutputBuilder); }

}  // namespace zeb
