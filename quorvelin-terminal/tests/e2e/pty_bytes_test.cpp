/*
 * Runs the program through PtyProgram and searches the raw bytes it writes, so the checks cover
 * escape sequences and UTF-8 as sent. Each test waits for a known text before it searches, because
 * output arrives in pieces and an early search could miss it. It then sends q and expects exit
 * code 0, so a clean quit is part of every test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>
#include <utf8proc.h>

#include "e2e_util.hpp"

namespace qv::e2e {
namespace {

using namespace std::chrono_literals;

TEST(PtyBytes, TrueColourWritesRgbAndIdleWritesNothing) {
    PtyProgram p({"--session", sample_session()}, "truecolor");
    ASSERT_TRUE(p.started());
    std::string first = p.read_until("Backend connected");
    EXPECT_NE(first.find("\x1b[?1049h"), std::string::npos);
    // 38;2 and 48;2 open a 24-bit foreground and background colour; the palette forms that the
    // next test expects are 38;5 and 48;5.
    EXPECT_NE(first.find("38;2;"), std::string::npos);
    EXPECT_NE(first.find("48;2;"), std::string::npos);
    first += p.read_for(300ms);  // let the first frame settle
    EXPECT_EQ(p.read_for(700ms), "") << "an idle screen must write nothing";
    p.send("q");
    EXPECT_EQ(p.wait_exit(), 0);
}

TEST(PtyBytes, Without24BitColourOnlyPaletteColours) {
    PtyProgram p({"--session", sample_session()});
    ASSERT_TRUE(p.started());
    std::string bytes = p.read_until("Backend connected");
    bytes += p.read_for(300ms);
    EXPECT_EQ(bytes.find("38;2;"), std::string::npos);
    EXPECT_EQ(bytes.find("48;2;"), std::string::npos);
    EXPECT_NE(bytes.find("38;5;"), std::string::npos);
    EXPECT_NE(bytes.find("48;5;"), std::string::npos);
    p.send("q");
    EXPECT_EQ(p.wait_exit(), 0);
}

std::string utf8(char32_t c) {
    utf8proc_uint8_t buf[4];
    // The encoder returns the byte count, at most 4, and writes no terminator, so the length must
    // be passed on: U+00AD gives the two bytes C2 AD.
    const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

// Characters that show nothing or a blank: a session could hide or fake text with them in a
// name the user trusts. Each reaches the terminal as one U+FFFD, in rows, the notice line and
// an overlay alike.
TEST(PtyBytes, HiddenCharactersAreShownAsReplacements) {
    const std::vector<char32_t> hidden = {0xE0000, 0xE0001, 0xE0041, 0xE007F, 0x00AD,  0x034F,   0x115F,
                                          0x1160,  0x3164,  0xFFA0,  0xFDD0,  0xFDEF,  0xFFFE,   0xFFFF,
                                          0x1FFFE, 0x1FFFF, 0xAFFFF, 0x10FFFE, 0x10FFFF};
    // Both strings grow in step, one replacement for each hidden character. A character that was
    // dropped, or replaced once per byte, would break the match.
    std::string all, shown;
    for (char32_t c : hidden) {
        all += utf8(c);
        shown += "\xEF\xBF\xBD";
    }
    std::ifstream in(sample_session(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json s = nlohmann::json::parse(text.str());
    // Short runs where columns are narrow, the whole table where there is room.
    s["entities"][0]["name"] = "/scan" + utf8(0xE0041) + utf8(0x115F) + "x";
    s["entities"][1]["name"] = "/ros" + utf8(0x00AD) + utf8(0xFFFF) + "out";
    s["notice"] = "note<" + all + ">";
    s["assistant"]["state"] = "state<" + all + ">";
    // mkdtemp writes the chosen name over the X's, so it needs a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "qv-hidden-XXXXXX").string();
    const std::string dir = ::mkdtemp(tmpl.data());
    std::ofstream(dir + "/session.json", std::ios::binary) << s.dump();
    {
        // The inner scope ends the program before its directory is removed.
        PtyProgram p({"--session", dir + "/session.json"});
        ASSERT_TRUE(p.started());
        std::string bytes = p.read_until("note<" + shown + ">");
        p.send("A");
        // This result replaces the first one, so the searches below, the notice's included, run on
        // what the second wait returned.
        bytes = p.read_until("state<" + shown + ">");
        EXPECT_NE(bytes.find("note<" + shown + ">"), std::string::npos);
        EXPECT_NE(bytes.find("state<" + shown + ">"), std::string::npos);
        EXPECT_NE(bytes.find("/scan\xEF\xBF\xBD\xEF\xBF\xBDx"), std::string::npos);
        EXPECT_NE(bytes.find("/ros\xEF\xBF\xBD\xEF\xBF\xBDout"), std::string::npos);
        for (char32_t c : hidden) EXPECT_EQ(bytes.find(utf8(c)), std::string::npos) << std::hex << static_cast<std::uint32_t>(c);
        // Two keys where the other tests send one: the overlay opened by A is still up.
        p.send("qq");
        EXPECT_EQ(p.wait_exit(), 0);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::e2e
