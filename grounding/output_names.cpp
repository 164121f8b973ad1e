// Output names: a text arena with an open-addressing index, and the names
// table kept as prefixes with packed ground arguments.
#include "grounding/output_names.h"

#include <algorithm>
#include <cstring>

#include "core/print.h"

namespace zeb {

namespace {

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
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

uint64_t mix(uint64_t h) {
    h ^= h >> 31;
    h *= 0x7FB5D329728EA185ull;
    h ^= h >> 27;
    h *= 0x81DADEF4BC2DD44Dull;
    return h ^ (h >> 33);
}

bool hasAny(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

bool looksLikeInteger(std::string_view s) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A constant spells one token of an argument list: a quoted text, or a word
// free of the delimiters that is not an integer's spelling.
bool unambiguousConstant(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.find('"', 1) == s.size() - 1;
    return !s.empty() && !hasAny(s, ",()[]|{}\"") && !looksLikeInteger(s);
}

bool unambiguousFunctor(std::string_view s) { return !s.empty() && !hasAny(s, ",()[]|{}\""); }

// A list with a tail that is itself a list prints like the flat list.
bool unambiguousComplex(const COMPLEX_TERM& c) {
    return !(c.hasTail() && c.ground && c.args.size() == 2 && c.args[1].isComplex() && complexOf(c.args[1]).isList());
}

// A prefix ends at the first "(" of a name.
bool unambiguousPrefix(std::string_view s) { return !hasAny(s, "(){}\""); }

}  // namespace

// ---- the text arena ---------------------------------------------------------

void TextArena::grow() {
    std::vector<uint64_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    size_t mask = slots.size() - 1;
    for (uint64_t slot : slots_) {
        if (slot == 0) continue;
        size_t i = (slot >> 32) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = slot;
    }
    slots_.swap(slots);
}

int64_t TextArena::find(std::string_view s) const {
    if (slots_.empty()) return -1;
    uint32_t h = static_cast<uint32_t>(hashText(s));
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        uint64_t slot = slots_[i];
        if (slot == 0) return -1;
        uint32_t id = static_cast<uint32_t>(slot & 0xffffffffu) - 1;
        if ((slot >> 32) == h && text(id) == s) return id;
    }
}

std::pair<uint32_t, bool> TextArena::intern(std::string_view s) {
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
    slots_[i] = (static_cast<uint64_t>(h) << 32) | (id + 1);
    ++indexed_;
    return {id, true};
}

uint32_t TextArena::appendUnindexed(std::string_view s) { return append(s); }

uint32_t TextArena::append(std::string_view s) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < s.size()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(blockBytes, s.size()));
    }
    std::string& block = blocks_.back();
    block += s;
    ends_.push_back((static_cast<uint64_t>(blocks_.size() - 1) << 32) | block.size());
    return static_cast<uint32_t>(size() - 1);
}

// ---- the names --------------------------------------------------------------

uint64_t OutputNames::pack(const TERM& t) {
    uint64_t payload = t.isInteger() ? static_cast<uint32_t>(t.integerValue()) : t.value;
    return (payload << 3) | static_cast<uint64_t>(t.type & 7);
}

TERM OutputNames::unpack(uint64_t word) {
    TERM t;
    t.type = static_cast<int32_t>(word & 7);
    if (t.type == TERM_INTEGER)
        t.integer = static_cast<int32_t>(static_cast<uint32_t>(word >> 3));
    else
        t.value = word >> 3;
    return t;
}

uint64_t OutputNames::hashOf(uint32_t prefix, const uint64_t* args, size_t count) const {
    uint64_t h = mix(prefix + 0x9E3779B97F4A7C15ull);
    for (size_t i = 0; i < count; ++i) h = mix(h ^ (args[i] + 0x632BE59BD9B4E019ull));
    return h;
}

bool OutputNames::sameName(int32_t n, uint32_t prefix, const uint64_t* args, size_t count) const {
    if (prefixOf_[n] != prefix) return false;
    uint64_t begin = argsEnd_[n], end = argsEnd_[n + 1];
    return end - begin == count && std::equal(args, args + count, args_.begin() + static_cast<ptrdiff_t>(begin));
}

void OutputNames::growSlots() {
    std::vector<uint64_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    size_t mask = slots.size() - 1;
    for (uint64_t slot : slots_) {
        if (slot == 0) continue;
        size_t i = (slot >> 32) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = slot;
    }
    slots_.swap(slots);
}

std::pair<int32_t, bool> OutputNames::internKey(uint32_t prefix, const uint64_t* args, size_t count) {
    if ((indexed_ + 1) * 4 > slots_.size() * 3) growSlots();
    uint32_t h = static_cast<uint32_t>(hashOf(prefix, args, count));
    size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        uint64_t slot = slots_[i];
        if (slot == 0) break;
        int32_t n = static_cast<int32_t>(slot & 0xffffffffu) - 1;
        if ((slot >> 32) == h && sameName(n, prefix, args, count)) return {n, false};
    }
    int32_t n = static_cast<int32_t>(size());
    prefixOf_.push_back(prefix);
    args_.insert(args_.end(), args, args + count);
    argsEnd_.push_back(args_.size());
    slots_[i] = (static_cast<uint64_t>(h) << 32) | static_cast<uint32_t>(n + 1);
    ++indexed_;
    return {n, true};
}

