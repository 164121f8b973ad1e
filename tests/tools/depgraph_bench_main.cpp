// Benchmark of the predicate dependency graph: a chain of N predicates
// p1 :- p0. p2 :- p1. ... (with "cycle", p0 :- pN-1 closes it; with
// "negated", every body literal is negated, so the components are ordered
// along negative dependencies), built with the grounder's flags, then the
// finite-domain check over it. Usage: depgraph_bench [N] [cycle|negated]
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "analysis/depgraph.h"
#include "core/store.h"

int main(int argc, char** argv) {
    using namespace zeb;
    using Clock = std::chrono::steady_clock;
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const char* shape = argc > 2 ? argv[2] : "chain";
    const bool cycle = std::strcmp(shape, "cycle") == 0;
    const bool negated = std::strcmp(shape, "negated") == 0;
    std::vector<uint32_t> preds(n);
    for (long i = 0; i < n; ++i) {
        std::string name = "p";
        name += std::to_string(i);
        name += "/1";
        preds[i] = static_cast<uint32_t>(PREDICATE_TABLE.insert(name, 1, PRED_IDB).index);
    }
    std::vector<RULE> rules;
    rules.reserve(n);
    for (long i = 1; i <= n; ++i) {
        if (i == n && !cycle) break;
        rules.emplace_back(std::vector<ATOM>{ATOM(preds[i % n], {TERM::variable(0)})},
                           CONJUNCTION({LITERAL(ATOM(preds[i - 1], {TERM::variable(0)}), negated)}));
    }
    auto start = Clock::now();
    DEPGRAPH graph(rules, {}, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    std::chrono::duration<double> built = Clock::now() - start;
    start = Clock::now();
    std::ostringstream report;
    bool finite = graph.finiteCheck(report);
    std::chrono::duration<double> checked = Clock::now() - start;
    std::cerr << shape << " of " << n << " predicates: graph " << built.count() << " s, "
              << graph.componentCount() << " components; finite check " << checked.count() << " s ("
              << (finite ? "passed" : "refused") << ")\n";
    return 0;
}
