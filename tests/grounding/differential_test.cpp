// Differential check of the grounder: random small programs are grounded by
// zeb, the numeric ground program is converted to the smodels format and
// solved by clasp; the answer sets, with the cost of each under the weak
// constraints, must equal those that clingo computes from the same program
// in its own language. Skipped when clasp or clingo is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Finds the program next to the running test: /x/build/tests/t loses its last two parts and
// becomes /x/build/zeb. readlink writes no terminating zero, hence the explicit length. If the
// link cannot be read, the plain name is returned and the callers' access check decides whether to
// skip.
std::string zebBinary() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "zeb";
    std::string self(path, static_cast<size_t>(n));
    std::string dir = self.substr(0, self.rfind('/'));  // .../build/tests
    return dir.substr(0, dir.rfind('/')) + "/zeb";
}

// The shell's "command -v" exits with 0 exactly when it finds the tool, so nothing of the tool
// itself is run.
bool installed(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Collects what the command writes to standard output. The exit status is dropped and a pipe that
// cannot be opened gives an empty string, so callers judge a run by its text alone. They also
// choose in the command where standard error goes.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

// One weak-constraint record. The smodels text does not carry these, so zebAnswerSets adds up the
// costs itself. The body keeps the numbers of the numeric program, negative for "not", without the
// shift by one.
struct WeakRecord {
    long weight;
    std::vector<long> body;  // signed numeric atom numbers
};

// The numeric ground program in the smodels format (atom n becomes n + 1,
// so that 1 is "#false"), and its weak-constraint records.
std::string numericToSmodels(const std::string& numeric, std::vector<WeakRecord>& weak) {
    std::istringstream in(numeric);
    std::ostringstream rules;
    std::map<long, std::string> names;  // every atom number met, by smodels id
    // Atom 1 is false from the start. Constraints are written below as rules with head 1, so a
    // model in which such a body holds is ruled out.
    std::vector<long> mustTrue, mustFalse{1};
    std::string line;
    bool program = false;
    // Drops the sign, shifts by one and makes sure the atom has a name: -4 gives 5 and, if the
    // symbol table did not name it, "_hidden_5". Every atom that reaches the output must pass
    // through here, or clasp would not show it in its models.
    auto id = [&](long n) {
        long a = (n < 0 ? -n : n) + 1;
        // Hidden atoms get a name of their own so that models show them.
        if (a > 1 && !names.count(a)) names[a] = "_hidden_" + std::to_string(a);
        return a;
    };
    // Writes a rule body from position from onwards as the format wants it: number of literals,
    // number of negative ones, the negative atoms, then the positive ones. The literals -3 and 5
    // become "2 1 4 6".
    auto body = [&](const std::vector<long>& lits, size_t from) {
        std::vector<long> neg, pos;
        for (size_t i = from; i < lits.size(); ++i) (lits[i] < 0 ? neg : pos).push_back(id(lits[i]));
        std::string text = std::to_string(neg.size() + pos.size()) + " " + std::to_string(neg.size());
        for (long a : neg) text += " " + std::to_string(a);
        for (long a : pos) text += " " + std::to_string(a);
        return text;
    };
    // The input has two parts. Up to the header line come symbol lines, a number and a name
    // separated by two tabs; lines without the tabs are passed over. After the header each line is
    // a record of integers whose first one tells its type, and lines that do not start with a
    // number are dropped.
    while (std::getline(in, line)) {
        if (line == "-1 Parsed program:") {
            program = true;
            continue;
        }
        if (!program) {
            size_t tab = line.find("\t\t");
            if (tab == std::string::npos) continue;
            std::string name = line.substr(tab + 2);
            long n = std::stol(line.substr(0, tab));
            // Names beginning with '#' are not taken over. If such an atom occurs in a record, id
            // gives it a hidden name, which keeps it out of the compared answer sets.
            if (name[0] != '#') names[n + 1] = name;
            continue;
        }
        std::istringstream rec(line);
        std::vector<long> v;
        long x;
        while (rec >> x) v.push_back(x);
        if (v.empty()) continue;
        // v[2] is the number of head atoms, and the head is followed directly by the body. No head
        // gives a rule for the false atom 1, one head atom a basic rule (type 1), and several a
        // disjunctive rule (type 8).
        if (v[0] == 1) {
            long h = v[2];
            std::vector<long> lits(v.begin() + 3, v.end());
            if (h == 0) {
                rules << "1 1 " << body(lits, 0) << "\n";
            } else if (h == 1) {
                rules << "1 " << id(lits[0]) << " " << body(lits, 1) << "\n";
            } else {
                rules << "8 " << h;
                for (long i = 0; i < h; ++i) rules << " " << id(lits[i]);
                rules << " " << body(lits, h) << "\n";
            }
        } else if (v[0] == 10 || v[0] == 11) {
            // "10 a lower upper k e..." or "11 a lower upper k (e w)...": a
            // holds when the true elements reach lower. A negative weight w
            // on e becomes -w on "not e", raising the bound by -w.
            long a = id(v[1]), bound = v[2], k = v[4];
            std::vector<long> neg, pos, negW, posW;
            for (long i = 0; i < k; ++i) {
                // Elements start at v[5]. A record of type 10 has one number per element and each
                // weighs 1; type 11 has pairs, so its second element is v[7] with weight v[8].
                long e = id(v[5 + (v[0] == 10 ? i : 2 * i)]);
                long w = v[0] == 10 ? 1 : v[6 + 2 * i];
                if (w < 0) {
                    neg.push_back(e);
                    negW.push_back(-w);
                    // Subtracting the negative weight raises the bound. With bound 4 and weight -3
                    // the bound becomes 7, and "not e" supplies 3 of it whenever e is false.
                    bound -= w;
                } else {
                    pos.push_back(e);
                    posW.push_back(w);
                }
            }
            // All weights are non-negative by now, so a bound of 0 or less is reached by any
            // model, and the atom is written as a fact.
            if (bound <= 0) {
                rules << "1 " << a << " 0 0\n";
                continue;
            }
            // A weight rule (type 5): head, bound, number of literals, number of negative ones,
            // the atoms, then the weights. The weights must follow the order of the atoms,
            // negative ones first.
            rules << "5 " << a << " " << bound << " " << neg.size() + pos.size() << " " << neg.size();
            for (long e : neg) rules << " " << e;
            for (long e : pos) rules << " " << e;
            for (long w : negW) rules << " " << w;
            for (long w : posW) rules << " " << w;
            rules << "\n";
        } else if (v[0] == 15) {
            weak.push_back({v[1], std::vector<long>(v.begin() + 4, v.end())});
            // Called only for its effect of naming the atoms. An atom that occurs in a weak
            // constraint alone would otherwise be missing from the models, and the cost could not
            // be computed.
            for (size_t i = 4; i < v.size(); ++i) id(v[i]);
        } else if (v[0] == 2) {
            for (long i = 0; i < v[1]; ++i) rules << "1 " << id(v[2 + i]) << " 0 0\n";
        } else if (v[0] == 3) {
            // Types 3 and 4 list atoms that must be true or must be false. They go into the B+ and
            // B- parts at the end, which filter models without deriving anything.
            for (long i = 0; i < v[1]; ++i) mustTrue.push_back(id(v[2 + i]));
        } else if (v[0] == 4) {
            for (long i = 0; i < v[1]; ++i) mustFalse.push_back(id(v[2 + i]));
        }
    }
    // The parts have a fixed order, each closed by a 0: rules, symbol table, B+ and B-. The symbol
    // table can be written only now, because id adds names while the records are read. The last 1
    // is the format's number of models; the 0 on clasp's command line asks for all of them.
    std::ostringstream out;
    out << rules.str() << "0\n";
    for (auto& [a, name] : names) out << a << " " << name << "\n";
    out << "0\nB+\n";
    for (long a : mustTrue) out << a << "\n";
    out << "0\nB-\n";
    for (long a : mustFalse) out << a << "\n";
    out << "0\n1\n";
    return out.str();
}

using AnswerSets = std::set<std::pair<std::set<std::string>, long>>;

// Models printed by clasp or clingo: "Answer: k" then the atoms; clingo's
// "Optimization: c" follows its models.
std::vector<std::pair<std::set<std::string>, long>> readModels(const std::string& text) {
    // The line after "Answer:" is read even when it is blank, which gives the empty answer set.
    // The cost stays 0 unless an "Optimization:" line follows. One number is enough there, because
    // the generated weak constraints all have level 1.
    std::vector<std::pair<std::set<std::string>, long>> models;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Answer:", 0) == 0) {
            std::getline(in, line);
            std::istringstream atoms(line);
            std::set<std::string> model;
            std::string atom;
            while (atoms >> atom) model.insert(atom);
            models.push_back({model, 0});
        } else if (line.rfind("Optimization:", 0) == 0 && !models.empty()) {
            models.back().second = std::stol(line.substr(13));
        }
    }
    return models;
}

