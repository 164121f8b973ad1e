// Objects with inheritance: the object records the reader fills and the
// rewriting of a program with objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/ground_program.h"
#include "core/statement.h"

namespace zeb {

extern bool strictRulesUsed;

// Appends the default object "#defaultobject" (facts: edbFacts, rules:
// programRules) as the first object record.
void createDefaultObject();
// The number of object records, the default object included.
size_t objectCount();
void rewriteObjects();

// ---- The reader's side ----------------------------------------------------
// Where the completed rules and facts of the object being read go, and the
// grammar's hooks for object definitions.

// Index of the object whose definition is being read; 0 (the default object)
// outside object definitions.
extern int currentObject;

// Adds the fact predicate(args) to an object: object 0 stages it in
// edbFacts, another keeps it with its own facts.
void stageObjectFact(int object, uint32_t predicate, const TERM* args, uint32_t arity);
// The rules of an object; object 0 has programRules.
std::vector<RULE>& objectRules(int object);
// The object's parents, or null when it has none.
const std::vector<uint32_t>* objectParents(int object);
// Marks the atom as overridden in every ancestor that has it as a fact or
// rule head.
void addObjectMembership(const ATOM& atom, const std::vector<uint32_t>* parents);

// Appends the index of the first object named name, or reports (counted).
void lookupObjectIdentifier(std::vector<uint32_t>& parents, std::string_view name);
// Opens the definition of an object (before its "{"): a new record that
// becomes currentObject.
void beginObjectDefinition(std::string_view name, std::unique_ptr<std::vector<uint32_t>> parents);
// Closes it (after its "}").
void endObjectDefinition();

}  // namespace zeb
