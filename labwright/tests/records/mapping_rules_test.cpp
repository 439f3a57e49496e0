// The common reading rules, shown on small records and on the member-type readers directly.
#include <cstdint>
#include <limits>

#include "record_cases.hpp"
#include "records/mapping.hpp"
#include "records/messages.hpp"

namespace lw {
namespace {

using testing::Case;
using testing::parse_json;
using testing::run_cases;

// The five values differ from each other, so a reader that mixed up two members would not produce
// this record.
const Workspace ws{"c", "s", "e", "sc", "a"};

TEST(RecordMapping, WorkspaceForms) {
    run_cases<Workspace>(workspace_from_json, {
        {R"({"context_id":"c","source_hash":"s","environment_hash":"e","source_scope":"sc","assurance":"a"})", ws},
        // any member order, other names skipped whatever they hold
        {R"({"assurance":"a","x":null,"source_scope":"sc","deep":[[[{"a":[1]}]]],"environment_hash":"e","source_hash":"s","context_id":"c","n":{"k":1}})", ws},
        {R"(["c","s","e","sc","a"])", ws},
        {R"({"context_id":"","source_hash":"","environment_hash":"","source_scope":"","assurance":""})", Workspace{}},
        {"null", "invalid type: null, expected struct Workspace"},
        {"5", "invalid type: integer `5`, expected struct Workspace"},
        {"false", "invalid type: boolean `false`, expected struct Workspace"},
        {R"("ws")", "invalid type: string \"ws\", expected struct Workspace"},
        {"1.5", "invalid type: floating point `1.5`, expected struct Workspace"},
        {"{}", "missing field `context_id`"},
        {R"({"assurance":"a"})", "missing field `context_id`"},
        // an unfit value wins over absent members
        {R"({"context_id":5})", "invalid type: integer `5`, expected a string"},
        // the first unfit value in the text's order is reported, whatever the member order
        {R"({"assurance":true,"context_id":5})", "invalid type: boolean `true`, expected a string"},
        {R"({"context_id":"c","source_hash":"s","environment_hash":"e","source_scope":[],"assurance":{}})", "invalid type: sequence, expected a string"},
        // names match byte for byte only
        {R"({"Context_id":"c","source_hash":"s","environment_hash":"e","source_scope":"sc","assurance":"a"})", "missing field `context_id`"},
        {R"({"context_id ":"c","source_hash":"s","environment_hash":"e","source_scope":"sc","assurance":"a"})", "missing field `context_id`"},
        {R"({"contextId":"c","source_hash":"s","environment_hash":"e","source_scope":"sc","assurance":"a"})", "missing field `context_id`"},
        {R"({"context_id":"c","source_hash":"s","environment_hash":"e","source_scope":"sc"})", "missing field `assurance`"},
        // array form
        {R"(["c","s","e","sc"])", "invalid length 4, expected struct Workspace with 5 elements"},
        {"[]", "invalid length 0, expected struct Workspace with 5 elements"},
        {R"(["c","s","e","sc","a",{"anything":1}])", "invalid length 6, expected fewer elements in array"},
        {R"(["c",1,"e","sc","a"])", "invalid type: integer `1`, expected a string"},
        {R"(["c","s","e","sc",null])", "invalid type: null, expected a string"},
    });
}

TEST(RecordMapping, TextOfStringsFound) {
    run_cases<SceneClock>(scene_clock_from_json, {
        {R"({"present":"line\nfeed","regressions":0,"unreliable":false})", "invalid type: string \"line\\nfeed\", expected a boolean"},
        {R"({"present":"q\"b\\t\tr\rz\u0000e\u001bx'é\u0301","regressions":0,"unreliable":false})",
         "invalid type: string \"q\\\"b\\\\t\\tr\\rz\\0e\\u{1b}x'é\\u{301}\", expected a boolean"},
    });
}

