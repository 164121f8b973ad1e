// The option walk and the texts of the command line: banner, usage, licence.
#include "driver/options.h"

#include <regex.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "driver/grammar/named_constants.h"

#ifndef ZEB_BUILD_TAG
// Used when the build defines no tag of its own. A tag given from outside must arrive as a quoted
// string, since printBanner streams it as it stands.
#define ZEB_BUILD_TAG "zeb-1.0"
#endif

namespace zeb {

// ---------------------------------------------------------------- numbers

static void warnIntegerOption(std::string_view prefix) {
    // The caller leaves its setting untouched after this warning, so a rejected value keeps
    // whatever default or earlier option was in force.
    std::cerr << "Argument to " << prefix << "<n> must be an integer between " << 0 << " and " << 999999999
              << " (inclusive) - ignored." << std::endl;
}

// Reads the whole rest as a signed decimal number in 0..999999999. The value
// is checked in 64 bits, before it is narrowed. An empty rest reads as 0.
static bool readOptionInteger(std::string_view rest, int32_t& out) {
    // strtoll needs a terminated string, which a view into a longer word does not promise, hence
    // the copy.
    std::string text(rest);
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left over from
    // an earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The end pointer must have reached the terminator, so "12x" is rejected although strtoll
    // reads 12 from it. The upper limit also makes the narrowing on the next line lossless, as
    // 999999999 fits in 31 bits.
    if (*end != '\0' || errno == ERANGE || v < 0 || v > 999999999) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// The result says whether the word belongs to this option, not whether its value was good.
// "-maxlist=abc" with prefix "-maxlist=" warns, leaves target alone and still returns true; only a
// word with another prefix gives false.
bool parseUnsignedOption(std::string_view prefix, std::string_view word, uint32_t& target) {
    if (!word.starts_with(prefix)) return false;
    int32_t v = 0;
    if (readOptionInteger(word.substr(prefix.size()), v))
        target = static_cast<uint32_t>(v);
    else
        warnIntegerOption(prefix);
    return true;
}

// The signed twin of parseUnsignedOption, with the same range and the same meaning of the result:
// a bad value is warned about, and the word still counts as consumed.
bool parseIntOption(std::string_view prefix, std::string_view word, int& target) {
    if (!word.starts_with(prefix)) return false;
    int32_t v = 0;
    if (readOptionInteger(word.substr(prefix.size()), v))
        target = v;
    else
        warnIntegerOption(prefix);
    return true;
}

// The standard unsigned conversion of the settings that take a number
// without a range check.
static int unsignedSetting(std::string_view rest) {
    // Nothing is reported here: text without leading digits gives 0, and characters after the
    // digits are dropped, so "12x" gives 12. The cast through uint32_t keeps the low 32 bits,
    // which turns 4294967295 into -1 in the returned int.
    std::string text(rest);
    return static_cast<int>(static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)));
}

// ---------------------------------------------------------------- lists

size_t parseHeuristicSpec(std::string_view text, std::vector<uint32_t>& list) {
    // Numbers are appended to what the list already holds, so repeating an option extends the
    // list. "3,1" adds 3 and then 1. After a bad item the numbers read before it stay in place,
    // and the size returned is that of the whole list, not of this call's share.
    std::string s(text);
    const char* p = s.c_str();
    while (*p) {
        char* end = nullptr;
        unsigned long v = std::strtoul(p, &end, 10);
        // strtoul leaves end at p when it finds no number, as for "x" or for the second comma in
        // "1,,2". Stopping here is also what keeps the loop finite, since p would not move.
        if (end == p) {
            std::cerr << "Warning: Heuristic specification is bad: '" << p << "'" << std::endl;
            break;
        }
        list.push_back(static_cast<uint32_t>(v));
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == ',') {
            ++p;
            // The comma has already been skipped, so the loop ends by itself after this warning
            // and the numbers read so far are kept.
            if (*p == '\0') std::cerr << "Warning: Heuristic specification terminated by comma." << std::endl;
        } else if (*p != '\0') {
            std::cerr << "Warning: Heuristic specification contains a bad delimiter: '" << *p << "'" << std::endl;
            break;
        }
    }
    // Tests the whole list, so a useless specification passes without this message when an earlier
    // option has already filled it.
    if (list.empty()) std::cerr << "Warning: Empty heuristic specification. Using default heuristic." << std::endl;
    return list.size();
}

