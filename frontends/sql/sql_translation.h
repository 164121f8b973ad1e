// The SQL front-end's tables and the translation of each SELECT block into
// one rule, called from the parser's actions.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/atom.h"
#include "frontends/sql/sql_tree.h"

namespace zeb {

// Tables of the file being read.
extern std::map<std::string, std::vector<std::string>> relationSchemas;
extern std::multimap<std::string, std::string> attributeRelations;
// Tables of the SELECT block being read.
extern std::map<std::string, std::string> correlationRelations;
extern std::multimap<std::string, std::string> activeCorrelations;
extern SSC_BindingMap attributeBindings;
extern std::vector<SSC_Binding*> selectBindings;
extern std::vector<std::string> headPredicateStack;
extern std::string firstQueryName;

namespace sql_translation {

// The rule variables of the current block: X0, X1, ...
extern SSC_NameCounter variableCounter;

// Start and end of a file: fresh tables, the first head name.
void beginFile();
void endFile();
// After each query statement: the head name of the next one.
void nextStatement();
void recordSchema(const std::string& relation, const std::vector<std::string>& attributes);
// A WITH item becomes a relation whose blocks have its name as head.
void beginWithItem(const std::string& name, const std::vector<std::string>& columns);
void endWithItem();
// A FROM item: the alias, or the relation's own name when it has none.
void registerCorrelation(const std::string& correlation, const std::string& relation, bool aliased);
// The end of a SELECT block: resolves it and appends its rule.
// The select list is emptied on the way.
void endSelectBlock(SSC_SelectList& selectList, const SSC_Tree& where);

// Resolution steps, exposed for the tests.
std::string resolveAttribute(const std::string& attribute);
SSC_Binding* resolveScalar(const SSC_Tree& tree);
void evaluateCondition(const SSC_Tree& tree);
void translateSelectBlock(const std::string& headName);
// The head atom over the select bindings; the body atom of one correlation,
// appended to body (a fresh variable for each attribute without binding).
std::vector<ATOM> buildHeadAtom(const std::vector<SSC_Binding*>& bindings, const std::string& headName);
void buildBodyAtom(const std::string& correlation, CONJUNCTION& body);

// Refusals of what the translation cannot express: message, exit status 4.
[[noreturn]] void refuseUnsupported(const std::string& what);
[[noreturn]] void refuseComparison();
void warnAllQuantifier();

}  // namespace sql_translation
}  // namespace zeb