// Converts the numeric program, lets clasp enumerate its models, and turns each model into its
// visible atoms and its cost. Costs need the hidden atoms too, so names are first mapped back to
// the numbers used in the weak records.
AnswerSets zebAnswerSets(const std::string& numeric) {
    std::vector<WeakRecord> weak;
    std::string smodels = numericToSmodels(numeric, weak);
    char file[] = "/tmp/zeb_differential_XXXXXX";
    int fd = mkstemp(file);
    close(fd);
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // clasp opens it.
    std::ofstream(file) << smodels;
    std::string solved = run(std::string("clasp 0 ") + file + " 2>/dev/null");
    std::remove(file);
    // Symbols are "name" or "_hidden_<smodels id>"; map each to its number.
    std::map<std::string, long> numberOf;
    std::istringstream in(smodels);
    std::string line;
    bool symbols = false;
    // Reads the symbol table back out of the text just made. The first line "0" ends the rules,
    // and the table is over by "B+".
    while (std::getline(in, line)) {
        if (line == "B+") break;
        if (line == "0") {
            symbols = true;
            continue;
        }
        if (!symbols) continue;
        size_t blank = line.find(' ');
        // Undoes the shift made by id, so that the numbers match those in the weak records.
        numberOf[line.substr(blank + 1)] = std::stol(line.substr(0, blank)) - 1;
    }
    AnswerSets result;
    for (auto& [atoms, cost] : readModels(solved)) {
        std::set<long> trueNumbers;
        std::set<std::string> shown;
        for (const std::string& a : atoms) {
            trueNumbers.insert(numberOf[a]);
            // Hidden atoms count for the cost but are not compared, as the other system knows
            // nothing of them.
            if (a.rfind("_hidden_", 0) != 0) shown.insert(a);
        }
        long total = 0;
        for (const WeakRecord& w : weak) {
            bool holds = true;
            // A positive literal needs its atom among the true numbers, a negative one needs it
            // absent. A record adds its weight only if its whole body holds.
            for (long l : w.body) holds &= l > 0 ? trueNumbers.count(l) != 0 : trueNumbers.count(-l) == 0;
            if (holds) total += w.weight;
        }
        // The result is a set, so models that differ only in hidden atoms and have the same cost
        // become one entry. With different costs they stay two.
        result.insert({shown, total});
    }
    return result;
}