// Bounds are unsigned 32-bit numbers; a number that does not fit is a bad
// specification rather than a silently wrapped bound.
void parseCostBoundSpec(std::string_view text) {
    // One bound is appended per item, in the order written: "3,_,7" appends 3, NO_COST_BOUND and
    // 7. Bounds from an earlier -costbound stay in front, as costBound is not cleared.
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '_') {
            costBound.push_back(NO_COST_BOUND);
            ++i;
        } else {
            size_t start = i;
            // The sum is kept in 64 bits so that a value just past the 32-bit limit can be seen
            // before it wraps.
            uint64_t v = 0;
            bool fits = true;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                v = v * 10 + static_cast<uint64_t>(text[i] - '0');
                // Holding v at the limit keeps the next multiplication within 64 bits however many
                // digits follow, while fits remembers that the number was too large. For
                // 4294967296 the last digit pushes v over the limit and fits becomes false. The
                // scan still runs through the remaining digits.
                if (v > UINT32_MAX) fits = false, v = UINT32_MAX;
                ++i;
            }
            // i equals start when the item has no digit at all, as in ",3" or "x". Bounds read
            // before the bad item stay in the list, and the message shows the text from the bad
            // item to the end.
            if (i == start || !fits) {
                std::cerr << "Warning: costbound specification is bad: '" << text.substr(start) << "'" << std::endl;
                break;
            }
            costBound.push_back(static_cast<uint32_t>(v));
        }
        if (i < text.size() && text[i] == ',') {
            ++i;
            if (i == text.size()) std::cerr << "Warning: costbound specification terminated by comma." << std::endl;
        } else {
            break;  // the end of the text, or any other character, ends the list
        }
    }
    if (costBound.empty()) std::cerr << "Warning: Empty costbound specification. Using default costbound." << std::endl;
    // Set even when no bound could be read, so the flag records that the option was present;
    // whether there are bounds must be asked of costBound itself.
    costBoundGiven = true;
}

// Builds the same "name/arity" entry that a user writes out by hand: name p with arity 2 gives
// "p/2", just as -filter=p/2 does.
void addFilterPredicate(std::set<std::string>& set, std::string_view name, unsigned arity) {
    set.insert(std::string(name) + "/" + std::to_string(arity));
}

// Items are added to the set, so several filter options add up and duplicates vanish. "p,q/2"
// gives p/0 to p/9 and the single entry q/2, because a name without an arity stands for the
// arities 0 to 9; a predicate with more arguments has to be named with its arity.
void parseFilterSpec(std::string_view text, std::set<std::string>& set) {
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        // The last item has no comma behind it, and npos as the length then takes everything up to
        // the end.
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // An item holding a slash is stored exactly as written; what follows the slash is not
        // checked to be a number.
        if (item.find('/') != std::string_view::npos)
            set.insert(std::string(item));
        else
            for (unsigned arity = 0; arity <= 9; ++arity) addFilterPredicate(set, item, arity);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

// ---------------------------------------------------------------- -c

// The pattern of a -c argument, compiled once before the walk.
class NamedConstantPattern {
public:
    // Both anchors matter, since the whole word has to fit. n=10, n=abc and t="a=b" match; N=1
    // (capital first), n=-1 (no sign allowed) and n= (no value) do not. REG_NOSUB suits matches(),
    // which asks only for yes or no and passes no array for submatches.
    NamedConstantPattern() {
        ok_ = regcomp(&re_, "^[a-z][A-Za-z0-9_]*=([0-9]+|[a-z][A-Za-z0-9_]*|\"[^\"]*\")$",
                      REG_EXTENDED | REG_NOSUB) == 0;
    }
    // regfree may be called only on a pattern that regcomp has compiled, so a failed compilation
    // must skip it.
    ~NamedConstantPattern() {
        if (ok_) regfree(&re_);
    }
    // re_ owns memory that regcomp allocated. A member-wise copy would share it, and both
    // destructors would then free it.
    NamedConstantPattern(const NamedConstantPattern&) = delete;
    NamedConstantPattern& operator=(const NamedConstantPattern&) = delete;
    // If the pattern failed to compile, no word matches, so each -c argument is refused instead of
    // being let through unchecked.
    bool matches(const char* word) const { return ok_ && regexec(&re_, word, 0, nullptr, 0) == 0; }

private:
    regex_t re_{};
    // True once re_ holds a compiled pattern; both the destructor and matches() depend on it
    // before they touch re_.
    bool ok_ = false;
};

// The static local is built on the first call and shared by later ones. readOptions makes that
// first call before it looks at any word, so the compilation happens once however many -c options
// follow.
static const NamedConstantPattern& namedConstantPattern() {
    static const NamedConstantPattern pattern;
    return pattern;
}

// The value is the whole rest of the word after the first "=" (a quoted text
// may hold further "="). An integer that does not fit a signed 32-bit value
// is refused like a malformed word.
void readNamedConstantOption(const char* word) {
    // The code below has no checks of its own and leans on this match: it guarantees that there is
    // an "=", that the value is not empty, and that a value starting with a digit consists of
    // digits only. It therefore also relies on terminate() not returning.
    if (!namedConstantPattern().matches(word)) {
        std::cerr << "Error parsing " << word << std::endl;
        terminate(1);
    }
    std::string_view w(word);
    size_t eq = w.find('=');
    std::string_view name = w.substr(0, eq);
    std::string_view value = w.substr(eq + 1);
    // The pattern allows three kinds of value, and the first character tells numbers from the
    // other two: a symbol starts with a lower-case letter and a text with a quote.
    if (value[0] >= '0' && value[0] <= '9') {
        uint64_t v = 0;
        for (char ch : value) {
            v = v * 10 + static_cast<uint64_t>(ch - '0');
            // Checked after each digit, so v is at most 2147483647 before the next multiplication
            // and cannot overflow 64 bits. 2147483647 is accepted, 2147483648 refused.
            if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                std::cerr << "Error parsing " << word << std::endl;
                terminate(1);
            }
        }
        defineNamedConstantInteger(name, static_cast<int32_t>(v));
    } else {
        // A quoted text is handed over with its quotes, so the receiver can still tell "abc" in
        // quotes from the plain symbol abc.
        defineNamedConstantSymbol(name, value);
    }
}

