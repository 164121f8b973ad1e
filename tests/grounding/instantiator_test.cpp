// Grounding of small programs: records, true atoms and errors.
#include <gtest/gtest.h>

#include "tests/grounding/grounding_fixture.h"

namespace zeb {
namespace {

using testing_support::groundText;

TEST(Instantiator, Smoke) {
    for (const char* p : {
             "e(1,2). e(2,3). e(3,1). r(X) :- e(1,X). r(Y) :- r(X), e(X,Y), not s(Y). s(Y) :- r(Y), not r(Y).",
             "n(1). n(2). n(3). p(X) :- n(X), not q(X). q(X) :- n(X), not p(X). a :- p(X), q(X). b :- p(X), n(Y).",
             "n(1). n(2). m(X,Y) :- n(X), n(Y), X < Y. :- m(X,Y), not m(Y,X).",
         }) {
        std::cout << p << "\n" << groundText(p);
    }
}

}  // namespace
}  // namespace zeb