// One random program, in both languages.
struct Program {
    // The same program twice: core in zeb's syntax, gringo in clingo's. The generators must keep
    // both equal in meaning, since any difference shows up as a failed comparison.
    std::string core, gringo;
};

class ProgramMaker {
public:
    // The seed fixes the whole program, so a failing one can be made again from its number. This
    // holds for one standard library, as uniform_int_distribution may draw differently in another.
    explicit ProgramMaker(unsigned seed) : rng_(seed) {}

    Program make() {
        Program p;
        // An integer limit for zeb only. The values stay below it: constants are 1 to 3, and Z = X
        // + 1 reaches at most 4 before d(Z) is tested.
        p.core = "#maxint = 10.\n";
        auto both = [&](const std::string& text) {
            p.core += text;
            p.gringo += text;
        };
        both("d(1). d(2). d(3).\n");
        for (int i = 0, n = pick(2, 4); i < n; ++i) both("e(" + std::to_string(pick(1, 3)) + "," + std::to_string(pick(1, 3)) + ").\n");
        for (int i = 0, n = pick(3, 6); i < n; ++i) {
            Body b = body();
            std::vector<std::string> head;
            // One rule in three gets two head atoms. When both come out the same, one is dropped
            // and the rule is not disjunctive after all.
            for (int k = 0, h = chance(3) ? 2 : 1; k < h; ++k) head.push_back(headAtom(b.bound));
            if (head.size() == 2 && head[0] == head[1]) head.pop_back();
            p.core += join(head, " v ") + " :- " + b.text + ".\n";
            p.gringo += join(head, " | ") + " :- " + b.text + ".\n";
        }
        // Two rules that negate each other: for each X in d either p(X) or q(X) can be assumed,
        // which multiplies the answer sets unless other rules decide the atom.
        if (chance(2)) both("p(X) :- d(X), not q(X).\nq(X) :- d(X), not p(X).\n");
        for (int i = 0, n = pick(0, 1); i < n; ++i) both(":- " + body().text + ".\n");
        for (int i = 0, n = pick(0, 2); i < n; ++i) {
            Body b = body();
            std::string weight = chance(2) && !b.bound.empty() && b.bound[0] != "Z" ? b.bound[0] : std::to_string(pick(1, 3));
            p.core += ":~ " + b.text + ". [" + weight + ":1]\n";
            // clingo counts equal tuples once, while on zeb's side each ground record adds its
            // weight. The number of the constraint and all bound variables therefore go into the
            // tuple, as in [2@1,0,X,Y], so that every instance counts separately.
            std::string terms = std::to_string(i);
            for (const std::string& v : b.bound) terms += "," + v;
            p.gringo += ":~ " + b.text + ". [" + weight + "@1," + terms + "]\n";
        }
        return p;
    }

private:
    // A rule body and the variables its positive literals bind. Heads, tests and negated literals
    // draw from bound alone, which keeps every rule safe.
    struct Body {
        std::string text;
        std::vector<std::string> bound;
    };

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // True once in oneIn draws on average.
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }
    static std::string join(const std::vector<std::string>& parts, const std::string& sep) {
        std::string out;
        for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
        return out;
    }
    std::string var(const std::vector<std::string>& bound) { return bound[pick(0, static_cast<int>(bound.size()) - 1)]; }

    // Positive literals that bind X (and Y), then tests on bound variables.
    Body body() {
        // The binding literals come first, since everything after them picks from b.bound, which
        // must not be empty.
        Body b;
        std::vector<std::string> lits;
        switch (pick(0, 5)) {
            case 0: lits.push_back("d(X)"); b.bound = {"X"}; break;
            case 1: lits.push_back("e(X,Y)"); b.bound = {"X", "Y"}; break;
            case 2: lits.push_back("p(X)"); b.bound = {"X"}; break;
            case 3: lits.push_back("r(X,Y)"); b.bound = {"X", "Y"}; break;
            case 4: lits.push_back("t(f(X))"); b.bound = {"X"}; break;
            default: lits.push_back("q(X)"); lits.push_back("d(Y)"); b.bound = {"X", "Y"}; break;
        }
        if (chance(3)) {
            lits.push_back(std::string(chance(2) ? "p" : "q") + "(" + var(b.bound) + ")");
        }
        if (chance(4)) {
            // The sum is built from X or Y before Z joins the bound variables. d(Z) keeps Z within
            // 1 to 3, and the literals added later, as well as the head, may then use it.
            lits.push_back("Z = " + var(b.bound) + " + 1");
            lits.push_back("d(Z)");
            b.bound.push_back("Z");
        }
        // Both sides may be the same variable. X < X and X != X are never true, so some rules can
        // never fire, which is a case worth grounding too.
        if (chance(3)) lits.push_back(var(b.bound) + (chance(2) ? " < " : " != ") + var(b.bound));
        for (int i = 0, n = pick(0, 2); i < n; ++i) {
            // "-p" is strong negation, so "not -p(X)" combines both kinds. "s" has no arguments
            // and needs its own spelling below.
            static const char* negatable[] = {"p", "q", "u", "-p", "s"};
            std::string name = negatable[pick(0, 4)];
            lits.push_back("not " + (name == "s" ? std::string("s") : name + "(" + var(b.bound) + ")"));
        }
        if (chance(6)) lits.push_back("not r(" + var(b.bound) + "," + var(b.bound) + ")");
        b.text = join(lits, ", ");
        return b;
    }

    // Heads reuse the predicates that bodies read, so recursion arises, through negation as well.
    // With both p and -p derivable a program may have no answer set; both sides must then give an
    // empty set.
    std::string headAtom(const std::vector<std::string>& bound) {
        switch (pick(0, 6)) {
            case 0: return "p(" + var(bound) + ")";
            case 1: return "q(" + var(bound) + ")";
            case 2: return "r(" + var(bound) + "," + var(bound) + ")";
            case 3: return "s";
            case 4: return "t(f(" + var(bound) + "))";
            case 5: return "-p(" + var(bound) + ")";
            default: return "u(" + var(bound) + ")";
        }
    }

    std::mt19937 rng_;
};

