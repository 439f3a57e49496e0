// The display step that every service or cache text passes once, and the check a widget makes
// of the lines composed from it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/visible_text.hpp"

namespace lw {
namespace {

const std::string lri = "\xe2\x81\xa6";  // U+2066
const std::string rli = "\xe2\x81\xa7";  // U+2067
const std::string fsi = "\xe2\x81\xa8";  // U+2068
const std::string pdi = "\xe2\x81\xa9";  // U+2069
const std::string rlo = "\xe2\x80\xae";  // U+202E
const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";  // shalom
const std::string arabic = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";  // salam

// No control other than the tab, no override or embedding, every isolate closed.
void expect_safe(const std::string& shown, const std::string& from) {
    int depth = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        EXPECT_TRUE(byte >= 0x20 || byte == '\t') << from;
        EXPECT_NE(byte, 0x7F) << from;
        // A C1 control is U+0080 to U+009F: 0xC2 then 0x80 to 0x9F.
        if (byte == 0xC2 && i + 1 < shown.size()) {
            EXPECT_GE(static_cast<unsigned char>(shown[i + 1]), 0xA0) << from;
        }
    }
    for (std::size_t at = 0; (at = shown.find('\xe2', at)) != std::string::npos; ++at) {
        const std::string three = shown.substr(at, 3);
        if (three == fsi || three == lri || three == rli) ++depth;
        if (three == pdi) --depth;
        EXPECT_GE(depth, 0) << from;
        for (const char* banned : {"\xe2\x80\xaa", "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae"})
            EXPECT_NE(three, banned) << from;
    }
    EXPECT_EQ(depth, 0) << from;
}

const std::string acute = "\xcc\x81";  // U+0301

std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// The step for service text: every hidden character, line break, tab and isolate of the
// service shows as the marker of its own code point at its own place, and the program's
// isolate goes around the marked text.
TEST(DisplayText, ServiceTextShowsEachCharacterAsItsOwnMarker) {
    struct Case {
        std::string from;
        std::string row;    // display_text: a text shown on its own
        std::string value;  // display_value: a value inside the program's line
    };
    const std::string lri_m = "⟨U+2066⟩", rli_m = "⟨U+2067⟩", fsi_m = "⟨U+2068⟩", pdi_m = "⟨U+2069⟩";
    const Case cases[] = {
        {"seed 1", "seed 1", "seed 1"},
        {"", "", ""},
        {"Paired simulation" + rlo, "Paired simulation⟨U+202E⟩", "Paired simulation⟨U+202E⟩"},
        {"ctx\x1b[1mBOLD", "ctx⟨U+001B⟩[1mBOLD", "ctx⟨U+001B⟩[1mBOLD"},
        {"lre\xe2\x80\xaapdf\xe2\x80\xac", "lre⟨U+202A⟩pdf⟨U+202C⟩", "lre⟨U+202A⟩pdf⟨U+202C⟩"},
        {"c1\xc2\x9b" "31m", "c1⟨U+009B⟩31m", "c1⟨U+009B⟩31m"},
        {"nul" + std::string(1, '\0') + "x", "nul⟨U+0000⟩x", "nul⟨U+0000⟩x"},
        {"bad\xff\xfe utf8 \xc3", "bad⟨0xFF⟩⟨0xFE⟩ utf8 ⟨0xC3⟩", "bad⟨0xFF⟩⟨0xFE⟩ utf8 ⟨0xC3⟩"},
        {"lrm\xe2\x80\x8e", "lrm⟨U+200E⟩", "lrm⟨U+200E⟩"},
        // Tab, carriage return and line feed: markers in a one-line place.
        {"a\tb\rc\nd\r\n", "a⟨U+0009⟩b⟨U+000D⟩c⟨U+000A⟩d⟨U+000D⟩⟨U+000A⟩", "a⟨U+0009⟩b⟨U+000D⟩c⟨U+000A⟩d⟨U+000D⟩⟨U+000A⟩"},
        // Isolates, balanced, unbalanced and nested: each its own marker, where it stood.
        {lri + "ok" + pdi, lri_m + "ok" + pdi_m, lri_m + "ok" + pdi_m},
        {fsi + "bad\x07" + pdi, fsi_m + "bad⟨U+0007⟩" + pdi_m, fsi_m + "bad⟨U+0007⟩" + pdi_m},
        {"lone pop" + pdi, "lone pop" + pdi_m, "lone pop" + pdi_m},
        {"rli\xe2\x81\xa7x", "rli" + rli_m + "x", "rli" + rli_m + "x"},
        {"x" + fsi + fsi + hebrew, lri + "x" + fsi_m + fsi_m + hebrew + pdi, fsi + "x" + fsi_m + fsi_m + hebrew + pdi},
        {lri + hebrew, lri + lri_m + hebrew + pdi, fsi + lri_m + hebrew + pdi},
        {pdi + hebrew, lri + pdi_m + hebrew + pdi, fsi + pdi_m + hebrew + pdi},
        {lri + fsi + hebrew + pdi + pdi, lri + lri_m + fsi_m + hebrew + pdi_m + pdi_m + pdi,
         fsi + lri_m + fsi_m + hebrew + pdi_m + pdi_m + pdi},
        // Right-to-left text: a row keeps a left-to-right base, a value reads in its own direction.
        {hebrew, lri + hebrew + pdi, fsi + hebrew + pdi},
        {"[0.00] " + arabic + " ok", lri + "[0.00] " + arabic + " ok" + pdi, fsi + "[0.00] " + arabic + " ok" + pdi},
        {rlo + hebrew, lri + "⟨U+202E⟩" + hebrew + pdi, fsi + "⟨U+202E⟩" + hebrew + pdi},
        // A character carries at most eight combining marks; each one past them is a marker.
        {"e" + repeated(acute, 50), "e" + repeated(acute, 8) + repeated("⟨U+0301⟩", 42),
         "e" + repeated(acute, 8) + repeated("⟨U+0301⟩", 42)},
        {"e" + repeated(acute, 8) + "a" + repeated(acute, 8), "e" + repeated(acute, 8) + "a" + repeated(acute, 8),
         "e" + repeated(acute, 8) + "a" + repeated(acute, 8)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display_text(c.from), c.row) << c.from;
        EXPECT_EQ(display_value(c.from), c.value) << c.from;
        expect_safe(display_text(c.from).str(), c.from);
        expect_safe(display_value(c.from).str(), c.from);
        // What a widget makes of the result changes nothing: the isolates are the program's.
        EXPECT_EQ(screen_text(c.row), c.row) << c.from;
        EXPECT_EQ(screen_text(c.value), c.value) << c.from;
        EXPECT_EQ(screen_text("Notice: " + c.value + " · end"), "Notice: " + c.value + " · end") << c.from;
    }
    EXPECT_EQ(shown_width(display_value(hebrew).str()), 4u);
}

// A widget keeps the isolates a composed line holds in pairs and makes markers of the rest,
// so a text nobody passed through the step still shows no control.
TEST(DisplayText, WidgetsKeepComposedIsolatesAndMarkTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {fsi + arabic + pdi + " / 7 · log", fsi + arabic + pdi + " / 7 · log"},
        {"a " + fsi + hebrew + pdi + " b", "a " + fsi + hebrew + pdi + " b"},
        {"open " + fsi + "never closed", "open ⟨U+2068⟩never closed"},
        {"lone pop" + pdi, "lone pop⟨U+2069⟩"},
        {"tab\tstays", "tab\tstays"},
        {"two\nlines", "two⟨U+000A⟩lines"},
        {"ctx " + arabic + " 1", lri + "ctx " + arabic + " 1" + pdi},
        {"e" + repeated(acute, 9), "e" + repeated(acute, 8) + "⟨U+0301⟩"},
    };
    for (const auto& [from, shown] : cases) {
        EXPECT_EQ(screen_text(from), shown) << from;
        expect_safe(screen_text(from), from);
        EXPECT_EQ(screen_text(shown), shown) << from;
    }
}

