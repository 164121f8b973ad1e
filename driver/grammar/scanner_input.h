// The input layer of the flex scanners, which keeps NUL bytes away from them.
//
// flex marks the end of its buffer with a NUL byte. At a NUL inside the
// buffer it has to find out whether the buffer ended, and to continue the
// match it re-scans the current token from its first byte; a comment or a
// quoted string holding many NULs would therefore be read in quadratic time.
// The scanners read a byte-stuffed stream instead: every NUL becomes
// SCAN_ESCAPE SCAN_ESCAPED_NUL and every SCAN_ESCAPE byte is doubled. Both
// bytes of a pair match wherever any character but a newline or a quote
// matches, so comments and strings keep their extent; a scanner matches a
// pair as one character in its rule for stray characters, and decodes the
// text of every token that can hold a pair.
//
// A token longer than the buffer makes flex move it to the front, read more
// and scan it again from its first byte. Each read therefore fills all the
// room that flex offers (the scanners lift flex's cap of 8192 bytes a read
// with SCANNER_READ_UNCAPPED): the buffer then doubles from one re-scan to
// the next, and a token of any length is read in time linear in its length.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace zeb {

inline constexpr char SCAN_ESCAPE = '\x01';
inline constexpr char SCAN_ESCAPED_NUL = '\x02';
// The scanners' YY_READ_BUF_SIZE: no read is cut shorter than the room.
inline constexpr int SCANNER_READ_UNCAPPED = INT_MAX;

// Reads one input stream for a scanner, stuffed as above.
class ScannerInput {
public:
    // Fills buffer with up to maxSize stuffed bytes of in, as many as the
    // input still has; 0 at the end of the input, -1 on a read error (the
    // scanner's YY_INPUT reports it).
    int read(std::FILE* in, char* buffer, size_t maxSize);
    // Forgets the stuffed bytes that did not fit into the last buffer: a
    // new input starts.
    void reset() {
        pending_.clear();
        pendingFrom_ = 0;
    }

private:
    // Stuffed bytes read but not yet handed out, from pendingFrom_ on.
    std::string pending_;
    size_t pendingFrom_ = 0;
};

// The stuffed form of a text that a scanner reads from memory.
std::string stuffScannerText(std::string_view text);
// The original bytes of a token's stuffed text.
std::string unstuffScannerText(const char* text, size_t length);

}  // namespace zeb
