// The strict reader: values with their exact number kinds, and every error text with its position.
#include <string>

#include <gtest/gtest.h>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/number_text.hpp"

namespace {

using lw::Json;

// A value as text with every number tagged by its kind (u unsigned, i signed, f float),
// so that 1, -1 and 1.0 can never compare equal by accident.
std::string tagged(const Json& v) {
    // Works down through arrays and objects by calling itself, so a nested number shows its kind
    // too: [1,-1,1.0] becomes [u1,i-1,f1.0]. The kind is the one the reader chose, which is how
    // the table can show that -0 is read as a float, f-0.0, and keeps its sign.
    switch (v.type()) {
        case Json::value_t::number_unsigned: return "u" + lw::num::uint_text(v.get<std::uint64_t>());
        case Json::value_t::number_integer: return "i" + lw::num::int_text(v.get<std::int64_t>());
        case Json::value_t::number_float: return "f" + lw::num::float_text(v.get<double>());
        // An integer too large for 64 bits is held under the binary type, and json_big_integer
        // gives back its digits. A binary value that is no such integer yields a text that matches
        // no row.
        case Json::value_t::binary: return "b" + std::string(lw::json_big_integer(v).value_or("not a number"));
        case Json::value_t::array: {
            std::string s = "[";
            for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + tagged(v[i]);
            return s + "]";
        }
        case Json::value_t::object: {
            std::string s = "{";
            bool first = true;
            for (const auto& [k, m] : v.items()) {
                // Names go through the writer so that quotes and control characters in them come
                // out escaped, and members are joined in the order the object holds them.
                s += (first ? "" : ",") + lw::write_compact_json(Json(k)).value() + ":" + tagged(m);
                first = false;
            }
            return s + "}";
        }
        // Null, booleans and strings have no number kind to mark, so their compact JSON text is
        // enough.
        default: return lw::write_compact_json(v).value();
    }
}

// Puts inner inside the given number of arrays: nested(2, "1") is [[1]]. With an empty inner the
// innermost array is itself the deepest value, so nested(25, "") reaches depth 24 and nested(25,
// "1") reaches 25.
std::string nested(int levels, const std::string& inner) {
    return std::string(static_cast<std::size_t>(levels), '[') + inner + std::string(static_cast<std::size_t>(levels), ']');
}

// A row does not say whether it should succeed. The test compares expected with whichever text the
// reader's result gives, so a value where an error was due, or the reverse, shows up as a
// mismatch.
struct Case {
    std::string text;
    std::string expected;  // tagged value, or the error text with its position
};

const Case cases[] = {
    // literals, strings, containers
    {"null", "null"},
    {" \t\r\ntrue", "true"},
    {"false", "false"},
    {"[]", "[]"},
    {"[ ]", "[]"},
    {"{}", "{}"},
    {"{ }", "{}"},
    {R"({"b":1,"a":[true,null,"x"]})", R"({"b":u1,"a":[true,null,"x"]})"},
    {"[ 1 , 2 ]", "[u1,u2]"},
    {R"({ "k" : { } , "l":[[]] })", R"({"k":{},"l":[[]]})"},
    {R"(["a\"\\\/\b\f\n\r\t"])", R"(["a\"\\/\b\f\n\r\t"])"},
    {R"("\u0041\u00e9\u00E9")", "\"A\xC3\xA9\xC3\xA9\""},
    {R"("\u0000")", R"("\u0000")"},
    {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
    {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
    {"\"\x7F\"", "\"\x7F\""},
    // number kinds
    {"0", "u0"},
    {"18446744073709551615", "u18446744073709551615"},
    // An integer past 64 bits keeps its text.
    {"18446744073709551616", "b18446744073709551616"},
    {"[123456789012345678901234567890]", "[b123456789012345678901234567890]"},
    {"-1", "i-1"},
    {"-9223372036854775808", "i-9223372036854775808"},
    {"-9223372036854775809", "b-9223372036854775809"},
    {"-18446744073709551616", "b-18446744073709551616"},
    {"-0", "f-0.0"},
    {"-0.0", "f-0.0"},
    {"1.0", "f1.0"},
    {"1e2", "f100.0"},
    {"1E+2", "f100.0"},
    {"2.5e-3", "f0.0025"},
    {"1e-400", "f0.0"},
    {"-1e-400", "f-0.0"},
    {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000001",
     "f0.0"},
    {"1.7976931348623157e308", "f1.7976931348623157e308"},
    {"0.1", "f0.1"},
    // depth: the innermost value may have depth 24
    {nested(25, ""), nested(25, "")},
    {nested(24, "1"), nested(24, "u1")},
    {nested(26, ""), "JSON depth exceeds 24 at line 1 column 25"},
    {nested(25, "1"), "JSON depth exceeds 24 at line 1 column 25"},
    {nested(24, "[ \n 1]"), "JSON depth exceeds 24 at line 2 column 1"},
    {nested(24, "{\"a\":1}"), "JSON depth exceeds 24 at line 1 column 29"},
    {nested(24, "{\"a\":{}}"), "JSON depth exceeds 24 at line 1 column 29"},
    // repeated names
    {R"({"a":1,"a":2})", "duplicate JSON key at line 1 column 10"},
    {R"({"a":1,"\u0061" :2})", "duplicate JSON key at line 1 column 16"},
    {R"({"a":1,"a")", "duplicate JSON key at line 1 column 10"},
    {R"([{"a":1},{"a":2}])", R"([{"a":u1},{"a":u2}])"},
    {R"({"a":{"a":1}})", R"({"a":{"a":u1}})"},
    {R"({"a":1,"A":2,"a ":3})", R"({"a":u1,"A":u2,"a ":u3})"},
    // ends of body
    {"   ", "EOF while parsing a value at line 1 column 3"},
    {"", "EOF while parsing a value at line 1 column 0"},
    {"[", "EOF while parsing a list at line 1 column 1"},
    {"[1", "EOF while parsing a list at line 1 column 2"},
    {"[1,", "EOF while parsing a value at line 1 column 3"},
    {"{", "EOF while parsing an object at line 1 column 1"},
    {R"({"a")", "EOF while parsing an object at line 1 column 4"},
    {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
    {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
    {R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
    {R"("abc)", "EOF while parsing a string at line 1 column 4"},
    {R"("a\)", "EOF while parsing a string at line 1 column 3"},
    {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
    {R"("\ud83d)", "EOF while parsing a string at line 1 column 7"},
    {"tru", "EOF while parsing a value at line 1 column 3"},
    {"-", "EOF while parsing a value at line 1 column 1"},
    {"1.", "EOF while parsing a value at line 1 column 2"},
    {"1e", "EOF while parsing a value at line 1 column 2"},
    {"1e-", "EOF while parsing a value at line 1 column 3"},
    // bytes that cannot begin a value
    {"\x0C" "1", "expected value at line 1 column 1"},
    {"\xC2\xA0" "1", "expected value at line 1 column 1"},
    {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    {"+1", "expected value at line 1 column 1"},
    {".5", "expected value at line 1 column 1"},
    {"NaN", "expected value at line 1 column 1"},
    {"Infinity", "expected value at line 1 column 1"},
    {"[1,\n  x]", "expected value at line 2 column 3"},
    {"'a'", "expected value at line 1 column 1"},
    {"nan", "expected ident at line 1 column 2"},
    {"nul1", "expected ident at line 1 column 4"},
    {"True", "expected value at line 1 column 1"},
    {"fals e", "expected ident at line 1 column 5"},
    // separators
    {"[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"[1:2]", "expected `,` or `]` at line 1 column 3"},
    {"[1,]", "trailing comma at line 1 column 4"},
    {"[1, ]", "trailing comma at line 1 column 5"},
    {"[,1]", "expected value at line 1 column 2"},
    {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
    {R"({"a":1,})", "trailing comma at line 1 column 8"},
    {R"({"a" 1})", "expected `:` at line 1 column 6"},
    {"{a:1}", "key must be a string at line 1 column 2"},
    {R"({"a":1, 2:3})", "key must be a string at line 1 column 9"},
    {"{,}", "key must be a string at line 1 column 2"},
    // numbers
    {"01", "invalid number at line 1 column 2"},
    {"-01", "invalid number at line 1 column 3"},
    {"-a", "invalid number at line 1 column 2"},
    {"1.x", "invalid number at line 1 column 3"},
    {"[1.]", "invalid number at line 1 column 4"},
    {"1e+x", "invalid number at line 1 column 4"},
    {"1e400", "number out of range at line 1 column 5"},
    {"-1e400", "number out of range at line 1 column 6"},
    {"1" + std::string(400, '0'), "number out of range at line 1 column 401"},
    {"[1.5e99999999999999999999]", "number out of range at line 1 column 25"},
    // strings
    {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {R"("\x")", "invalid escape at line 1 column 3"},
    {R"("\U0041")", "invalid escape at line 1 column 3"},
    {R"("\u00G1")", "invalid escape at line 1 column 6"},
    {R"("\ud83d")", "unexpected end of hex escape at line 1 column 8"},
    {R"("\ud83dx")", "unexpected end of hex escape at line 1 column 8"},
    {R"("\ud83d\n")", "unexpected end of hex escape at line 1 column 9"},
    {R"("\ud83d\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
    {R"("\ud83d\ud83d")", "lone leading surrogate in hex escape at line 1 column 13"},
    {R"("\ude00")", "lone leading surrogate in hex escape at line 1 column 7"},
    {"\"a\xFF" "b\"", "invalid unicode code point at line 1 column 5"},
    {"\"\xC3\"", "invalid unicode code point at line 1 column 3"},
    {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 4"},
    {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 5"},
    {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 6"},
    {"{\"\xFF\":1}", "invalid unicode code point at line 1 column 4"},
    // an earlier string fault wins over bad UTF-8 met before it
    {"\"\xFF\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"\"\xFF", "EOF while parsing a string at line 1 column 2"},
    {"\"\xFF\\q\"", "invalid escape at line 1 column 4"},
    // positions count bytes, not characters, and restart after each LF
    {"\"\xC3\xA9\" x", "\"\xC3\xA9\""},
    {"[\"\xC3\xA9\" x]", "expected `,` or `]` at line 1 column 7"},
    {"[\n\n1\n,]", "trailing comma at line 4 column 2"},
};

TEST(StrictJsonReader, Table) {
    for (const Case& c : cases) {
        std::size_t pos = 0;
        // This call reads one value and leaves what follows, so a row with text after a complete
        // string still succeeds. The last argument is the depth given to the outermost value, 0
        // here.
        auto r = lw::read_strict_json(c.text, pos, 0);
        if (r) {
            EXPECT_EQ(tagged(*r), c.expected) << "input: " << c.text;
        } else {
            // The kind is the same for syntax, depth, range, repeated name and encoding faults;
            // only the text tells them apart.
            EXPECT_EQ(r.error().kind, lw::ErrorKind::invalid_data);
            EXPECT_EQ(r.error().text, c.expected) << "input: " << c.text;
        }
    }
}

TEST(StrictJsonReader, StopsJustPastTheValueAndHonoursTheStartDepth) {
    std::size_t pos = 0;
    auto r = lw::read_strict_json("  {\"a\":[1]}  x", pos, 0);
    ASSERT_TRUE(r);
    // Two leading spaces and the nine bytes of the object make 11. The spaces after the closing
    // brace are not taken, so a caller that wants nothing more in the text must look at the rest
    // itself.
    EXPECT_EQ(pos, 11u);

    // Reading starts at the given offset, so the x at 0, which could not begin a value, is not
    // looked at. The array fills offsets 2 to 4 and leaves pos at 5.
    pos = 2;
    r = lw::read_strict_json("x [1] y", pos, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(pos, 5u);

    pos = 0;
    // From start depth 22 the outer array is at 22, the inner at 23 and the number at 24, the last
    // depth allowed.
    r = lw::read_strict_json("[[1]]", pos, 22);
    EXPECT_TRUE(r);
    pos = 0;
    // One deeper at the start puts the number at 25. Both brackets have been taken by then, which
    // gives column 2.
    r = lw::read_strict_json("[[1]]", pos, 23);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "JSON depth exceeds 24 at line 1 column 2");
}

TEST(StrictJsonReader, KeepsMemberOrderAndStringsWithNul) {
    auto r = lw::read_json_body(R"({"z":1,"a":2,"m":"x\u0000y"})");
    ASSERT_TRUE(r);
    std::string order;
    for (const auto& [k, v] : r->items()) order += k;
    // Members come back in the order they were written; a sorted object would give "amz" here.
    EXPECT_EQ(order, "zam");
    // The explicit length keeps the NUL and the y after it; built from the plain literal, the
    // expected string would end at the x.
    EXPECT_EQ((*r)["m"].get<std::string>(), std::string("x\0y", 3));
}

// Uses enough members to cover an object of real size, where the repeat lies far from the first
// use of the name.
TEST(StrictJsonReader, ManyMembersAreCheckedForRepeatsByName) {
    std::string text = "{";
    // The closing brace is left off so that the same text can be closed as it is, given one more
    // member, or placed twice in an array.
    for (int i = 0; i < 3000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    auto ok = lw::read_json_body(text + "}");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), 3000u);
    EXPECT_EQ((*ok)["k2999"].get<std::uint64_t>(), 2999u);

    const std::string repeated = text + ",\"k1234\":0}";
    auto bad = lw::read_json_body(repeated);
    ASSERT_FALSE(bad);
    // The text ends in a colon, a zero and a brace, so size minus 3 is the offset of the colon.
    // That is where the reader stands when it reports a repeat: the 13 bytes of {"a":1,"a":2} give
    // column 10, as in the table.
    EXPECT_EQ(bad.error().text, "duplicate JSON key" + lw::json_position_suffix(repeated, repeated.size() - 3));

    // the same names in sibling objects are no repeat
    std::string two = "[" + text + "}," + text + "}]";
    EXPECT_TRUE(lw::read_json_body(two));
}

// Unlike read_strict_json, read_json_body must account for the whole text. The error points at the
// first byte after the value that is not JSON white space; a form feed is not, so it is refused at
// column 3. In "1.5x" the number ends cleanly before the x, which makes the x trailing text and
// not an invalid number.
TEST(StrictJsonReader, BodyAllowsOnlyWhitespaceAfterTheValue) {
    struct {
        const char* text;
        // Null marks a body that must be accepted.
        const char* error;
    } rows[] = {
        {"{} \r\n\t", nullptr},
        {"{} x", "trailing characters at line 1 column 4"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"[]\n\n]", "trailing characters at line 3 column 1"},
        {"{}\x0C", "trailing characters at line 1 column 3"},
        {"1.5x", "trailing characters at line 1 column 4"},
    };
    for (const auto& row : rows) {
        auto r = lw::read_json_body(row.text);
        if (row.error == nullptr) {
            EXPECT_TRUE(r) << row.text;
        } else {
            ASSERT_FALSE(r) << row.text;
            EXPECT_EQ(r.error().text, row.error);
        }
    }
}

// Seeds are u32: the ends are kept, one past either end, floats and strings are not.
TEST(JsonNumbers, U32KeepsOnlyWholeNumbersInRange) {
    // The bounds are 0 and 4294967295, which is 2^32 - 1. The kind decides as well as the value:
    // 7.0 is a whole number but is read as a float, so it gives nothing.
    const struct {
        const char* text;
        std::optional<std::uint32_t> u32;
    } rows[] = {
        {"0", 0u},           {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
        {"-1", std::nullopt}, {"7.0", std::nullopt},       {"\"7\"", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& row : rows) {
        auto value = lw::read_json_body(row.text);
        // Every row is valid JSON, so a missing result below comes from json_u32 and not from the
        // reader.
        ASSERT_TRUE(value) << row.text;
        // Comparing the optionals whole catches a wrong number, a value that should have been
        // refused and a refusal that should not have happened.
        EXPECT_EQ(lw::json_u32(*value), row.u32) << row.text;
    }
}

}  // namespace