TEST(DisplayText, ParagraphsKeepTheirLinesAndIsolateEachOne) {
    EXPECT_EQ(display_text("a\r\nb\n\nc\rd\te\n", TextShape::Paragraph), "a\nb\n\nc⟨U+000D⟩d⟨U+0009⟩e\n");
    // An isolate ends with its line, so each line that holds right-to-left text has its own.
    EXPECT_EQ(display_text("x " + hebrew + "\ny", TextShape::Paragraph), lri + "x " + hebrew + pdi + "\ny");
    EXPECT_EQ(display_text(fsi + "a\nb" + pdi, TextShape::Paragraph), "⟨U+2068⟩a\nb⟨U+2069⟩");
    EXPECT_EQ(screen_text("a\tb\nc", TextShape::Paragraph), "a\tb\nc");
}

// A composed line cut to its length: between whole words, except in the word that starts a value,
// which keeps its head; never inside a marker or a quantity; its isolates closed after "…", a
// first-strong one in its whole value's direction.
TEST(DisplayText, CutsOfShownTextsLeaveNoMarkerHalfAndNoIsolateOpen) {
    const std::string value = display_value("x" + fsi + hebrew).str();  // FSI x⟨U+2068⟩שלום PDI
    const struct {
        std::string shown;
        std::size_t max;
        std::string cut;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc…"},
        {"ab⟨U+2066⟩cd", 5, "ab…"},
        {"ab⟨U+2066⟩cd", 10, "ab⟨U+2066⟩…"},
        // The "…" ends the value it cuts, inside its isolate.
        {"a " + value + " b", 3, "a " + lri + "x…" + pdi},
        {"a " + value + " b", 11, "a " + lri + "x⟨U+2068⟩…" + pdi},
        {"a " + value + " b", 20, "a " + value + " b"},
        // Between whole words, the gap before the cut left off; inside the word that starts a
        // value (the first, the first after ": " or " · ") where it does not fit whole.
        {"B · Frozen failing", 12, "B · Frozen…"},
        {"B · Frozen failing", 10, "B · Frozen…"},
        {"B · Frozen failing", 9, "B · Froze…"},
        {"seed seventeen", 8, "seed…"},
        {"Patch SHA-256: 9f86d081884c7d659a2feaa0c55ad015", 20, "Patch SHA-256: 9f86d…"},
        {"A · job-7f3a9c2e-41d8 · 1", 10, "A · job-7f…"},
        {"alpha beta", 3, "alp…"},
        {"alpha beta", 6, "alpha…"},
        {fsi + hebrew + " " + hebrew + pdi + " x", 6, rli + hebrew + "…" + pdi},
        {fsi + hebrew + hebrew + pdi, 6, rli + hebrew + "\xd7\xa9\xd7\x9c…" + pdi},
        // Ideographs and Hangul syllables break where a line may: between two ideographs.
        {"\xe6\xa9\x9f\xe6\xa2\xb0\xe5\xad\xa6\xe7\xbf\x92", 2, "\xe6\xa9\x9f\xe6\xa2\xb0…"},  // 機械学習
        {"\xeb\xa1\x9c\xeb\xb4\x87 \xed\x8c\x94", 3, "\xeb\xa1\x9c\xeb\xb4\x87…"},  // 로봇 팔
        // A letter and the marks that stack on it are cut whole.
        {"a\xcc\x81\xcc\x81" "bc", 2, "…"},
        // A number past a value's first word goes whole or not at all, in either direction; a
        // number that names something keeps its leading digits; a quantity goes whole.
        {"seed 123 x", 7, "seed…"},
        {"seed 123 x", 8, "seed 123…"},
        {"at 0.40 s", 5, "at…"},
        {"a1.5", 3, "a…"},
        {"n 1,024", 5, "n…"},
        {"123456", 3, "123…"},
        {"A · 20240611093000 · 1", 10, "A · 202406…"},
        {fsi + hebrew + " 123" + pdi, 6, rli + hebrew + "…" + pdi},
        {"\xd9\xa1\xd9\xa2\xd9\xa3", 2, "\xd9\xa1\xd9\xa2…"},  // Arabic-Indic digits
        {"1.7976931348623157e+308", 18, "…"},
        {"max 1.7976931348623157e+308", 18, "max…"},
        {"12ms late", 3, "…"},
        {"x: 0.40 s", 6, "x:…"},
        {"x: 45% done", 5, "x:…"},
        // A head with no letter that says its value's direction reads in the whole value's.
        {fsi + "123 " + hebrew + pdi, 2, rli + "12…" + pdi},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cut_shown(c.shown, c.max), c.cut) << c.shown << " / " << c.max;
        expect_safe(cut_shown(c.shown, c.max), c.shown);
    }
}

