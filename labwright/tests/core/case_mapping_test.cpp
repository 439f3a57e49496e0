/*
 * Checks case mapping of whole UTF-8 strings and uppercasing of the first character alone, byte
 * for byte, including mappings that change the length and bytes that are not valid UTF-8.
 */
#include <gtest/gtest.h>

#include "core/case_mapping.hpp"

namespace lw {
namespace {

TEST(CaseMapping, FullMappingBothWays) {
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"", "", ""},
        {"Straße", "STRASSE", "straße"},
        {"ﬁle", "FILE", "ﬁle"},
        {"ŉ", "ʼN", "ŉ"},
        {"ΟΔΟΣ ΟΔΟΣ", "ΟΔΟΣ ΟΔΟΣ", "οδος οδος"},  // final sigma at each word's end
        {"İstanbul", "İSTANBUL", "i̇stanbul"},  // root locale: dotted capital I keeps its dot
        {"日本 ok", "日本 OK", "日本 ok"},
        {"a\xFF" "b\xC0\x80" "c", "A\xFF" "B\xC0\x80" "C", "a\xFF" "b\xC0\x80" "c"},  // invalid bytes kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upper_case_full(c.text), c.upper) << c.text;
        EXPECT_EQ(lower_case_full(c.text), c.lower) << c.text;
    }
}

TEST(CaseMapping, UpperFirstTouchesOnlyTheFirstCharacter) {
    EXPECT_EQ(utf8::upper_first(""), "");
    EXPECT_EQ(utf8::upper_first("ßß"), "SSß");
    EXPECT_EQ(utf8::upper_first("éa"), "Éa");
    // These two bytes begin a three-byte sequence that is never completed, so there is no
    // character to map and they must come back unchanged.
    EXPECT_EQ(utf8::upper_first("\xE2\x82"), "\xE2\x82");
}

}  // namespace
}  // namespace lw
