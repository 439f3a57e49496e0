// Workspace, job and event records and the job states.
#include "record_cases.hpp"


namespace lw {
namespace {

using testing::Case;
using testing::changed;
using testing::job_states_expected;
using testing::run_cases;
using testing::with;
using testing::without;

// This text and base_job() describe the same record, member for member. Change them together,
// because the cases below edit one and compare it with an edited copy of the other.
const std::string job_text =
    R"({"id":"j7","context_id":"slice","operation":"canonical_gate","source_hash":"s","environment_hash":"e",)"
    R"("state":"running","result":{"ok":true},"execution_backend":"local","ownership_state":"owned","can_cancel":true})";

Job base_job() {
    Job j;
    j.id = "j7";
    j.context_id = "slice";
    j.operation = "canonical_gate";
    j.source_hash = "s";
    j.environment_hash = "e";
    j.state = JobState::Running;
    j.result = Json::object({{"ok", true}});
    j.execution_backend = "local";
    j.ownership_state = "owned";
    j.can_cancel = true;
    return j;
}

TEST(JobRecords, Job) {
    const Job job = base_job();
    // An empty optional stands for a job without a result, while Json(false) or Json("") is a
    // result that is present. The cases depend on keeping these apart.
    auto with_result = [&](std::optional<Json> v) { return changed(job, [&](Job& j) { j.result = std::move(v); }); };
    auto in_state = [&](JobState s) { return changed(job, [&](Job& j) { j.state = s; }); };
    // The refused word is put into the message exactly as it came, so an empty word leaves two
    // backquotes side by side and a trailing space stays visible.
    auto unknown_of = [&](const std::string& name) { return "unknown variant `" + name + "`, expected " + job_states_expected; };
    // An object may leave `result` out, but an array must hold all ten places and write null
    // there. When several members are missing, the first in record order is named: without `id`
    // and `can_cancel` the message is about `id`. A state is a word, or an object with exactly one
    // member whose name is the word and whose value is null. For {"running":0} the name fits and
    // the value is refused; for {"done":null} the name is refused.
    run_cases<Job>(job_from_json, {
        {job_text, job},
        {R"(["j7","slice","canonical_gate","s","e","running",{"ok":true},"local","owned",true])", job},
        {R"(["j7","slice","canonical_gate","s","e","running",null,"local","owned",true])", with_result(std::nullopt)},
        {R"(["j7","slice","canonical_gate","s","e","running",null,"local","owned"])", "invalid length 9, expected struct Job with 10 elements"},
        {"5", "invalid type: integer `5`, expected struct Job"},
        {without(job_text, {"result"}), with_result(std::nullopt)},
        {with(job_text, "result", "null"), with_result(std::nullopt)},
        {with(job_text, "result", "false"), with_result(Json(false))},
        {with(job_text, "result", "0"), with_result(Json(0u))},
        {with(job_text, "result", R"("")"), with_result(Json(""))},
        {with(job_text, "result", "[]"), with_result(Json::array())},
        {with(job_text, "result", "{}"), with_result(Json::object())},
        {without(job_text, {"can_cancel"}), "missing field `can_cancel`"},
        {without(job_text, {"id", "can_cancel"}), "missing field `id`"},
        {with(job_text, "can_cancel", "1"), "invalid type: integer `1`, expected a boolean"},
        // job states: string form, one-member object form and their faults
        {with(job_text, "state", R"("succeeded")"), in_state(JobState::Succeeded)},
        {with(job_text, "state", R"("canceled")"), in_state(JobState::Canceled)},
        {with(job_text, "state", R"({"interrupted":null})"), in_state(JobState::Interrupted)},
        {with(job_text, "state", R"("Running")"), unknown_of("Running")},
        {with(job_text, "state", R"("cancelled")"), unknown_of("cancelled")},
        {with(job_text, "state", R"("running ")"), unknown_of("running ")},
        {with(job_text, "state", R"("")"), unknown_of("")},
        {with(job_text, "state", "{}"), "invalid value: map, expected map with a single key"},
        {with(job_text, "state", R"({"running":null,"failed":null})"), "invalid value: map, expected map with a single key"},
        {with(job_text, "state", R"({"running":0})"), "invalid type: integer `0`, expected unit"},
        {with(job_text, "state", R"({"running":{}})"), "invalid type: map, expected unit"},
        {with(job_text, "state", R"({"done":null})"), unknown_of("done")},
        {with(job_text, "state", "null"), "invalid type: null, expected string or map"},
        {with(job_text, "state", "true"), "invalid type: boolean `true`, expected string or map"},
        {with(job_text, "state", "3"), "invalid type: integer `3`, expected string or map"},
        {with(job_text, "state", R"(["running"])"), "invalid type: sequence, expected string or map"},
    });
}

TEST(JobRecords, EachStateIsReadFromItsWireWordOnly) {
    // The loop runs over the enum's own list of values, so a state added to that list is checked
    // here without a new row.
    for (const JobState s : enum_values<JobState>()) {
        // The word comes from job_state_wire_name and goes back through the job reader, so the
        // writing and reading tables must agree for each state.
        auto read = job_from_json(testing::parse_json(with(job_text, "state", "\"" + std::string(job_state_wire_name(s)) + "\"")));
        // Stops the test before value() is used on a failed read.
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value().state, s);
    }
    // A capital letter is enough to make the word unknown; the match is exact. The error kind is
    // checked beside the text because callers can tell failures apart by it.
    auto bad = job_from_json(testing::parse_json(with(job_text, "state", R"("Accepted")")));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, ErrorKind::invalid_data);
    EXPECT_EQ(bad.error().text, "unknown variant `Accepted`, expected " + job_states_expected);
}

