// The six comparisons: a three-way order on the values of both arguments
// (unbound arguments take part as TERM_NULL); they never bind.
#include "builtins/builtins.h"

namespace zeb {

namespace {

// The order of the two arguments' values in `order`; false for an atom that
// does not have exactly two arguments (such a comparison never holds).
bool compareArguments(const ATOM& atom, const SUBSTITUTION& substitution, int& order) {
    if (atom.args.size() != 2) return false;
    TERM a = instantiateBuiltinArgument(atom.args[0], substitution);
    TERM b = instantiateBuiltinArgument(atom.args[1], substitution);
    order = compareBuiltinTerms(a, b);
    return true;
}

}  // namespace

bool EQUALITY_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    int order = 0;
    return compareArguments(atom, substitution, order) && order == 0;
}

bool INEQUALITY_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    int order = 0;
    return compareArguments(atom, substitution, order) && order != 0;
}

bool LESS_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    int order = 0;
    return compareArguments(atom, substitution, order) && order < 0;
}

bool GREATER_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    int order = 0;
    return compareArguments(atom, substitution, order) && order > 0;
}

bool LESS_OR_EQ_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    int order = 0;
    return compareArguments(atom, substitution, order) && order <= 0;
}

bool GREATER_OR_EQ_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    int order = 0;
    return compareArguments(atom, substitution, order) && order >= 0;
}

}  // namespace zeb
