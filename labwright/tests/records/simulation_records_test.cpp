// Simulation plan and approval records, and the plan text.
#include "record_cases.hpp"

namespace lw {
namespace {

using testing::changed;
using testing::expect_words;
using testing::parse_json;
using testing::run_cases;
using testing::with;
using testing::without;

// Checks simulation plans and approvals from reading to use: JSON is read into records, plan
// predicates decide what a record allows, and `write_plan_json` turns a plan back into text.
// Reading cases compare whole records or exact error texts, and words are checked for both kept
// text and value. The helper here builds a plan that has a reference and no blockers, and the rule
// and text tests change copies of it, so their results depend on its members staying as they are.
SimulationPlan frozen_plan() {
    SimulationPlan p;
    p.candidate_id = "c1";
    p.status = "frozen";
    p.plan_ref = "pr";
    p.assurance = "a";
    return p;
}

// In an object, `prepare_job_id`, `plan_ref` and `bindings` may be absent; the array form needs
// all seven places, with null for the unset ones.
TEST(SimulationRecords, Plan) {
    const std::string minimal = R"({"candidate_id":"c1","status":"unprepared","blockers":[],"assurance":"a"})";
    SimulationPlan bare;
    bare.candidate_id = "c1";
    bare.status = "unprepared";
    bare.assurance = "a";
    // Copies `bare` and sets what the seven-element array adds; `prepare_job_id` stays unset
    // because its place there is null.
    SimulationPlan full = bare;
    full.status = "frozen";
    full.blockers = {"x", "y"};
    full.plan_ref = "pr";
    full.bindings = Json::object({{"k", "v"}});
    // Gives the expected record for a `bindings` value kept as it came. Null is not among its
    // uses, because a null `bindings` reads as unset and so equals `bare`.
    auto bound = [&](Json v) { return changed(bare, [&](SimulationPlan& p) { p.bindings = std::move(v); }); };
    // When several members are missing, the error names one: without `status` and `assurance` it
    // is `status`, the earlier in member order. Empty is kept apart from unset: a `plan_ref` of
    // `""` stays an empty string, and `bindings` of 0, false, `""`, `[]` or `{}` stay values.
    // `blockers` has no default, so leaving it out is an error, and so is null.
    run_cases<SimulationPlan>(simulation_plan_from_json, {
        {minimal, bare},
        {R"(["c1","frozen",["x","y"],null,"pr",{"k":"v"},"a"])", full},
        {R"(["c1","frozen",["x","y"],null,"pr",{"k":"v"}])", "invalid length 6, expected struct SimulationPlan with 7 elements"},
        {R"(["c1","frozen",["x","y"]])", "invalid length 3, expected struct SimulationPlan with 7 elements"},
        {R"(["c1","frozen",["x","y"],null,"pr",{"k":"v"},"a",null])", "invalid length 8, expected fewer elements in array"},
        {without(minimal, {"blockers"}), "missing field `blockers`"},
        {without(minimal, {"status", "assurance"}), "missing field `status`"},
        {with(minimal, "blockers", "null"), "invalid type: null, expected a sequence"},
        {with(minimal, "blockers", "[1]"), "invalid type: integer `1`, expected a string"},
        {with(minimal, "prepare_job_id", "null"), bare},
        {with(minimal, "prepare_job_id", "5"), "invalid type: integer `5`, expected a string"},
        {with(minimal, "plan_ref", R"("")"), changed(bare, [](SimulationPlan& p) { p.plan_ref = ""; })},
        {with(minimal, "plan_ref", "false"), "invalid type: boolean `false`, expected a string"},
        {with(minimal, "bindings", "null"), bare},
        {with(minimal, "bindings", "0"), bound(Json(0u))},
        {with(minimal, "bindings", "false"), bound(Json(false))},
        {with(minimal, "bindings", R"("")"), bound(Json(""))},
        {with(minimal, "bindings", "[]"), bound(Json::array())},
        {with(minimal, "bindings", "{}"), bound(Json::object())},
        {"null", "invalid type: null, expected struct SimulationPlan"},
    });
}

// The plan words are matched exactly; a blocker or a missing reference stops an action, a
// blocker a preparation.
TEST(SimulationRecords, PlanStatusRules) {
    // The first three members shape the plan, the last three are the expected answers.
    // `frozen_word` looks at the status alone, so it stays true for a frozen plan that is blocked
    // or has no reference, while `actions` is then false.
    struct Case {
        const char* status;
        bool blocked;
        bool has_ref;
        bool frozen_word, actions, preparation;
    };
    for (const Case& c : std::vector<Case>{
             {"frozen", false, true, true, true, false},
             {"frozen", true, true, true, false, false},
             {"frozen", false, false, true, false, false},
             {"Frozen", false, true, false, false, false},
             {"unprepared", false, false, false, false, true},
             {"preparing", false, true, false, false, true},
             {"preparing", true, false, false, false, false},
             {"prepared", false, true, false, false, false},
         }) {
        // The helper's plan would pass as frozen, so each row replaces the status and then only
        // adds a blocker or takes the reference away.
        SimulationPlan p = frozen_plan();
        p.status = c.status;
        if (c.blocked) p.blockers = {"world missing"};
        if (!c.has_ref) p.plan_ref.reset();
        SCOPED_TRACE(std::string(c.status) + (c.blocked ? " blocked" : "") + (c.has_ref ? "" : " no ref"));
        EXPECT_EQ(plan_status_frozen(p), c.frozen_word);
        // Qualified to name the predicate that takes a plan, not this file's helper of the same
        // name, which takes no arguments.
        EXPECT_EQ(lw::frozen_plan(p), c.actions);
        // The reference plays no part here: `unprepared` without one and `preparing` with one are
        // both preparable, and a blocker turns the latter down.
        EXPECT_EQ(preparable_plan(p), c.preparation);
    }
}

// The plan's status and the approval's action are read into our values as they enter, byte
// for byte.
TEST(SimulationRecords, WordsReadAsTheyEnter) {
    // Text is not trimmed or folded: `frozen ` with its trailing space is kept whole and names no
    // value, yet the plan still reads.
    expect_words<SimulationPlan, PlanStatus>(
        simulation_plan_from_json, R"({"candidate_id":"c1","status":"unprepared","blockers":[],"assurance":"a"})",
        "status", &SimulationPlan::status,
        {{"unprepared", PlanStatus::Unprepared},
         {"preparing", PlanStatus::Preparing},
         {"frozen", PlanStatus::Frozen},
         {"Frozen", std::nullopt},
         {"frozen ", std::nullopt},
         {"", std::nullopt}});
    // `simulation_prepare` is not an approval action, so it is kept as text without a value. The
    // base text has no `canonical_job_id`, which an approval may lack.
    expect_words<SimulationApproval, SimulationAction>(
        simulation_approval_from_json,
        R"({"approval_ref":"sa","candidate_id":"c1","plan_ref":"pr","action":"canonical_gate",)"
        R"("expires_at":null,"grant_available":true,"state":"granted"})",
        "action", &SimulationApproval::action,
        {{"canonical_gate", SimulationAction::CanonicalGate},
         {"paired_simulation", SimulationAction::PairedSimulation},
         {"Paired_simulation", std::nullopt},
         {"simulation_prepare", std::nullopt}});
}

// Separates a member that may be absent from one that may only be null: `canonical_job_id` can be
// left out, but `expires_at` has to be present even when it is null.
TEST(SimulationRecords, Approval) {
    const std::string text =
        R"({"approval_ref":"sa","candidate_id":"c1","plan_ref":"pr","action":"paired_simulation","canonical_job_id":"j1",)"
        R"("expires_at":null,"grant_available":true,"state":"granted"})";
    // `expires_at` is not set, since the null in the text reads into its default.
    SimulationApproval want;
    want.approval_ref = "sa";
    want.candidate_id = "c1";
    want.plan_ref = "pr";
    want.action = "paired_simulation";
    want.canonical_job_id = "j1";
    want.grant_available = true;
    want.state = "granted";
    // The one expected record for three inputs: the member absent, the member null, and a null in
    // its array place.
    const SimulationApproval unpaired = changed(want, [](SimulationApproval& a) { a.canonical_job_id.reset(); });
    // `grant_available` takes only a JSON boolean; the string `"true"`, the number 1 and null are
    // all refused. A non-null `expires_at` is kept as the JSON value it came as, here the number
    // 17. An empty array reports length 0 against the eight places.
    run_cases<SimulationApproval>(simulation_approval_from_json, {
        {text, want},
        {R"(["sa","c1","pr","paired_simulation",null,null,true,"granted"])", unpaired},
        {R"(["sa","c1","pr","paired_simulation",null,null,true])", "invalid length 7, expected struct SimulationApproval with 8 elements"},
        {without(text, {"canonical_job_id"}), unpaired},
        {with(text, "canonical_job_id", "null"), unpaired},
        {with(text, "canonical_job_id", "1"), "invalid type: integer `1`, expected a string"},
        {without(text, {"expires_at"}), "missing field `expires_at`"},
        {with(text, "expires_at", "17"), changed(want, [](SimulationApproval& a) { a.expires_at = Json(17u); })},
        {with(text, "grant_available", R"("true")"), "invalid type: string \"true\", expected a boolean"},
        {with(text, "grant_available", "1"), "invalid type: integer `1`, expected a boolean"},
        {with(text, "grant_available", "null"), "invalid type: null, expected a boolean"},
        {"[]", "invalid length 0, expected struct SimulationApproval with 8 elements"},
        {"true", "invalid type: boolean `true`, expected struct SimulationApproval"},
    });
}

// Fixes the layout byte for byte: two-space indent, members in record order, unset members written
// as null, an empty list on one line, and no newline after the closing brace.
TEST(SimulationRecords, PlanTextWithoutBlockers) {
    auto text = write_plan_json(frozen_plan());
    ASSERT_TRUE(text.ok()) << text.error().text;
    EXPECT_EQ(text.value(),
              "{\n"
              "  \"candidate_id\": \"c1\",\n"
              "  \"status\": \"frozen\",\n"
              "  \"blockers\": [],\n"
              "  \"prepare_job_id\": null,\n"
              "  \"plan_ref\": \"pr\",\n"
              "  \"bindings\": null,\n"
              "  \"assurance\": \"a\"\n"
              "}");
}

TEST(SimulationRecords, PlanTextWithBlockersAndBindings) {
    SimulationPlan plan = frozen_plan();
    // The control character comes last because a C++ hex escape takes in any hex digits that
    // follow it. In the output the quote, the tab and this character are escaped, while `é` and
    // `/` are written as they are.
    plan.blockers = {"quote\" tab\t ctl\x01", "é/ok"};
    plan.prepare_job_id = "j9";
    plan.plan_ref.reset();
    // `z` stands before `a` so that sorting the members would show: the expected text keeps the
    // order of arrival. The nested array and object check deeper indents, and `{}` and `[]` check
    // that empty containers stay on one line.
    plan.bindings = parse_json(R"({"z":1,"a":[true,{"k":1.5}],"e":{},"l":[]})");
    auto text = write_plan_json(plan);
    ASSERT_TRUE(text.ok()) << text.error().text;
    EXPECT_EQ(text.value(),
              "{\n"
              "  \"candidate_id\": \"c1\",\n"
              "  \"status\": \"frozen\",\n"
              "  \"blockers\": [\n"
              "    \"quote\\\" tab\\t ctl\\u0001\",\n"
              "    \"é/ok\"\n"
              "  ],\n"
              "  \"prepare_job_id\": \"j9\",\n"
              "  \"plan_ref\": null,\n"
              "  \"bindings\": {\n"
              "    \"z\": 1,\n"
              "    \"a\": [\n"
              "      true,\n"
              "      {\n"
              "        \"k\": 1.5\n"
              "      }\n"
              "    ],\n"
              "    \"e\": {},\n"
              "    \"l\": []\n"
              "  },\n"
              "  \"assurance\": \"a\"\n"
              "}");
}

// Guards against treating an empty or zero value as unset: only unset `bindings` may be written as
// null, so each of these values must appear as itself.
TEST(SimulationRecords, PlanTextKeepsFalsyBindings) {
    for (const char* value : {"0", "false", "\"\"", "[]", "{}"}) {
        SimulationPlan plan = frozen_plan();
        plan.bindings = parse_json(value);
        auto text = write_plan_json(plan);
        ASSERT_TRUE(text.ok());
        // The search includes the comma and newline after the value, so `0` cannot match the start
        // of a longer number, nor an opening bracket pass for an empty container. The comma is
        // there because `assurance` follows.
        EXPECT_NE(text.value().find(std::string("\"bindings\": ") + value + ",\n"), std::string::npos) << text.value();
    }
}

}  // namespace
}  // namespace lw