// A summary carries `has_result` in place of the result itself, and two times. One time is written
// as the integer 12 and the other as 13.5, so both number forms are read into doubles.
const std::string summary_text =
    R"({"id":"j1","context_id":"slice","operation":"paired_simulation","source_hash":"s","environment_hash":"e",)"
    R"("state":"failed","created_at":12,"updated_at":13.5,"has_result":true,"execution_backend":"local",)"
    R"("ownership_state":"foreign","can_cancel":false})";

// The value of summary_text. `can_cancel` is left at its default, which must be false to match the
// text.
JobSummary base_summary() {
    JobSummary j;
    j.id = "j1";
    j.context_id = "slice";
    j.operation = "paired_simulation";
    j.source_hash = "s";
    j.environment_hash = "e";
    j.state = JobState::Failed;
    j.created_at = 12.0;
    j.updated_at = 13.5;
    j.has_result = true;
    j.execution_backend = "local";
    j.ownership_state = "foreign";
    return j;
}

TEST(JobRecords, JobSummaryAndPage) {
    const JobSummary row = base_summary();
    // The same row by position, used alone and also as an item of a page, where it stands next to
    // the object form.
    const std::string row_array = R"(["j1","slice","paired_simulation","s","e","failed",12,13.5,true,"local","foreign",false])";
    // Times are not range checked, so -3 is read as -3.0, but a quoted "12" is not turned into a
    // number. The one-member object form of a state works here as it does in a full job.
    run_cases<JobSummary>(job_summary_from_json, {
        {summary_text, row},
        {row_array, row},
        {with(summary_text, "created_at", R"("12")"), "invalid type: string \"12\", expected f64"},
        {with(summary_text, "state", R"({"failed":null})"), row},
        {with(summary_text, "created_at", "-3"), changed(row, [](JobSummary& r) { r.created_at = -3.0; })},
    });
    JobPage two;
    // Both entries are equal because the texts give the same row once as an object and once as an
    // array.
    two.jobs = {row, row};
    two.next_cursor = "c2";
    // No jobs and no cursor, which is the result of an absent cursor as well as of a null one.
    JobPage empty;
    // The cursor may be left out of an object but not out of an array: [[],null] is read, while
    // [[]] is refused for its length. In the last two list cases the first row is good and the
    // second lacks a member, so the whole page fails with that row's message.
    run_cases<JobPage>(job_page_from_json, {
        {"{\"jobs\":[" + summary_text + "," + row_array + "],\"next_cursor\":\"c2\"}", two},
        {"[[" + summary_text + "," + row_array + "],\"c2\"]", two},
        {R"({"jobs":[]})", empty},
        {R"({"jobs":[],"next_cursor":null})", empty},
        {R"([[],null])", empty},
        {R"([[]])", "invalid length 1, expected struct JobPage with 2 elements"},
        {R"({"next_cursor":"c"})", "missing field `jobs`"},
        {R"({"jobs":null})", "invalid type: null, expected a sequence"},
        {"{\"jobs\":[" + summary_text + "," + without(summary_text, {"has_result"}) + "]}", "missing field `has_result`"},
        {"{\"jobs\":[" + summary_text + "," + without(summary_text, {"id"}) + "]}", "missing field `id`"},
        {"false", "invalid type: boolean `false`, expected struct JobPage"},
    });
}

