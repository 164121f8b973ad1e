// Output names: a text arena with an open-addressing index, and the names
// kept as compact keys (prefix and packed ground arguments) in such an arena.
#include "grounding/output_names.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/print.h"
#include "grounding/packed_ints.h"

namespace zeb {

namespace {

// Numbers the output names and spells them back. TextArena keeps texts in blocks and finds them by
// hash; OutputNames has one arena for prefixes and one for keys, where a key is a prefix id
// followed by the packed arguments and its position is the name's number. That works as long as
// different keys spell different texts, which the "unambiguous" tests watch over. Once they fail,
// switchToText makes each name one long prefix without arguments, under its old number. The
// encoders share key_, so a key must be used before the next one is encoded.
uint64_t hashText(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    size_t n = s.size();
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    // The last 0 to 7 bytes are padded with zeros. The size mixed into the seed keeps a text apart
    // from the same text with zero bytes at its end.
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

bool hasAny(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

bool looksLikeInteger(std::string_view s) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    // Neither an empty text nor a lone "-" has a digit.
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Whether the text is exactly how an integer prints (no sign but a minus,
// no leading zero, within 32 bits); its value then.
bool integerSpelling(std::string_view s, int32_t& value) {
    // The longest spelling, "-2147483648", has 11 characters.
    if (s.empty() || s.size() > 11 || !looksLikeInteger(s)) return false;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return false;
    char digits[16];
    // Printing the value again rejects other spellings of it: "007" parses as 7 and "-0" as 0, but
    // they print as "7" and "0". By then value has been written, so it counts only when the result
    // is true.
    return std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits) == s;
}

// A constant spells one token of an argument list: a quoted text, or a word
// free of the delimiters that is not an integer's spelling. A constant
// spelled exactly as an integer prints is keyed as that integer (see
// encodeArgument), so as an atom's argument it is no ambiguity either.
bool unambiguousConstant(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.find('"', 1) == s.size() - 1;
    int32_t value;
    // A word such as "a,b" would make p with one argument read like p with two. "12" passes
    // because it shares the integer's key; "007" does not pass.
    return !s.empty() && !hasAny(s, ",()[]|{}\"") && (!looksLikeInteger(s) || integerSpelling(s, value));
}

bool unambiguousFunctor(std::string_view s) { return !s.empty() && !hasAny(s, ",()[]|{}\""); }

// A list with a tail that is itself a list prints like the flat list; a
// constant spelled like an integer inside a term prints like the integer
// there (terms are keyed by their table index, not by their arguments).
bool unambiguousComplex(const COMPLEX_TERM& c) {
    int32_t value;
    for (const TERM& a : c.args)
        if (a.isConstant() && integerSpelling(CONSTANT_TABLE[a.value], value)) return false;
    return !(c.hasTail() && c.ground && c.args.size() == 2 && c.args[1].isComplex() && complexOf(c.args[1]).isList());
}

// A prefix ends at the first "(" of a name.
bool unambiguousPrefix(std::string_view s) { return !hasAny(s, "(){}\""); }

}  // namespace

// ---- the text arena ---------------------------------------------------------

void TextArena::grow() {
    // The size starts at 1024 and doubles, so it stays a power of two and size - 1 works as a
    // mask.
    std::vector<uint64_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    size_t mask = slots.size() - 1;
    for (uint64_t slot : slots_) {
        if (slot == 0) continue;
        // The upper half of a slot is the text's 32-bit hash, so entries move without their texts
        // being read again. The probes must start from the same 32 bits.
        size_t i = (slot >> 32) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = slot;
    }
    slots_.swap(slots);
}

int64_t TextArena::find(std::string_view s) {
    // Texts added by appendNew may not be indexed yet; without this step they would be reported as
    // missing.
    indexNew();
    if (slots_.empty()) return -1;
    uint32_t h = static_cast<uint32_t>(hashText(s));
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        uint64_t slot = slots_[i];
        // An empty slot ends the search. There is one whenever the table exists, because
        // insertions keep it at most three quarters full.
        if (slot == 0) return -1;
        uint32_t id = static_cast<uint32_t>(slot & 0xffffffffu) - 1;
        if ((slot >> 32) == h && text(id) == s) return id;
    }
}

std::pair<uint32_t, bool> TextArena::intern(std::string_view s) {
    indexNew();
    // Growing has to come before the probe, since it moves the slots and would make i stale. With
    // 1024 slots, the 769th text doubles the table.
    if ((indexed_ + 1) * 4 > slots_.size() * 3) grow();
    uint32_t h = static_cast<uint32_t>(hashText(s));
    size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        uint64_t slot = slots_[i];
        if (slot == 0) break;
        uint32_t id = static_cast<uint32_t>(slot & 0xffffffffu) - 1;
        if ((slot >> 32) == h && text(id) == s) return {id, false};
    }
    uint32_t id = append(s);
    // The id is stored plus 1, so that 0 can mean an empty slot even for id 0.
    slots_[i] = (static_cast<uint64_t>(h) << 32) | (id + 1);
    ++indexed_;
    // The new text is already in the index; moving the mark past it keeps indexNewTexts from
    // entering it a second time.
    unindexedFrom_ = size();
    return {id, true};
}

uint32_t TextArena::appendUnindexed(std::string_view s) {
    // Pending texts must be indexed first, because the mark set below passes over everything
    // stored so far. The text added here is thereby never found by find or intern; it is reachable
    // by its id alone.
    indexNew();
    uint32_t id = append(s);
    unindexedFrom_ = size();
    return id;
}

// Leaves unindexedFrom_ where it is, so the text is indexed later, when a lookup needs it. The
// caller must know that the text is new, as nothing compares it with the others.
uint32_t TextArena::appendNew(std::string_view s) { return append(s); }

// The texts are distinct from each other and from the indexed ones: each
// takes the first free slot of its probe sequence.
void TextArena::indexNewTexts() {
    for (size_t id = unindexedFrom_; id < size(); ++id) {
        if ((indexed_ + 1) * 4 > slots_.size() * 3) grow();
        uint32_t h = static_cast<uint32_t>(hashText(text(static_cast<uint32_t>(id))));
        size_t mask = slots_.size() - 1;
        size_t i = h & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = (static_cast<uint64_t>(h) << 32) | (id + 1);
        ++indexed_;
    }
    unindexedFrom_ = size();
}

uint32_t TextArena::append(std::string_view s) {
    // A text never spans two blocks, and a block is never filled beyond its reserved capacity, so
    // its characters do not move when more are added. A text longer than blockBytes gets a block
    // of its own size.
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < s.size()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(blockBytes, s.size()));
    }
    std::string& block = blocks_.back();
    block += s;
    // The upper half is the block's number, the lower half the offset in it where the text ends.
    ends_.push_back((static_cast<uint64_t>(blocks_.size() - 1) << 32) | block.size());
    return static_cast<uint32_t>(size() - 1);
}

