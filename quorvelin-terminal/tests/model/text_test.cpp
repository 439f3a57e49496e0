/*
 * Checks the steps that turn raw strings and JSON values into text for display and for matching.
 * Sanitizing puts U+FFFD in place of hidden, control or invalid characters and caps the length.
 * The one-line and multi-line value texts build on the same replacement, and the match form adds
 * lower-casing so that a query and a label can be compared. Several tests walk a table of inputs
 * with the exact bytes expected and attach a name or the input to a failure. They share only the
 * U+FFFD constant, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "model/value_text.hpp"

namespace qv {
namespace {

// U+FFFD in UTF-8. It takes three bytes, so replacing a one-byte control makes the text two bytes
// longer while its character count stays the same.
const std::string kFffd = "\xEF\xBF\xBD";

struct SanitizeCase {
    const char* name;
    // Held as std::string because the NUL case passes an explicit length of 3; built from the bare
    // literal, the text would end before the NUL.
    std::string input;
    std::string expected;
};

// Many rows sit on the two sides of a range's edge: U+009F is replaced but U+00A0 passes, and
// U+FDEF is replaced but U+FDF0 passes. When a range changes, both neighbours need a row. Invalid
// UTF-8 gives one U+FFFD per byte here, so the truncated E2 80 and the overlong C0 AF each give
// two.
TEST(Sanitize, ReplacesUnsafeCharacters) {
    // Some literals are split, as in "\x8E" "b", because a hex escape takes in every hex digit
    // after it and an unsplit b would become part of the escape. A following z needs no split.
    const SanitizeCase cases[] = {
        {"plain", "abc /scan", "abc /scan"},
        {"tab and line feed pass", "a\tb\nc", "a\tb\nc"},
        {"nul", std::string("a\0b", 3), "a" + kFffd + "b"},
        {"escape", "\x1b[31mred", kFffd + "[31mred"},
        {"carriage return", "a\r\n", "a" + kFffd + "\n"},
        {"unit separator", "\x1f", kFffd},
        {"delete", "\x7f", kFffd},
        {"C1 first", "\xC2\x80", kFffd},
        {"next line", "\xC2\x85", kFffd},
        {"C1 last", "\xC2\x9F", kFffd},
        {"nbsp passes", "\xC2\xA0", "\xC2\xA0"},
        {"LRE", "\xE2\x80\xAA", kFffd},
        {"RLO", "x\xE2\x80\xAEy", "x" + kFffd + "y"},
        {"FSI isolate", "\xE2\x81\xA8", kFffd},
        {"PDI isolate", "\xE2\x81\xA9", kFffd},
        {"RLI isolate", "\xE2\x81\xA7", kFffd},
        // Format characters, joiners and variation selectors: each shows as one U+FFFD, so that
        // names that differ only in them look different.
        {"LRM", "a\xE2\x80\x8E" "b", "a" + kFffd + "b"},
        {"RLM", "\xE2\x80\x8F", kFffd},
        {"ALM", "\xD8\x9C", kFffd},
        {"zero-width space", "a\xE2\x80\x8B" "b", "a" + kFffd + "b"},
        {"zero-width non-joiner", "a\xE2\x80\x8C" "b", "a" + kFffd + "b"},
        {"zero-width joiner", "/hzw02_a\xE2\x80\x8D" "b", "/hzw02_a" + kFffd + "b"},
        {"word joiner", "\xE2\x81\xA0", kFffd},
        {"invisible plus", "\xE2\x81\xA4", kFffd},
        {"U+2065 passes", "\xE2\x81\xA5", "\xE2\x81\xA5"},
        {"inhibit symmetric swapping", "\xE2\x81\xAA", kFffd},
        {"nominal digit shapes", "\xE2\x81\xAF", kFffd},
        {"byte order mark", "a\xEF\xBB\xBF" "b", "a" + kFffd + "b"},
        {"Mongolian vowel separator", "\xE1\xA0\x8E", kFffd},
        {"line separator", "\xE2\x80\xA8", kFffd},
        {"paragraph separator", "\xE2\x80\xA9", kFffd},
        {"interlinear annotation anchor", "\xEF\xBF\xB9", kFffd},
        {"interlinear annotation terminator", "\xEF\xBF\xBB", kFffd},
        {"variation selector 1", "a\xEF\xB8\x80", "a" + kFffd},
        {"variation selector 16", "\xE2\x9D\xA4\xEF\xB8\x8F", "\xE2\x9D\xA4" + kFffd},
        {"variation selector 17", "a\xF3\xA0\x84\x80", "a" + kFffd},
        {"variation selector 256", "a\xF3\xA0\x87\xAF", "a" + kFffd},
        {"past the variation selectors passes", "\xF3\xA0\x87\xB0", "\xF3\xA0\x87\xB0"},  // U+E01F0
        {"Arabic number sign", "\xD8\x80", kFffd},
        {"acute accent passes", "e\xCC\x81", "e\xCC\x81"},
        {"replacement passes", kFffd, kFffd},
        {"four-byte passes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        // Characters that show nothing or a blank, so that they can hide or fake a name.
        {"tag first", "a\xF3\xA0\x80\x80z", "a" + kFffd + "z"},
        {"tag letter", "a\xF3\xA0\x81\x81z", "a" + kFffd + "z"},
        {"cancel tag", "\xF3\xA0\x81\xBF", kFffd},
        {"past the tags passes", "\xF3\xA0\x82\x80", "\xF3\xA0\x82\x80"},  // U+E0080
        {"soft hyphen", "ad\xC2\xADmin", "ad" + kFffd + "min"},
        {"combining grapheme joiner", "a\xCD\x8F", "a" + kFffd},
        {"Hangul choseong filler", "\xE1\x85\x9F", kFffd},
        {"Hangul jungseong filler", "\xE1\x85\xA0", kFffd},
        {"Hangul filler", "\xE3\x85\xA4", kFffd},
        {"halfwidth Hangul filler", "\xEF\xBE\xA0", kFffd},
        {"U+FDCF passes", "\xEF\xB7\x8F", "\xEF\xB7\x8F"},
        {"noncharacter U+FDD0", "\xEF\xB7\x90", kFffd},
        {"noncharacter U+FDEF", "\xEF\xB7\xAF", kFffd},
        {"U+FDF0 passes", "\xEF\xB7\xB0", "\xEF\xB7\xB0"},
        {"noncharacter U+FFFE", "\xEF\xBF\xBE", kFffd},
        {"noncharacter U+FFFF", "\xEF\xBF\xBF", kFffd},
        {"U+FFFC passes", "\xEF\xBF\xBC", "\xEF\xBF\xBC"},
        {"noncharacter U+1FFFE", "\xF0\x9F\xBF\xBE", kFffd},
        {"noncharacter U+10FFFF", "\xF4\x8F\xBF\xBF", kFffd},
        {"U+10FFFD passes", "\xF4\x8F\xBF\xBD", "\xF4\x8F\xBF\xBD"},
        {"stray continuation byte", "a\x80z", "a" + kFffd + "z"},
        {"truncated sequence", "a\xE2\x80", "a" + kFffd + kFffd},
        {"overlong slash", "\xC0\xAF", kFffd + kFffd},
    };
    for (const auto& c : cases) {
        // The case name goes into the message because many of these inputs print as nothing or
        // look alike.
        EXPECT_EQ(sanitize_display_text(c.input), c.expected) << c.name;
    }
}

TEST(Sanitize, CutsAtTwoHundredThousandCharacters) {
    // One character over the limit, so exactly one is dropped.
    const std::string ascii(200001, 'a');
    EXPECT_EQ(sanitize_display_text(ascii), std::string(200000, 'a'));

    // Characters, not bytes: 250,000 two-byte characters keep 200,000 of them.
    std::string wide;
    // Each pass adds U+00E9, two bytes. The input is 500,000 bytes, and the 200,000 characters
    // kept make 400,000 bytes; a limit counted in bytes would give half of that.
    for (int i = 0; i < 250000; ++i) wide += "\xC3\xA9";
    EXPECT_EQ(sanitize_display_text(wide).size(), 400000u);

    // A replaced character counts as one; the last one of exactly 200,000 is kept.
    std::string ends_cr(199999, 'b');
    // The carriage return is character number 200,000. It goes in as one byte and comes out as
    // three, which makes 200,002 bytes from an input of 200,000.
    ends_cr += '\r';
    const std::string out = sanitize_display_text(ends_cr);
    EXPECT_EQ(out.size(), 199999u + 3u);
    EXPECT_TRUE(out.ends_with(kFffd));

    std::string mixed(199999, 'c');
    // Two escapes bring the input to 200,001 characters, so the first is replaced and the second
    // is cut; no second U+FFFD appears.
    mixed += "\x1b\x1b";
    EXPECT_EQ(sanitize_display_text(mixed), std::string(199999, 'c') + kFffd);
}

// Texts used as they are must be exactly what sanitizing and the one-line value text make.
TEST(Sanitize, DisplaysAsIsOnlyWhereNothingChanges) {
    // The tab and the line feed pass sanitizing but are rejected here, because the one-line value
    // text turns them into a space and an arrow. The last two rows show that the length limit
    // counts as well: 200,000 characters are accepted and 200,001 are not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"problem:qos:/a b~", true},
        {"tab\there", false},
        {"line\nfeed", false},
        {"del\x7f", false},
        {"caf\xC3\xA9", false},  // passes sanitizing, but only ASCII is taken as is
        {std::string(200000, 'a'), true},
        {std::string(200001, 'a'), false},
    };
    for (const auto& [text, as_is] : cases) {
        // Only the first 20 bytes are printed, so a failure on one of the long rows stays
        // readable.
        EXPECT_EQ(displays_as_is(text), as_is) << text.substr(0, 20);
        // The promise runs one way: accepted text must come through both functions unchanged.
        // Rejected text may also come through unchanged, so it is not checked here.
        if (as_is) {
            EXPECT_EQ(sanitize_display_text(text), text);
            EXPECT_EQ(string_value_text(text), text);
        }
    }
}

// A string is shown without quotes, with a tab as a space and a line feed as U+21B5. An object or
// array becomes compact JSON with sorted keys, and a line feed inside it stays the two characters
// \n, because it is already escaped there.
TEST(ValueText, OneLineTexts) {
    const struct {
        json value;
        std::string expected;
    } cases[] = {
        {json(), "unknown"},
        {json(""), ""},
        {json("a\tb\nc"), "a b\xE2\x86\xB5" "c"},
        {json(3), "3"},
        {json(-3), "-3"},
        {json(2.5), "2.5"},
        {json(true), "true"},
        {json(false), "false"},
        {json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {json::parse(R"({"b":1,"a":null})"), R"({"a":null,"b":1})"},
        {json::parse(R"(["x\ny",1])"), R"(["x\ny",1])"},
        {json("esc\x1b"), "esc" + kFffd},
        {json("rlo\xE2\x80\xAE"), "rlo" + kFffd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value_text(c.value), c.expected) << c.value.dump();
    }
    // A bare nullptr counts as JSON null and gives the same text as the first row.
    EXPECT_EQ(value_text(nullptr), "unknown");
    // The cap of 200,000 characters holds for value text too; z is one byte, so here size() counts
    // characters.
    EXPECT_EQ(value_text(json(std::string(250000, 'z'))).size(), 200000u);
}

// Lower-casing changes case only: the stray FF byte comes out as it went in, where sanitizing
// would replace it.
TEST(UnicodeLowercase, AsciiRunsAndOtherCharacters) {
    const struct {
        std::string text, expected;
    } cases[] = {
        {"", ""},
        {"Topic:/Scan_2", "topic:/scan_2"},
        {"\xC3\x80" "B\xC3\x87" "d", "\xC3\xA0" "b\xC3\xA7" "d"},  // ÀBÇd
        {"A\xFF" "B", "a\xFF" "b"},                          // an invalid byte is kept
        {"QoS \xCE\xA3\xCE\x91 X", "qos \xCF\x83\xCE\xB1 x"},   // ΣΑ
        // Full lower-casing: a capital sigma at the end of a word becomes the final form, and
        // the dotted capital I an "i" with its dot kept as a combining mark.
        {"/\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "/\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // /ΟΔΟΣ -> /οδος
        {"/\xC4\xB0STANBUL", "/i\xCC\x87stanbul"},                                 // /İSTANBUL
        {"STRASSE \xE1\xBA\x9E", "strasse \xC3\x9F"},                              // ẞ
    };
    for (const auto& c : cases) EXPECT_EQ(unicode_lowercase(c.text), c.expected) << c.text;
}

// The filters and the palette compare in one form, the display form lower-cased: a hidden
// character in the query and in the name compare alike, and case follows full lower-casing.
TEST(MatchForm, FiltersAndPaletteCompareOneForm) {
    // Three emoji held together by two zero-width joiners. Both joiners become U+FFFD in the
    // display form, so a raw query could not be found in a label already made for display.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 👨‍👩‍👧
    const std::string label = value_text(json("/\xE5\xAE\xB6\xE6\x97\x8F" + family + "/zwj"));
    // The label has had its joiners replaced by value_text, and match_form does the same to the
    // query. The match starts inside a path segment, after two other characters, hence level 2.
    EXPECT_EQ(palette_match_level(label, match_form(family)), 2u);
    EXPECT_EQ(match_form("A\xE2\x80\x8B" "B"), "a\xEF\xBF\xBD" "b");
    // The capital sigma that ends the label lowers to the final form, the same letter the query
    // ends with. The match starts right after the slash, hence level 1.
    EXPECT_EQ(palette_match_level("/\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", match_form("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82")), 1u);
    EXPECT_EQ(palette_match_level("/\xC4\xB0STANBUL", match_form("/ist")), std::nullopt);
    EXPECT_EQ(palette_match_level("/\xC4\xB0STANBUL", match_form("/\xC4\xB0st")), 0u);
}

TEST(RawViewText, PrettyAndSanitized) {
    EXPECT_EQ(raw_view_text(json::parse(R"({"b":[1],"a":"x"})")), "{\n  \"a\": \"x\",\n  \"b\": [\n    1\n  ]\n}");
    // The raw view keeps JSON's own word for null, where the value text says "unknown".
    EXPECT_EQ(raw_view_text(json()), "null");
    // Invalid UTF-8 cannot be written as JSON: the text is empty rather than an error.
    EXPECT_EQ(raw_view_text(json(std::string("\xFF"))), "");
}

TEST(JsonToText, WorkedExample) {
    // The array of plain values is joined on one line, while the one holding an object gets a
    // bullet with the members indented below it. Underscores in a key become spaces. The empty
    // array joins nothing, which leaves "tags: " with its trailing space.
    const json v = json::parse(R"({"a_b":1,"arr":[{"n":true}],"list":[1,"x"],"obj":{"k":null},"tags":[]})");
    EXPECT_EQ(json_to_text(v), "a b: 1\narr\n  \xE2\x80\xA2\n    n: true\nlist: 1, x\nobj\n  k: unknown\ntags: \n");
}

// A single nested element moves the whole array to bullets: [1,[2,3]] gives one bullet for 1 and
// one for the inner array as compact JSON. A line feed in a key is kept and breaks the line,
// unlike one in a string value.
TEST(JsonToText, Cases) {
    const struct {
        const char* name;
        json value;
        std::string expected;
    } cases[] = {
        {"null", json(), "unknown\n"},
        {"empty object", json::object(), ""},
        {"empty array", json::array(), ""},
        {"scalar array member", json::parse(R"({"m":[1,2]})"), "m: 1, 2\n"},
        {"nested array member", json::parse(R"({"m":[1,[2,3]]})"), "m\n  \xE2\x80\xA2 1\n  \xE2\x80\xA2 [2,3]\n"},
        {"underscores", json::parse(R"({"rate_hz":5})"), "rate hz: 5\n"},
        {"key with line feed", json::parse(R"({"a\nb":1})"), "a\nb: 1\n"},
        {"key with escape", json::parse(R"({"a\u001bb":1})"), "a" + kFffd + "b: 1\n"},
        {"top array", json::parse(R"(["s\tt",null])"), "\xE2\x80\xA2 s t\n\xE2\x80\xA2 unknown\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_to_text(c.value), c.expected) << c.name;
    }
}

TEST(JsonToText, StopsBelowDepthSixteen) {
    // A chain of single-member objects 20 deep.
    json v = 1;
    // Each pass makes the previous value the "k" member of a new object, so the number 1 ends up
    // under 20 keys.
    for (int i = 0; i < 20; ++i) v = json{{"k", v}};
    const std::string text = json_to_text(v);
    std::string expected;
    // Depths 0 to 16 give 17 key lines, the last indented by 32 spaces. The remaining three keys
    // and the number are replaced by one notice without indent.
    for (int d = 0; d <= 16; ++d) expected += std::string(2 * d, ' ') + "k\n";
    expected += "\xE2\x80\xA6 deeper fields available in raw view\n";
    EXPECT_EQ(text, expected);

    std::string appended = "head\n";
    // This overload adds to the caller's string, so the text already there must survive.
    json_to_text(json::parse(R"({"x":1})"), 0, appended);
    EXPECT_EQ(appended, "head\nx: 1\n");
}

TEST(SmallTextHelpers, FramesPaletteStatusStrip) {
    // The name is either the string itself or the string under "frame"; a number in either place
    // gives no name.
    EXPECT_EQ(frame_name_of(json("map")), "map");
    // As written: the name is a key; only its display passes the display step.
    EXPECT_EQ(frame_name_of(json::parse(R"({"frame":"od\u001bom"})")), "od\x1bom");
    EXPECT_EQ(frame_name_of(json(3)), std::nullopt);
    EXPECT_EQ(frame_name_of(json::parse(R"({"frame":3})")), std::nullopt);

    // A lower level is a closer match: 0 at the start of the label, 1 at the start of a later path
    // segment, 2 elsewhere. "raw" gets 2, so an underscore does not start a segment. An empty
    // query matches at level 0.
    EXPECT_EQ(palette_match_level("/camera/image_raw", "/cam"), 0u);
    EXPECT_EQ(palette_match_level("/camera/image_raw", "ima"), 1u);
    EXPECT_EQ(palette_match_level("/camera/image_raw", "raw"), 2u);
    EXPECT_EQ(palette_match_level("/camera/image_raw", "lidar"), std::nullopt);
    EXPECT_EQ(palette_match_level("/camera/image_raw", ""), 0u);
    EXPECT_EQ(palette_match_level("ÉTAT Topics", "état"), 0u);

    // Status is compared without regard to case, so "PASS" and "passed" make 2. The entry with no
    // status counts as "unknown", and a value that is not an array counts 0.
    const json stages = json::parse(R"([{"status":"PASS"},{"status":"passed"},{"status":"fail"},{}])");
    EXPECT_EQ(count_by_status(stages, {"pass", "passed"}), 2u);
    EXPECT_EQ(count_by_status(stages, {"unknown"}), 1u);
    EXPECT_EQ(count_by_status(json("x"), {"pass"}), 0u);

    // The second argument is the number of cells. With more entries than cells, neighbours share
    // one: [1,0,0,0] in 2 cells puts 1,0 in the first, which is filled, and 0,0 in the second,
    // which is a dot.
    EXPECT_EQ(presence_strip(json::parse("[0,0,3,0]"), 4), "\xC2\xB7\xC2\xB7\xE2\x96\x88\xC2\xB7");
    EXPECT_EQ(presence_strip(json::array(), 1), "\xC2\xB7");
    EXPECT_EQ(presence_strip(json::parse(R"([0,"x",0.5])"), 1), "\xE2\x96\x88");
    EXPECT_EQ(presence_strip(json::parse("[1,0,0,0]"), 2), "\xE2\x96\x88\xC2\xB7");
}

TEST(NumberText, LocaleIndependentForms) {
    EXPECT_EQ(float_text(1.0), "1");
    EXPECT_EQ(float_text(0.25), "0.25");
    EXPECT_EQ(float_text(0.1), "0.1");
    // No exponent is written for large or small values; the digits are spelled out in full.
    EXPECT_EQ(float_text(1e21), "1000000000000000000000");
    EXPECT_EQ(float_text(1.5e-7), "0.00000015");
    EXPECT_EQ(fixed_text(10.0, 1), "10.0");
    // Rounding to one decimal carries into a new digit, so 9.96 gives a text one character longer
    // than 9.9 would.
    EXPECT_EQ(fixed_text(9.96, 1), "10.0");
    EXPECT_EQ(int_text(-42), "-42");
    EXPECT_EQ(uint_text(18446744073709551615ull), "18446744073709551615");
}

}  // namespace
}  // namespace qv