// ---------------------------------------------------------------- texts

static const char* const licenseParagraphs[] = {
    "ZEB is copyright (c) its authors and contributors. All rights reserved.\n",
    "ZEB may be used, copied and redistributed free of charge for research and teaching, "
    "provided that this notice is kept with every copy; any other use requires a written licence.\n",
    "For a licence for other uses, contact the maintainers of ZEB.\n",
    "ZEB is provided \"as is\", without warranty of any kind, express or implied; in no event "
    "shall the authors be liable for any damage arising from its use.\n",
};

// "Dec 17 2026" from the compiler's date, with single blanks.
static std::string buildDate() {
    // The compiler pads a one-digit day with a second blank. The loop drops a blank that comes
    // first or follows another blank, so "Jan  5" becomes "Jan 5".
    std::string d = __DATE__;
    std::string out;
    for (char ch : d)
        if (ch != ' ' || (!out.empty() && out.back() != ' ')) out += ch;
    return out;
}

// Clang also defines __GNUC__, so it has to be tested first; in the other order a clang build
// would report itself as gcc.
static std::string compilerName() {
#if defined(__clang__)
    return std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
    return std::string("gcc ") + __VERSION__;
#else
    return "unknown compiler";
#endif
}

// Writes to standard output and does not look at the silent setting, so a caller that wants
// silence has to test it first. readOptions calls it without such a test.
void printBanner() {
    std::cout << "ZEB [build " << ZEB_BUILD_TAG << "/" << buildDate() << "   " << compilerName() << "]\n\n";
    // During the option walk verbose is set only if -v stood earlier on the command line: "-v
    // -license" shows these paragraphs in the banner, "-license -v" does not. The fourth
    // paragraph, the disclaimer of warranty, is left to printLicense.
    if (verbose) {
        for (int i = 0; i < 3; ++i) std::cout << licenseParagraphs[i];
        printNewlineFlush();
    }
}

void printLicense() {
    for (int i = 0; i < 4; ++i) {
        // Each paragraph already ends its own line, so this extra newline makes a blank line
        // between paragraphs and none before the first.
        if (i) std::cout << '\n';
        std::cout << licenseParagraphs[i];
    }
    std::cout << '\n';
}

