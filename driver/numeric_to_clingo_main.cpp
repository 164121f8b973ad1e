// numeric_to_clingo: turns zeb's numeric ground output on standard input into
// a program for the answer-set solver clingo. Atom n becomes a(n); every
// named atom is shown under its name (only names beginning with the prefix
// given as the first argument, when there is one). Weak constraints keep
// apart by a running tuple number; count and sum records become aggregates.
// Exits 1 on input it does not understand.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string atom(long n) { return "a(" + std::to_string(n) + ")"; }

std::string literal(long v) { return v > 0 ? atom(v) : "not " + atom(-v); }

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string body(const std::vector<long>& literals, size_t from) {
    std::string out;
    for (size_t i = from; i < literals.size(); ++i) {
        if (!out.empty()) out += ", ";
        out += literal(literals[i]);
    }
    return out;
}

bool fail(const std::string& line) {
    std::cerr << "numeric_to_clingo: cannot convert: " << line << std::endl;
    return false;
}

bool convert(std::istream& in, std::ostream& out, const std::string& showPrefix) {
    std::string line;
    bool inNames = false;
    long weakNumber = 0;
    while (std::getline(in, line)) {
        if (line == "-1 Names Table") {
            inNames = true;
            continue;
        }
        if (line.rfind("-4 ", 0) == 0) {
            inNames = false;
            continue;
        }
        if (inNames) {
            size_t tabs = line.find("\t\t");
            if (tabs == std::string::npos) continue;  // the form line
            long n = std::stol(line.substr(0, line.find_first_of(" \t")));
            std::string name = line.substr(tabs + 2);
            if (n != 0 && name.rfind(showPrefix, 0) == 0 && name[0] != '#')
                out << "#show " << quoted(name) << " : " << atom(n) << ".\n";
            continue;
        }
        std::istringstream fields(line);
        long type = 0;
        if (!(fields >> type)) continue;  // empty and heading lines
        std::vector<long> numbers;
        for (long v; fields >> v;) numbers.push_back(v);
        switch (type) {
            case 0:
            case -1:
                break;  // header and headings
            case -6:
                break;  // query mark
            case 1: {
                if (numbers.size() < 2) return fail(line);
                const size_t heads = static_cast<size_t>(numbers[1]);
                std::vector<long> literals(numbers.begin() + 2, numbers.end());
                std::string head;
                for (size_t i = 0; i < heads; ++i) head += (i ? " ; " : "") + atom(-literals[i]);
                const std::string b = body(literals, heads);
                out << head << (b.empty() ? "" : (head.empty() ? ":- " : " :- ") + b) << ".\n";
                break;
            }
            case 15: {
                if (numbers.size() < 3) return fail(line);
                std::vector<long> literals(numbers.begin() + 3, numbers.end());
                out << ":~ " << body(literals, 0) << ". [" << numbers[0] << "@" << numbers[1] << ", "
                    << ++weakNumber << "]\n";
                break;
            }
            case 2:
            case 3:
            case 4:
                for (size_t i = 1; i < numbers.size(); ++i) {
                    if (type == 2) out << atom(numbers[i]) << ".\n";
                    if (type == 3) out << ":- not " << atom(numbers[i]) << ".\n";
                    if (type == 4) out << ":- " << atom(numbers[i]) << ".\n";
                }
                break;
            case 10:
            case 11: {
                // a holds when the number of true elements (10), or the sum
                // of their weights (11), lies within the bounds.
                if (numbers.size() < 4 || numbers[3] < 0) return fail(line);
                const size_t count = static_cast<size_t>(numbers[3]);
                const size_t width = type == 10 ? 1 : 2;
                if (numbers.size() != 4 + count * width) return fail(line);
                std::string elements;
                for (size_t i = 0; i < count; ++i) {
                    const long e = numbers[4 + i * width];
                    const std::string tuple =
                        type == 10 ? std::to_string(e) : std::to_string(numbers[5 + i * width]) + "," + std::to_string(e);
                    elements += (i ? "; " : "") + tuple + " : " + atom(e);
                }
                out << atom(numbers[0]) << " :- " << numbers[1] << " <= #" << (type == 10 ? "count" : "sum") << "{"
                    << elements << "} <= " << numbers[2] << ".\n";
                break;
            }
            default:
                return fail(line);
        }
    }
    out << "#show.\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string prefix = argc > 1 ? argv[1] : "";
    return convert(std::cin, std::cout, prefix) ? 0 : 1;
}
