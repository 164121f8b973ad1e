// "#import", "#export" and "#exportQueryResult" statements: recorded while the
// input is read and reported as unsupported before the rewriting.
#pragma once

#include <string>
#include <vector>

namespace zeb {

struct ImportDirective {
    std::string database;
    std::string user;
    std::string password;
    std::string queryOrTable;   // the query of "#import", the table of the exports
    std::string predicate;      // empty for "#exportQueryResult"
    std::string lastField;      // the type list of "#import", else the delete condition
};

extern std::vector<ImportDirective> importStatements;
// "#export" and "#exportQueryResult" statements, in reading order.
extern std::vector<ImportDirective> exportStatements;

}  // namespace zeb
