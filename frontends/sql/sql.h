// The SQL front-end: .sql files, one rule per SELECT block.
#pragma once

#include <cstdio>

namespace zeb {

void parseSqlFile(std::FILE* in);

}  // namespace zeb
