// Error reporting, status lines and the end of a run.
#include "core/errors.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <stdexcept>

#include "core/aggregate_function.h"
#include "core/store.h"

#ifndef ZEB_MAINTAINER_ADDRESS
// Used only when the build does not define the macro itself.
#define ZEB_MAINTAINER_ADDRESS "zeb-maintainers@localhost"
#endif

namespace zeb {

int parseErrorCount = 0;
std::string currentInputPath;
uint32_t currentLine = 0;
std::string programName = "zeb";
int verbose = 0;
// While this is true, parseError() names neither path nor line, so a reader of real input has to
// clear it first.
bool internalParserInvocation = true;
bool waitBeforeExit = false;
bool queryIsGround = true;
bool rulesAreGround = true;
bool constraintsAreGround = true;
bool weakConstraintsAreGround = true;
int FRONTEND_MODE = 0;
bool groundOutputEndsWithMinusSix = false;
uint32_t variableSlots = 0;
// A const at namespace scope would be local to this source file; the extern declaration in the
// header gives it external linkage.
const char* const maintainerAddress = ZEB_MAINTAINER_ADDRESS;

void parseError(std::string_view message) {
    std::string line;
    if (internalParserInvocation) {
        line = "Internal parser invocation: ";
    } else {
        if (verbose) line += programName + " (";
        if (!currentInputPath.empty()) line += currentInputPath + ": ";
        line += "line " + std::to_string(currentLine);
        if (verbose) line += ")";
        line += ": ";
    }
    line += message;
    line += ".\n";
    std::cerr << line << std::flush;
}

void reportWeightFormatMismatch() {
    parseError("Weak constraint has different weight-format than others");
    ++parseErrorCount;
}

void reportBadListArgument(std::string_view builtinName) {
    parseError("The last argument of " + std::string(builtinName) + " must be either a constant or a variable");
    ++parseErrorCount;
}

bool checkListLastArgument(const TERM& t, std::string_view builtinName) {
    // The type test must come first, as complexOf() is for complex terms. Constants, variables and
    // ground complex terms all pass.
    if (t.isComplex() && !complexOf(t).ground) {
        reportBadListArgument(builtinName);
        return false;
    }
    return true;
}

void exitProcess(int status) {
    // std::cout is flushed before the C stream, so what it hands to stdout is covered by the
    // fflush check. The stream's fail state persists, so a write that failed much earlier is still
    // noticed here. A status that is already nonzero is kept.
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::cout.fail()) {
        std::cerr << "Error: write error on standard output." << std::endl;
        if (status == 0) status = 1;
    }
    std::cerr.flush();
    std::exit(status);
}

void exitWithStatusOf(const std::function<int()>& run) {
    int status = 0;
    // The first matching handler wins, so the two memory-related ones must precede std::exception,
    // their common base. Otherwise running out of memory would be reported as an internal error.
    try {
        status = run();
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: out of memory." << std::endl;
        status = 1;
    } catch (const std::length_error&) {
        // A container asked for more elements than it can hold.
        std::cerr << "Error: out of memory." << std::endl;
        status = 1;
    } catch (const std::exception& e) {
        // Does not return: it ends the process with status 99, so the exitProcess() call below
        // sees only normal and out-of-memory statuses.
        internalError(std::string("uncaught exception: ") + e.what());
    }
    exitProcess(status);
}

// Exits directly rather than through terminate(), so there is no wait for input and no query
// status line after an internal error.
void internalError(std::string_view place) {
    std::cerr << "\nAn internal error occurred (" << place << ").\n"
              << "Please contact <" << maintainerAddress << ">!" << std::endl;
    exitProcess(99);
}

void printNewlineFlush() { std::cout << '\n' << std::flush; }

void terminate(int status) {
    if (status == 0 && (FRONTEND_MODE == 1 || FRONTEND_MODE == 2) && !queryIsGround) std::cout << "-3 0 0\n";
    // The newline and flush bring all output so far to the user before the read blocks. End of
    // input ends the wait just as a line does, and the text read is not used.
    if (waitBeforeExit) {
        printNewlineFlush();
        char buffer[1024];
        if (!std::fgets(buffer, sizeof buffer, stdin)) buffer[0] = '\0';
    }
    // The query is released before std::exit starts destroying static objects.
    queryConjunction.reset();
    exitProcess(status);
}

void stopAfterInputErrors() {
    std::cout << "0 2 0\n\n-1 Parsed Program:\n-3 0 1\n\n";
    // Status 1 keeps terminate() from adding its own "-3 0 0" after the "-3 0 1" just written.
    terminate(1);
}

void setQueryOutputFlag() { groundOutputEndsWithMinusSix = true; }

static bool scanLiterals(const CONJUNCTION& body, uint32_t& largest) {
    bool found = false;
    for (const LITERAL& l : body) found |= maxVariableIndexOfAtom(l.atom, largest);
    return found;
}

// The largest variable number of the whole program: heads, bodies, weights
// and levels, and the query, so that a substitution has a slot for each.
bool maxVariableIndex(uint32_t& largest) {
    bool found = false;
    for (const RULE& r : programRules) {
        // A rule may lack a head or a body; whichever is missing is skipped.
        if (r.head)
            for (const ATOM& a : *r.head) found |= maxVariableIndexOfAtom(a, largest);
        if (r.body) found |= scanLiterals(*r.body, largest);
    }
    for (const CONSTRAINT& c : programConstraints) found |= scanLiterals(c.body, largest);
    for (const WEAK_CONSTRAINT& w : programWeakConstraints) {
        found |= scanLiterals(w.body, largest);
        // Weight and level are terms outside the body, so scanLiterals() does not reach them.
        found |= maxVariableIndexOfTerm(w.weight, largest);
        found |= maxVariableIndexOfTerm(w.level, largest);
    }
    if (queryConjunction) found |= scanLiterals(*queryConjunction, largest);
    return found;
}

// Variable numbers start at 0, so a largest number of 4 needs 5 slots. The boolean result tells a
// program without variables (0 slots) from one whose only variable is number 0 (1 slot).
uint32_t variableSlotCount() {
    uint32_t largest = 0;
    return maxVariableIndex(largest) ? largest + 1 : 0;
}

}  // namespace zeb