// Random programs around aggregates: #count, #sum (with or without negative
// weights), #min and #max in rule bodies, assignments, constraints and weak
// constraints. A #min or #max of no true element has no value here, while
// the other system gives it an infinite one, so its literal there also asks
// for a true element.
class AggregateProgramMaker {
public:
    explicit AggregateProgramMaker(unsigned seed) : rng_(seed) {}

    Program make() {
        Program p;
        auto both = [&](const std::string& text) {
            p.core += text;
            p.gringo += text;
        };
        both("d(1). d(2). d(3).\n");
        // With the negative weights #sum can drop below zero: p(1) alone gives -2.
        bool negative = pick(0, 1) == 1;
        both(negative ? "val(1,-2). val(2,3). val(3,-1).\n" : "val(1,2). val(2,3). val(3,1).\n");
        p.core += "p(X) v np(X) :- d(X).\n";
        // Every element is guessed in or out, so the aggregates range over sets that are undefined
        // during grounding. The fact p(2), added half of the time, mixes in an element that is
        // certainly true.
        p.gringo += "p(X) | np(X) :- d(X).\n";
        if (chance(2)) both("p(2).\n");
        both("r(X,Y) :- p(X), d(Y), not p(Y).\n");
        both("sv(V) :- p(X), val(X,V).\n");
        for (int i = 0, n = pick(1, 3); i < n; ++i) {
            std::string head = "a" + std::to_string(i);
            Literal l = literal(true);
            // An assignment brings its own d(Z) if it needs one, so globalBinder is not put in
            // front of it. The head carries N so that the assigned value itself is compared.
            if (l.assignment) {
                p.core += head + "(N) :- " + l.core + ".\n";
                p.gringo += head + "(N) :- " + l.gringo + ".\n";
            } else if (!l.globalBinder.empty() && chance(2)) {
                // The binder of the aggregate's global variable written after it.
                p.core += head + " :- " + l.core + ", d(Z).\n";
                p.gringo += head + " :- " + l.gringo + ", d(Z).\n";
            } else {
                p.core += head + " :- " + l.globalBinder + l.core + ".\n";
                p.gringo += head + " :- " + l.globalBinder + l.gringo + ".\n";
            }
        }
        if (chance(2)) {
            // No assignment is asked for here or in the weak constraint: the value would have no
            // head to appear in.
            Literal l = literal(false);
            p.core += ":- " + l.globalBinder + l.core + ".\n";
            p.gringo += ":- " + l.globalBinder + l.gringo + ".\n";
        }
        if (chance(2)) {
            Literal l = literal(false);
            p.core += ":~ " + l.globalBinder + l.core + ". [1:1]\n";
            // When the body has the global variable Z, it joins the tuple, so two values of Z that
            // satisfy the body cost 2 and not 1. The constant w is enough otherwise, as there is
            // at most one weak constraint.
            p.gringo += ":~ " + l.globalBinder + l.gringo + ". [1@1,w" + (l.globalBinder.empty() ? "" : ",Z") + "]\n";
        }
        return p;
    }

private:
    // globalBinder is either empty or "d(Z), " with its comma, ready to be put before the literal.
    // It is set for the one set that uses a variable from outside the aggregate.
    struct Literal {
        std::string core, gringo, globalBinder;
        bool assignment = false;
    };

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    Literal literal(bool mayAssign) {
        Literal l;
        std::string set, nonEmpty;
        int kind = pick(0, 4);  // count p, count r, sum, min, max
        if (kind == 0) {
            set = "#count{X : p(X)}";
        } else if (kind == 1) {
            set = "#count{Y : r(Z,Y)}";
            l.globalBinder = "d(Z), ";
        } else if (kind == 2) {
            set = "#sum{V : sv(V)}";
        } else {
            bool values = chance(2);
            set = std::string(kind == 3 ? "#min" : "#max") + (values ? "{V : sv(V)}" : "{X : p(X)}");
            nonEmpty = values ? ", #count{V : sv(V)} >= 1" : ", #count{X : p(X)} >= 1";
        }
        // One literal in four, where allowed, becomes an assignment. The guards and the negation
        // below do not apply to it, so it returns at once.
        if (mayAssign && chance(4)) {
            l.core = (kind == 1 ? "d(Z), N = " : "N = ") + set;
            l.gringo = l.core + nonEmpty;
            l.assignment = true;
            return l;
        }
        // The bounds are drawn independently, so the range can be empty, as in 3 <= ... <= 1, and
        // such a literal never holds.
        std::string lo = std::to_string(pick(0, 3)), hi = std::to_string(pick(0, 5));
        // A missing lower guard is 0 here, unbounded there.
        std::string text, theirs;
        switch (pick(0, 3)) {
            case 0: text = theirs = lo + " <= " + set + " <= " + hi; break;
            case 1: text = theirs = set + " >= " + lo; break;
            case 2:
                hi = std::to_string(pick(1, 5));
                text = set + " < " + hi;
                // The guard 0 has to be written out for clingo. A sum of -2 satisfies "< 3" there,
                // but not here, where the missing lower guard counts as 0.
                theirs = "0 <= " + set + " < " + hi;
                break;
            default: text = theirs = lo + " < " + set; break;
        }
        // Literals on #min and #max are never negated. Their counterpart for clingo is a
        // conjunction of two literals, and a "not" before the first would not negate the whole.
        bool negated = nonEmpty.empty() && chance(3);
        l.core = (negated ? "not " : "") + text;
        l.gringo = (negated ? "not " : "") + theirs + nonEmpty;
        return l;
    }

