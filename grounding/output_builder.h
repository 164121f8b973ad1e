// The interface through which ground statements leave a grounder, and the
// builder that numbers atom names and writes the numeric ground program.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/aggregate_function.h"
#include "core/atom.h"
#include "core/term.h"
#include "grounding/numeric_format.h"
#include "grounding/output_names.h"
#include "grounding/packed_ints.h"

namespace zeb {

// Set when a ground constraint with an empty body was met: the output is
// then the inconsistent variant.
extern bool programInconsistent;

class PrinterOutputBuilder;
// The builder of the propositional grounder, writing to standard output.
extern PrinterOutputBuilder globalOutputBuilder;

// A grounder describes each ground statement to a builder: one begin
// operation, head and body additions, the matching end operation.
// beginOutput comes once before all statements, endOutput once after them.
// The rule number handed to the additions is the one the begin operation
// returned.
class GroundingOutputBuilder {
public:
    virtual ~GroundingOutputBuilder() = default;

    virtual void beginOutput() = 0;
    virtual void endOutput(bool unused = false) = 0;

    virtual uint32_t beginRule() = 0;
    virtual void endRule(uint32_t rule) = 0;
    virtual uint32_t beginConstraint() = 0;
    // False when the constraint has an empty body (it is always violated).
    virtual bool endConstraint() = 0;
    virtual uint32_t beginWeakConstraint() = 0;
    // weight (thousandths) and level are integer terms.
    virtual void endWeakConstraint(uint32_t rule, const TERM& weight, const TERM& level) = 0;

    virtual void addHeadAtom(uint32_t rule, const ATOM& atom) = 0;
    virtual bool hasHead() const = 0;
    virtual void addBodyAtom(uint32_t rule, bool negated, const ATOM& atom) = 0;
    virtual bool hasBody() const = 0;
    virtual void clearHead() = 0;
    virtual void clearBody() = 0;

    virtual void setOption(int option) = 0;
    // Makes sure the level is written even when it gets no cost.
    virtual void declareLevel(int32_t level) = 0;
};

// The head or body of the statement being built: signed atom numbers in
// order of first insertion, without duplicates (n and -n are different
// members). A six-bit filter of the magnitudes seen skips the linear search
// for most new members of a short set; a set that grows long (a disjunction
// over every hypothesis) gets an open-addressing index of its members, so
// that building it stays linear.
class AtomsSet {
public:
    AtomsSet() { members_.reserve(5); }

    void insert(int32_t x);
    bool mayContain(int32_t x) const {
        uint32_t bits = magnitude(x) & 63u;
        return (mask_ & bits) == bits;
    }
    void clear() {
        members_.clear();
        mask_ = 0;
        slots_.clear();
    }
    bool empty() const { return members_.empty(); }
    size_t size() const { return members_.size(); }
    const std::vector<int32_t>& members() const { return members_; }

private:
    // Up to this many members a scan is cheaper than an index.
    static constexpr size_t scanLimit = 32;
    static uint32_t magnitude(int32_t x) { return x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x); }
    // Whether x is a member, by the index; enters it when it is not.
    bool indexedInsert(int32_t x);
    void rebuildIndex(size_t slotCount);

    std::vector<int32_t> members_;
    uint32_t mask_ = 0;
    // Position + 1 of a member per slot, 0 empty; used beyond scanLimit.
    std::vector<uint32_t> slots_;
};

// Writes the ground program in the numeric format (see numeric_format.h).
// Every distinct atom name gets a number of its own, from 1 upward in the
// order met ("#false" is 0); statements are kept as compact numeric records
// until endOutput writes them all.
class PrinterOutputBuilder : public GroundingOutputBuilder {
public:
    // Output goes to `out` (standard output for the real run).
    PrinterOutputBuilder();
    explicit PrinterOutputBuilder(std::ostream& out);
    PrinterOutputBuilder(const PrinterOutputBuilder&) = delete;
    PrinterOutputBuilder& operator=(const PrinterOutputBuilder&) = delete;

    void beginOutput() override;
    void endOutput(bool unused = false) override;
    uint32_t beginRule() override;
    void endRule(uint32_t rule) override;
    uint32_t beginConstraint() override { return beginRule(); }
    bool endConstraint() override;
    uint32_t beginWeakConstraint() override { return beginRule(); }
    void endWeakConstraint(uint32_t rule, const TERM& weight, const TERM& level) override;
    void addHeadAtom(uint32_t rule, const ATOM& atom) override;
    bool hasHead() const override { return !head_.empty(); }
    void addBodyAtom(uint32_t rule, bool negated, const ATOM& atom) override;
    bool hasBody() const override { return !body_.empty(); }
    void clearHead() override { head_.clear(); }
    void clearBody() override { body_.clear(); }
    void setOption(int option) override { option_ = option; }
    void declareLevel(int32_t level) override;

