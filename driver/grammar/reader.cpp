// Entry points of the core-language reader: one input file or stream, or a
// text that the system generated itself.
#include "driver/grammar/reader.h"

#include <iostream>

#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/pending_literals.h"
#include "driver/grammar/plain_fact.h"
#include "driver/grammar/reader_state.h"
#include "driver/grammar/scanner_support.h"

int yyparse();

namespace zeb {

ReaderPools readerPools;

void ReaderPools::clear() {
    texts.clear();
    terms.clear();
    atoms.clear();
    bodies.clear();
    heads.clear();
    rules.clear();
    choices.clear();
    aggregates.clear();
    weights.clear();
    parents.clear();
}

void resetStatementState() {
    statementVariables.clear();
    resetPendingLiterals();
}

void resetReaderState() {
    resetStatementState();
    readerPools.clear();
    resetPlainFacts();
}

// The parser's status 2: its stacks would have outgrown their limit and it
// has written "memory exhausted". The input is cut short, so this counts as
// an input error like any other.
static bool finishParse(int status) {
    if (status == 2) ++parseErrorCount;
    resetReaderState();
    return status == 0;
}

bool parseCoreInput(std::FILE* in) {
    resetReaderState();
    scannerStartInput(in);
    return finishParse(yyparse());
}

bool parseString(const std::string& text) {
    int before = parseErrorCount;
    resetReaderState();
    finishParse(scannerParseText(text, yyparse));
    return parseErrorCount == before;
}

bool parseString(std::ostringstream& text) {
    bool ok = parseString(text.str());
    text.str(std::string());
    text.clear();
    return ok;
}

void scannerFatalError(const char* message) {
    std::cerr << message << std::endl;
    exitProcess(2);
}

}  // namespace zeb