    std::mt19937 rng_;
};

// Solves the program with both systems and compares the answer sets and
// their costs.
void compareWithOtherSystem(const std::string& zeb, const Program& p, const std::string& setting,
                            const std::string& dir) {
    // Both texts go into the caller's directory under fixed names and are removed at the end. The
    // caller can then reuse the directory and finally delete it with rmdir, which works only on an
    // empty one.
    std::string core = dir + "/p.dl", theirs = dir + "/p.lp";
    std::ofstream(core) << p.core;
    std::ofstream(theirs) << p.gringo;
    AnswerSets expected;
    // The enum mode with 0 lists all answer sets with their costs, not just the cheapest, so the
    // suboptimal ones are compared too.
    for (auto& m : readModels(run("clingo --opt-mode=enum 0 " + theirs + " 2>/dev/null"))) expected.insert(m);
    // Standard error is kept in the text so that a message from zeb appears in the report of a
    // failed comparison.
    std::string numeric = run(zeb + " " + setting + " " + core + " 2>&1");
    EXPECT_EQ(zebAnswerSets(numeric), expected) << setting << "\n" << p.core << "\n" << numeric;
    std::remove(core.c_str());
    std::remove(theirs.c_str());
}

TEST(Differential, AggregatesHaveTheAnswerSetsOfAnotherSystem) {
    if (!installed("clasp") || !installed("clingo")) GTEST_SKIP() << "clasp or clingo is not installed";
    std::string zeb = zebBinary();
    if (access(zeb.c_str(), X_OK) != 0) GTEST_SKIP() << "no zeb binary at " << zeb;
    char dir[] = "/tmp/zeb_aggregates_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // An element already true inside the guards of #min and #max; #sum
    // thresholds with negative weights measured from the true sum.
    const Program fixed[] = {
        {"p(5). p(1) v q. a :- #min{X : p(X)} >= 3.\n",
         "p(5). p(1) | q. a :- #min{X : p(X)} >= 3, #count{X : p(X)} >= 1.\n"},
        {"p(3). p(1) v q. p(5) v r. m(M) :- M = #min{X : p(X)}. x(M) :- M = #max{X : p(X)}.\n",
         "p(3). p(1) | q. p(5) | r. m(M) :- M = #min{X : p(X)}. x(M) :- M = #max{X : p(X)}.\n"},
        {"p(1). p(7) v q. a :- #max{X : p(X)} <= 3.\n",
         "p(1). p(7) | q. a :- #max{X : p(X)} <= 3, #count{X : p(X)} >= 1.\n"},
        {"e(1) v f1. e(-3) v f3. e(5). x :- #sum{V : e(V)} >= 4. y :- 0 <= #sum{V : e(V)} <= 3.\n",
         "e(1) | f1. e(-3) | f3. e(5). x :- #sum{V : e(V)} >= 4. y :- 0 <= #sum{V : e(V)} <= 3.\n"},
    };
    // Worked example, the last program: e(5) is certain, so the sums are 6, 3, 5 and 2. x holds
    // for 6 and 5, and y for 3 and 2, so each of the four answer sets contains exactly one of
    // them.
    for (const Program& p : fixed) compareWithOtherSystem(zeb, p, "", dir);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Program p = AggregateProgramMaker(seed).make();
        // The settings may change how the program is grounded but not its answer sets, so each is
        // held against the same result of clingo.
        for (const char* setting : {"", "-OGo0", "-OGs-"}) compareWithOtherSystem(zeb, p, setting, dir);
    }
    rmdir(dir);
}

