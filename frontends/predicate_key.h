// The key under which every reader registers an ordinary predicate: its name,
// "/" and its arity, so that front-end atoms meet the atoms of program files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeb {

inline std::string predicateKey(std::string_view name, size_t arity) {
    std::string key(name);
    key += '/';
    key += std::to_string(arity);
    return key;
}

}  // namespace zeb
