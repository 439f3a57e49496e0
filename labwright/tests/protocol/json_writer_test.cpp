// The compact and indented writers, and the locale-independent number texts they rest on.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/number_text.hpp"

namespace {

using lw::Json;

Json parse(const std::string& text) {
    auto r = lw::read_json_body(text);
    EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text);
    // After a failed read the test goes on with a null value: the EXPECT above records the failure
    // but does not stop the caller.
    return r ? std::move(r).value() : Json();
}

struct WriteCase {
    std::string input;  // JSON text, read by the strict reader
    std::string compact;
    std::string indented;
};

// Inputs are JSON text so that the reader picks the number kinds. Floats keep a point or an
// exponent, so 1e15 is written 1000000000000000.0 and reads back as a float, not an integer. Empty
// containers stay on one line even when indented. In strings the slash and the byte 7F are written
// as they are, while control characters below 20 hex are escaped, by their short form where there
// is one.
const WriteCase write_cases[] = {
    {"null", "null", "null"},
    {"true", "true", "true"},
    {"[false]", "[false]", "[\n  false\n]"},
    {"0", "0", "0"},
    {"18446744073709551615", "18446744073709551615", "18446744073709551615"},
    {"-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
    {"0.0", "0.0", "0.0"},
    {"-0", "-0.0", "-0.0"},
    {"1.0", "1.0", "1.0"},
    {"0.5", "0.5", "0.5"},
    {"250.75", "250.75", "250.75"},
    {"1e-7", "1e-7", "1e-7"},
    {"0.00001", "0.00001", "0.00001"},
    {"1.5e16", "1.5e16", "1.5e16"},
    {"1e15", "1000000000000000.0", "1000000000000000.0"},
    // Integers past 64 bits are written as they were read.
    {"[18446744073709551616,-9223372036854775809]", "[18446744073709551616,-9223372036854775809]",
     "[\n  18446744073709551616,\n  -9223372036854775809\n]"},
    {"[]", "[]", "[]"},
    {"{}", "{}", "{}"},
    {R"({"b":{},"a":[]})", R"({"b":{},"a":[]})", "{\n  \"b\": {},\n  \"a\": []\n}"},
    {R"( { "z" : 1 , "a" : [ 1 , { "k" : null } ] } )", R"({"z":1,"a":[1,{"k":null}]})",
     "{\n  \"z\": 1,\n  \"a\": [\n    1,\n    {\n      \"k\": null\n    }\n  ]\n}"},
    {R"("q\"b\\s/\b\f\n\r\t\u0001\u001f\u007f")", R"("q\"b\\s/\b\f\n\r\t\u0001\u001f)" "\x7F\"",
     R"("q\"b\\s/\b\f\n\r\t\u0001\u001f)" "\x7F\""},
    {"\"\xC3\xA9\xF0\x9F\x98\x80\"", "\"\xC3\xA9\xF0\x9F\x98\x80\"", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
    {R"({"\n":"\u0000"})", R"({"\n":"\u0000"})", "{\n  \"\\n\": \"\\u0000\"\n}"},
};

TEST(JsonWriter, CompactAndIndentedForms) {
    for (const WriteCase& c : write_cases) {
        const Json v = parse(c.input);
        auto compact = lw::write_compact_json(v);
        ASSERT_TRUE(compact) << c.input;
        EXPECT_EQ(*compact, c.compact) << c.input;
        auto indented = lw::write_indented_json(v);
        ASSERT_TRUE(indented) << c.input;
        EXPECT_EQ(*indented, c.indented) << c.input;
        // what was written reads back to the same value
        EXPECT_EQ(parse(*compact), v) << c.input;
    }
}

TEST(JsonWriter, IndentedValueNestedAtALevel) {
    // The value follows a name already on the line, so its first brace gets no indent. Later lines
    // count from level 1 at two spaces a level: the member "a" has four, the number six, and the
    // closing brace two, in line with "bindings".
    std::string out = "{\n  \"bindings\": ";
    ASSERT_TRUE(lw::append_indented_json(out, parse(R"({"a":[1]})"), 1));
    EXPECT_EQ(out, "{\n  \"bindings\": {\n    \"a\": [\n      1\n    ]\n  }");
}

TEST(JsonWriter, NonFiniteFloatsAreNull) {
    // Built by hand because the reader cannot yield these: it refuses NaN and Infinity as text and
    // 1e400 as out of range.
    Json v = Json::array({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()});
    EXPECT_EQ(lw::write_compact_json(v).value(), "[null,null,null]");
}

TEST(JsonWriter, InvalidUtf8FailsAndLeavesTheOutputAlone) {
    // A byte that never occurs in UTF-8, a sequence cut short and an encoded surrogate. The strict
    // reader would refuse all three, so the values are built directly.
    for (const std::string& bad : {std::string("a\xFF"), std::string("\xC3"), std::string("\xED\xA0\x80")}) {
        // The good member comes first, so the fault is met only after there has been something to
        // write. That gives the check on "keep" below its point: no part of a failed value may
        // stay in the caller's string.
        Json value = Json::object({{"ok", "x"}, {"text", bad}});
        auto r = lw::write_compact_json(value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, lw::ErrorKind::invalid_data);
        EXPECT_EQ(r.error().text, "invalid UTF-8 in JSON string");
        EXPECT_FALSE(lw::write_indented_json(value));

        // Member names must be valid UTF-8 as well as string values.
        Json as_name = Json::object({{bad, 1}});
        EXPECT_FALSE(lw::write_compact_json(as_name));

        std::string out = "keep";
        EXPECT_FALSE(lw::append_compact_json(out, value));
        EXPECT_EQ(out, "keep");
    }
}

TEST(NumberText, Floats) {
    // Plain digits are used from 0.00001 up to below 1e16 and an exponent outside that range, as
    // the rows on either side of each end show: 0.00001 against 1e-6, and 1e15 against 1e16. The
    // texts for NaN and infinity are not JSON, which is why the JSON writer gives null for them.
    struct {
        double value;
        const char* json;  // float_text
    } rows[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {3.0, "3.0"},
        {1500.0, "1500.0"},
        {12.34, "12.34"},
        {0.001234, "0.001234"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {0.00000015, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1.5e16, "1.5e16"},
        {123456789012345.6, "123456789012345.6"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(lw::num::float_text(row.value), row.json);
        // NaN never equals itself, so the comparison below could not hold for it.
        if (std::isfinite(row.value)) {
            // The text reads back as the same double.
            const std::string text = lw::num::float_text(row.value);
            double back = 0;
            const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
            // from_chars stops at the first character it cannot use and still reports success, so
            // the end pointer must be checked to know that the whole text was read.
            EXPECT_TRUE(read.ec == std::errc() && read.ptr == text.data() + text.size()) << text;
            EXPECT_EQ(back, row.value) << text;
        }
    }
}

TEST(NumberText, FixedIntegersAndParsing) {
    EXPECT_EQ(lw::num::fixed_text(2.0, 1), "2.0");
    EXPECT_EQ(lw::num::fixed_text(1.005, 2), "1.00");  // 1.005 is just below the tie
    EXPECT_EQ(lw::num::fixed_text(0.125, 2), "0.12");  // an exact tie goes to even
    // A negative value that rounds to zero keeps its sign.
    EXPECT_EQ(lw::num::fixed_text(-0.04, 1), "-0.0");
    EXPECT_EQ(lw::num::fixed_text(2.5, 0), "2");
    EXPECT_EQ(lw::num::fixed_text(1234.5678, 3), "1234.568");
    // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
    EXPECT_EQ(lw::num::int_text(-9223372036854775807 - 1), "-9223372036854775808");
    EXPECT_EQ(lw::num::uint_text(18446744073709551615u), "18446744073709551615");
    EXPECT_EQ(lw::num::parse_uint("42"), 42u);
    EXPECT_FALSE(lw::num::parse_uint("-1"));
    EXPECT_FALSE(lw::num::parse_uint("+1"));
    EXPECT_FALSE(lw::num::parse_uint("1 "));
    EXPECT_FALSE(lw::num::parse_uint(""));
    // One past the largest 64-bit value is refused, not wrapped to 0.
    EXPECT_FALSE(lw::num::parse_uint("18446744073709551616"));
}

}  // namespace