void OutputNames::appendUnindexed(std::string_view name) {
    prefixOf_.push_back(prefixes_.appendUnindexed(name));
    argsEnd_.push_back(args_.size());
}

std::pair<int32_t, bool> OutputNames::intern(std::string_view name) {
    if (!textOnly_) {
        size_t paren = name.find('(');
        if (paren != std::string_view::npos && unambiguousPrefix(name.substr(0, paren))) switchToText();
    }
    return internKey(prefixes_.intern(name).first, nullptr, 0);
}

int32_t OutputNames::find(std::string_view name) const {
    int64_t prefix = prefixes_.find(name);
    if (prefix < 0 || slots_.empty()) return -1;
    uint32_t p = static_cast<uint32_t>(prefix);
    uint32_t h = static_cast<uint32_t>(hashOf(p, nullptr, 0));
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        uint64_t slot = slots_[i];
        if (slot == 0) return -1;
        int32_t n = static_cast<int32_t>(slot & 0xffffffffu) - 1;
        if ((slot >> 32) == h && sameName(n, p, nullptr, 0)) return n;
    }
}

uint32_t OutputNames::prefixId(std::string_view prefix) {
    if (!textOnly_ && !unambiguousPrefix(prefix)) switchToText();
    return prefixes_.intern(prefix).first;
}

std::pair<int32_t, bool> OutputNames::internAtom(uint32_t prefix, const TERM* args, uint32_t arity) {
    if (!textOnly_ && tablesAmbiguous()) switchToText();
    if (!textOnly_) {
        packed_.clear();
        for (uint32_t i = 0; i < arity; ++i) {
            const TERM& t = args[i];
            if (t.isVariable() || t.isNull() || (t.isComplex() && !complexOf(t).ground)) {
                switchToText();
                break;
            }
            packed_.push_back(pack(t));
        }
        if (!textOnly_) return internKey(prefix, packed_.data(), packed_.size());
    }
    scratch_.assign(prefixes_.text(prefix));
    if (arity > 0) {
        scratch_ += '(';
        for (uint32_t i = 0; i < arity; ++i) {
            if (i) scratch_ += ',';
            appendTerm(scratch_, args[i]);
        }
        scratch_ += ')';
    }
    return internKey(prefixes_.intern(scratch_).first, nullptr, 0);
}

void OutputNames::appendName(std::string& out, int32_t n) const {
    out += prefixes_.text(prefixOf_[n]);
    uint64_t begin = argsEnd_[n], end = argsEnd_[n + 1];
    if (begin == end) return;
    out += '(';
    for (uint64_t i = begin; i < end; ++i) {
        if (i > begin) out += ',';
        appendTerm(out, unpack(args_[i]));
    }
    out += ')';
}

bool OutputNames::tablesAmbiguous() {
    bool ambiguous = false;
    for (; seenConstants_ < CONSTANT_TABLE.size(); ++seenConstants_)
        ambiguous |= !unambiguousConstant(CONSTANT_TABLE[seenConstants_]);
    for (; seenFunctors_ < FUNCTOR_TABLE.size(); ++seenFunctors_)
        ambiguous |= !unambiguousFunctor(FUNCTOR_TABLE[seenFunctors_]);
    for (; seenComplex_ < COMPLEX_TERM_TABLE.size(); ++seenComplex_)
        ambiguous |= !unambiguousComplex(COMPLEX_TERM_TABLE[seenComplex_]);
    return ambiguous;
}

// Spells every name with arguments and keys it by its text from now on.
// Names were distinct texts so far, so every number keeps its name.
void OutputNames::switchToText() {
    textOnly_ = true;
    std::string text;
    for (size_t n = 0; n < size(); ++n) {
        if (argsEnd_[n] == argsEnd_[n + 1]) continue;
        text.clear();
        appendName(text, static_cast<int32_t>(n));
        prefixOf_[n] = prefixes_.intern(text).first;
    }
    std::vector<uint64_t>(size() + 1, 0).swap(argsEnd_);
    std::vector<uint64_t>().swap(args_);
    for (uint64_t& slot : slots_) {
        if (slot == 0) continue;
        uint32_t n = static_cast<uint32_t>(slot & 0xffffffffu) - 1;
        uint32_t h = static_cast<uint32_t>(hashOf(prefixOf_[n], nullptr, 0));
        slot = (static_cast<uint64_t>(h) << 32) | (n + 1);
    }
    std::vector<uint64_t> slots(std::move(slots_));
    slots_.assign(slots.size(), 0);
    size_t mask = slots_.size() - 1;
    for (uint64_t slot : slots) {
        if (slot == 0) continue;
        size_t i = (slot >> 32) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

}  // namespace zeb