// Reads one JSON text as T without a record around it and compares the value. T needs only ==,
// since the comparison is made inside EXPECT_TRUE.
template <class T>
void expect_read(const std::string& text, const T& want) {
    // Adds the input text to a failure message, as the failing line inside this helper is the same
    // for all calls.
    SCOPED_TRACE(text);
    auto r = mapping::read_json_as<T>(parse_json(text));
    // A failed ASSERT leaves only this helper, so value() is not touched on an error and the
    // calling test goes on with its next line.
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_TRUE(r.value() == want);
}

// The counterpart for refused input. It checks the error kind as well as the full text, so a
// change in the wording of a message shows up here.
template <class T>
void expect_fault(const std::string& text, const std::string& message) {
    SCOPED_TRACE(text);
    auto r = mapping::read_json_as<T>(parse_json(text));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ErrorKind::invalid_data);
    EXPECT_EQ(r.error().text, message);
}

// Bytes that form no valid character are shown one by one, never decoded as something else.
TEST(RecordMapping, QuotedStringsEscapeBadBytes) {
    // A bad byte is written as 0xdc00 plus its value: 0xff gives dcff. That range holds
    // surrogates, which valid UTF-8 cannot encode, so such an escape cannot be mistaken for a
    // character that was really in the string.
    EXPECT_EQ(mapping::quote_found_string("a\xff"), "\"a\\u{dcff}\"");
    EXPECT_EQ(mapping::quote_found_string("\xc0\x80"), "\"\\u{dcc0}\\u{dc80}\"");       // overlong NUL
    // The three bytes follow the UTF-8 bit pattern but encode U+D800, which is not a character, so
    // each byte is shown separately.
    EXPECT_EQ(mapping::quote_found_string("\xed\xa0\x80"), "\"\\u{dced}\\u{dca0}\\u{dc80}\"");  // surrogate
    EXPECT_EQ(mapping::quote_found_string("\xe2\x82"), "\"\\u{dce2}\\u{dc82}\"");       // cut short
}

// A number of the wrong kind is an invalid type, and an integer outside the range is an invalid
// value. So -1 and 1.0 are both refused for u64, but with different openings.
TEST(RecordMapping, UnsignedIntegers) {
    expect_read<std::uint64_t>("0", 0);
    expect_read<std::uint64_t>("18446744073709551615", std::numeric_limits<std::uint64_t>::max());
    expect_fault<std::uint64_t>("-1", "invalid value: integer `-1`, expected u64");
    expect_fault<std::uint64_t>("1.0", "invalid type: floating point `1.0`, expected u64");
    // A whole number, but its exponent makes it floating point. The message shows 1e16 because
    // that is where the printed form changes to an exponent.
    expect_fault<std::uint64_t>("1e16", "invalid type: floating point `1e16`, expected u64");
    expect_fault<std::uint64_t>(R"("5")", "invalid type: string \"5\", expected u64");
    expect_fault<std::uint64_t>(R"("abc")", "invalid type: string \"abc\", expected u64");
    expect_fault<std::uint64_t>("true", "invalid type: boolean `true`, expected u64");
    // An integer past 64 bits is refused as the integer it is, beyond the bound named.
    expect_fault<std::uint64_t>("18446744073709551616", "invalid value: integer `18446744073709551616`, expected u64");
    // One below the smallest signed 64-bit value. A double would round it to end in 808, so the
    // exact digits in the message show that the number was not passed through one.
    expect_fault<std::uint64_t>("-9223372036854775809", "invalid value: integer `-9223372036854775809`, expected u64");
    expect_fault<std::uint32_t>("123456789012345678901234567890",
                                "invalid value: integer `123456789012345678901234567890`, expected u32");
    expect_read<std::uint8_t>("255", 255);
    // The first value past a u8. It must be refused, as a plain narrowing cast would turn 256 into
    // 0.
    expect_fault<std::uint8_t>("256", "invalid value: integer `256`, expected u8");
    expect_fault<std::uint8_t>("2.5", "invalid type: floating point `2.5`, expected u8");
    expect_read<std::uint32_t>("4294967295", 4294967295u);
    expect_fault<std::uint32_t>("4294967296", "invalid value: integer `4294967296`, expected u32");
    expect_fault<std::uint32_t>("-1", "invalid value: integer `-1`, expected u32");
    expect_fault<std::uint32_t>("1.5", "invalid type: floating point `1.5`, expected u32");
    // This fits a signed 64-bit integer, so it is the range of the u32 that refuses it.
    expect_fault<std::uint32_t>("-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected u32");
}

