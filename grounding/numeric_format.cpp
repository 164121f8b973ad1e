// The output buffer and the writers of single records of the numeric format.
#include "grounding/numeric_format.h"

#include <charconv>

namespace zeb {

void OutputBuffer::putInt(int64_t v) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, v);
    text_.append(digits, r.ptr);
    // A long list line (the true atoms) must not collect whole in the buffer.
    if (text_.size() >= blockSize) spill();
}

void OutputBuffer::spill() {
    if (text_.empty()) return;
    out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
}

void OutputBuffer::flush() {
    spill();
    out_->flush();
}

void writeWeakRecord(OutputBuffer& out, const OutputWeakConstraint& record) {
    out.putInt(record.weight);
    out.put(' ');
    out.putInt(record.level);
    out.put(' ');
    out.putInt(record.literalCount);
    out.put(' ');
    for (int32_t i = 0; i < record.literalCount; ++i) {
        out.putInt(record.literals[i]);
        out.put(' ');
    }
}

void writeAggregateRecord(OutputBuffer& out, const OutputAggregate& record) {
    if (record.kind != 2 && record.kind != 5) return;
    out.putInt(record.lower);
    out.put(' ');
    out.putInt(record.upper);
    out.put(' ');
    out.putInt(record.elementCount());
    for (const OutputAggregate::Element& e : record.elements) {
        out.put(' ');
        out.putInt(e.atom);
        if (record.kind == 5) {
            out.put(' ');
            out.putInt(e.weight);
        }
    }
}

}  // namespace zeb
