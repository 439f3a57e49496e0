/*
 * Checks the readers that turn JSON members into pane text. Unsuitable input does not raise an
 * error but becomes a word: "unreported" for an absent member, "malformed" for a wrong type. The
 * readers differ in what they accept, which the shared table shows side by side.
 */
#include <gtest/gtest.h>

#include "views/model/overlay/panes/json_text.hpp"

namespace lw {
namespace {

TEST(JsonText, ReadersByValueType) {
    struct Case {
        const char* value;  // the member "k" (nullptr: absent)
        const char* member;
        const char* reference;
    };
    // The empty string separates the two readers: json_member_text calls it malformed,
    // reference_text returns it as it is. Numbers and booleans are text for the first and
    // malformed for the second.
    const Case cases[] = {
        {nullptr, "unreported", "unreported"},
        {"null", "null", "null"},
        {"true", "true", "malformed"},
        {"false", "false", "malformed"},
        {"42", "42", "malformed"},
        {"-1.5", "-1.5", "malformed"},
        {R"("")", "malformed", ""},
        {R"("text")", "text", "text"},
        {"[1]", "malformed", "malformed"},
        {"{}", "malformed", "malformed"},
    };
    for (const auto& c : cases) {
        Json object = Json::object();
        if (c.value) object["k"] = Json::parse(c.value);
        EXPECT_EQ(json_member_text(object, "k"), c.member) << (c.value ? c.value : "absent");
        EXPECT_EQ(reference_text(object, "k"), c.reference) << (c.value ? c.value : "absent");
    }
    // A parent that is not an object counts as lacking the member.
    EXPECT_EQ(json_member_text(Json::array({1}), "k"), "unreported");
    EXPECT_EQ(json_member_text(Json(), "k"), "unreported");
}

TEST(JsonText, NestedKeepsEmptyStringsAndNeedsBothLevels) {
    const Json v = Json::parse(R"({"a":{"b":"","c":3,"d":[1]},"x":"s"})");
    EXPECT_EQ(nested_member_text(v, "a", "b"), "");
    EXPECT_EQ(nested_member_text(v, "a", "c"), "3");
    EXPECT_EQ(nested_member_text(v, "a", "d"), "malformed");
    EXPECT_EQ(nested_member_text(v, "a", "z"), "unreported");
    // "x" holds a string, so there is no second level to read.
    EXPECT_EQ(nested_member_text(v, "x", "b"), "unreported");
    EXPECT_EQ(nested_member_text(v, "q", "b"), "unreported");
}

TEST(JsonText, ReferenceLengthLimitIsInBytes) {
    Json v;
    v["p"] = std::string(1024, 'a');
    // 1024 bytes is the last length accepted.
    EXPECT_EQ(reference_text(v, "p"), std::string(1024, 'a'));
    v["p"] = std::string(1025, 'a');
    EXPECT_EQ(reference_text(v, "p"), "malformed (overlong reference)");
    // 342 three-byte characters are 1,026 bytes.
    std::string wide;
    for (int i = 0; i < 342; ++i) wide += "→";
    v["p"] = wide;
    EXPECT_EQ(reference_text(v, "p"), "malformed (overlong reference)");
}

TEST(JsonText, FixedWidthCellCutsCharactersWithoutPadding) {
    EXPECT_EQ(fixed_width_cell("abc"), "abc");
    EXPECT_EQ(fixed_width_cell("0123456789abcdef"), "0123456789ab");
    // The limit of twelve counts characters, so the result is 24 bytes and no é is split.
    EXPECT_EQ(fixed_width_cell("ééééééééééééé"), "éééééééééééé");
    EXPECT_EQ(fixed_width_cell(""), "");
}

}  // namespace
}  // namespace lw