TEST(Differential, RandomProgramsHaveTheAnswerSetsOfAnotherSystem) {
    if (!installed("clasp") || !installed("clingo")) GTEST_SKIP() << "clasp or clingo is not installed";
    std::string zeb = zebBinary();
    if (access(zeb.c_str(), X_OK) != 0) GTEST_SKIP() << "no zeb binary at " << zeb;
    const char* settings[] = {"", "-OGo0", "-OGo1", "-OGs-", "-ORp-", "-OS"};
    char dir[] = "/tmp/zeb_programs_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string core = std::string(dir) + "/p.dl", theirs = std::string(dir) + "/p.lp";
    int compared = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Program p = ProgramMaker(seed).make();
        std::ofstream(core) << p.core;
        std::ofstream(theirs) << p.gringo;
        // clingo runs once per seed, and its answer sets serve for all settings of that program.
        AnswerSets expected;
        for (auto& m : readModels(run("clingo --opt-mode=enum 0 " + theirs + " 2>/dev/null"))) expected.insert(m);
        for (const char* setting : settings) {
            // -OGo0 and -OGo1 are refused for programs with builtins.
            bool builtins = p.core.find(" < ") != std::string::npos || p.core.find(" != ") != std::string::npos ||
                            p.core.find(" + ") != std::string::npos;
            if (builtins && (std::string(setting) == "-OGo0" || std::string(setting) == "-OGo1")) continue;
            std::string numeric = run(zeb + " " + setting + " " + core + " 2>&1");
            EXPECT_EQ(zebAnswerSets(numeric), expected) << "seed " << seed << " " << setting << "\n" << p.core << "\n"
                                                         << numeric;
            ++compared;
        }
    }
    // Four of the six settings are run for every seed, which makes at least 240 comparisons.
    EXPECT_GT(compared, 60);
    std::remove(core.c_str());
    std::remove(theirs.c_str());
    rmdir(dir);
}

}  // namespace