    // The number of a name, and whether it was new. "#false" (number 0) is
    // not found by name.
    std::pair<int32_t, bool> internName(std::string_view name) { return names_.intern(name); }
    // The number of an atom's output name (ATOM::outputName), interned.
    int32_t atomNumber(const ATOM& atom);
    // The true atoms of list 2 may come from the grounder instead of
    // edbFacts and globalInterpretation: endOutput then calls `source`
    // where it needs them, and the source hands every true atom over with
    // addTrueAtom, in the order of list 2.
    void setTrueAtomSource(std::function<void()> source) { trueAtomSource_ = std::move(source); }
    // A true atom: its number when known (>= 0), otherwise -1 and the atom,
    // which is numbered when its name is new. While endOutput writes the
    // names table, a new name is written at once and kept nowhere.
    void addTrueAtom(uint32_t predicate, const TERM* args, uint32_t arity, int32_t known);
    // Hands the input facts (edbFacts) to addTrueAtom.
    void numberInputFacts();
    // Adds a signed atom number to the current head or body.
    void addHeadNumber(int32_t n) { head_.insert(n); }
    void addBodyLiteral(int32_t signedNumber) { body_.insert(signedNumber); }
    void addBodyLiteral(const LITERAL& literal, int32_t n) { body_.insert(literal.negated ? -n : n); }

    // Stores a rule record: `headCount` head atoms as negative numbers, then
    // the body literals.
    void storeRule(int32_t headCount, const std::vector<int32_t>& literals);
    // The always-violated constraint: a record on "#violated", and the
    // output becomes the inconsistent variant.
    void addViolatedConstraint();
    // Stores an aggregate record and marks its atom (status 2) and its
    // element atoms (status 1) for the names table.
    void addAggregateRecord(OutputAggregate record);
    // Adds the encoding of an aggregate body literal (records, rules and
    // body literals over hidden threshold atoms); see output_aggregates.cpp.
    void addAggregateLiteral(bool negated, const ATOM& atom);
    // Appends the elements of a ground set to a record: each element atom's
    // number with its weight (1 for a count).
    void addAggregateElements(const GROUND_SET& set, OutputAggregate& record);
    // The rules of a "#min" or "#max" literal whose atom has number n, with
    // guards [lower, upper] over the function's undefined elements.
    void addMinAggregateRules(int32_t n, const AGGREGATEFUNCTION& fn, const GROUND_SET& set, int64_t lower,
                              int64_t upper);
    void addMaxAggregateRules(int32_t n, const AGGREGATEFUNCTION& fn, const GROUND_SET& set, int64_t lower,
                              int64_t upper);

    // Writes the names table (form "-2", or "-5" once an aggregate record
    // exists) into the output buffer.
    void printNamesTable();

    size_t nameCount() const { return names_.size(); }
    std::string nameOf(int32_t n) const { return names_.name(n); }
    size_t storedRuleCount() const { return ruleRecords_; }

private:
    void storeCurrentRule();
    void addLevelCost(int32_t level, int64_t cost);
    void numberFacts();
    void writeInconsistentOrQueryVariant(int firstList);
    void beginNamesTable();
    void endNamesTable(int64_t count);
    // Whether the true atoms' new names can be written as they come: their
    // names are found by structure, and no two predicates spell the same
    // prefix with the same arity.
    bool canStreamTrueAtoms();
    uint32_t prefixOf(uint32_t predicate);
    void putName(int32_t n);
    void writeRules();
    void writeRuleBlock(const std::vector<uint8_t>& block);
    void writeWeakConstraints(int32_t fakeAtom);
    void writeAggregates();
    void writeList(int type, PackedIdList& ids);
    void writeQueryMark();
    // The number of an element atom's name (an id of the ground atom table).
    int32_t elementNumber(uint32_t atomId);
    int32_t thresholdAtom(const std::string& name, int32_t kind, int64_t lower, const GROUND_SET& set);
    void addExtremumAggregateRules(int32_t n, const AGGREGATEFUNCTION& fn, const GROUND_SET& set, int64_t lower,
                                   int64_t upper);

    AtomsSet head_;
    AtomsSet body_;
    // Rule and constraint records, one after the other: headCount,
    // literalCount, then each literal as its difference to the one before
    // (the literals of a rule are often neighbours).
    PackedInts rules_;
    size_t ruleRecords_ = 0;
    // Weak-constraint records: weight, level, literalCount, literals as in
    // the rule records.
    PackedInts weakConstraints_;
    std::vector<OutputAggregate> aggregates_;
    std::unordered_map<int32_t, int64_t> levelTotals_;
    std::vector<int32_t> levels_;  // order of first appearance
    uint32_t ruleCounter_ = 1;
    OutputNames names_;
    PackedIdList trueAtomIds_;
    PackedIdList mustBeTrueIds_;
    PackedIdList mustBeFalseIds_;
    std::unordered_set<int32_t> aggregateAtomIds_;
    std::unordered_set<int32_t> elementAtomIds_;
    std::string headerLine_;
    std::string programHeading_;
    int option_ = 0;
    bool factsNumbered_ = false;
    std::function<void()> trueAtomSource_;
    bool streaming_ = false;    // new true atom names are written at once
    int32_t streamed_ = 0;      // names written so, after those of names_
    ATOM trueAtom_;             // scratch
    ATOM elementAtom_;          // scratch

    OutputBuffer out_;
    std::string scratch_;                    // a prefix or a name being spelled
    std::vector<int64_t> predicatePrefix_;   // per predicate: its name prefix's id, -1 unknown
    std::vector<int32_t> propositionalIds_;  // per predicate: number of its arity-0 atom, -1 unknown
};

}  // namespace zeb
