// Recording of import and export statements.
#include "driver/grammar/import_export.h"

#include <algorithm>

#include "core/errors.h"
#include "driver/grammar/named_constants.h"

namespace zeb {

// Collects the import and export statements of the input in two global lists and checks the pieces
// they are built from. The quote checks rewrite a string in place through stripQuotes; like the
// keyword check, they report a mismatch, raise parseErrorCount and return normally. The recording
// functions do no checking themselves and store the strings just as they receive them.
std::vector<ImportDirective> importStatements;
std::vector<ImportDirective> exportStatements;

void addImportStatement(std::string database, std::string user, std::string password, std::string query,
                        std::string predicate, std::string types) {
    // The search must finish before the strings are moved, because it compares against database.
    // When no record matches, the new one goes to the end: reading A1, B1, A2 leaves A2, A1, B1.
    auto at = std::find_if(importStatements.begin(), importStatements.end(),
                           [&](const ImportDirective& d) { return d.database == database; });
    importStatements.insert(at, ImportDirective{std::move(database), std::move(user), std::move(password),
                                                std::move(query), std::move(predicate), std::move(types)});
}

void addExportStatement(ImportDirective directive) { exportStatements.push_back(std::move(directive)); }

void runImports() {}

void runExports() {
    for ([[maybe_unused]] const ImportDirective& d : exportStatements) {
    }
}

static void requireQuotes(std::string& text, std::string_view message) {
    if (!stripQuotes(text)) {
        parseError(message);
        ++parseErrorCount;
    }
}

void checkQuotedUser(std::string& text) { requireQuotes(text, "user string must be enclosed by double quotes"); }
void checkQuotedPassword(std::string& text) {
    requireQuotes(text, "password string must be enclosed by double quotes");
}
void checkQuotedSelect(std::string& text) { requireQuotes(text, "select string must be enclosed by double quotes"); }
void checkQuotedDeleteCondition(std::string& text) {
    requireQuotes(text, "delete condition must be enclosed by double quotes");
}

void checkTypeKeyword(const std::string& word) {
    if (word != "type") {
        parseError("type definition must be start with keyword 'type'");
        ++parseErrorCount;
    }
}

}  // namespace zeb
