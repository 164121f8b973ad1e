// Benchmark of the ground output alone: hands N ground rules
// p(i) :- q(i), not r(i+1). and N/10 weak constraints to a builder on
// standard output. Usage: output_bench [N]
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "core/store.h"
#include "grounding/output_builder.h"

int main(int argc, char** argv) {
    using namespace zeb;
    long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    auto start = std::chrono::steady_clock::now();
    PrinterOutputBuilder builder(std::cout);
    builder.beginOutput();
    for (long i = 0; i < n; ++i) {
        uint32_t r = builder.beginRule();
        builder.addHeadAtom(r, ATOM("p/1", {TERM::ofInteger(static_cast<int32_t>(i))}, PRED_IDB));
        builder.addBodyAtom(r, false, ATOM("q/1", {TERM::ofInteger(static_cast<int32_t>(i))}, PRED_IDB));
        builder.addBodyAtom(r, true, ATOM("r/1", {TERM::ofInteger(static_cast<int32_t>(i + 1))}, PRED_IDB));
        builder.endRule(r);
        if (i % 10 == 0) {
            uint32_t w = builder.beginWeakConstraint();
            builder.addBodyAtom(w, false, ATOM("p/1", {TERM::ofInteger(static_cast<int32_t>(i))}, PRED_IDB));
            builder.endWeakConstraint(w, TERM::ofInteger(2000), TERM::ofInteger(1));
        }
    }
    builder.endOutput();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::cerr << n << " rules written in " << took.count() << " s\n";
    return 0;
}