// ---- the names --------------------------------------------------------------

namespace {

// The inverse of encodeArgument: the low three bits hold the type, the rest the value or the table
// index.
TERM decodeArgument(uint64_t word) {
    TERM t;
    t.type = static_cast<int32_t>(word & 7);
    uint64_t payload = word >> 3;
    if (t.type == TERM_INTEGER)
        t.integer = static_cast<int32_t>(unzigzag(payload));
    else
        t.value = payload;
    return t;
}

// Appends "(a1,...,an)" for the arguments that next hands over one by one
// (false after the last; there is at least one). The punctuation and the
// integers (most arguments) are spelled into a local buffer, which goes to
// `out` in few pieces.
template <class Next>
void appendArguments(std::string& out, Next&& next) {
    char buffer[128];
    char* at = buffer;
    *at++ = '(';
    TERM t;
    for (bool first = true; next(t); first = false) {
        // The 16 bytes kept free cover a comma, an integer of up to 11 characters and the closing
        // parenthesis after the loop.
        if (at > buffer + sizeof buffer - 16) {
            out.append(buffer, at);
            at = buffer;
        }
        if (!first) *at++ = ',';
        if (t.isInteger()) {
            at = std::to_chars(at, buffer + sizeof buffer, t.integer).ptr;
            continue;
        }
        // appendTerm writes straight to out, so the punctuation gathered so far has to go there
        // first.
        out.append(buffer, at);
        at = buffer;
        appendTerm(out, t);
    }
    *at++ = ')';
    out.append(buffer, at);
}

}  // namespace

