// The byte-stuffed input of the scanners: every byte comes back unchanged,
// whatever sizes the scanner asks for, and no NUL ever reaches a scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/grammar/scanner_input.h"

namespace zeb {
namespace {

// Reads all of text through a ScannerInput in requests of the given sizes
// (cycled), as flex does when its buffer is nearly full.
std::string readStuffed(std::string text, const std::vector<size_t>& sizes) {
    std::FILE* f = fmemopen(text.data(), text.size(), "r");
    ScannerInput input;
    std::string stuffed;
    char buffer[64];
    for (size_t i = 0;; ++i) {
        const int n = input.read(f, buffer, sizes[i % sizes.size()]);
        if (n <= 0) break;
        stuffed.append(buffer, static_cast<size_t>(n));
    }
    std::fclose(f);
    return stuffed;
}

TEST(ScannerInput, KeepsEveryByteAndHidesNuls) {
    std::mt19937 random(7);
    const std::string alphabet{'\0', SCAN_ESCAPE, SCAN_ESCAPED_NUL, 'a', '"', '\n'};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const size_t length = 1 + random() % 80;
        for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        // Sizes of 1 split pairs across calls; odd sizes leave a byte over.
        for (const auto& sizes : {std::vector<size_t>{1}, std::vector<size_t>{2, 1, 3}, std::vector<size_t>{64}}) {
            const std::string stuffed = readStuffed(text, sizes);
            EXPECT_EQ(stuffed.find('\0'), std::string::npos);
            EXPECT_EQ(stuffed, stuffScannerText(text));
            EXPECT_EQ(unstuffScannerText(stuffed.data(), stuffed.size()), text);
        }
    }
}

// flex scans a token that outgrows its buffer again from its first byte after
// each read; only reads that fill all the room it offers let the buffer
// double between re-scans, so a long token costs linear time.
TEST(ScannerInput, EveryReadFillsTheRoom) {
    std::string text(1000, 'a');
    for (size_t i = 0; i < text.size(); i += 3) text[i] = '\0';
    const std::string stuffed = stuffScannerText(text);
    std::FILE* f = fmemopen(text.data(), text.size(), "r");
    ScannerInput input;
    std::string got;
    char buffer[200];
    for (size_t room : {1, 7, 200, 64, 200, 200, 200, 200, 200, 200}) {
        const int n = input.read(f, buffer, room);
        ASSERT_EQ(static_cast<size_t>(n), std::min(room, stuffed.size() - got.size()));
        got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(input.read(f, buffer, sizeof buffer), 0);
    std::fclose(f);
    EXPECT_EQ(got, stuffed);
}

TEST(ScannerInput, StuffsNulAndEscapeAsPairs) {
    const std::string text{'a', '\0', SCAN_ESCAPE, 'b'};
    EXPECT_EQ(stuffScannerText(text), (std::string{'a', SCAN_ESCAPE, SCAN_ESCAPED_NUL, SCAN_ESCAPE, SCAN_ESCAPE, 'b'}));
}

TEST(ScannerInput, ANewInputDropsHalfAPair) {
    std::string first{'\0'};
    std::FILE* f = fmemopen(first.data(), first.size(), "r");
    ScannerInput input;
    char buffer[4];
    ASSERT_EQ(input.read(f, buffer, 1), 1);
    EXPECT_EQ(buffer[0], SCAN_ESCAPE);
    std::fclose(f);
    input.reset();
    std::string second = "x";
    f = fmemopen(second.data(), second.size(), "r");
    ASSERT_EQ(input.read(f, buffer, 4), 1);
    EXPECT_EQ(buffer[0], 'x');
    std::fclose(f);
}

}  // namespace
}  // namespace zeb
