// Objects with inheritance: the object records the reader fills and the
// rewriting of a program with objects.
#pragma once

#include <cstddef>

namespace zeb {

extern bool strictRulesUsed;

// Appends the default object "#defaultobject" (facts: edbFacts, rules:
// programRules) as the first object record.
void createDefaultObject();
// The number of object records, the default object included.
size_t objectCount();
void rewriteObjects();

}  // namespace zeb
