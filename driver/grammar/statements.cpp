// Weak constraints and queries.
#include "driver/grammar/statements.h"

#include <iostream>
#include <limits>

#include "analysis/safety.h"
#include "core/print.h"
#include "core/statement.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/aggregates.h"
#include "driver/grammar/completion.h"
#include "driver/grammar/pending_literals.h"

namespace zeb {

int weightFormat = 0;

// Joins the message to the count that parseString compares before and after a text to tell whether
// it was accepted.
static void countedError(std::string_view message) {
    parseError(message);
    ++parseErrorCount;
}

std::optional<WEIGHT_LEVEL> makeWeightLevel(int form, const TERM& weight, const TERM& level) {
    // Form 0 neither sets weightFormat nor is held against it. Of the others the first one seen
    // decides: after form 2, a weak constraint of form 4 is reported and gets no weight.
    if (form != 0) {
        if (weightFormat == 0) {
            weightFormat = form;
        } else if (weightFormat != form) {
            reportWeightFormatMismatch();
            return std::nullopt;
        }
    }
    return WEIGHT_LEVEL{weight, level};
}

void warnIgnoredTermList() { std::cerr << "WARNING: term list is ignored in weak constraints." << std::endl; }

// There is no overflow check: nine digits fit, while a longer number can wrap round in 32 bits.
uint32_t numberValue(std::string_view digits) {
    uint32_t v = 0;
    for (char c : digits) v = v * 10 + static_cast<uint32_t>(c - '0');
    return v;
}

// An integral part of 2 with the decimals "5" gives 2500, and decimals "1239" are cut to "123"
// with a message.
int64_t weightThousandths(uint32_t integral, std::string_view decimals) {
    if (decimals.size() > 3) {
        parseError("Number has more precision than supported. Truncated");
        decimals = decimals.substr(0, 3);
    }
    int64_t fraction = 0;
    // Runs three times whatever the number of decimals, with zeros for the missing ones: "5" goes
    // through 5 and 50 to 500.
    for (size_t i = 0; i < 3; ++i) fraction = fraction * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
    return static_cast<int64_t>(integral) * WEIGHT_SCALE + fraction;
}

TERM weightTerm(int64_t thousandths) {
    if (thousandths > std::numeric_limits<int32_t>::max()) return TERM::ofInteger(-1);
    return TERM::ofInteger(static_cast<int32_t>(thousandths));
}

// A weight variable stands for whole units, as it does when the grounder
// binds it; bound to an integer by an equality of the body, it becomes that
// many thousandths (negative when they do not fit, which is refused).
static TERM substitutedWeight(const TERM& written, const TERM& now) {
    // Only a variable that an equality replaced by an integer is scaled. A weight written as a
    // number is in thousandths already and would be scaled twice.
    if (!written.isVariable() || !now.isInteger()) return now;
    const int64_t units = now.integerValue();
    return units < 0 ? TERM::ofInteger(-1) : weightTerm(units * WEIGHT_SCALE);
}

// The waiting builtin literals join the body first, since the equalities and the safety check have
// to see them. A constraint without a weight is dropped here with no further message, as
// makeWeightLevel has reported it.
void completeWeakConstraint(CONJUNCTION body, std::optional<WEIGHT_LEVEL> weightLevel) {
    takePendingLiterals(body);
    checkAggregates(body);
    // The equalities of the body reach the weight and the level as they
    // reach a rule's head.
    std::vector<TERM> weightAndLevel;
    if (weightLevel) weightAndLevel = {weightLevel->weight, weightLevel->level};
    // The equalities are resolved even without a weight, and then the vector is empty. Testing
    // weightLevel before the block is entered keeps the two index accesses below valid.
    if (eliminateEqualities(nullptr, body, &weightAndLevel) && weightLevel) {
        const TERM w = substitutedWeight(weightLevel->weight, weightAndLevel[0]);
        const TERM& l = weightAndLevel[1];
        if (!body.isSafe() || !areWeightAndLevelBound(w, l, body)) {
            countedError("Weak constraint is not safe");
        } else {
            if (statementVariables.nextNumber() > 0) weakConstraintsAreGround = false;
            if (!w.isVariable() && !w.isInteger())
                countedError("A weight should be a number or a variable");
            else if (!l.isVariable() && !l.isInteger())
                countedError("A level should be a number or a variable");
            else if (w.isInteger() && w.integer < 0)
                countedError("Weight must be a non-negative integer.");
            else if (l.isInteger() && l.integer < 1)
                countedError("Level must be a positive integer.");
            else
                programWeakConstraints.emplace_back(std::move(body), w, l);
        }
    }
    // Reached on each path, refused constraints included, so that the next statement numbers its
    // variables afresh.
    statementVariables.clear();
}

void completeQuery(CONJUNCTION body) {
    // Only one query is kept. The old one is printed beside the new one before the waiting
    // literals are added, so the line shows the new query without them.
    if (queryConjunction) {
        std::string line = "Query ";
        appendLiterals(line, body.literals(), ", ");
        line += " replaces ";
        appendLiterals(line, queryConjunction->literals(), ", ");
        line += ".\n";
        std::cout << line;
        queryConjunction.reset();
    }
    takePendingLiterals(body);
    checkAggregates(body);
    // An unsafe query is counted as an error but still stored, so a later query reports replacing
    // it.
    if (!body.isSafe()) countedError("Query is not safe");
    queryConjunction = std::make_unique<CONJUNCTION>(std::move(body));
    statementVariables.clear();
}

}  // namespace zeb