namespace {

// A random positive disjunctive program with a random query over it, the
// shape magic sets rewrite: no negation, constraints or weak constraints.
struct QueryProgram {
    std::string text;
    std::string queryPredicate;  // "p(1," etc.: the start of every atom the query matches
    std::string groundAtom;      // the query atom when the query is ground
};

// Builds edges over 1 to 4, their transitive closure p, and disjunctive rules on top. The
// recursion is written with p first or last, and constants stand in some bodies, so that the
// bindings of the query spread through the rules in different ways.
QueryProgram makeQueryProgram(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto value = [&]() { return std::to_string(pick(1, 4)); };
    QueryProgram q;
    for (int i = 0; i < 6; ++i) q.text += "e(" + value() + "," + value() + ").\n";
    q.text += "d(1). d(2). d(3). d(4).\n";
    q.text += "p(X,Y) :- e(X,Y).\n";
    q.text += pick(0, 1) ? "p(X,Z) :- p(X,Y), e(Y,Z).\n" : "p(X,Z) :- e(X,Y), p(Y,Z).\n";
    q.text += "a(X) v b(X) :- p(" + value() + ",X).\n";
    q.text += pick(0, 1) ? "c(X,Y) :- a(X), p(X,Y).\n" : "c(X,Y) v b(Y) :- a(X), e(X,Y).\n";
    if (pick(0, 1)) q.text += "a(X) :- b(X), d(X), e(X," + value() + ").\n";
    static const char* predicates[] = {"p", "a", "b", "c"};
    std::string name = predicates[pick(0, 3)];
    bool binary = name == "p" || name == "c";
    bool ground = pick(0, 2) == 0;
    std::string first = value();
    // One query in three is ground. The others bind the first argument of a binary predicate and
    // leave the second open, as in p(3,X)?, or are entirely open for a unary one, as in a(X)?.
    std::string args = ground ? first + (binary ? "," + value() : "") : (binary ? first + ",X" : "X");
    q.text += name + "(" + args + ")?\n";
    // The prefix ends in a comma or an opening bracket, so "p(3," matches p(3,1) but no atom of
    // another predicate.
    q.queryPredicate = name + "(" + (binary ? first + "," : "");
    if (ground) q.groundAtom = name + "(" + args + ")";
    return q;
}

// What a brave or cautious query answers, read off the answer sets of the
// ground program (which holds the query's own constraint or rule).
std::string queryAnswer(const AnswerSets& models, const QueryProgram& q, bool brave) {
    // For a ground query the answer lies in whether the program, with the query's own constraint
    // in it, still has an answer set.
    if (!q.groundAtom.empty()) return models.empty() ? "no answer set" : "some answer set";
    std::set<std::string> answers;
    bool first = true;
    for (const auto& [atoms, cost] : models) {
        std::set<std::string> matching;
        for (const std::string& a : atoms)
            if (a.rfind(q.queryPredicate, 0) == 0) matching.insert(a);
        // Brave answers are the union over the models, cautious ones the intersection, started
        // from the first model. With {a(1), a(2)} and {a(2)} the brave text is "a(1) a(2) " and
        // the cautious one "a(2) ".
        if (brave || first) {
            answers.insert(matching.begin(), matching.end());
        } else {
            std::set<std::string> both;
            for (const std::string& a : answers)
                if (matching.count(a)) both.insert(a);
            answers = both;
        }
        // Cleared even when the first model matched nothing: the cautious intersection is then
        // empty for good and must not be started again from a later model.
        first = false;
    }
    std::string text;
    // The set is sorted, so equal answers give equal text whatever order the models came in.
    for (const std::string& a : answers) text += a + " ";
    return text;
}

// An output without any named atom (the variant written when everything is
// decided and a query is present) says nothing about the answers.
bool namesSomeAtom(const std::string& numeric) {
    std::istringstream in(numeric);
    std::string line;
    while (std::getline(in, line)) {
        // Only the symbol table counts. The records after this header contain numbers alone.
        if (line == "-1 Parsed program:") break;
        size_t tab = line.find("\t\t");
        if (tab != std::string::npos && line[tab + 2] != '#') return true;
    }
    return false;
}

TEST(Differential, QueriesKeepTheirAnswersUnderMagicSets) {
    // clingo is not needed here: the expected answers come from zeb itself, run with -ODMS-, and
    // clasp solves both ground programs.
    if (!installed("clasp")) GTEST_SKIP() << "clasp is not installed";
    std::string zeb = zebBinary();
    if (access(zeb.c_str(), X_OK) != 0) GTEST_SKIP() << "no zeb binary at " << zeb;
    char dir[] = "/tmp/zeb_magic_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/q.dl";
    int compared = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        QueryProgram q = makeQueryProgram(seed);
        std::ofstream(file) << q.text;
        for (const char* mode : {"-brave", "-cautious"}) {
            std::string plain = run(zeb + " " + mode + " -ODMS- " + file + " 2>/dev/null");
            if (!namesSomeAtom(plain)) continue;
            // Answers are compared rather than answer sets, since a rewritten program may hold
            // other atoms than the plain one and still answer the query alike.
            std::string expected = queryAnswer(zebAnswerSets(plain), q, std::string(mode) == "-brave");
            for (const char* magic : {"-ODMS", "-ODMS+", "-OODMS"}) {
                std::string rewritten = run(zeb + " " + mode + " " + magic + " " + file + " 2>/dev/null");
                if (!namesSomeAtom(rewritten)) continue;
                EXPECT_EQ(queryAnswer(zebAnswerSets(rewritten), q, std::string(mode) == "-brave"), expected)
                    << "seed " << seed << " " << mode << " " << magic << "\n" << q.text << "\n" << rewritten;
                ++compared;
            }
        }
    }
    // At most 40 seeds times 2 modes times 3 options, or 240, can be compared. The limit makes the
    // test fail if outputs without named atoms cause too many of them to be skipped.
    EXPECT_GT(compared, 60);
    std::remove(file.c_str());
    rmdir(dir);
}

}  // namespace
