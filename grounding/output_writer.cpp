// endOutput: the names table and the program section of the numeric format,
// written through the builder's buffer once grounding is complete.
#include <algorithm>
#include <iostream>
#include <tuple>
#include <unordered_set>

#include "core/store.h"
#include "core/errors.h"
#include "grounding/output_builder.h"

namespace zeb {

namespace {
constexpr std::string_view kTab2 = "\t\t";
// Interned or looked up in endOutput when levels_ is not empty; its atom joins list 2, so a level
// record on it holds in every case.
constexpr std::string_view kFakeAtom = "#fake_hidden_atom_weak_constraint";
}  // namespace

// The inconsistent variant (list 3 holds atom 1, which nothing can make true)
// and the query variant (list 2 holds it). Stored records are not written.
void PrinterOutputBuilder::writeInconsistentOrQueryVariant(int firstList) {
    // Only names 0 and 1 are listed, whatever was numbered before, and the count "-4 2" matches
    // them. putName(0) needs a name 0, so endOutput appends "#false" to an empty table before
    // calling this.
    out_.put("-1 Names Table");
    out_.endLine();
    out_.put("-2");
    out_.endLine();
    out_.put("0");
    out_.put(kTab2);
    putName(0);
    out_.endLine();
    out_.put("1");
    out_.put(kTab2);
    out_.put("#fakeAtom");
    out_.endLine();
    out_.put("-4 2");
    out_.endLine();
    out_.endLine();
    out_.put(programHeading_);
    out_.endLine();
    out_.putInt(firstList);
    out_.put(" 1 1");
    out_.endLine();
    writeQueryMark();
    out_.flush();
}

void PrinterOutputBuilder::writeQueryMark() {
    if (!groundOutputEndsWithMinusSix) return;
    out_.put("-6 1");
    out_.endLine();
}

// Input facts first, then the true atoms the grounder derived; every one
// joins list 2, also when its name was numbered before.
void PrinterOutputBuilder::numberFacts() {
    // numberInputFacts sets this flag, so once the input facts have been numbered, by either
    // route, a later call here adds nothing and the true part is not walked.
    if (factsNumbered_) return;
    numberInputFacts();
    for (uint32_t p = 0; p < globalInterpretation.truePart.predicateCount(); ++p)
        for (const ATOM& a : *globalInterpretation.truePart.setOf(p)) trueAtomIds_.push_back(atomNumber(a));
}

void PrinterOutputBuilder::numberInputFacts() {
    factsNumbered_ = true;
    for (uint32_t p = 0; p < edbFacts.predicateCount(); ++p) {
        size_t count = 0;
        uint32_t arity = 0;
        if (const PACKED_TERM* tuples = edbFacts.sortedStagedFacts(p, count, arity)) {
            // Staged facts are distinct: when their predicate has no name
            // yet, none of them can be met before, and none is looked up.
            int32_t first = streaming_ ? -1 : names_.appendFreshAtoms(prefixOf(p), tuples, count, arity);
            // One buffer serves every tuple of the predicate. Tuples lie one after another in a
            // flat array: with arity 3, tuple 2 occupies words 6 to 8.
            std::vector<TERM> args(arity);
            for (size_t k = 0; k < count; ++k) {
                // The block was numbered in order, so a number follows from the position alone:
                // with first = 10, tuple 2 is name 12. A first of -1 means nothing was entered,
                // and each tuple goes through addTrueAtom instead.
                if (first >= 0) {
                    trueAtomIds_.push_back(first + static_cast<int32_t>(k));
                    continue;
                }
                for (uint32_t i = 0; i < arity; ++i) args[i] = unpackTerm(tuples[k * arity + i]);
                addTrueAtom(p, args.data(), arity, -1);
            }
            continue;
        }
        for (const ATOM& a : *edbFacts.setOf(p))
            addTrueAtom(p, a.args.data(), static_cast<uint32_t>(a.args.size()), -1);
    }
}

// Finds the atom's number in one of three ways: a known number of 0 or more is taken as it is;
// outside streaming, atomNumber supplies it; while streaming, the names are only searched, and an
// atom not found gets its line written at once without being stored. Since a streamed name is not
// remembered, handing over the same new atom twice would give it two numbers.
void PrinterOutputBuilder::addTrueAtom(uint32_t predicate, const TERM* args, uint32_t arity, int32_t known) {
    int32_t n = known;
    if (n < 0 && !streaming_) {
        trueAtom_.predicate = predicate;
        trueAtom_.args.assign(args, args + arity);
        n = atomNumber(trueAtom_);
    } else if (n < 0) {
        uint32_t prefix = prefixOf(predicate);
        n = names_.findAtom(prefix, args, arity);
        if (n < 0) {
            // A new name: its line now, with status 0 in form "-5"; a
            // hidden one has none.
            n = static_cast<int32_t>(names_.size()) + streamed_++;
            if (!names_.isHiddenPrefix(prefix)) {
                out_.putInt(n);
                // The same test as in beginNamesTable, so that streamed lines have the columns its
                // heading announced.
                out_.put(aggregateAtomIds_.empty() ? "" : " 0");
                out_.put(kTab2);
                names_.appendAtomName(out_.text(), prefix, args, arity);
                out_.endLine();
            }
        }
    }
    trueAtomIds_.push_back(n);
}

// Streaming cannot notice that a new atom repeats the name of an earlier streamed one. It is
// therefore allowed only while names are kept as structure and no two of the predicates considered
// share both prefix and arity, since those could print the same atom.
bool PrinterOutputBuilder::canStreamTrueAtoms() {
    if (!names_.keepsStructure()) return false;
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> prefixes;  // prefix, arity, predicate
    for (uint32_t p = 0; p < PREDICATE_TABLE.size(); ++p) {
        int32_t kind = PREDICATE_TABLE.kind(p);
        if (kind == PRED_BUILTIN || kind == PRED_AGGREGATE) continue;
        prefixes.emplace_back(prefixOf(p), PREDICATE_TABLE.arity(p), p);
    }
    std::sort(prefixes.begin(), prefixes.end());
    // Sorting has put equal pairs side by side, so comparing neighbours is enough: (3, 1, 7) and
    // (3, 1, 9) clash, while (3, 1, 7) and (3, 2, 9) differ in arity and pass.
    for (size_t k = 1; k < prefixes.size(); ++k)
        if (std::get<0>(prefixes[k]) == std::get<0>(prefixes[k - 1]) &&
            std::get<1>(prefixes[k]) == std::get<1>(prefixes[k - 1]))
            return false;
    return true;
}

void PrinterOutputBuilder::putName(int32_t n) { names_.appendName(out_.text(), n); }

// Writes the heading and the stored names, leaving the table open so that addTrueAtom can add
// lines before endNamesTable closes it.
void PrinterOutputBuilder::beginNamesTable() {
    bool withStatus = !aggregateAtomIds_.empty();
    out_.put("-1 Names Table");
    out_.endLine();
    out_.put(withStatus ? "-5" : "-2");
    out_.endLine();
    out_.put(withStatus ? "0 0" : "0");
    out_.put(kTab2);
    putName(0);
    out_.endLine();
    int32_t count = static_cast<int32_t>(names_.size());
    // Name 0 already stands in the heading lines above, so the loop starts at 1.
    for (int32_t n = 1; n < count; ++n) {
        bool hidden = names_.isHidden(n);
        if (!withStatus) {
            if (hidden) continue;
            out_.putInt(n);
            out_.put(kTab2);
            putName(n);
            out_.endLine();
            continue;
        }
        // An atom in both sets counts as an element atom, because that set is asked first.
        int status = elementAtomIds_.count(n) ? 1 : (aggregateAtomIds_.count(n) ? 2 : 0);
        // A hidden atom with status 0 is left out, so the written numbers can have gaps; one with
        // status 1 or 2 keeps its line, under the short text "#h".
        if (hidden && status == 0) continue;
        out_.putInt(n);
        out_.put(' ');
        out_.putInt(status);
        out_.put(kTab2);
        if (hidden)
            out_.put("#h");
        else
            putName(n);
        out_.endLine();
    }
}

// The count covers all numbers given out, including 0 and those without a line, so it can exceed
// the number of lines written.
void PrinterOutputBuilder::endNamesTable(int64_t count) {
    out_.put("-4 ");
    out_.putInt(count);
    out_.endLine();
}

void PrinterOutputBuilder::printNamesTable() {
    beginNamesTable();
    endNamesTable(static_cast<int64_t>(names_.size()));
}

// A record of one literal is no rule line: a bodiless rule's head joins list
// 2, a constraint on one negated literal list 3, on one positive literal 4.
void PrinterOutputBuilder::writeRules() {
    for (std::vector<uint8_t>& block : rules_.blocks()) {
        writeRuleBlock(block);
        // Swapping with an empty vector releases the block's memory as soon as it is written,
        // which clearing it would not guarantee.
        std::vector<uint8_t>().swap(block);
    }
    rules_.clear();
    ruleRecords_ = 0;
}

void PrinterOutputBuilder::writeRuleBlock(const std::vector<uint8_t>& block) {
    PackedInts::Reader r(block);
    std::vector<int32_t> literals;
    while (!r.done()) {
        int32_t headCount = static_cast<int32_t>(r.get());
        int32_t count = static_cast<int32_t>(r.get());
        r.getDeltas(static_cast<size_t>(count), literals);
        // Heads are stored negated. A lone -7 with headCount 1 puts 7 in list 2; with headCount 0,
        // -7 puts 7 in list 3 and a lone 7 puts it in list 4.
        if (count == 1) {
            int32_t v = literals[0];
            if (headCount != 0)
                trueAtomIds_.push_back(-v);
            else if (v < 0)
                mustBeTrueIds_.push_back(-v);
            else
                mustBeFalseIds_.push_back(v);
            continue;
        }
        out_.put("1 ");
        out_.putInt(count);
        out_.put(' ');
        out_.putInt(headCount);
        out_.put(' ');
        for (int32_t k = 0; k < count; ++k) {
            out_.putInt(literals[k]);
            out_.put(' ');
        }
        out_.endLine();
    }
}

// The weak-constraint records, then a level record on the always-true fake
// atom for each level with a constant cost, or without any record.
void PrinterOutputBuilder::writeWeakConstraints(int32_t fakeAtom) {
    std::unordered_set<int32_t> levelsWritten;
    std::vector<int32_t> literals;
    for (std::vector<uint8_t>& block : weakConstraints_.blocks()) {
        PackedInts::Reader r(block);
        while (!r.done()) {
            OutputWeakConstraint record;
            record.weight = static_cast<int32_t>(r.getSigned());
            record.level = static_cast<int32_t>(r.getSigned());
            record.literalCount = static_cast<int32_t>(r.get());
            r.getDeltas(static_cast<size_t>(record.literalCount), literals);
            // Points into the shared vector, so the record is valid only until the next getDeltas
            // refills it.
            record.literals = literals.data();
            out_.put("15 ");
            writeWeakRecord(out_, record);
            out_.endLine();
            levelsWritten.insert(record.level);
        }
        std::vector<uint8_t>().swap(block);
    }
    weakConstraints_.clear();
    for (int32_t level : levels_) {
        int64_t total = levelTotals_[level];
        // A nonzero total always gets its own record, even at a level that already has some. A
        // zero total is written only for a level without records, so that the level still appears
        // in the output.
        if (total == 0 && levelsWritten.count(level)) continue;
        out_.put("15 ");
        out_.putInt(total);
        out_.put(' ');
        out_.putInt(level);
        out_.put(" 1 ");
        out_.putInt(fakeAtom);
        out_.put(' ');
        out_.endLine();
    }
}

void PrinterOutputBuilder::writeAggregates() {
    for (const OutputAggregate& record : aggregates_) {
        if (record.kind != 2 && record.kind != 5) {
            // Lines already buffered are flushed before the run ends here.
            out_.flush();
            std::cerr << "Error, only #COUNT,#SUM,#MIN,#MAX are currently supported." << std::endl;
            terminate(1);
        }
        out_.put(record.kind == 2 ? "10 " : "11 ");
        out_.putInt(record.atomId);
        out_.put(' ');
        writeAggregateRecord(out_, record);
        out_.endLine();
    }
    std::vector<OutputAggregate>().swap(aggregates_);
}

void PrinterOutputBuilder::writeList(int type, PackedIdList& ids) {
    // An empty list leaves no line at all. Otherwise the size comes before the ids: list 2 holding
    // 5 and 9 is written as "2 2 5 9".
    if (ids.empty()) return;
    out_.putInt(type);
    out_.put(' ');
    out_.putInt(static_cast<int64_t>(ids.size()));
    ids.drain([&](int32_t id) {
        out_.put(' ');
        out_.putInt(id);
    });
    out_.endLine();
}

// Numbering has to be complete before the names table is closed, and the rules have to be written
// before the lists, because writeRules adds the ids of one-literal records to them.
void PrinterOutputBuilder::endOutput(bool) {
    if (names_.size() == 0) names_.appendUnindexed("#false");
    if (programInconsistent) {
        writeInconsistentOrQueryVariant(3);
        return;
    }
    if (ruleRecords_ == 0 && groundOutputEndsWithMinusSix) {
        writeInconsistentOrQueryVariant(2);
        return;
    }
    // The names met while grounding, then the true atoms. When the grounder
    // hands the true atoms over, their new names are written as they come.
    bool stream = trueAtomSource_ && canStreamTrueAtoms();
    // Without a source the builder numbers the facts itself; with one that cannot stream, the
    // source runs now, so that its names are stored before printNamesTable writes them.
    if (!trueAtomSource_)
        numberFacts();
    else if (!stream)
        trueAtomSource_();
    if (stream) {
        // The heading and stored names must come first, since the source's new atoms write their
        // lines straight after them.
        beginNamesTable();
        streaming_ = true;
        trueAtomSource_();
        streaming_ = false;
    }
    int32_t fakeAtom = 0;
    if (!levels_.empty()) {
        // After streaming, the name may only be looked up: interning would give it names_.size(),
        // a number the first streamed atom may already hold. If it is unknown, it takes the next
        // number after the streamed ones and gets no line, though the table's count includes it.
        fakeAtom = stream ? names_.find(kFakeAtom) : names_.intern(kFakeAtom).first;
        if (fakeAtom < 0) fakeAtom = static_cast<int32_t>(names_.size()) + streamed_++;
        trueAtomIds_.push_back(fakeAtom);
    }
    if (stream)
        endNamesTable(static_cast<int64_t>(names_.size()) + streamed_);
    else
        printNamesTable();
    out_.endLine();
    out_.put(programHeading_);
    out_.endLine();
    writeRules();
    writeWeakConstraints(fakeAtom);
    writeAggregates();
    writeList(2, trueAtomIds_);
    writeList(3, mustBeTrueIds_);
    writeList(4, mustBeFalseIds_);
    writeQueryMark();
    out_.flush();
}

}  // namespace zeb
