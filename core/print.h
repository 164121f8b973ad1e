// The core language's text form of terms, atoms and statements, for the
// listings, messages and the names of ground atoms; and the output filter
// that decides which atoms are shown.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/atom.h"
#include "core/statement.h"
#include "core/ground_program.h"

namespace zeb {

// Each appendX writes the text of X at the end of out.
void appendTerm(std::string& out, const TERM& t);
void appendTerms(std::string& out, const std::vector<TERM>& terms, std::string_view separator);
void appendAtom(std::string& out, const ATOM& a);
void appendLiteral(std::string& out, const LITERAL& l);
void appendLiterals(std::string& out, const std::vector<LITERAL>& literals, std::string_view separator);
void appendRule(std::string& out, const RULE& r);
void appendConstraint(std::string& out, const CONSTRAINT& c);
void appendWeakConstraint(std::string& out, const WEAK_CONSTRAINT& w);
void appendGroundAtom(std::string& out, uint32_t id);
void appendGroundLiterals(std::string& out, const std::vector<GROUND_LITERAL>& literals, std::string_view separator);
void appendGroundRule(std::string& out, const GROUND_RULE& r);
void appendGroundWeakConstraint(std::string& out, const GROUND_WEAK_CONSTRAINT& w);
// Weight of a weak constraint: thousandths shown as whole units.
void appendWeight(std::string& out, const TERM& weight);
void appendLevel(std::string& out, const TERM& level);

std::ostream& operator<<(std::ostream& os, const TERM& t);
std::ostream& operator<<(std::ostream& os, const ATOM& a);
std::ostream& operator<<(std::ostream& os, const LITERAL& l);
std::ostream& operator<<(std::ostream& os, const RULE& r);
std::ostream& operator<<(std::ostream& os, const CONSTRAINT& c);
std::ostream& operator<<(std::ostream& os, const WEAK_CONSTRAINT& w);

// Ranges with a separator between two items.
void printTerms(std::ostream& os, const std::vector<TERM>& terms, std::string_view separator);
void printLiterals(std::ostream& os, const std::vector<LITERAL>& literals, std::string_view separator);
void printGroundLiterals(std::ostream& os, const std::vector<GROUND_LITERAL>& literals, std::string_view separator);
void printGroundRule(std::ostream& os, const GROUND_RULE& rule);

// Statement ranges with a separator between two of them.
void printRules(std::ostream& os, const std::vector<RULE>& rules, std::string_view separator);
void printConstraints(std::ostream& os, const std::vector<CONSTRAINT>& cs, std::string_view separator);
void printWeakConstraints(std::ostream& os, const std::vector<WEAK_CONSTRAINT>& ws, std::string_view separator);
void printGroundRules(std::ostream& os, const std::vector<GROUND_RULE>& rules, std::string_view separator);
void printGroundWeakConstraints(std::ostream& os, const std::vector<GROUND_WEAK_CONSTRAINT>& ws,
                                std::string_view separator);

// Every atom of the sets, each followed by one blank.
void printAtomSets(std::ostream& os, const PREDICATE_ATOM_SETS& sets);
// Every shown atom, ", " before each when something was written already;
// returns whether something has been written.
bool printFiltered(std::ostream& os, const PREDICATE_ATOM_SETS& sets, bool written);

bool isHidden(const ATOM& a);
// "#" for a hidden atom, then the name and arguments; empty for aggregates.
std::string toString(const ATOM& a);
inline std::string toStringForFacts(const ATOM& a) { return toString(a); }
// toString, or for an aggregate atom "#" and its printed form.
std::string outputName(const ATOM& a);
void appendAtomWithoutObjectArgument(std::string& out, const ATOM& a);

}  // namespace zeb
