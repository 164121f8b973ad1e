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
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace zeb {

inline constexpr char SCAN_ESCAPE = '\x01';
inline constexpr char SCAN_ESCAPED_NUL = '\x02';

// Reads one input stream for a scanner, stuffed as above.
class ScannerInput {
public:
    // Fills buffer with up to maxSize stuffed bytes of in; 0 at the end of
    // the input, -1 on a read error (the scanner's YY_INPUT reports it).
    int read(std::FILE* in, char* buffer, size_t maxSize);
    // Forgets a pair cut in half by the end of the last buffer: a new input
    // starts.
    void reset() { pending_ = -1; }

private:
    int pending_ = -1;  // second byte of a pair that did not fit, or -1
};

// The stuffed form of a text that a scanner reads from memory.
std::string stuffScannerText(std::string_view text);
// The original bytes of a token's stuffed text.
std::string unstuffScannerText(const char* text, size_t length);

}  // namespace zeb
