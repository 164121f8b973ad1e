// Predicates of the front-ends: the key under which every reader registers an
// ordinary predicate (its name, "/" and its arity, so that front-end atoms meet
// the atoms of program files), and the turning of a predicate into a derived one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/atom.h"

namespace zeb {

inline std::string predicateKey(std::string_view name, size_t arity) {
    std::string key(name);
    key += '/';
    key += std::to_string(arity);
    return key;
}

// Makes the atom's predicate IDB; facts already stored for a predicate that
// was EDB become bodiless rules, in the order of its fact set.
void makeIDB(const ATOM& atom);

}  // namespace zeb