// One long literal, kept by hand apart from optionTable. A new option needs an entry in both to be
// accepted and documented; several accepted words, such as -FB or --depgraph, appear only in the
// table.
static const char* const detailedUsage =
    "Frontends:\n"
    "\n"
    "-FD           Abductive diagnosis\n"
    "-FDmin        Abductive diagnosis, subset minimal\n"
    "-FDsingle     Abductive diagnosis, single error\n"
    "-FDmincost    Abductive diagnosis with Penalization\n"
    "-FR           Reiter's diagnosis\n"
    "-FRmin        Reiter's diagnosis, subset minimal\n"
    "-FRsingle     Reiter's diagnosis, single error\n"
    "-FP           Planning with \"K\" Action Language\n"
    "-FPopt        ...find optimistic plans in batch mode\n"
    "-FPsec        ...find secure plans in batch mode\n"
    "-FPc          Planning with \"C\" Action Language\n"
    "-FPcheck=<n>  Secure Check method <n>. Currently implemented: 1,2\n"
    "-FPsoundcheck=<n>    A sound secure check method.    \n"
    "-FPcompletecheck=<n> A complete secure check method. \n"
    "-planlength=<N> Maximum plan length for planning frontend\n"
    "-planminactions=<N> Minimum number of actions per time\n"
    "-planmaxactions=<N> Maximum number of actions per time\n"
    "-plancache=<N>  Size of the plan cache (number of plans, defaults to 10000)\n"
    "-FS           SQL3\n"
    "\n"
    "General Options:\n"
    "\n"
    "--            Also read input from stdin.\n"
    "-c <name>=<value>\n"
    "              Assign <value> to constant <name>.\n"
    "-brave        Perform brave reasoning.\n"
    "-cautious     Perform cautious reasoning.\n"
    "-costbound=<N,..,N> Compute the models with cost <= <N,..,N> (N=_ indicates that no bound is required).\n"
    "-det          Compute the deterministic consequences.\n"
    "-wf, --well-founded Compute the well-founded model.\n"
    "-instantiate  Only ground and print the instantiation.\n"
    "-n=<n>        Compute at most <n> stable models (-n=0 and -n=all give all).\n"
    "-N=<N>        Limit integers to [0,<N>].\n"
    "-wait         Before terminating, wait until Return is pressed.\n"
    "-finitecheck  Perform finite domain check.\n"
    "-nofinitecheck Skip finite domain check.\n"
    "-maxnesting=<N> Maximum nesting level for function terms. Default is 0 (no limits).\n"
    "-maxlist=<N> Maximum number of elements for list terms. Default is 0 (no limits).\n"
    "--print-magic Only apply Magic Sets and print the rewritten program.\n"
    "\n"
    "Output Options:\n"
    "\n"
    "-filter=X[,Y[,...] Output only instances of the specified predicate(s).\n"
    " -pfilter=X[,Y[,...]\n"
    "              Output only positive instances of the specified predicate(s).\n"
    "-facts        Include facts as part of the output.\n"
    " -nofacts     Don't include facts as part of the output.\n"
    "-license      Print the license of this program.\n"
    "-silent       Suppress the startup banner and blank lines.\n"
    "-stats        Print statistics and timings regarding the computation.\n"
    "-v            Be a bit more verbose than usual.\n"
    "-wctrace      Print all (possibly not optimal) models \n"
    "              during computation of weak constraints.\n"
    "--witness     Print a (possibly incomplete) witness when answering a query.\n"
    "\n"
    "Optimizations:\n"
    "\n"
    "-OMS[-]       Magic Sets Rewriting.\n"
    "-ODMS[-]      Disjunctive Magic Sets Rewriting.\n"
    "-OODMS[-]     Optimized Disjunctive Magic Sets Rewriting.\n"
    "-OS[-]        Input subsumption checking.\n"
    "-O0           Disable all optimizations.\n"
    "-OR[-]        Input rewriting.\n"
    "-ORb[-]       Basic input rewriting.\n"
    "-ORp[-]       Projection rewriting.\n"
    "-ORdr[-]      Rewriting deletes rules whose body is\n"
    "              always false.\n"
    "-OGp[-]       Use special grounder for propositional input.\n"
    "-OGo(0|1|2)   Grounding performs (no|simple|advanced)\n"
    "              dynamic body reordering.\n"
    "-OGs          Grounding employs semi-naive evaluation.\n"
    "-OH[-]        Heuristics.\n"
    "-OM-          Special Model Checker mode. Not for general use!\n"
    "-OPf[-]       Partial model checking ``forwards''.\n"
    "\n"
    "Default options: -OR -ORdr -OGp -OGo2 -OGs -OH -OPf\n\n";