void TextArena::clear() {
    // Swapping with temporaries gives the memory back, which clear() on the vectors would not.
    // ends_ starts over with a single 0 rather than empty.
    std::vector<std::string>().swap(blocks_);
    std::vector<uint64_t>{0}.swap(ends_);
    std::vector<uint64_t>().swap(slots_);
    indexed_ = 0;
    unindexedFrom_ = 0;
}

// Starts a new key in key_ and marks the prefix as met. Lookups through findAtom mark it as well,
// after which appendFreshTuples refuses the prefix.
void OutputNames::encodePrefix(uint32_t prefix) {
    if (prefix >= prefixMet_.size()) prefixMet_.resize(prefix + 1, false);
    prefixMet_[prefix] = true;
    key_.clear();
    putVarint(key_, prefix);
}

void OutputNames::encodeArgument(const TERM& t) {
    int32_t value;
    // A constant spelled "12" gets the key of the integer 12, since both print alike and must
    // share one number.
    if (t.isConstant() && t.value < integerSpelled_.size() && integerSpelled_[t.value] &&
        integerSpelling(CONSTANT_TABLE[t.value], value)) {
        putVarint(key_, (zigzag(value) << 3) | static_cast<uint64_t>(TERM_INTEGER & 7));
        return;
    }
    uint64_t payload = t.isInteger() ? zigzag(t.integerValue()) : t.value;
    putVarint(key_, (payload << 3) | static_cast<uint64_t>(t.type & 7));
}

// Neither arena indexes the name and bareNumber_ does not learn of it, so interning the same text
// later gives a different number.
void OutputNames::appendUnindexed(std::string_view name) {
    encodePrefix(prefixes_.appendUnindexed(name));
    keys_.appendUnindexed(key_);
}

// Expects encodePrefix(prefix) to have filled key_. bareNumber_ serves as the index of names
// without arguments, so their keys can stay out of the arena's own index.
std::pair<int32_t, bool> OutputNames::internBare(uint32_t prefix) {
    if (prefix >= bareNumber_.size()) bareNumber_.resize(prefix + 1, -1);
    int32_t& n = bareNumber_[prefix];
    if (n >= 0) return {n, false};
    n = static_cast<int32_t>(keys_.appendUnindexed(key_));
    return {n, true};
}

int32_t OutputNames::findBare(uint64_t prefix) const {
    return prefix < bareNumber_.size() ? bareNumber_[prefix] : -1;
}

std::pair<int32_t, bool> OutputNames::intern(std::string_view name) {
    if (!textOnly_) {
        size_t paren = name.find('(');
        // A text like "p(1)" could equal the spelling of an atom kept as prefix and arguments, so
        // structure is given up. A name with a brace or quote before its first "(" cannot, because
        // prefixId accepts no such prefix while structure is kept.
        if (paren != std::string_view::npos && unambiguousPrefix(name.substr(0, paren))) switchToText();
    }
    const uint32_t prefix = prefixes_.intern(name).first;
    encodePrefix(prefix);
    return internBare(prefix);
}

// Sees only names without arguments. While structure is kept, "p(1)" interned as an atom is not
// found here; findAtom finds it by its key.
int32_t OutputNames::find(std::string_view name) {
    int64_t prefix = prefixes_.find(name);
    return prefix < 0 ? -1 : findBare(static_cast<uint64_t>(prefix));
}

