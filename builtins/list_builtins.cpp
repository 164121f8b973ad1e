// The list builtins. Each reads its list arguments as flat lists (a list
// written [H|T] is resolved under the substitution first), builds its result,
// interns it and delivers it to the last argument through matchTerm, so check
// and compute mode are one path.
#include <algorithm>
#include <cstddef>

#include "builtins/builtins.h"

namespace zeb {

namespace {

// The elements of a list argument, or null when the argument does not resolve
// to a flat list (unbound, a constant, an integer, a function term, or a list
// whose tail is not a list).
const std::vector<TERM>* readList(const TERM& arg, const SUBSTITUTION& substitution) {
    TERM value = instantiateBuiltinArgument(arg, substitution);
    if (!value.isComplex()) return nullptr;
    const COMPLEX_TERM& c = complexOf(value);
    if (!c.isList() || c.hasTail()) return nullptr;
    return &c.args;  // interned terms never move
}

// The first argument's list when the atom has `arity` arguments; null
// otherwise, as for readList.
const std::vector<TERM>* readFirstList(const ATOM& atom, size_t arity, const SUBSTITUTION& substitution) {
    if (atom.args.size() != arity) return nullptr;
    return readList(atom.args[0], substitution);
}

// An element argument: any value, TERM_NULL when unbound.
TERM readElement(const TERM& arg, const SUBSTITUTION& substitution) {
    return instantiateBuiltinArgument(arg, substitution);
}

// A position argument: an integer counted from 1.
bool readPosition(const TERM& arg, const SUBSTITUTION& substitution, int64_t& position) {
    TERM value = argumentValue(arg, substitution);
    if (!value.isInteger()) return false;
    position = value.integerValue();
    return true;
}

// A position argument naming one of the `places` places of a list, counted
// from 1: sets the 0-based index, or answers false for a non-integer or a
// position out of range.
bool readPlace(const TERM& arg, const SUBSTITUTION& substitution, size_t places, size_t& index) {
    int64_t n;
    if (!readPosition(arg, substitution, n)) return false;
    if (n < 1 || n > static_cast<int64_t>(places)) return false;
    index = static_cast<size_t>(n - 1);
    return true;
}

// The list with `element` placed before its `index`-th element (at the end
// for index == size).
std::vector<TERM> insertedAt(const std::vector<TERM>& list, size_t index, const TERM& element) {
    std::vector<TERM> longer;
    longer.reserve(list.size() + 1);
    longer.insert(longer.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(index));
    longer.push_back(element);
    longer.insert(longer.end(), list.begin() + static_cast<std::ptrdiff_t>(index), list.end());
    return longer;
}

bool deliver(const ATOM& atom, SUBSTITUTION& substitution, const TERM& result) {
    return matchTerm(atom.args.back(), result, substitution);
}

bool deliverList(const ATOM& atom, SUBSTITUTION& substitution, std::vector<TERM> elements) {
    return deliver(atom, substitution, makeComplexTerm(COMPLEX_LIST, 0, std::move(elements)));
}

}  // namespace

bool HEAD_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 2, substitution);
    if (!list || list->empty()) return false;
    return deliver(atom, substitution, list->front());
}

bool LAST_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 2, substitution);
    if (!list || list->empty()) return false;
    return deliver(atom, substitution, list->back());
}

bool TAIL_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 2, substitution);
    if (!list || list->empty()) return false;
    return deliverList(atom, substitution, std::vector<TERM>(list->begin() + 1, list->end()));
}

bool LENGTH_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 2, substitution);
    if (!list || list->size() > static_cast<size_t>(INT32_MAX)) return false;
    return deliver(atom, substitution, TERM::ofInteger(static_cast<int32_t>(list->size())));
}

bool REVERSE_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 2, substitution);
    if (!list) return false;
    return deliverList(atom, substitution, std::vector<TERM>(list->rbegin(), list->rend()));
}

bool FLATTEN_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 2, substitution);
    if (!list) return false;
    std::vector<TERM> flat;
    flat.reserve(list->size());
    flattenListTerm(*list, flat);
    return deliverList(atom, substitution, std::move(flat));
}

bool APPEND_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* first = readFirstList(atom, 3, substitution);
    if (!first) return false;
    const std::vector<TERM>* second = readList(atom.args[1], substitution);
    if (!second) return false;
    std::vector<TERM> joined;
    joined.reserve(first->size() + second->size());
    joined.insert(joined.end(), first->begin(), first->end());
    joined.insert(joined.end(), second->begin(), second->end());
    return deliverList(atom, substitution, std::move(joined));
}

bool INSLAST_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 3, substitution);
    if (!list) return false;
    return deliverList(atom, substitution, insertedAt(*list, list->size(), readElement(atom.args[1], substitution)));
}

bool INSNTH_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 4, substitution);
    if (!list) return false;
    TERM element = readElement(atom.args[1], substitution);
    size_t index;
    if (!readPlace(atom.args[2], substitution, list->size() + 1, index)) return false;
    return deliverList(atom, substitution, insertedAt(*list, index, element));
}

bool GETNTH_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 3, substitution);
    if (!list) return false;
    size_t index;
    if (!readPlace(atom.args[1], substitution, list->size(), index)) return false;
    return deliver(atom, substitution, (*list)[index]);
}

bool DELNTH_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* list = readFirstList(atom, 3, substitution);
    if (!list) return false;
    size_t index;
    if (!readPlace(atom.args[1], substitution, list->size(), index)) return false;
    std::vector<TERM> shorter(*list);
    shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(index));
    return deliverList(atom, substitution, std::move(shorter));
}

bool MEMBER_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    if (atom.args.size() != 2) return false;
    TERM element = readElement(atom.args[0], substitution);
    const std::vector<TERM>* list = readList(atom.args[1], substitution);
    if (!list || element.isNull()) return false;
    return std::any_of(list->begin(), list->end(), [&](const TERM& t) { return TERM::compare(t, element) == 0; });
}

bool SUBLIST_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    const std::vector<TERM>* part = readFirstList(atom, 2, substitution);
    if (!part) return false;
    const std::vector<TERM>* whole = readList(atom.args[1], substitution);
    if (!whole) return false;
    auto equal = [](const TERM& a, const TERM& b) { return TERM::compare(a, b) == 0; };
    return std::search(whole->begin(), whole->end(), part->begin(), part->end(), equal) != whole->end() ||
           part->empty();
}

}  // namespace zeb
