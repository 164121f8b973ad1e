// The command line: the option walk that fills the settings of
// core/settings.h, the banner and the usage texts, and the readers of
// integer and list options.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// Reads the command line into the settings, queues the input files and
// compiles the -c pattern first. CONTINUE: the run goes on. END_SUCCESS:
// -license, -h or -help was served (status 0). END_USAGE: an unknown option;
// the banner and the short usage were written (status 255).
enum class OptionWalk { CONTINUE, END_SUCCESS, END_USAGE };
OptionWalk readOptions(int argc, char** argv);

// Integer options of the form <prefix><n>, 0 <= n <= 999999999. False when
// the word does not start with the prefix; a refused value is warned about
// and leaves the target unchanged (the word is still consumed).
bool parseUnsignedOption(std::string_view prefix, std::string_view word, uint32_t& target);
bool parseIntOption(std::string_view prefix, std::string_view word, int& target);

// List readers; each reads the text after the option's prefix.
size_t parseHeuristicSpec(std::string_view text, std::vector<uint32_t>& list);
void parseCostBoundSpec(std::string_view text);
void parseFilterSpec(std::string_view text, std::set<std::string>& set);
void addFilterPredicate(std::set<std::string>& set, std::string_view name, unsigned arity);

// -c <name>=<value>: checks the word and defines the named constant.
void readNamedConstantOption(const char* word);

void printBanner();
void printUsage(std::ostream& os, bool detailed);
void printLicense();

}  // namespace zeb