int32_t OutputNames::findAtom(uint32_t prefix, const TERM* args, uint32_t arity) {
    if (!keepsStructure()) {
        scratch_.clear();
        appendAtomName(scratch_, prefix, args, arity);
        return find(scratch_);
    }
    // Names without arguments are missing from the index of keys_, so they have to be looked up in
    // bareNumber_.
    if (arity == 0) return findBare(prefix);
    encodePrefix(prefix);
    for (uint32_t i = 0; i < arity; ++i) encodeArgument(args[i]);
    return static_cast<int32_t>(keys_.find(key_));
}

void OutputNames::appendAtomName(std::string& out, uint32_t prefix, const TERM* args, uint32_t arity) const {
    out += prefixes_.text(prefix);
    if (arity == 0) return;
    uint32_t i = 0;
    appendArguments(out, [&](TERM& t) {
        if (i == arity) return false;
        t = args[i++];
        return true;
    });
}

uint32_t OutputNames::prefixId(std::string_view prefix) {
    if (!textOnly_ && !unambiguousPrefix(prefix)) switchToText();
    return prefixes_.intern(prefix).first;
}

std::pair<int32_t, bool> OutputNames::internAtom(uint32_t prefix, const TERM* args, uint32_t arity) {
    // New constants, functors or terms may have entered the tables since the last call, and the
    // key of this atom is only valid if they are unambiguous.
    if (!textOnly_ && tablesAmbiguous()) switchToText();
    if (!textOnly_) {
        encodePrefix(prefix);
        // switchToText overwrites key_, so the loop stops as soon as it has run and the atom is
        // spelled out below instead.
        for (uint32_t i = 0; i < arity && !textOnly_; ++i) {
            const TERM& t = args[i];
            if (t.isVariable() || t.isNull() || (t.isComplex() && !complexOf(t).ground))
                switchToText();
            else
                encodeArgument(t);
        }
        if (!textOnly_) {
            if (arity == 0) return internBare(prefix);
            auto [n, fresh] = keys_.intern(key_);
            return {static_cast<int32_t>(n), fresh};
        }
    }
    // In text mode the whole spelling, say "p(1,a)", becomes a prefix of its own without
    // arguments. The caller's prefix id still holds, because switchToText keeps prefixes_.
    scratch_.assign(prefixes_.text(prefix));
    if (arity > 0) {
        scratch_ += '(';
        for (uint32_t i = 0; i < arity; ++i) {
            if (i) scratch_ += ',';
            appendTerm(scratch_, args[i]);
        }
        scratch_ += ')';
    }
    const uint32_t textPrefix = prefixes_.intern(scratch_).first;
    encodePrefix(textPrefix);
    return internBare(textPrefix);
}

namespace {

// These two overloads let one template read both plain and packed tuples.
const TERM& asTerm(const TERM& t) { return t; }
TERM asTerm(PACKED_TERM w) { return unpackTerm(w); }

}  // namespace

// Appends count atoms without looking any of them up and returns the number of the first; the
// others follow consecutively in tuple order. It returns -1 when it cannot do so, and the caller
// then has to intern them one by one. The tuples must differ from each other in their keys, which
// is not checked here.
template <class Word>
int32_t OutputNames::appendFreshTuples(uint32_t prefix, const Word* tuples, size_t count, uint32_t arity) {
    if (arity == 0 || !keepsStructure()) return -1;
    // No key starts with a prefix that was never encoded, so the new atoms cannot clash with
    // existing names.
    if (prefix < prefixMet_.size() && prefixMet_[prefix]) return -1;
    // All terms are checked before the first append, so a refusal leaves no part of the batch
    // behind.
    for (size_t k = 0; k < count * arity; ++k) {
        const TERM t = asTerm(tuples[k]);
        if (t.isVariable() || t.isNull() || (t.isComplex() && !complexOf(t).ground)) return -1;
    }
    auto first = static_cast<int32_t>(keys_.size());
    for (size_t k = 0; k < count; ++k) {
        encodePrefix(prefix);
        for (uint32_t i = 0; i < arity; ++i) encodeArgument(asTerm(tuples[k * arity + i]));
        keys_.appendNew(key_);
    }
    return first;
}

