// Reading and delivering builtin arguments, the comparison order, and the
// factory that turns a surface name into a builtin object.
#include <array>
#include <utility>

#include "builtins/builtins.h"

namespace zeb {

namespace {

// A complex term needs rebuilding when it holds variables or is still
// written with a tail; otherwise it is its own value.
bool needsSubstitution(const COMPLEX_TERM& c) { return !c.ground || c.hasTail(); }

}  // namespace

// A variable is looked up, and a complex term is rebuilt only if it has variables or a tail.
// Everything else, ground complex terms included, is returned as it stands.
TERM instantiateBuiltinArgument(const TERM& arg, const SUBSTITUTION& substitution) {
    if (arg.isVariable()) return argumentValue(arg, substitution);
    if (arg.isComplex()) {
        const COMPLEX_TERM& c = complexOf(arg);
        if (needsSubstitution(c)) return substituteComplexTerm(c, substitution);
    }
    return arg;
}

// Stops at the shorter of the two sequences: surplus arguments are ignored and surplus entries of
// out keep their old contents.
void instantiateBuiltinArguments(const ATOM& atom, std::span<TERM> out, const SUBSTITUTION& substitution) {
    for (size_t i = 0; i < atom.args.size() && i < out.size(); ++i)
        out[i] = instantiateBuiltinArgument(atom.args[i], substitution);
}

// Only a pattern that is itself a variable can be bound here. Variables inside a complex pattern
// are replaced from the substitution before comparing, so they need their values beforehand. A
// failed match leaves the substitution unchanged.
bool matchTerm(const TERM& pattern, const TERM& value, SUBSTITUTION& substitution) {
    if (pattern.isVariable()) {
        uint32_t n = pattern.variableNumber();
        if (n >= substitution.size()) return false;
        TERM& entry = substitution[n];
        if (entry.isNull()) {
            entry = value;
            return true;
        }
        // A variable that already has a value acts as a test: X bound to 3 matches 3 and refuses
        // 4.
        return TERM::compare(entry, value) == 0;
    }
    if (pattern.isComplex() && needsSubstitution(complexOf(pattern)))
        return TERM::compare(substituteComplexTerm(complexOf(pattern), substitution), value) == 0;
    return TERM::compare(pattern, value) == 0;
}

// Appends to out without clearing it, left to right, so [1,[2,[],3]] adds 1, 2, 3. Complex terms
// that are not lists are added whole. The vector out must not be one of those being walked, since
// appending could move their elements.
void flattenListTerm(const std::vector<TERM>& elements, std::vector<TERM>& out) {
    // Explicit stack of (element vector, next position): nesting depth is
    // bounded by memory, not by the native stack.
    std::vector<std::pair<const std::vector<TERM>*, size_t>> stack{{&elements, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next == list->size()) {
            stack.pop_back();
            continue;
        }
        // The position advances before anything is pushed: push_back may reallocate the stack and
        // invalidate list and next, and the stored position must already point past the nested
        // list when the walk returns to it. The reference element points into the term vector and
        // is unaffected.
        const TERM& element = (*list)[next++];
        if (element.isComplex() && complexOf(element).isList())
            stack.push_back({&complexOf(element).args, 0});
        else
            out.push_back(element);
    }
}

// Two constants are ordered by their entries in CONSTANT_TABLE, not by their index; equal indexes
// answer 0 without a lookup. The result is reduced to -1, 0 or 1. Any other pair follows
// TERM::compare.
int compareBuiltinTerms(const TERM& a, const TERM& b) {
    if (a.isConstant() && b.isConstant()) {
        if (a.value == b.value) return 0;
        int c = CONSTANT_TABLE[a.value].compare(CONSTANT_TABLE[b.value]);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return TERM::compare(a, b);
}

// ---- factory ---------------------------------------------------------------------

namespace {

// Gives every builtin class a creator with the same signature, so the table can hold plain
// function pointers.
template <class T>
std::unique_ptr<BUILTIN_TYPE> make() {
    return std::make_unique<T>();
}

using Maker = std::unique_ptr<BUILTIN_TYPE> (*)();

// Indexed by BUILTIN_ID.
constexpr std::array<std::pair<std::string_view, Maker>, 31> kBuiltins{{
    {"==", make<EQUALITY_BUILTIN>},
    {"!=", make<INEQUALITY_BUILTIN>},
    {"<", make<LESS_BUILTIN>},
    {">", make<GREATER_BUILTIN>},
    {"<=", make<LESS_OR_EQ_BUILTIN>},
    {">=", make<GREATER_OR_EQ_BUILTIN>},
    {"#int", make<INT_BUILTIN>},
    {"#prec", make<PREC_BUILTIN>},
    {"#succ", make<SUCC_BUILTIN>},
    {"#mod", make<MOD_BUILTIN>},
    {"#absdiff", make<ABSDIFF_BUILTIN>},
    {"#abs", make<ABS_BUILTIN>},
    {"#rand", make<RAND_BUILTIN>},
    {"+", make<ADD_BUILTIN>},
    {"*", make<MULT_BUILTIN>},
    {"**", make<POW_BUILTIN>},
    {"-", make<SUBT_BUILTIN>},
    {"/", make<DIV_BUILTIN>},
    {"#last", make<LAST_BUILTIN>},
    {"#member", make<MEMBER_BUILTIN>},
    {"#length", make<LENGTH_BUILTIN>},
    {"#append", make<APPEND_BUILTIN>},
    {"#insnth", make<INSNTH_BUILTIN>},
    {"#getnth", make<GETNTH_BUILTIN>},
    {"#delnth", make<DELNTH_BUILTIN>},
    {"#insLast", make<INSLAST_BUILTIN>},
    {"#reverse", make<REVERSE_BUILTIN>},
    {"#subList", make<SUBLIST_BUILTIN>},
    {"#head", make<HEAD_BUILTIN>},
    {"#tail", make<TAIL_BUILTIN>},
    {"#flatten", make<FLATTEN_BUILTIN>},
}};

}  // namespace

// Compares whole names, so "<" is not mistaken for "<=". Each hit creates a new object owned by
// the caller; an unknown name gives null.
std::unique_ptr<BUILTIN_TYPE> createBuiltin(std::string_view surfaceName) {
    for (const auto& [name, maker] : kBuiltins)
        if (name == surfaceName) return maker();
    return nullptr;
}

std::unique_ptr<BUILTIN_TYPE> createBuiltinById(int32_t id) {
    // Negative ids are refused before the cast to size_t would turn them into huge indexes.
    if (id < 0 || id >= static_cast<int32_t>(kBuiltins.size())) return nullptr;
    return kBuiltins[static_cast<size_t>(id)].second();
}

}  // namespace zeb
