// Builtin predicates: the root of the builtin class tree and the table that
// holds one builtin object per builtin predicate.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/atom.h"
#include "core/term.h"

namespace zeb {

// The iteration state of one body literal while the grounder matches a rule
// body. Builtins read and write only `intCounter` ("#int" keeps its position
// there between calls; 0 means not started). It is 64 bits wide so that "#int"
// can count every value of the full 32-bit range.
struct LiteralMatchState {
    int64_t intCounter = 0;
};

// Identities of the 31 builtins; other modules recognise builtins by them.
enum BUILTIN_ID : int32_t {
    BI_EQUAL = 0, BI_UNEQUAL = 1, BI_LESS = 2, BI_GREATER = 3, BI_LESS_OR_EQ = 4, BI_GREATER_OR_EQ = 5,
    BI_INT = 6, BI_PREC = 7, BI_SUCC = 8, BI_MOD = 9, BI_ABSDIFF = 10, BI_ABS = 11, BI_RAND = 12,
    BI_ADD = 13, BI_MULT = 14, BI_POW = 15, BI_SUBT = 16, BI_DIV = 17,
    BI_LAST = 18, BI_MEMBER = 19, BI_LENGTH = 20, BI_APPEND = 21, BI_INSNTH = 22, BI_GETNTH = 23,
    BI_DELNTH = 24, BI_INSLAST = 25, BI_REVERSE = 26, BI_SUBLIST = 27, BI_HEAD = 28, BI_TAIL = 29,
    BI_FLATTEN = 30,
};

// A stateless builtin. `evaluate` tests the relation when every argument is
// bound and otherwise computes the output (the last argument) into the
// substitution; it answers false when the relation does not hold or no
// result exists, leaving the substitution as it was.
class BUILTIN_TYPE {
public:
    virtual ~BUILTIN_TYPE() = default;
    virtual int32_t getId() const = 0;
    virtual const char* getName() const = 0;
    virtual int32_t getNumberOfInputs() const = 0;
    virtual bool isArithmetic() const { return false; }
    virtual bool hasOutput() const { return false; }
    virtual bool mayExceedInputs() const { return false; }
    virtual bool isFunctional() const = 0;
    // `state` is the literal's match state; only builtins that are not
    // functional need it ("#int" treats a null state as a fresh one).
    virtual bool evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState* state = nullptr) const = 0;
};

// Predicate index to builtin object; the first object registered for a
// predicate stays. Entries may be null (looked up, never registered).
class BUILTIN_TABLE_TYPE {
public:
    // Registers obj under pred unless pred has an entry already (then obj is
    // dropped). Returns the object that stays.
    const BUILTIN_TYPE* registerBuiltin(uint64_t pred, std::unique_ptr<BUILTIN_TYPE> obj);
    // The entry for pred, inserting a null one when absent.
    const BUILTIN_TYPE* lookup(uint64_t pred);
    // The entry for pred without inserting; null when absent.
    const BUILTIN_TYPE* find(uint64_t pred) const;
    void clear() { map_.clear(); }
    size_t size() const { return map_.size(); }

private:
    std::unordered_map<uint64_t, std::unique_ptr<BUILTIN_TYPE>> map_{11};
};

extern BUILTIN_TABLE_TYPE BUILTIN_TABLE;

// Destroys all builtin objects (when grounding ends).
void clearBuiltinTable();

// getNumberOfInputs of the builtin of pred; 0 when it has none.
int32_t builtinNumberOfInputs(uint64_t pred);

// For a builtin atom: whether the builtin can bind t (its first occurrence
// lies in an output position).
bool builtinBindsTerm(const ATOM& builtin, const TERM& t);

}  // namespace zeb