int32_t OutputNames::appendFreshAtoms(uint32_t prefix, const TERM* tuples, size_t count, uint32_t arity) {
    return appendFreshTuples(prefix, tuples, count, arity);
}

int32_t OutputNames::appendFreshAtoms(uint32_t prefix, const PACKED_TERM* tuples, size_t count, uint32_t arity) {
    return appendFreshTuples(prefix, tuples, count, arity);
}

bool OutputNames::isHidden(int32_t n) const {
    // A key begins with its prefix id. In text mode the prefix is the full name, whose first
    // character is the same, so the test holds in both modes.
    const char* p = keys_.text(static_cast<uint32_t>(n)).data();
    return isHiddenPrefix(static_cast<uint32_t>(getVarint(p)));
}

bool OutputNames::isHiddenPrefix(uint32_t prefix) const {
    std::string_view text = prefixes_.text(prefix);
    return !text.empty() && text[0] == '#';
}

void OutputNames::appendName(std::string& out, int32_t n) const {
    std::string_view key = keys_.text(static_cast<uint32_t>(n));
    const char* p = key.data();
    const char* end = p + key.size();
    out += prefixes_.text(static_cast<uint32_t>(getVarint(p)));
    // Nothing after the prefix means no arguments, and such a name is written without parentheses.
    if (p == end) return;
    appendArguments(out, [&](TERM& t) {
        if (p == end) return false;
        t = decodeArgument(getVarint(p));
        return true;
    });
}

// Looks only at table entries added since the last call and so reports an ambiguous entry once: a
// caller that gets true must switch to text right away.
bool OutputNames::tablesAmbiguous() {
    bool ambiguous = false;
    int32_t value;
    if (seenConstants_ < CONSTANT_TABLE.size()) integerSpelled_.resize(CONSTANT_TABLE.size(), false);
    for (; seenConstants_ < CONSTANT_TABLE.size(); ++seenConstants_) {
        const std::string_view text = CONSTANT_TABLE[seenConstants_];
        // The result is accumulated instead of returned early, so that integerSpelled_ is filled
        // for every new constant.
        ambiguous |= !unambiguousConstant(text);
        if (integerSpelling(text, value)) integerSpelled_[seenConstants_] = true;
    }
    for (; seenFunctors_ < FUNCTOR_TABLE.size(); ++seenFunctors_)
        ambiguous |= !unambiguousFunctor(FUNCTOR_TABLE[seenFunctors_]);
    for (; seenComplex_ < COMPLEX_TERM_TABLE.size(); ++seenComplex_)
        ambiguous |= !unambiguousComplex(COMPLEX_TERM_TABLE[seenComplex_]);
    return ambiguous;
}

// Spells every name and keys it by its text from now on. Names were
// distinct texts so far, so every number keeps its name.
void OutputNames::switchToText() {
    textOnly_ = true;
    // The new keys are built aside because appendName still reads the old ones. Appending them in
    // the order of n is what preserves the numbers.
    TextArena keys;
    std::vector<int32_t> bareNumber;
    std::string text;
    for (size_t n = 0; n < size(); ++n) {
        text.clear();
        appendName(text, static_cast<int32_t>(n));
        const uint32_t prefix = prefixes_.intern(text).first;
        encodePrefix(prefix);
        keys.appendUnindexed(key_);
        if (n == 0) continue;  // "#false" is never found by name
        if (prefix >= bareNumber.size()) bareNumber.resize(prefix + 1, -1);
        bareNumber[prefix] = static_cast<int32_t>(n);
    }
    keys_ = std::move(keys);
    bareNumber_ = std::move(bareNumber);
}

}  // namespace zeb
