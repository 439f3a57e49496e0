// The display step that every service or cache text passes before a widget shows it.
#include <gtest/gtest.h>

#include <string>

#include "core/visible_text.hpp"

namespace lw {
namespace {

const std::string lri = "\xe2\x81\xa6";  // U+2066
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
        if (three == fsi || three == lri) ++depth;
        if (three == pdi) --depth;
        EXPECT_GE(depth, 0) << from;
        for (const char* banned : {"\xe2\x80\xaa", "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae",
                                   "\xe2\x81\xa7"})
            EXPECT_NE(three, banned) << from;
    }
    EXPECT_EQ(depth, 0) << from;
}

TEST(DisplayText, HostileStringsBecomeMarkersAndIsolates) {
    struct Case {
        std::string from;
        std::string shown;
    };
    const Case cases[] = {
        {"seed 1", "seed 1"},
        {"", ""},
        {"Paired simulation" + rlo, "Paired simulation⟨U+202E⟩"},
        {"ctx\x1b[1mBOLD", "ctx⟨U+001B⟩[1mBOLD"},
        {"Op\x1b[2Jclear\x07", "Op⟨U+001B⟩[2Jclear⟨U+0007⟩"},
        {"lre\xe2\x80\xaapdf\xe2\x80\xac", "lre⟨U+202A⟩pdf⟨U+202C⟩"},
        {"rli\xe2\x81\xa7x", "rli⟨U+2067⟩x"},
        {"lone pop" + pdi, "lone pop⟨U+2069⟩"},
        {"open " + fsi + "never closed", "open ⟨U+2068⟩never closed"},
        // A closed isolate is kept, what it holds shown as the rest is.
        {fsi + "bad\x07" + pdi, fsi + "bad⟨U+0007⟩" + pdi},
        {lri + "ok" + pdi, lri + "ok" + pdi},
        {"c1\xc2\x9b" "31m", "c1⟨U+009B⟩31m"},
        {"del\x7f", "del⟨U+007F⟩"},
        {"nul" + std::string(1, '\0') + "x", "nul⟨U+0000⟩x"},
        {"bad\xff\xfe utf8 \xc3", "bad⟨0xFF⟩⟨0xFE⟩ utf8 ⟨0xC3⟩"},
        {"lrm\xe2\x80\x8e", "lrm⟨U+200E⟩"},
        {"tab\tstays", "tab\tstays"},
        {"two\nlines\r\nhere\rx", "two lines  here x"},
        {"job 0a.1 b ü", "job 0a.1 b ü"},
        // Right-to-left text puts the line as a whole, markers included, in a left-to-right
        // isolate: an excerpt line keeps its time stamp at the left.
        {hebrew, lri + hebrew + pdi},
        {"ctx " + arabic + " 1", lri + "ctx " + arabic + " 1" + pdi},
        {rlo + hebrew, lri + "⟨U+202E⟩" + hebrew + pdi},
        {"[0.00] " + arabic + " ok", lri + "[0.00] " + arabic + " ok" + pdi},
        // A value the program isolated in its line leaves the line as it is.
        {fsi + arabic + pdi + " / 7 · log", fsi + arabic + pdi + " / 7 · log"},
        // An isolate the step itself made is kept, so a second pass changes nothing.
        {fsi + hebrew + pdi, fsi + hebrew + pdi},
        {"a " + fsi + hebrew + pdi + " b", "a " + fsi + hebrew + pdi + " b"},
    };
    for (const Case& c : cases) {
        const std::string shown = display_text(c.from);
        EXPECT_EQ(shown, c.shown) << c.from;
        expect_safe(shown, c.from);
        EXPECT_EQ(display_text(shown), shown) << c.from;
    }
}

// A value for a cell of a composed line reads in its own direction.
TEST(DisplayText, ValuesGoInFirstStrongIsolates) {
    EXPECT_EQ(display_value(hebrew), fsi + hebrew + pdi);
    EXPECT_EQ(display_value(arabic + " 2"), fsi + arabic + " 2" + pdi);
    EXPECT_EQ(display_value("seed 1"), "seed 1");
    EXPECT_EQ(display_value("a\x07"), "a⟨U+0007⟩");
    EXPECT_EQ(display_value(display_value(hebrew)), fsi + hebrew + pdi);
    EXPECT_EQ(shown_width(display_value(hebrew)), 4u);
}

TEST(DisplayText, ParagraphsKeepTheirLinesAndIsolateEachOne) {
    EXPECT_EQ(display_text("a\r\nb\n\nc\rd\n", TextShape::Paragraph), "a\nb\n\nc⟨U+000D⟩d\n");
    // An isolate ends with its line, so each line that holds right-to-left text has its own.
    EXPECT_EQ(display_text("x " + hebrew + "\ny", TextShape::Paragraph), lri + "x " + hebrew + pdi + "\ny");
    EXPECT_EQ(display_text(fsi + "a\nb" + pdi, TextShape::Paragraph), "⟨U+2068⟩a\nb⟨U+2069⟩");
}

TEST(DisplayText, DeepOrManyIsolatesStayBounded) {
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += fsi;
    deep += "x";
    for (int i = 0; i < 40; ++i) deep += pdi;
    expect_safe(display_text(deep), "deep");
    std::string many;
    for (int i = 0; i < 2000; ++i) many += fsi + "a";
    const std::string shown = display_text(many);
    expect_safe(shown, "many");
    EXPECT_EQ(shown.find(fsi), std::string::npos);
}

}  // namespace
}  // namespace lw
