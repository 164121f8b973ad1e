// "#import", "#export" and "#exportQueryResult": recorded, never executed
// (this system has no database access; the driver reports them as ignored).
// The user name and password are kept only in these records and are never
// written anywhere.
#pragma once

#include <string>
#include <vector>

namespace zeb {

struct ImportDirective {
    std::string database;
    std::string user;
    std::string password;
    std::string queryOrTable;  // the query of "#import", the table of the exports
    std::string predicate;     // empty for "#exportQueryResult"
    std::string lastField;     // the type list of "#import", else the delete condition
};

extern std::vector<ImportDirective> importStatements;
// "#export" and "#exportQueryResult" statements, in reading order.
extern std::vector<ImportDirective> exportStatements;

// Records an import before the first one of the same database, so that the
// imports of a database stay together with the newest first.
void addImportStatement(std::string database, std::string user, std::string password, std::string query,
                        std::string predicate, std::string types);
void addExportStatement(ImportDirective directive);

// Where a database connection would read and write; they do nothing.
void runImports();
void runExports();

// The grammar's checks of quoted parts; each strips the quotes or reports
// (counted) and leaves the text unchanged.
void checkQuotedUser(std::string& text);
void checkQuotedPassword(std::string& text);
void checkQuotedSelect(std::string& text);
void checkQuotedDeleteCondition(std::string& text);
// The word before ":" in an import's type part must be "type".
void checkTypeKeyword(const std::string& word);

}  // namespace zeb
