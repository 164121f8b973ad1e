// Error reporting, status lines and the end of a run.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/term.h"

namespace zeb {

extern int parseErrorCount;
extern std::string currentInputPath;  // "" while standard input is read
extern uint32_t currentLine;
extern std::string programName;
extern int verbose;
extern bool internalParserInvocation;
extern bool waitBeforeExit;
extern bool queryIsGround;
// Whether the rules, constraints and weak constraints read are all ground;
// the readers clear them, the driver too for objects and front-ends.
extern bool rulesAreGround;
extern bool constraintsAreGround;
extern bool weakConstraintsAreGround;
// 0 none, 1 brave, 2 cautious, 3 abductive diagnosis, 4 Reiter diagnosis,
// 5 SQL, 6 planning (-FPc), 7 planning (-FP, -FPopt, -FPsec).
extern int FRONTEND_MODE;
extern bool groundOutputEndsWithMinusSix;
extern uint32_t variableSlots;

// Writes one input-error line ("path: line N: message.") to standard error.
// Counting is the caller's.
void parseError(std::string_view message);

// While it lives, input errors name `line` instead of the line being read.
// For a statement that a reader finds complete only after reading the next
// token, perhaps lines further on: its errors name the line it ends on.
class ReportedLine {
public:
    explicit ReportedLine(uint32_t line) : saved_(currentLine) { currentLine = line; }
    ~ReportedLine() { currentLine = saved_; }
    ReportedLine(const ReportedLine&) = delete;
    ReportedLine& operator=(const ReportedLine&) = delete;

private:
    uint32_t saved_;
};
// Reports and counts a weak constraint whose weight form differs from the first.
void reportWeightFormatMismatch();
// Reports and counts a non-ground function term or list as the last argument
// of a list builtin; returns whether the argument passed.
bool checkListLastArgument(const TERM& t, std::string_view builtinName);
void reportBadListArgument(std::string_view builtinName);

// Address shown in the internal-error report; a build setting.
extern const char* const maintainerAddress;
[[noreturn]] void internalError(std::string_view place);
// The orderly end of a run: the "-3 0 0" line of a brave or cautious run with
// a non-ground query, the optional wait for a line, then exit with status.
[[noreturn]] void terminate(int status);
// Flushes the standard streams and ends the process. A failed write to
// standard output turns a successful status into 1 with a message.
[[noreturn]] void exitProcess(int status);
// Runs a whole run and ends the process with its status, so that no
// exception ever leaves the program: a run that cannot get the memory it
// asks for ends with "Error: out of memory." and status 1; any other
// exception is an internal error.
[[noreturn]] void exitWithStatusOf(const std::function<int()>& run);
// The status lines after input errors, then terminate(1).
[[noreturn]] void stopAfterInputErrors();

void setQueryOutputFlag();
bool maxVariableIndex(uint32_t& largest);
uint32_t variableSlotCount();
void printNewlineFlush();

}  // namespace zeb