TEST(RecordMapping, Floats) {
    expect_read<double>("12", 12.0);
    expect_read<double>("-3", -3.0);
    // Doubles just below 2^64 are 2048 apart, so 2^64-1 rounds up to 2^64. The next case, 2^64+1,
    // rounds down to the same double. Integers too long for 64 bits are accepted here, though the
    // unsigned readers refuse them.
    expect_read<double>("18446744073709551615", 18446744073709551616.0);
    expect_read<double>("18446744073709551617", 18446744073709551616.0);
    expect_read<double>("-9223372036854775809", -9223372036854775808.0);
    expect_read<double>("0.25", 0.25);
    expect_fault<double>("true", "invalid type: boolean `true`, expected f64");
    expect_fault<double>(R"("12")", "invalid type: string \"12\", expected f64");
    expect_fault<double>("null", "invalid type: null, expected f64");
}

TEST(RecordMapping, ListsAndOptionals) {
    using Texts = std::vector<std::string>;
    expect_read<Texts>("[]", Texts{});
    expect_read<Texts>(R"(["a","b"])", Texts{"a", "b"});
    expect_fault<Texts>("null", "invalid type: null, expected a sequence");
    expect_fault<Texts>(R"({"a":1})", "invalid type: map, expected a sequence");
    // Reading stops at the first unfit element: the message is about 7, and the boolean after it
    // is not mentioned.
    expect_fault<Texts>(R"(["a","b",7,true])", "invalid type: integer `7`, expected a string");
    // Null is the only text here that gives an empty optional. An empty string is a value, and a
    // value of another type gets the message of the inner type, with no hint that null would do.
    expect_read<std::optional<std::string>>("null", std::nullopt);
    expect_read<std::optional<std::string>>(R"("")", std::string());
    expect_fault<std::optional<std::string>>("0", "invalid type: integer `0`, expected a string");
    // a defaulting list still refuses null
    SceneFrame bare;
    bare.scene_id = "s";
    bare.t_s = 1.0;
    // `reasons` may be absent and then is an empty list, but null does not stand for that default.
    run_cases<SceneFrame>(scene_frame_from_json, {
        {R"({"scene_id":"s","t_s":1,"reasons":null})", "invalid type: null, expected a sequence"},
        {R"({"scene_id":"s","t_s":1})", bare},
    });
}

TEST(RecordMapping, AnyValue) {
    // For a member that takes any JSON, null is a value like the others.
    expect_read<Json>("null", Json(nullptr));
    Json nested = parse_json(R"({"b":1,"a":[1.0,-2,"x"]})");
    auto r = mapping::read_json_as<Json>(parse_json(R"({"b":1,"a":[1.0,-2,"x"]})"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), nested);
    // "b" comes first in the text; a container that sorted its keys would give "a" here.
    EXPECT_EQ(r.value().begin().key(), "b");  // member order kept
    // The kinds are checked one by one because nlohmann JSON compares numbers by value, so 1.0 and
    // 1 count as equal and the comparison above would not notice a changed kind.
    EXPECT_TRUE(r.value()["a"][0].is_number_float());
    EXPECT_TRUE(r.value()["a"][1].is_number_integer());
    EXPECT_TRUE(r.value()["b"].is_number_unsigned());
}