TEST(JobRecords, EventAndPage) {
    // The quarter second in the time has an exact binary form, so comparing the doubles with ==
    // holds.
    const std::string event_text = R"({"sequence":3,"job_id":"j7","kind":"running","payload":{"a":1},"wall_time":1700000000.25})";
    Event ev;
    ev.sequence = 3;
    ev.job_id = "j7";
    ev.kind = "running";
    ev.payload = Json::object({{"a", 1u}});
    ev.wall_time = 1700000000.25;
    // Expected when `wall_time` is absent, null or left off the end of an array. It is the one
    // member of an event that may be missing.
    const Event no_time = changed(ev, [](Event& e) { e.wall_time.reset(); });
    // `payload` must be present, but null is a payload and is kept as a JSON null, whereas a null
    // `result` in a job means there is none. Integers widen to floating point and not the other
    // way round: a `wall_time` of 3 is read as 3.0, but a `sequence` of 1.0 is refused. The
    // sequence covers the whole u64 range, from 0 to 18446744073709551615.
    run_cases<Event>(event_from_json, {
        {event_text, ev},
        {R"([3,"j7","running",{"a":1},1700000000.25])", ev},
        {R"([3,"j7","running",{"a":1}])", no_time},
        {R"([3,"j7","running",{"a":1},null])", no_time},
        {R"([3,"j7","running"])", "invalid length 3, expected struct Event with 5 elements"},
        {R"([3,"j7","running",{"a":1},1,2])", "invalid length 6, expected fewer elements in array"},
        {without(event_text, {"wall_time"}), no_time},
        {with(event_text, "wall_time", "null"), no_time},
        {with(event_text, "wall_time", "3"), changed(ev, [](Event& e) { e.wall_time = 3.0; })},
        {with(event_text, "sequence", "-1"), "invalid value: integer `-1`, expected u64"},
        {with(event_text, "sequence", "1.5"), "invalid type: floating point `1.5`, expected u64"},
        {with(event_text, "sequence", "1.0"), "invalid type: floating point `1.0`, expected u64"},
        {with(event_text, "sequence", "0"), changed(ev, [](Event& e) { e.sequence = 0; })},
        {with(event_text, "sequence", "18446744073709551615"), changed(ev, [](Event& e) { e.sequence = 18446744073709551615u; })},
        {without(event_text, {"payload"}), "missing field `payload`"},
        {with(event_text, "payload", "null"), changed(ev, [](Event& e) { e.payload = Json(nullptr); })},
        {with(event_text, "kind", R"("paused")"), changed(ev, [](Event& e) { e.kind = "paused"; })},
        {with(event_text, "kind", "7"), "invalid type: integer `7`, expected a string"},
    });
    // The kind is read as a job state where it enters; any other word is kept as it came.
    EXPECT_EQ(event_from_json(Json::parse(event_text))->kind.value(), JobState::Running);
    // A job's state refuses "Running", but an event's kind accepts it as plain text. The word then
    // stays readable through text(), and value() is empty because no state has that spelling.
    const Result<Event> paused = event_from_json(Json::parse(with(event_text, "kind", R"("Running")")));
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->kind.text(), "Running");
    EXPECT_FALSE(paused->kind.value());
    EventPage page;
    // The second event is written in the text as an array of four elements, so an item inside a
    // page may drop its time too.
    page.events = {ev, no_time};
    page.next_sequence = 7;
    page.replay_available = true;
    EventPage empty;
    // A page without events still carries a next sequence. `replay_available` keeps its default,
    // false.
    empty.next_sequence = 7;
    // All three members are required in both forms, so a missing `replay_available` is a fault
    // even though the record has a default for it.
    run_cases<EventPage>(event_page_from_json, {
        {"{\"events\":[" + event_text + R"(,[3,"j7","running",{"a":1}]],"next_sequence":7,"replay_available":true})", page},
        {"[[" + event_text + R"(,[3,"j7","running",{"a":1}]],7,true])", page},
        {R"({"events":[],"next_sequence":7,"replay_available":false})", empty},
        {R"({"events":[],"next_sequence":7})", "missing field `replay_available`"},
        {R"({"events":[],"next_sequence":7,"replay_available":"no"})", "invalid type: string \"no\", expected a boolean"},
        {R"([[],7])", "invalid length 2, expected struct EventPage with 3 elements"},
    });
}

