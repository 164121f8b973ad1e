// Byte-stuffed input of the flex scanners.
#include "driver/grammar/scanner_input.h"

#include <cerrno>

namespace zeb {

static bool isStuffed(char c) { return c == '\0' || c == SCAN_ESCAPE; }
static char pairSecond(char c) { return c == '\0' ? SCAN_ESCAPED_NUL : SCAN_ESCAPE; }

int ScannerInput::read(std::FILE* in, char* buffer, size_t maxSize) {
    size_t filled = 0;
    if (pending_ >= 0 && maxSize > 0) {
        buffer[filled++] = static_cast<char>(pending_);
        pending_ = -1;
    }
    const size_t room = maxSize - filled;
    if (room == 0) return static_cast<int>(filled);
    // At most half the room is read, so that every byte fits when doubled;
    // a room of one byte reads one and keeps half a pair for the next call.
    const size_t want = room >= 2 ? room / 2 : 1;
    char* raw = buffer + filled;
    size_t got = 0;
    errno = 0;
    while ((got = std::fread(raw, 1, want, in)) == 0 && std::ferror(in)) {
        if (errno != EINTR) return -1;
        errno = 0;
        std::clearerr(in);
    }
    size_t extra = 0;
    for (size_t i = 0; i < got; ++i) extra += isStuffed(raw[i]);
    if (extra == 0) return static_cast<int>(filled + got);
    if (room == 1) {
        pending_ = static_cast<unsigned char>(pairSecond(raw[0]));
        raw[0] = SCAN_ESCAPE;
        return static_cast<int>(filled + 1);
    }
    // Widen in place from the back, so no byte is overwritten before it is read.
    size_t to = got + extra;
    for (size_t from = got; from-- > 0;) {
        const char c = raw[from];
        if (isStuffed(c)) {
            raw[--to] = pairSecond(c);
            raw[--to] = SCAN_ESCAPE;
        } else {
            raw[--to] = c;
        }
    }
    return static_cast<int>(filled + got + extra);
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
