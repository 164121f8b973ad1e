// Named constants: defined by "#const" statements and by the -c option.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeb {

// Define `name` as the symbolic constant `value` (an identifier or a quoted
// text, quotes kept). Problems are input errors, reported and counted.
void defineNamedConstantSymbol(std::string_view name, std::string_view value);
// Define `name` as the integer `value`. Problems are input errors, reported
// and counted.
void defineNamedConstantInteger(std::string_view name, int32_t value);

}  // namespace zeb