// The detailed form goes wholly to os. The short form puts the usage line on os and the hint on
// standard output.
void printUsage(std::ostream& os, bool detailed) {
    os << "usage: " << programName << " {FRONTEND} {OPTIONS} [filename [filename [...]]]\n\n";
    if (detailed) {
        os << detailedUsage;
    } else {
        // os may be a different stream from std::cout, so it is written out before the hint to
        // keep the two lines in order.
        os.flush();
        std::cout << "Specify -help for more detailed usage information.\n\n";
    }
    os.flush();
}

// ---------------------------------------------------------------- the walk

namespace {

using Action = void (*)(std::string_view rest);

// One row of the option table. The action is a plain function pointer, so a lambda used in a row
// must not capture anything; it works on global settings and on the rest it is given.
struct OptionEntry {
    // The exact word, or for a prefix row its fixed beginning including the "=". Its length is
    // where readOptions cuts off the value, so a missing "=" here would end up in the value.
    const char* name;
    bool prefix;  // matches every word that starts with the name; rest is the value
    Action act;
};

// The mode is one global that each front-end option overwrites, so the last one on the command
// line wins: "-brave -cautious" leaves 2.
void setFrontend(int mode) { FRONTEND_MODE = mode; }
// Sets both modes together so that a second diagnosis option leaves nothing of the first: after
// "-FDmin -FR" the pair is 4 and 0, not 4 and 1.
void setDiagnosis(int frontend, int diagnosis) {
    FRONTEND_MODE = frontend;
    DIAGNOSIS_MODE = diagnosis;
}
// As with diagnosis, the two values belong together and are replaced as a pair: -FPopt gives 7 and
// 2, and a later -FPc gives 6 and 0.
void setPlanning(int frontend, int planning) {
    FRONTEND_MODE = frontend;
    PLANNING_MODE = planning;
}

// -FPcheck= and its siblings: 1 or 2 selects method n-1, anything else is
// warned about; every form selects K planning with secure plans.
void readCheckMethod(std::string_view rest, int& target, const char* warning) {
    std::string text(rest);
    char* end = nullptr;
    errno = 0;
    unsigned long n = std::strtoul(text.c_str(), &end, 10);
    // Methods are numbered from 1 for the user and from 0 in the setting, so "2" stores 1. Input
    // such as "2x", "0" or "3" fails the test and leaves target as it was.
    if (!text.empty() && *end == '\0' && errno == 0 && (n == 1 || n == 2))
        target = static_cast<int>(n) - 1;
    else
        std::cerr << warning << std::endl;
    // Stands outside the test on purpose of the flow above: a rejected number still selects
    // front-end 7 with planning mode 1. A later -FP or -FPopt replaces that mode but keeps the
    // check method.
    setPlanning(7, 1);
}

// findOption has already split the word, while parseUnsignedOption expects it whole, so the prefix
// is put back: "-maxlist=" and "5" become "-maxlist=5" again. The prefix test then cannot fail,
// which is why the result is ignored. The prefix passed here is also the one shown in the warning,
// so it should equal the row's name.
void uintOption(const char* prefix, std::string_view rest, uint32_t& target) {
    parseUnsignedOption(prefix, std::string(prefix) + std::string(rest), target);
}
// The same detour as uintOption, for settings stored as int.
void intOption(const char* prefix, std::string_view rest, int& target) {
    parseIntOption(prefix, std::string(prefix) + std::string(rest), target);
}

// Acts at its place in the walk, like the other options, so order matters: "-O0 -OGs" ends with
// semi-naive evaluation on, "-OGs -O0" with it off. magicSetsRequested is not reset, so a
// magic-sets option given earlier stays recorded as requested.
void optimisationsOff(std::string_view) {
    disjunctiveMagicSetsOn = magicSetsFinalSubsumptionOn = optimizedMagicSetsOn = subsumptionCheckOn = false;
    basicRewritingOn = projectionRewritingOn = propositionalGrounderOn = semiNaiveOn = false;
    heuristicsOn = partialModelCheckOn = false;
    bodyReorderingLevel = 0;
    // The one switch set to true here; an -ORdr- placed after -O0 turns it off.
    deleteFalseRulesOn = true;
}

// The first matching row wins, so an exact word that begins with the name of a prefix row must
// stand above it. -n=all comes before -n= for this reason; below it, the word would be taken as
// -n= with the value "all". Rows matched exactly can otherwise stand in any order, which is why
// -FDmincost and -FDmin need no care.
const OptionEntry optionTable[] = {
    // Answer counting, integers, reasoning and checks.
    {"-n=all", false, [](std::string_view) {}},
    {"-n=", true, [](std::string_view rest) { (void)unsignedSetting(rest); }},
    {"-N=", true, [](std::string_view rest) { intOption("-N=", rest, maxInt); }},
    {"-costbound=", true, [](std::string_view rest) { parseCostBoundSpec(rest); }},
    {"-det", false, [](std::string_view) { detRequested = true; }},
    {"-wf", false, [](std::string_view) { wellFounded = true; }},
    {"--well-founded", false, [](std::string_view) { wellFounded = true; }},
    {"-instantiate", false, [](std::string_view) { instantiateOnly = true; }},
    {"-finitecheck", false, [](std::string_view) { finiteCheckOn = true; }},
    {"-nofinitecheck", false, [](std::string_view) { finiteCheckOn = false; }},
    {"-maxnesting=", true, [](std::string_view rest) { uintOption("-maxnesting=", rest, maxNesting); }},
    {"-maxlist=", true, [](std::string_view rest) { uintOption("-maxlist=", rest, maxListLength); }},
    // Output and diagnostics.
    {"-filter=", true, [](std::string_view rest) { parseFilterSpec(rest, outputFilter); }},
    {"-pfilter=", true, [](std::string_view rest) { parseFilterSpec(rest, positiveOutputFilter); }},
    {"-facts", false, [](std::string_view) { factsInOutput = true; }},
    {"-nofacts", false, [](std::string_view) { factsInOutput = false; }},
    {"-satlike", false, [](std::string_view) { satlikeOutput = true; }},
    {"-wctrace", false, [](std::string_view) { wcTrace = true; }},
    {"--witness", false, [](std::string_view) { printWitness = true; }},
    {"-silent", false, [](std::string_view) { silent = true; }},
    {"-v", false, [](std::string_view) { verbose = 1; }},
    {"--depgraph", false, [](std::string_view) { printDepGraphsRequested = true; }},
    {"-stats", false, [](std::string_view) { statsLevel = 1; }},
    {"-stats++", false, [](std::string_view) { statsLevel = 2; }},
    {"-stats-grounding++", false, [](std::string_view) { groundingTrace = true; }},
    {"--print-magic", false, [](std::string_view) { printMagicOnly = true; }},
    {"--print-edb", false, [](std::string_view) { listingRequests |= LIST_EDB; }},
    {"--print-idb", false, [](std::string_view) { listingRequests |= LIST_IDB; }},
    {"--print-gidb", false, [](std::string_view) { listingRequests |= LIST_GROUND_IDB; }},
    {"--print-constraints", false, [](std::string_view) { listingRequests |= LIST_CONSTRAINTS; }},
    {"--print-gconstraints", false, [](std::string_view) { listingRequests |= LIST_GROUND_CONSTRAINTS; }},
    {"--print-wconstraints", false, [](std::string_view) { listingRequests |= LIST_WEAK_CONSTRAINTS; }},
    {"--print-gwconstraints", false, [](std::string_view) { listingRequests |= LIST_GROUND_WEAK_CONSTRAINTS; }},
    {"--print-interpret", false, [](std::string_view) { listingRequests |= LIST_INTERPRETATION; }},
    // Settings kept for the answer-set search.
    {"--negpts", false, [](std::string_view) { negativePossiblyTrue = true; }},
    {"--pospts", false, [](std::string_view) { negativePossiblyTrue = false; }},
    {"--ptcache=", true, [](std::string_view rest) { lookaheadCacheSize = unsignedSetting(rest); }},
    {"--complpt", false, [](std::string_view) { complementCounters = true; }},
    {"--nocomplpt", false, [](std::string_view) { complementCounters = false; }},
    {"--combinecomplpt=", true, [](std::string_view rest) { combineComplementMode = unsignedSetting(rest); }},
    {"--canchoosecomplpt", false, [](std::string_view) { canChooseComplement = true; }},
    {"--cannotchoosecomplpt", false, [](std::string_view) { canChooseComplement = false; }},
    {"--GUS", false, [](std::string_view) { gusOn = true; }},
    {"--noGUS", false, [](std::string_view) { gusOn = false; }},
    {"--heuristic=", true, [](std::string_view rest) { parseHeuristicSpec(rest, heuristicCriteria); }},
    {"--cheuristic=", true, [](std::string_view rest) { parseHeuristicSpec(rest, checkHeuristicCriteria); }},
    {"--combineheuristic=", true,
     [](std::string_view rest) { parseHeuristicSpec(rest, combinedHeuristicCriteria); }},
    {"-OH", false, [](std::string_view) { heuristicsOn = true; }},
    {"-OH-", false, [](std::string_view) { heuristicsOn = false; }},
    {"-OM-", false, [](std::string_view) {}},
    {"-OMm=", true, [](std::string_view rest) { MC_MODE = unsignedSetting(rest); }},
    {"-OPf-", false, [](std::string_view) { partialModelCheckOn = false; }},
    {"-OPf", false, [](std::string_view) { partialModelCheckOn = true; }},
    // Optimisations.
    {"-O0", false, optimisationsOff},
    {"-OMS", false, [](std::string_view) { magicSetsRequested = optimizedMagicSetsOn = true; }},
    {"-OMS-", false,
     [](std::string_view) { disjunctiveMagicSetsOn = magicSetsFinalSubsumptionOn = optimizedMagicSetsOn = false; }},
    {"-ODMS", false, [](std::string_view) { magicSetsRequested = disjunctiveMagicSetsOn = true; }},
    {"-ODMS-", false, [](std::string_view) { disjunctiveMagicSetsOn = magicSetsFinalSubsumptionOn = false; }},
    {"-ODMS+", false,
     [](std::string_view) { magicSetsRequested = disjunctiveMagicSetsOn = magicSetsFinalSubsumptionOn = true; }},
    {"-OODMS", false, [](std::string_view) { magicSetsRequested = optimizedMagicSetsOn = true; }},
    {"-OODMS-", false, [](std::string_view) { optimizedMagicSetsOn = false; }},
    {"-OS", false, [](std::string_view) { subsumptionCheckOn = true; }},
    {"-OS-", false, [](std::string_view) { subsumptionCheckOn = false; }},
    {"-OR", false, [](std::string_view) { basicRewritingOn = projectionRewritingOn = true; }},
    {"-OR-", false, [](std::string_view) { basicRewritingOn = projectionRewritingOn = false; }},
    {"-ORb", false, [](std::string_view) { basicRewritingOn = true; }},
    {"-ORb-", false, [](std::string_view) { basicRewritingOn = false; }},
    {"-ORp", false, [](std::string_view) { projectionRewritingOn = true; }},
    {"-ORp-", false, [](std::string_view) { projectionRewritingOn = false; }},
    {"-ORdr", false, [](std::string_view) { deleteFalseRulesOn = true; }},
    {"-ORdr-", false, [](std::string_view) { deleteFalseRulesOn = false; }},
    {"-OGp", false, [](std::string_view) { propositionalGrounderOn = true; }},
    {"-OGp-", false, [](std::string_view) { propositionalGrounderOn = false; }},
    {"-OGo0", false, [](std::string_view) { bodyReorderingLevel = 0; }},
    {"-OGo1", false, [](std::string_view) { bodyReorderingLevel = 1; }},
    {"-OGo2", false, [](std::string_view) { bodyReorderingLevel = 2; }},
    {"-OGs", false, [](std::string_view) { semiNaiveOn = true; }},
    {"-OGs-", false, [](std::string_view) { semiNaiveOn = false; }},
    // Reasoning modes and front-ends.
    {"-brave", false, [](std::string_view) { setFrontend(1); }},
    {"-FB", false, [](std::string_view) { setFrontend(1); }},
    {"-cautious", false, [](std::string_view) { setFrontend(2); }},
    {"-FC", false, [](std::string_view) { setFrontend(2); }},
    {"-FD", false, [](std::string_view) { setDiagnosis(3, 0); }},
    {"-FDmincost", false, [](std::string_view) { setDiagnosis(3, 3); }},
    {"-FDmin", false, [](std::string_view) { setDiagnosis(3, 1); }},
    {"-FDsingle", false, [](std::string_view) { setDiagnosis(3, 2); }},
    {"-FR", false, [](std::string_view) { setDiagnosis(4, 0); }},
    {"-FRmin", false, [](std::string_view) { setDiagnosis(4, 1); }},
    {"-FRsingle", false, [](std::string_view) { setDiagnosis(4, 2); }},
    {"-FPc", false, [](std::string_view) { setPlanning(6, 0); }},
    {"-FP", false, [](std::string_view) { setPlanning(7, 4); }},
    {"-FPopt", false, [](std::string_view) { setPlanning(7, 2); }},
    {"-FPsec", false, [](std::string_view) { setPlanning(7, 1); }},
    {"-FPcheck=", true,
     [](std::string_view rest) {
         // Each of the three check options has its own target, so they can be combined on one
         // command line without overwriting each other's method.
         readCheckMethod(rest, secureCheckMethod,
                         "-FPcheck Ignored - Implemented checks are 1 and 2. Check defaults to FPcheck=1.");
     }},
    {"-FPsoundcheck=", true,
     [](std::string_view rest) {
         readCheckMethod(rest, soundCheckMethod, "-FPsoundcheck Ignored - Implemented checks are 1 and 2.");
     }},
    {"-FPcompletecheck=", true,
     [](std::string_view rest) {
         readCheckMethod(rest, completeCheckMethod, "-FPcompletecheck Ignored - Implemented checks are 1 and 2.");
     }},
    {"-planlength=", true, [](std::string_view rest) { intOption("-planlength=", rest, planLength); }},
    {"-planminactions=", true,
     [](std::string_view rest) { uintOption("-planminactions=", rest, minActionsPerTime); }},
    {"-planmaxactions=", true,
     [](std::string_view rest) { uintOption("-planmaxactions=", rest, maxActionsPerTime); }},
    {"-plancache=", true, [](std::string_view rest) { uintOption("-plancache=", rest, planCacheSize); }},
    {"-FS", false, [](std::string_view) { setFrontend(5); }},
    {"-wait", false, [](std::string_view) { waitBeforeExit = true; }},
    {"--", false, [](std::string_view) { readStdin = true; }},
};

// Scans the table from the top and returns a pointer into it, which stays valid for the whole run.
// nullptr means that no row fits, and the caller treats that as a usage error.
const OptionEntry* findOption(std::string_view word) {
    for (const OptionEntry& e : optionTable) {
        std::string_view name(e.name);
        // A prefix row also matches when nothing follows the name: "-N=" is found here, and its
        // action receives an empty rest. An exact row takes no extra characters, so "-vv" is not
        // accepted as -v.
        if (e.prefix ? word.starts_with(name) : word == name) return &e;
    }
    return nullptr;
}

}  // namespace

