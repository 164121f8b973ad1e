// The recorded "#import" and "#export" statements.
#include "driver/grammar/import_export.h"

namespace zeb {

std::vector<ImportDirective> importStatements;
std::vector<ImportDirective> exportStatements;

}  // namespace zeb
