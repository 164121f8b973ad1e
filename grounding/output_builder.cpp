// The output builder: numbering of atom names and the numeric records of the
// ground program. Writing them out is in output_writer.cpp.
#include "grounding/output_builder.h"

#include <iostream>

#include "core/names_table.h"
#include "core/print.h"

namespace zeb {

// Collects ground statements as signed atom numbers and packs each finished one into a numeric
// record. A begin call empties the head and body sets, the additions turn atoms into numbers
// through names_ and insert them, and the end call appends the sets to rules_ or weakConstraints_.
// Aggregate literals branch off to addAggregateLiteral, which may store rules and aggregate
// records of its own while the current body is still open. The sign carries negation, so
// beginOutput gives number 0, which has no sign, to "#false" before other names arrive.
bool programInconsistent = false;
PrinterOutputBuilder globalOutputBuilder;

// slotCount must be a power of two, since the mask stands in for a modulo, and larger than the
// member count, or the probe for a free slot would not end.
void AtomsSet::rebuildIndex(size_t slotCount) {
    slots_.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    for (size_t k = 0; k < members_.size(); ++k) {
        size_t i = integerSlot(members_[k], mask);
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = static_cast<uint32_t>(k + 1);
    }
}

bool AtomsSet::indexedInsert(int32_t x) {
    // Growing before the probe keeps the table at most half full, so the probe meets a 0 slot. The
    // first call finds 32 members and no slots: it builds max(0, 4 * 32) = 128 and indexes the
    // members that insert added by scanning.
    if ((members_.size() + 1) * 2 > slots_.size()) rebuildIndex(std::max<size_t>(slots_.size() * 2, 4 * scanLimit));
    const size_t mask = slots_.size() - 1;
    size_t i = integerSlot(x, mask);
    for (; slots_[i] != 0; i = (i + 1) & mask)
        if (members_[slots_[i] - 1] == x) return true;
    members_.push_back(x);
    slots_[i] = static_cast<uint32_t>(members_.size());
    return false;
}

void AtomsSet::insert(int32_t x) {
    if (members_.size() >= scanLimit) {
        indexedInsert(x);
        return;
    }
    // mask_ is the OR of the low six bits of the scanned members. After 5 and 2 it is 7, so 8 is
    // known to be new without a scan, while 3 passes the filter and is searched for in vain.
    if (mayContain(x))
        for (int32_t m : members_)
            if (m == x) return;
    members_.push_back(x);
    mask_ |= magnitude(x) & 63u;
}

// Including <iostream> above makes sure std::cout is constructed before the static
// globalOutputBuilder binds to it.
PrinterOutputBuilder::PrinterOutputBuilder() : out_(std::cout) {}
PrinterOutputBuilder::PrinterOutputBuilder(std::ostream& out) : out_(out) {}

void PrinterOutputBuilder::beginOutput() {
    ruleCounter_ = 1;
    headerLine_ = "0 2 0";
    programHeading_ = "-1 Parsed program:";
    if (names_.size() == 0) names_.appendUnindexed("#false");
    out_.put(headerLine_);
    out_.endLine();
    out_.endLine();
    out_.flush();
}

uint32_t PrinterOutputBuilder::beginRule() {
    head_.clear();
    body_.clear();
    return ruleCounter_++;
}

// The name is that of ATOM::outputName, kept as the predicate's prefix and
// the arguments; the number of an atom without arguments is remembered per
// predicate.
uint32_t PrinterOutputBuilder::prefixOf(uint32_t p) {
    if (p >= predicatePrefix_.size()) predicatePrefix_.resize(p + 1, -1);
    if (predicatePrefix_[p] < 0) {
        scratch_.clear();
        ATOM probe;
        probe.predicate = p;
        // The leading '#' is what OutputNames::isHidden later goes by.
        if (isHidden(probe)) scratch_ += '#';
        scratch_ += PREDICATE_TABLE.shortName(p);
        predicatePrefix_[p] = names_.prefixId(scratch_);
    }
    return static_cast<uint32_t>(predicatePrefix_[p]);
}

int32_t PrinterOutputBuilder::atomNumber(const ATOM& atom) {
    if (atom.isAggregate()) return names_.intern(outputName(atom)).first;
    uint32_t p = atom.predicate;
    bool propositional = atom.args.empty();
    if (propositional && p < propositionalIds_.size() && propositionalIds_[p] >= 0) return propositionalIds_[p];
    uint32_t prefix = prefixOf(p);
    int32_t n = names_.internAtom(prefix, atom.args.data(), static_cast<uint32_t>(atom.args.size())).first;
    if (propositional) {
        if (p >= propositionalIds_.size()) propositionalIds_.resize(p + 1, -1);
        propositionalIds_[p] = n;
    }
    return n;
}

void PrinterOutputBuilder::addHeadAtom(uint32_t, const ATOM& atom) { head_.insert(atomNumber(atom)); }

void PrinterOutputBuilder::addBodyAtom(uint32_t, bool negated, const ATOM& atom) {
    if (atom.isAggregate()) {
        addAggregateLiteral(negated, atom);
        return;
    }
    int32_t n = atomNumber(atom);
    body_.insert(negated ? -n : n);
}

// Each literal is stored as its difference to the literal before it.
static void putLiterals(PackedInts& records, const int32_t* literals, size_t count) {
    int64_t last = 0;
    for (size_t k = 0; k < count; ++k) records.putDelta(literals[k], last);
}

// Head atoms go first as negative numbers, the last added first.
void PrinterOutputBuilder::storeCurrentRule() {
    const auto& head = head_.members();
    const auto& body = body_.members();
    rules_.reserve(2 + head.size() + body.size());
    rules_.put(head.size());
    // The second count covers head and body together. Head {3, 5} with body {4, -2} gives the
    // counts 2 and 4 and the literals -5, -3, 4, -2, kept as the differences -5, 2, 7, -6.
    rules_.put(head.size() + body.size());
    int64_t last = 0;
    for (auto it = head.rbegin(); it != head.rend(); ++it) rules_.putDelta(-static_cast<int64_t>(*it), last);
    for (int32_t b : body) rules_.putDelta(b, last);
    ++ruleRecords_;
}

// The caller passes the head atoms first and already negated; no sign is changed here. head_ and
// body_ stay untouched, so a rule can be stored while another statement is open.
void PrinterOutputBuilder::storeRule(int32_t headCount, const std::vector<int32_t>& literals) {
    rules_.reserve(2 + literals.size());
    rules_.put(static_cast<uint64_t>(headCount));
    rules_.put(literals.size());
    putLiterals(rules_, literals.data(), literals.size());
    ++ruleRecords_;
}

void PrinterOutputBuilder::endRule(uint32_t) {
    if (head_.empty() && body_.empty()) return;
    storeCurrentRule();
}

void PrinterOutputBuilder::addViolatedConstraint() {
    int32_t n = names_.intern("#violated").first;
    storeRule(0, {-n});
    programInconsistent = true;
}

bool PrinterOutputBuilder::endConstraint() {
    if (body_.empty()) {
        addViolatedConstraint();
        return false;
    }
    // A head left over here would be stored too and turn the constraint into a rule.
    head_.clear();
    storeCurrentRule();
    return true;
}

// A weight in thousandths is read as unsigned and written in whole units,
// truncated. A weak constraint without body literals, or with weight 0, is a
// constant cost of its level (which creates the level).
void PrinterOutputBuilder::endWeakConstraint(uint32_t, const TERM& weight, const TERM& level) {
    uint32_t w = static_cast<uint32_t>(weight.integerValue());
    int32_t units = static_cast<int32_t>(w / 1000u);
    int32_t l = level.integerValue();
    // The test is on thousandths: a weight of 500 with a body is still stored, with 0 units, while
    // 2500 is stored as 2.
    if (w != 0 && !body_.empty()) {
        const auto& body = body_.members();
        weakConstraints_.reserve(3 + body.size());
        weakConstraints_.putSigned(units);
        weakConstraints_.putSigned(l);
        weakConstraints_.put(body.size());
        putLiterals(weakConstraints_, body.data(), body.size());
        return;
    }
    addLevelCost(l, units);
}

void PrinterOutputBuilder::addLevelCost(int32_t level, int64_t cost) {
    auto [it, inserted] = levelTotals_.try_emplace(level, 0);
    it->second += cost;
    // A level enters the list with its first cost, even the 0 of declareLevel; later costs just
    // add to its total.
    if (inserted) levels_.push_back(level);
}

void PrinterOutputBuilder::declareLevel(int32_t level) { addLevelCost(level, 0); }

void PrinterOutputBuilder::addAggregateRecord(OutputAggregate record) {
    aggregateAtomIds_.insert(record.atomId);
    for (const OutputAggregate::Element& e : record.elements) elementAtomIds_.insert(e.atom);
    aggregates_.push_back(std::move(record));
}

}  // namespace zeb