// A value wrapped across rows stays isolated in each row, every row in the direction of the
// whole value (its first strong character), not of the row's own first letter.
TEST(DisplayText, WrappedRowsCloseAndReopenTheirIsolatesInTheValuesDirection) {
    const struct {
        std::vector<std::string> rows;
        std::vector<std::string> closed;
    } cases[] = {
        {{"Actual: " + fsi + hebrew, "more " + hebrew + pdi + " end"},
         {"Actual: " + rli + hebrew + pdi, rli + "more " + hebrew + pdi + " end"}},
        // A right-to-left value whose first row holds no strong letter yet.
        {{"n: " + fsi + "123 ", hebrew + " robot_arm_2" + pdi}, {"n: " + rli + "123 " + pdi, rli + hebrew + " robot_arm_2" + pdi}},
        // A right-to-left value whose next row starts with a Latin subject.
        {{"Observation: " + fsi + hebrew + " ", "robot_arm_2 stopped" + pdi},
         {"Observation: " + rli + hebrew + " " + pdi, rli + "robot_arm_2 stopped" + pdi}},
        // A left-to-right value whose next row starts with right-to-left words.
        {{fsi + "x… ", arabic + " robot_arm 5" + pdi}, {lri + "x… " + pdi, lri + arabic + " robot_arm 5" + pdi}},
        // Nested: the inner value's letters decide nothing for the outer one.
        {{fsi + fsi + hebrew + pdi + " abc ", "def" + pdi}, {lri + fsi + hebrew + pdi + " abc " + pdi, lri + "def" + pdi}},
        // An isolate whole on its row keeps its own mark; a left-to-right one keeps its direction.
        {{"a " + fsi + hebrew + pdi + " " + lri + hebrew, "b" + pdi}, {"a " + fsi + hebrew + pdi + " " + lri + hebrew + pdi, lri + "b" + pdi}},
        {{fsi + arabic}, {fsi + arabic + pdi}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rows = c.rows;
        close_isolates_per_row(rows);
        EXPECT_EQ(rows, c.closed) << c.rows.front();
        for (const std::string& row : rows) expect_safe(row, c.rows.front());
    }
}

TEST(DisplayText, DeepOrManyIsolatesStayBounded) {
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += fsi;
    deep += "x";
    for (int i = 0; i < 40; ++i) deep += pdi;
    expect_safe(screen_text(deep), "deep");
    std::string many;
    for (int i = 0; i < 2000; ++i) many += fsi + "a";
    const std::string shown = screen_text(many);
    expect_safe(shown, "many");
    EXPECT_EQ(shown.find(fsi), std::string::npos);
}

}  // namespace
}  // namespace lw
