// The words of a job result, read from its JSON where a decision is made of them.
#include <optional>
#include <string>

#include "record_cases.hpp"
#include "records/check_names.hpp"
#include "records/result_words.hpp"

namespace lw {
namespace {

using testing::parse_json;

// A word is read only from a member that is a JSON string, and keeps its text as it came; its
// value is ours only for the exact word.
TEST(ResultWords, ReadFromAStringMemberAsItCame) {
    struct Case {
        const char* result;
        std::optional<std::string> text;  // none: no word
        std::optional<Outcome> value;
    };
    const Case cases[] = {
        {R"({"outcome":"pass"})", "pass", Outcome::Pass},
        {R"({"outcome":"inconclusive"})", "inconclusive", Outcome::Inconclusive},
        {R"({"outcome":"PASS"})", "PASS", std::nullopt},
        {R"({"outcome":"pass "})", "pass ", std::nullopt},
        {R"({"outcome":""})", "", std::nullopt},
        {R"({"outcome":true})", std::nullopt, std::nullopt},
        {R"({"outcome":null})", std::nullopt, std::nullopt},
        {R"({"outcome":["pass"]})", std::nullopt, std::nullopt},
        {R"({"result":"pass"})", std::nullopt, std::nullopt},
        {R"(["pass"])", std::nullopt, std::nullopt},
        {R"("pass")", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        const Json result = parse_json(c.result);
        const std::optional<ServiceWord<Outcome>> word = result_word<Outcome>(result, "outcome");
        ASSERT_EQ(word.has_value(), c.text.has_value());
        if (word) {
            EXPECT_EQ(word->text(), *c.text);
        }
        EXPECT_EQ(result_value<Outcome>(result, "outcome"), c.value);
    }
}

// The words the system decides on, each by its exact text.
TEST(ResultWords, EachWordNamesItsValue) {
    const Json result = parse_json(
        R"({"check":"focused_check","outcome":"failed","mutation":"applied","behavioral_result":"not_run"})");
    EXPECT_EQ(result_check(result), Check::FocusedCheck);
    EXPECT_EQ(result_value<Outcome>(result, "outcome"), Outcome::Failed);
    EXPECT_EQ(result_value<Mutation>(result, "mutation"), Mutation::Applied);
    EXPECT_EQ(result_value<Behavior>(result, "behavioral_result"), Behavior::NotRun);
    EXPECT_EQ(result_value<Mutation>(parse_json(R"({"mutation":"reverted"})"), "mutation"), std::nullopt);
    EXPECT_EQ(result_value<Behavior>(parse_json(R"({"behavioral_result":"not run"})"), "behavioral_result"), std::nullopt);
}

}  // namespace
}  // namespace lw
