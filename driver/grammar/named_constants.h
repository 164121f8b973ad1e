// Named constants ("#const", -c), the integer bound ("#maxint", -N=) with
// the check of every integer of the input, and integer range facts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/statement.h"

namespace zeb {

// The largest integer constant read so far; -1 before any.
extern int32_t largestIntegerRead;

void checkConstantName(std::string_view name);
void reportConstantRedefinition(std::string_view name);
// value: an identifier or a quoted text (quotes included).
void defineNamedConstantSymbol(std::string_view name, std::string_view value);
void defineNamedConstantInteger(std::string_view name, int32_t value);
// The named constant's term, or null when the name is not defined.
const TERM* lookupNamedConstant(std::string_view name);

// A number read as a term: checked against the bound, raises
// largestIntegerRead.
TERM numberTerm(uint32_t value);
// "#maxint" read as a term.
TERM maxintTerm();
// The value of "#maxint" where it stands for an operand, reporting (counted)
// when no bound is set; -1 then.
int32_t maxintOperand();
// The statement "#maxint = t.".
void defineMaxint(const TERM& t);

// The facts name(low), ..., name(high) of a range head; name carries "/1".
std::vector<RULE> makeRangeFacts(bool trueNegated, std::string_view name, const TERM& low, const TERM& high);

// Removes surrounding double quotes in place; false (and unchanged) when the
// text is not enclosed in them.
bool stripQuotes(std::string& text);

}  // namespace zeb