// A point is an array of exactly two numbers, and integers widen to doubles. Unlike the records it
// has no object form.
TEST(RecordMapping, Points) {
    expect_read<Point>("[3, 4]", Point{3.0, 4.0});
    expect_read<Point>("[-1.5, 1e2]", Point{-1.5, 100.0});
    expect_fault<Point>("[]", "invalid length 0, expected an array of length 2");
    expect_fault<Point>("[3]", "invalid length 1, expected an array of length 2");
    // The first element is read before the missing second one is noticed, so this is a type fault,
    // while [3] is a length fault.
    expect_fault<Point>("[null]", "invalid type: null, expected f64");
    expect_fault<Point>("[3, null]", "invalid type: null, expected f64");
    expect_fault<Point>(R"(["3"])", "invalid type: string \"3\", expected f64");
    expect_fault<Point>("[3, 4, 5]", "invalid length 3, expected fewer elements in array");
    // Elements past the second are counted but not read: the string and the object only raise the
    // length to 4.
    expect_fault<Point>(R"([3, 4, "not looked at", {}])", "invalid length 4, expected fewer elements in array");
    expect_fault<Point>(R"({"x":3,"y":4})", "invalid type: map, expected an array of length 2");
    expect_fault<Point>("7", "invalid type: integer `7`, expected an array of length 2");
}

TEST(RecordMapping, ValueTexts) {
    using namespace mapping;
    // Pairs a double with the text expected between the backquotes of the message.
    struct F {
        double value;
        const char* text;
    };
    // The plain form keeps at least one decimal, so 3 is shown as 3.0, and minus zero keeps its
    // sign. The rows on either side of each change fix the limits: 1e15 is plain and 1e16 has an
    // exponent; 0.00001 is plain and 0.000001 is 1e-6.
    const F floats[] = {
        {0.0, "0.0"}, {-0.0, "-0.0"}, {3.0, "3.0"}, {1500.0, "1500.0"}, {1e15, "1000000000000000.0"},
        {1e16, "1e16"}, {12.34, "12.34"}, {0.001234, "0.001234"}, {0.00001, "0.00001"}, {0.000001, "1e-6"},
        {0.00000015, "1.5e-7"}, {-2.5, "-2.5"}, {1.5e300, "1.5e300"},
    };
    for (const auto& f : floats) EXPECT_EQ(found_float(f.value), std::string("floating point `") + f.text + "`");
    EXPECT_EQ(found_integer(std::int64_t{-1}), "integer `-1`");
    // The unsigned overload is needed for this value, as the same bits taken as signed would be
    // shown as -1.
    EXPECT_EQ(found_integer(std::uint64_t{18446744073709551615u}), "integer `18446744073709551615`");
    EXPECT_EQ(found_boolean(true), "boolean `true`");
    // The delete character is escaped although it is ASCII; the apostrophe is not.
    EXPECT_EQ(quote_found_string("it's \x7f"), "\"it's \\u{7f}\"");
    EXPECT_EQ(quote_found_string("a/b\xe2\x80\x8b"), "\"a/b\\u{200b}\"");
    // Spaces other than the ordinary one are escaped, since they would look like a plain space or
    // a line break in a message. The next check shows that visible characters outside ASCII stay
    // as they are.
    EXPECT_EQ(quote_found_string("nb\xc2\xa0sp\xe2\x80\x83\xe2\x80\xa8"), "\"nb\\u{a0}sp\\u{2003}\\u{2028}\"");
    EXPECT_EQ(quote_found_string("\xf0\x9f\x99\x82 \xe4\xb8\xad"), "\"\xf0\x9f\x99\x82 \xe4\xb8\xad\"");
    // This is the phrase that follows "expected" when an array is too short for its record. The
    // count comes from the caller, here the 19 members of a diagnostic summary.
    EXPECT_EQ(record_array_text("DiagnosticSummary", 19), "struct DiagnosticSummary with 19 elements");
}

}  // namespace
}  // namespace lw
