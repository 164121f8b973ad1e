// The names of the ground output: every distinct atom name gets a dense
// number in the order first met. An atom's name is kept as its predicate's
// printed prefix and its ground arguments, not as text: the arguments share
// the structure of the interned terms, and the text is spelled only when the
// names table is written. Names that are not atoms of a predicate (the
// system's own atoms, aggregates) are kept as text.
//
// Two names are the same when their texts are; keeping names as structure
// relies on structurally different atoms printing differently. That holds
// while every constant, function symbol and prefix spells a token that
// cannot be mistaken for another; OutputNames watches the interning tables,
// and once an ambiguous spelling shows up it turns every name into text and
// goes on with texts, so that numbering follows the texts in every case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/term.h"
#include "core/packed_term.h"

namespace zeb {

// Texts, each with a dense id, in an arena of blocks of a fixed capacity (a
// text never spans two blocks), so that growing never copies the texts
// already stored; the index is an open-addressing table whose slots carry
// the text's hash beside its id.
class TextArena {
public:
    // The id of the text and whether it is new.
    std::pair<uint32_t, bool> intern(std::string_view text);
    // Appends a text that lookups do not find.
    uint32_t appendUnindexed(std::string_view text);
    // Appends a text the caller knows to be new and distinct from every
    // other; it enters the index only when a lookup comes, so that texts
    // nothing looks up never cost an index.
    uint32_t appendNew(std::string_view text);
    // Forgets every text and its index.
    void clear();
    // The id of a known text, or -1.
    int64_t find(std::string_view text);

    std::string_view text(uint32_t id) const {
        uint64_t end = ends_[id + 1];
        uint64_t previous = ends_[id];
        uint64_t block = end >> 32;
        uint64_t start = (previous >> 32) == block ? (previous & 0xffffffffu) : 0;
        return std::string_view(blocks_[block].data() + start, (end & 0xffffffffu) - start);
    }
    size_t size() const { return ends_.size() - 1; }

    static constexpr size_t blockBytes = size_t{1} << 20;

private:
    void grow();
    uint32_t append(std::string_view text);
    // Enters the texts appended by appendNew into the index.
    void indexNew() {
        if (unindexedFrom_ < size()) indexNewTexts();
    }
    void indexNewTexts();

    std::vector<std::string> blocks_;
    // Where text id - 1 ends: its block in the high half, the end's offset
    // in the low half.
    std::vector<uint64_t> ends_{0};
    // Per slot: the text's 32-bit hash in the high half, id + 1 in the low
    // half; 0 for an empty slot.
    std::vector<uint64_t> slots_;
    size_t indexed_ = 0;
    // The texts from this id on came by appendNew and are not indexed yet.
    size_t unindexedFrom_ = 0;
};

class OutputNames {
public:
    // The number of a text name and whether it is new; a new name takes the
    // next number.
    std::pair<int32_t, bool> intern(std::string_view name);
    // The id of an atom name's prefix: the predicate's printed name with its
    // hidden mark.
    uint32_t prefixId(std::string_view prefix);
    // The number of the name prefix(args), or just prefix without arguments.
    std::pair<int32_t, bool> internAtom(uint32_t prefix, const TERM* args, uint32_t arity);
    // Appends a name that lookups do not find ("#false" as number 0).
    void appendUnindexed(std::string_view name);
    // Numbers count distinct tuples of arity (at least 1) ground terms each
    // as the names prefix(tuple), in order, without looking any of them up:
    // no name of the prefix may have been met. Returns the first number, or
    // -1 (entering nothing) when they cannot be numbered that way.
    int32_t appendFreshAtoms(uint32_t prefix, const TERM* tuples, size_t count, uint32_t arity);
    int32_t appendFreshAtoms(uint32_t prefix, const PACKED_TERM* tuples, size_t count, uint32_t arity);
    // The number of a known text name, or -1.
    int32_t find(std::string_view name);
    // The number of the known name prefix(args), or -1; enters nothing.
    int32_t findAtom(uint32_t prefix, const TERM* args, uint32_t arity);
    // Whether names are kept as structure, so that findAtom finds every
    // name whose text is that of the atom (no ambiguous spelling so far).
    bool keepsStructure() {
        if (!textOnly_ && tablesAmbiguous()) switchToText();
        return !textOnly_;
    }
    // Appends the text of the name prefix(args).
    void appendAtomName(std::string& out, uint32_t prefix, const TERM* args, uint32_t arity) const;

    // Appends the text of name n.
    void appendName(std::string& out, int32_t n) const;
    std::string name(int32_t n) const {
        std::string s;
        appendName(s, n);
        return s;
    }
    // Whether name n begins with "#" (a hidden atom or the system's own).
    bool isHidden(int32_t n) const;
    // Whether the names of a prefix begin with "#".
    bool isHiddenPrefix(uint32_t prefix) const;
    size_t size() const { return keys_.size(); }
    // Whether names are kept as text (an ambiguous spelling was met).
    bool keepsText() const { return textOnly_; }

private:
    // Encodes the key of a name: its prefix id, then each argument as one
    // word (the type in the low three bits, above it an integer's value,
    // zigzag-coded, or the index of anything else), all as variable-length
    // numbers of seven bits a byte. A constant spelled exactly as an
    // integer prints is encoded as that integer: both print alike, so they
    // must be one name.
    void encodePrefix(uint32_t prefix);
    template <class Word>
    int32_t appendFreshTuples(uint32_t prefix, const Word* tuples, size_t count, uint32_t arity);
    void encodeArgument(const TERM& t);
    // A name without arguments (every name once names are texts) is found
    // by its prefix id, not through the keys' index: its key is the prefix
    // alone. internBare takes the key encoded from the prefix.
    std::pair<int32_t, bool> internBare(uint32_t prefix);
    int32_t findBare(uint64_t prefix) const;
    // Whether a spelling met since the last look makes texts ambiguous.
    bool tablesAmbiguous();
    void switchToText();

    TextArena prefixes_;  // prefixes and text names
    // Per prefix id: whether a key with it was ever made.
    std::vector<bool> prefixMet_;
    // Per constant seen: whether it is spelled exactly as an integer prints.
    std::vector<bool> integerSpelled_;
    TextArena keys_;      // the key of every name, by number; only keys with arguments indexed
    std::vector<int32_t> bareNumber_;  // per prefix id: the number of the name without arguments, or -1
    std::string key_;     // the key being looked up
    std::string scratch_;
    bool textOnly_ = false;
    // How far the interning tables have been looked at for ambiguous
    // spellings.
    uint64_t seenConstants_ = 0, seenFunctors_ = 0, seenComplex_ = 0;
};

}  // namespace zeb