TEST(JobRecords, WorkspaceOtherNames) {
    const std::string ws = R"({"context_id":"c","source_hash":"s","environment_hash":"e","source_scope":"job_snapshot","assurance":"none"})";
    const Workspace want{"c", "s", "e", "job_snapshot", "none"};
    // An unknown member is skipped whatever its depth. CONTEXT_ID is therefore skipped as well,
    // and the complaint is about the absent `context_id`, not about an unknown name.
    run_cases<Workspace>(workspace_from_json, {
        {with(ws, "extra", R"({"deep":[1,2,{"x":null}]})"), want},
        {with(without(ws, {"context_id"}), "CONTEXT_ID", R"("c")"), "missing field `context_id`"},
        {R"(["c","s","e","job_snapshot","none"])", want},
    });
    // Scope and assurance differ here and the identity still holds. In the next check only the
    // letter case of the environment hash differs, and that is enough to break it.
    EXPECT_TRUE(same_identity(want, Workspace{"c", "s", "e", "other", "other"}));
    EXPECT_FALSE(same_identity(want, Workspace{"c", "s", "E", "job_snapshot", "none"}));
}

// Run labels show 8 bytes of a job id, never half a character.
TEST(JobRecords, ShortJobIdCutsOnlyAtACharacter) {
    // In the fourth row seven letters come first and the two bytes of the accented letter are
    // bytes 8 and 9, so a cut after 8 would split it. The id is then returned whole and not
    // shortened to 7. In the last row the same letter starts at byte 9, so the cut falls between
    // characters. An id of 8 bytes or fewer comes back unchanged.
    const struct {
        std::string id, shown;
    } rows[] = {
        {"deadbeef0001", "deadbeef"},
        {"deadbeef", "deadbeef"},
        {"abc", "abc"},
        {"abcdefg\xC3\xA9xyz", "abcdefg\xC3\xA9xyz"},  // byte 8 is inside "é": whole id
        {"abcdefgh\xC3\xA9", "abcdefgh"},
    };
    // The id is added to the failure text because all rows share this one check, and EXPECT lets
    // the remaining rows run.
    for (const auto& row : rows) EXPECT_EQ(short_job_id(row.id), row.shown) << row.id;
}

}  // namespace
}  // namespace lw
