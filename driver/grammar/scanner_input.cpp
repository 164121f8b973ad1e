// Byte-stuffed input of the flex scanners.
#include "driver/grammar/scanner_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zeb {

// These two bytes are the ones written as a pair. Both start with SCAN_ESCAPE, and pairSecond
// tells which of them was meant.
static bool isStuffed(char c) { return c == '\0' || c == SCAN_ESCAPE; }
static char pairSecond(char c) { return c == '\0' ? SCAN_ESCAPED_NUL : SCAN_ESCAPE; }

// Hands out what the last call left in pending_ first and touches the stream only once that is
// used up, so the order of bytes is kept.
int ScannerInput::read(std::FILE* in, char* buffer, size_t maxSize) {
    size_t filled = std::min(maxSize, pending_.size() - pendingFrom_);
    std::memcpy(buffer, pending_.data() + pendingFrom_, filled);
    pendingFrom_ += filled;
    if (pendingFrom_ < pending_.size()) return static_cast<int>(filled);
    reset();
    const size_t room = maxSize - filled;
    if (room == 0) return static_cast<int>(filled);
    char* raw = buffer + filled;
    size_t got = 0;
    errno = 0;
    // clearerr is needed before the retry: the error mark would otherwise stay set, and a later
    // read of 0 bytes at the end of the input would look like a failure.
    while ((got = std::fread(raw, 1, room, in)) == 0 && std::ferror(in)) {
        if (errno != EINTR) return -1;
        errno = 0;
        std::clearerr(in);
    }
    size_t extra = 0;
    for (size_t i = 0; i < got; ++i) extra += isStuffed(raw[i]);
    if (extra == 0) return static_cast<int>(filled + got);
    // Widen in place from the back, so no byte is overwritten before it is
    // read; what lands beyond the room waits for the next call.
    size_t to = got + extra;
    // Writes one byte at the next place from the back. With room 3 and the bytes a, NUL, b, to
    // starts at 4: b goes to pending_, the NUL pair to places 2 and 1, a to place 0.
    auto put = [&](char c) {
        if (--to < room)
            raw[to] = c;
        else
            pending_ += c;
    };
    for (size_t from = got; from-- > 0;) {
        const char c = raw[from];
        if (isStuffed(c)) {
            put(pairSecond(c));
            put(SCAN_ESCAPE);
        } else {
            put(c);
        }
    }
    // The overflow was collected from back to front. pending_ was empty before, because of the
    // reset above, so turning it round puts all of it in input order.
    std::reverse(pending_.begin(), pending_.end());
    return static_cast<int>(filled + std::min(got + extra, room));
}

std::string stuffScannerText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isStuffed(c)) {
            out += SCAN_ESCAPE;
            out += pairSecond(c);
        } else {
            out += c;
        }
    }
    return out;
}

std::string unstuffScannerText(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // A SCAN_ESCAPE that is the last byte has no partner and is copied as it stands.
        if (text[i] == SCAN_ESCAPE && i + 1 < length) {
            ++i;
            out += text[i] == SCAN_ESCAPED_NUL ? '\0' : SCAN_ESCAPE;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace zeb
