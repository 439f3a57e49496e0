/*
 * Checks strict UTF-8 decoding and the counting, cutting and trimming of text by character. One
 * rule runs through the tests: a byte that starts no valid sequence is a unit of its own, one byte
 * long, so malformed text can still be walked, counted and cut without losing anything.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/utf8.hpp"

namespace lw {
namespace {

TEST(Utf8, DecodeIsStrictAndStepsOverBadBytesOneByOne) {
    struct Case {
        std::string text;
        bool valid;
        // Rows that are not valid put 0 here, and it is not compared.
        char32_t code_point;
        std::size_t length;
    };
    const Case cases[] = {
        {"a", true, U'a', 1},
        {"\xC3\xA9", true, U'é', 2},
        {"\xE2\x82\xAC", true, U'€', 3},
        {"\xF0\x9F\x99\x82", true, U'\U0001F642', 4},
        {"\xF4\x8F\xBF\xBF", true, U'\U0010FFFF', 4},
        {"\xC0\x80", false, 0, 1},          // overlong
        {"\xE0\x80\xAF", false, 0, 1},      // overlong
        {"\xED\xA0\x80", false, 0, 1},      // encoded surrogate
        {"\xF4\x90\x80\x80", false, 0, 1},  // above U+10FFFF
        {"\xE2\x82", false, 0, 1},          // cut short
        {"\x80", false, 0, 1},              // lone continuation
        {"\xFF", false, 0, 1},
    };
    for (const auto& c : cases) {
        char32_t cp = 0;
        std::size_t n = 0;
        EXPECT_EQ(utf8::decode(c.text, 0, cp, n), c.valid) << c.text;
        // The length is checked on failure too: a caller steps on by it, and a 0 would leave its
        // loop standing still.
        EXPECT_EQ(n, c.length) << c.text;
        if (c.valid) {
            EXPECT_EQ(cp, c.code_point) << c.text;
        }
        EXPECT_EQ(utf8::is_valid(c.text), c.valid) << c.text;
        if (c.valid) {
            std::string out;
            utf8::append(out, c.code_point);
            EXPECT_EQ(out, c.text);
        }
    }
}

TEST(Utf8, CountsAndCutsAtCharacters) {
    const std::string text = "a\xC3\xA9\xFF\xE2\x82\xAC";  // a, é, a bad byte, €
    // Seven bytes make four characters: one, two, one for the bad byte, and three.
    EXPECT_EQ(utf8::char_count(text), 4u);
    EXPECT_EQ(utf8::first_chars(text, 2), "a\xC3\xA9");
    EXPECT_EQ(utf8::first_chars(text, 3), "a\xC3\xA9\xFF");
    EXPECT_EQ(utf8::first_chars(text, 9), text);
    EXPECT_TRUE(utf8::is_char_boundary(text, 1));
    // Offset 2 falls between the two bytes of the é.
    EXPECT_FALSE(utf8::is_char_boundary(text, 2));
    EXPECT_TRUE(utf8::is_char_boundary(text, text.size()));
    // An offset past the end is answered with false.
    EXPECT_FALSE(utf8::is_char_boundary(text, text.size() + 1));
}

TEST(Utf8, TrimsUnicodeWhiteSpaceButNeverAnInvalidByte) {
    EXPECT_EQ(utf8::trim_white_space("  alice  "), "alice");
    EXPECT_EQ(utf8::trim_white_space("\u3000\u00a0bob carol\u2029\n"), "bob carol");
    EXPECT_EQ(utf8::trim_white_space(" \t\u2003 "), "");
    EXPECT_EQ(utf8::trim_white_space("\xff x \xfe"), "\xff x \xfe");
    EXPECT_EQ(utf8::trim_white_space("\u200b"), "\u200b");  // zero width space is not White_Space
}

}  // namespace
}  // namespace lw