// Walks the words from left to right and applies each one to the global settings at once, so later
// words override earlier ones and what was set stays set even if the walk ends early. The result
// tells the caller whether to go on, to stop with success after a help or licence text, or to stop
// because of an unknown option. A bad -c argument does not come back as a result but goes through
// terminate(1).
OptionWalk readOptions(int argc, char** argv) {
    (void)namedConstantPattern();  // compiled before the walk
    for (int i = 1; i < argc; ++i) {
        std::string_view word(argv[i]);
        // Files and options may be mixed freely, and files keep their order. An empty argument
        // also lands here, whereas a lone "-" counts as an option, finds no table row and leads to
        // the usage text.
        if (!word.starts_with("-")) {
            inputFiles.emplace_back(word);
            continue;
        }
        // Kept out of the table because its value is the next word, and a table action sees only
        // the remainder of its own word.
        if (word == "-c") {
            if (i + 1 >= argc) {
                std::cerr << "Option -c must be followed by a parameter of the form <name>=<value>." << std::endl;
                terminate(1);
            }
            // The increment consumes the value, which would otherwise be read as a file name on
            // the next turn. The check above guarantees that it exists. The value is taken as is,
            // even if it starts with "-", and then fails the pattern.
            readNamedConstantOption(argv[++i]);
            continue;
        }
        if (word == "-license") {
            printBanner();
            printLicense();
            // Words after this one are not looked at, so an unknown option behind -license goes
            // unnoticed.
            return OptionWalk::END_SUCCESS;
        }
        if (word == "-h" || word == "-help") {
            printBanner();
            printUsage(std::cout, true);
            return OptionWalk::END_SUCCESS;
        }
        // Words ending the walk and -c have been dealt with by now, so anything not in the table
        // is unknown.
        const OptionEntry* option = findOption(word);
        if (!option) {
            printBanner();
            printUsage(std::cerr, false);
            return OptionWalk::END_USAGE;
        }
        // For a prefix row the action gets what follows the name: "-N=100" passes "100". The view
        // points into argv, so it outlives the call; actions of exact rows get an empty view and
        // ignore it.
        option->act(option->prefix ? word.substr(std::strlen(option->name)) : std::string_view());
    }
    return OptionWalk::CONTINUE;
}

}  // namespace zeb
