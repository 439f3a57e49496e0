#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e_util.hpp"

namespace qv::e2e {
namespace {

using namespace std::chrono_literals;

TEST(PtyBytes, TrueColourWritesRgbAndIdleWritesNothing) {
    PtyProgram p({"--session", sample_session()}, "truecolor");
    ASSERT_TRUE(p.started());
    std::string first = p.read_until("Backend connected");
    EXPECT_NE(first.find("\x1b[?1049h"), std::string::npos);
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

}  // namespace
}  // namespace qv::e2e
