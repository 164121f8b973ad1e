// The pieces of the numeric ground-program format: the output buffer that
// all of it goes through, and the writers of single records.
//
// The output, in order: the header "0 2 0" and an empty line; the names
// table ("-1 Names Table", form "-2" or "-5", the name lines, "-4 <count>");
// an empty line; "-1 Parsed program:"; rule records (type 1); weak-constraint
// records and level records (type 15); aggregate records (10 count, 11 sum);
// the lists 2 (true), 3 (must be true), 4 (must be false); "-6 1" after a
// query. Rule and weak-constraint records end with a blank.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// Collects output text and hands it to the stream in large blocks, so that a
// ground program of millions of lines costs a handful of writes. The bytes
// are those of writing line by line.
class OutputBuffer {
public:
    explicit OutputBuffer(std::ostream& out) : out_(&out) { text_.reserve(blockSize + 256); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void put(char c) {
        text_ += c;
    }
    void put(std::string_view s) {
        text_ += s;
        if (text_.size() >= blockSize) spill();
    }
    void putInt(int64_t v);
    // Ends a line; writes the block out when it is full.
    void endLine() {
        text_ += '\n';
        if (text_.size() >= blockSize) spill();
    }
    // The text collected so far, for a writer that spells a piece of a line
    // straight into it; endLine then writes a full block out.
    std::string& text() { return text_; }
    // Hands everything collected to the stream and flushes the stream.
    void flush();

    static constexpr size_t blockSize = 1 << 20;

private:
    void spill();
    std::ostream* out_;
    std::string text_;
};

// A weak-constraint record: weight in whole units, level, body literals.
struct OutputWeakConstraint {
    int32_t weight = 0;
    int32_t level = 0;
    const int32_t* literals = nullptr;
    int32_t literalCount = 0;
};

// An aggregate record: `atomId` holds when the weights (1 for a count) of the
// true elements reach `lower`. `upper` is always 2147483647.
struct OutputAggregate {
    int32_t atomId = 0;
    int32_t kind = 2;  // AGGREGATE_KIND: 2 count, 5 sum
    int32_t lower = 0;
    int32_t upper = 2147483647;
    struct Element {
        int32_t atom;
        int32_t weight;
    };
    std::vector<Element> elements;
    int32_t elementCount() const { return static_cast<int32_t>(elements.size()); }
};

// "w l n " and every literal followed by a blank (the type is the caller's).
void writeWeakRecord(OutputBuffer& out, const OutputWeakConstraint& record);
// "lower upper k" and the elements (" e" for a count, " e w" for a sum); the
// type and atom are the caller's. Writes nothing for another kind.
void writeAggregateRecord(OutputBuffer& out, const OutputAggregate& record);

}  // namespace zeb
