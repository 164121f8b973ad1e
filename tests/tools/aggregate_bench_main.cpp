// Benchmark of the aggregate functions and their rewriting: drives each kind
// through N elements as the grounder does (half true, half undefined), then
// reads M rules with aggregates that need "aux#" predicates.
// Usage: aggregate_bench [N] [M]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "builtins/aggregate_kinds.h"
#include "core/store.h"
#include "driver/grammar/reader.h"

// Times three separate workloads in turn and reports each on standard error: feeding elements to
// every aggregate kind, enumerating candidate sums, and reading generated rules. Setup such as
// filling the value table or building the rule text stays outside the measured spans.
int main(int argc, char** argv) {
    using namespace zeb;
    using Clock = std::chrono::steady_clock;
    // atol turns text that is not a number into 0, which leaves the element loop empty.
    const long n = argc > 1 ? std::atol(argv[1]) : 10000000;
    const long m = argc > 2 ? std::atol(argv[2]) : 10000;

    std::vector<TERM> values;
    // The values run from -100 to 923. Their count is a power of two, so masking the index with
    // 1023 wraps it cheaply: element 1024 takes values[0] again.
    for (int32_t v = 0; v < 1024; ++v) values.push_back(TERM::ofInteger(v - 100));
    for (int32_t kind : {AGGR_COUNT, AGGR_SUM, AGGR_TIMES, AGGR_MAX, AGGR_MIN}) {
        AGGREGATE_SPEC spec;
        spec.kind = kind;
        std::unique_ptr<AGGREGATEFUNCTION> f = makeAggregateFunction(spec);
        auto start = Clock::now();
        f->reset();
        for (long i = 0; i < n; ++i) {
            const TERM& v = values[static_cast<size_t>(i) & 1023];
            // Odd positions are true and even ones undefined. As the table length is even, a given
            // value always falls on the same side: -99 is always true, -100 always undefined.
            if (i & 1)
                f->addTrueElement(v);
            else
                f->addUndefinedElement(v);
        }
        f->finalize();
        std::chrono::duration<double> took = Clock::now() - start;
        std::cerr << aggregateKindName(kind) << ": " << n << " elements in " << took.count() << " s (bounds "
                  << f->lowerBound << ".." << f->upperBound << ")\n";
    }

    // Candidate values of a #sum assignment: every subset of 20 undefined
    // elements is visited.
    {
        AGGREGATE_SPEC spec;
        spec.kind = AGGR_SUM;
        std::unique_ptr<AGGREGATEFUNCTION> f = makeAggregateFunction(spec);
        f->reset();
        for (int32_t v = 0; v < 20; ++v) {
            // Mixes signs: 1 gives 7, 2 gives -6, 19 gives 133. Subset sums therefore lie between
            // -270 and 700, while there are 2^20 subsets.
            TERM value = TERM::ofInteger(v % 2 ? v * 7 : -v * 3);
            // The element list and its count are filled by hand here, in step with each other,
            // besides the call that updates the function itself.
            f->groundSet->elements.push_back({value, static_cast<uint32_t>(v)});
            ++f->groundSet->count;
            f->addUndefinedElement(value);
        }
        f->finalize();
        std::list<int32_t> out;
        auto start = Clock::now();
        f->enumerateValues(out, f->lowerBound);
        std::chrono::duration<double> took = Clock::now() - start;
        std::cerr << "#sum candidates over 20 undefined elements: " << out.size() << " values in " << took.count()
                  << " s\n";
    }

    std::string text = "p(1). q(1,2). r(2).\n";
    // Rule 0 reads a0(Y) :- p(Y), #count{X : q(X,Y), not r(X), s0(X)} > 1. The s predicates repeat
    // after 100 rules, so rule 100 has the same body as rule 0 under a new head.
    for (long i = 0; i < m; ++i)
        text += "a" + std::to_string(i) + "(Y) :- p(Y), #count{X : q(X,Y), not r(X), s" + std::to_string(i % 100) +
                "(X)} > 1.\n";
    // The stream reads the string's own buffer, so text must stay alive and unchanged until
    // fclose.
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    auto start = Clock::now();
    parseCoreInput(in);
    std::chrono::duration<double> took = Clock::now() - start;
    std::fclose(in);
    std::cerr << m << " rules with aggregates read in " << took.count() << " s (" << programRules.size()
              << " rules stored)\n";
    return 0;
}
