// The 31 builtin predicates: the class tree below BUILTIN_TYPE, the factory
// the reader uses, and the argument helpers the builtins share.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "builtins/builtin_table.h"

namespace zeb {

// Builtins with at most one solution for given inputs.
class FUNCTIONAL_BUILTIN : public BUILTIN_TYPE {
public:
    bool isFunctional() const override { return true; }
};

// Builtins that may have several solutions; they receive the literal's match
// state ("#int", "#rand").
class NON_FUNCTIONAL_BUILTIN : public BUILTIN_TYPE {
public:
    bool isFunctional() const override { return false; }
};

// Integer operations: the last argument is the result.
class ARITHMETIC_BUILTIN : public FUNCTIONAL_BUILTIN {
public:
    bool isArithmetic() const override { return true; }
    bool hasOutput() const override { return true; }
};

// List operations: the last argument is the result, except for "#member"
// and "#subList", which only test.
class LIST_TERM_BUILTIN : public FUNCTIONAL_BUILTIN {
public:
    bool hasOutput() const override { return true; }
};

// The identity of a leaf: its id, surface name and number of inputs.
#define ZEB_BUILTIN_IDENTITY(id, name, inputs)                          \
    int32_t getId() const override { return id; }                      \
    const char* getName() const override { return name; }              \
    int32_t getNumberOfInputs() const override { return inputs; }      \
    bool evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState* state) const override;

// ---- comparisons (the builtin term order; they never bind) -------------------

class EQUALITY_BUILTIN final : public FUNCTIONAL_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_EQUAL, "==", 2)
};
class INEQUALITY_BUILTIN final : public FUNCTIONAL_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_UNEQUAL, "!=", 2)
};
class LESS_BUILTIN final : public FUNCTIONAL_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_LESS, "<", 2)
};
class GREATER_BUILTIN final : public FUNCTIONAL_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_GREATER, ">", 2)
};
class LESS_OR_EQ_BUILTIN final : public FUNCTIONAL_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_LESS_OR_EQ, "<=", 2)
};
class GREATER_OR_EQ_BUILTIN final : public FUNCTIONAL_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_GREATER_OR_EQ, ">=", 2)
};

// ---- integer operations ---------------------------------------------------------

class PREC_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_PREC, "#prec", 1)
};
class SUCC_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_SUCC, "#succ", 1)
    bool mayExceedInputs() const override { return true; }
};
class MOD_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_MOD, "#mod", 2)
};
class ABSDIFF_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_ABSDIFF, "#absdiff", 2)
};
class ABS_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_ABS, "#abs", 1)
};
class ADD_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_ADD, "+", 2)
    bool mayExceedInputs() const override { return true; }
};
class MULT_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_MULT, "*", 2)
    bool mayExceedInputs() const override { return true; }
};
class POW_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_POW, "**", 2)
    bool mayExceedInputs() const override { return true; }
};
class SUBT_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_SUBT, "-", 2)
};
class DIV_BUILTIN final : public ARITHMETIC_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_DIV, "/", 2)
};

// ---- integer enumeration and random integers ---------------------------------------

// "#int"(L, U, X): X from L to U, one value per call with the same match
// state; with X bound it answers once.
class INT_BUILTIN final : public NON_FUNCTIONAL_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_INT, "#int", 2)
    bool hasOutput() const override { return true; }
};
// "#rand"(L, U, X): X drawn from [L, U] anew on every call.
class RAND_BUILTIN final : public NON_FUNCTIONAL_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_RAND, "#rand", 2)
    bool hasOutput() const override { return true; }
};

// ---- lists ------------------------------------------------------------------------

class MEMBER_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_MEMBER, "#member", 2)
    bool hasOutput() const override { return false; }
};
class LAST_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_LAST, "#last", 1)
};
class LENGTH_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_LENGTH, "#length", 1)
};
class APPEND_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_APPEND, "#append", 2)
    bool mayExceedInputs() const override { return true; }
};
class INSNTH_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_INSNTH, "#insnth", 3)
    bool mayExceedInputs() const override { return true; }
};
class GETNTH_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_GETNTH, "#getnth", 2)
};
class DELNTH_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_DELNTH, "#delnth", 2)
};
class INSLAST_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_INSLAST, "#insLast", 2)
    bool mayExceedInputs() const override { return true; }
};
class REVERSE_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_REVERSE, "#reverse", 1)
};
class SUBLIST_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_SUBLIST, "#subList", 2)
    bool hasOutput() const override { return false; }
};
class HEAD_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_HEAD, "#head", 1)
};
class TAIL_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_TAIL, "#tail", 1)
};
class FLATTEN_BUILTIN final : public LIST_TERM_BUILTIN {
public:
    ZEB_BUILTIN_IDENTITY(BI_FLATTEN, "#flatten", 1)
};

#undef ZEB_BUILTIN_IDENTITY

// A new object of the builtin with this surface name ("==", "#int",
// "#insLast", ...); null for any other name.
std::unique_ptr<BUILTIN_TYPE> createBuiltin(std::string_view surfaceName);
// A new object of the builtin with this BUILTIN_ID; null outside 0..30.
std::unique_ptr<BUILTIN_TYPE> createBuiltinById(int32_t id);

// The value an argument stands for: a variable's substitution entry
// (TERM_NULL when unbound), any other term as written.
inline TERM argumentValue(const TERM& arg, const SUBSTITUTION& substitution) {
    if (!arg.isVariable()) return arg;
    uint32_t n = arg.variableNumber();
    return n < substitution.size() ? substitution[n] : TERM::null();
}

// Delivers a computed value into an argument. An unbound variable pattern is
// bound to value (true); a bound one, or any other pattern, answers whether it
// equals value. A complex pattern is compared after its bound variables are
// replaced; variables inside it are never bound.
bool matchTerm(const TERM& pattern, const TERM& value, SUBSTITUTION& substitution);

// Writes the value of each argument of atom into out (which has room for
// atom.args.size() terms): a variable's entry, a complex term substituted
// and interned (a list with a tail stored flat), anything else as written.
void instantiateBuiltinArguments(const ATOM& atom, std::span<TERM> out, const SUBSTITUTION& substitution);
// The value of one argument, as instantiateBuiltinArguments computes it.
TERM instantiateBuiltinArgument(const TERM& arg, const SUBSTITUTION& substitution);

// Appends elements to out, opening every element that is a list, at any
// depth; function terms are elements and are not entered.
void flattenListTerm(const std::vector<TERM>& elements, std::vector<TERM>& out);

// The order of the comparison builtins: like TERM::compare, except that two
// constants are ordered by their names (byte-wise, unsigned).
int compareBuiltinTerms(const TERM& a, const TERM& b);

}  // namespace zeb
