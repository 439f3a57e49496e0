// Scene summary and scene frame records with their parts.
#include "record_cases.hpp"

namespace lw {
namespace {

using testing::changed;
using testing::expect_words;
using testing::run_cases;
using testing::with;
using testing::without;

// Feeds JSON texts to the scene readers and compares the result with records built by hand, or
// with the exact error text. Two long texts, one for a summary and one for a frame, each have a
// builder function giving the record they must read into. Single-member edits of the text are
// paired with the matching edit of that record. Structs are accepted both as objects and as arrays
// in member order, and the two forms differ in what may be left out. The nested parts are tested
// through the outer records and also through their own readers.
const std::string summary_text =
    R"({"status":"ready","scene_id":"sc1","reason":null,"queue_position":0,"elapsed_s":2,"retry_after_ms":250,)"
    R"("recording":{"path":"/r.mcap","sha256":"d","size_bytes":100,"integrity":"verified"},"duration_s":12,"bin_s":0.5,)"
    R"("topics":[{"topic":"/scan","count":10,"first_s":0,"bins":[1,2]},["/odom",3,0.25,null]],)"
    R"("tf":{"map_odom":{"count":2,"first_s":1},"odom_base":[5,null],"multi_parent":["x"]},)"
    R"("scan_index":{"topic":"/scan","total":10,"retained":5,"stride":2},"clock":{"present":true,"regressions":0,"unreliable":false},)"
    R"("not_recorded":["camera"],"absent_topics":["/map"]})";

// Must stay in step with `summary_text`: a value changed in one has to change in the other.
// `reason` is null in the text, so it is left unset here.
SceneSummary full_summary() {
    SceneSummary s;
    s.status = "ready";
    s.scene_id = "sc1";
    s.queue_position = 0;
    // The text has the integer 2 here; a floating point member accepts an integer, so 2 reads as
    // 2.0.
    s.elapsed_s = 2.0;
    s.retry_after_ms = 250;
    s.recording = SceneRecording{"/r.mcap", "d", 100, "verified"};
    s.duration_s = 12.0;
    s.bin_s = 0.5;
    // The text mixes both forms on purpose of coverage: `/scan` is an object, `/odom` the array
    // `["/odom",3,0.25,null]`. The null in the last place gives no bins at all, not an empty list.
    s.topics = {SceneTopic{"/scan", 10, 0.0, std::vector<std::uint64_t>{1, 2}}, SceneTopic{"/odom", 3, 0.25, std::nullopt}};
    SceneTf tf;
    tf.map_odom = SceneEdgeStat{2, 1.0};
    // Read from `[5,null]`: a count is required, while the time of the first message may be
    // unknown.
    tf.odom_base = SceneEdgeStat{5, std::nullopt};
    tf.multi_parent = {"x"};
    s.tf = tf;
    s.scan_index = SceneScanIndex{"/scan", 10, 5, 2};
    s.clock = SceneClock{true, 0, false};
    s.not_recorded = {"camera"};
    s.absent_topics = {"/map"};
    return s;
}

// The summary's status is read into our value as it enters, byte for byte.
TEST(SceneRecords, SummaryStatusReadAsItEnters) {
    // A word outside the enum does not fail the read: `queued` and `Ready` still give a record
    // that keeps the text, only without a value. The base text also shows that `status` alone is
    // enough for a summary in object form.
    expect_words<SceneSummary, SceneSummaryStatus>(scene_summary_from_json, R"({"status":"ready"})", "status",
                                                   &SceneSummary::status,
                                                   {{"preparing", SceneSummaryStatus::Preparing},
                                                    {"ready", SceneSummaryStatus::Ready},
                                                    {"failed", SceneSummaryStatus::Failed},
                                                    {"Ready", std::nullopt},
                                                    {"queued", std::nullopt},
                                                    {"", std::nullopt}});
}

// Covers where members may be missing. In an object, members other than `status` may be absent; in
// an array, a place can be left off only at the end, and only for the lists that default to empty.
TEST(SceneRecords, Summary) {
    const SceneSummary full = full_summary();
    // Only the status is set, so this is the expected record both for the shortest object and for
    // an array whose other places are null or empty.
    SceneSummary ready;
    ready.status = "ready";
    // Thirteen of the fifteen places: the status, eight nulls, the empty topics list, then nulls
    // for `tf`, `scan_index` and `clock`. The two missing at the end are `not_recorded` and
    // `absent_topics`, which default to empty lists.
    const std::string nulls13 = R"(["ready",null,null,null,null,null,null,null,null,[],null,null,null])";
    // The length in a too-short error is the zero-based index of the first place that could not be
    // filled. Twelve elements lack `clock` at index 12, so 12 is reported; nine elements let
    // topics default and stop at `tf`, index 10, so 10 is reported. A list may be absent but not
    // null. For `queue_position`, 255 fits, 256 and -1 are invalid values, and 2.5 is an invalid
    // type. Errors inside a part come out without the name of the outer member.
    run_cases<SceneSummary>(scene_summary_from_json, {
        {summary_text, full},
        {R"({"status":"ready"})", ready},
        {"{}", "missing field `status`"},
        {nulls13, ready},
        {R"(["ready",null,null,null,null,null,null,null,null,[],null,null,null,["a"]])", changed(ready, [](SceneSummary& s) { s.not_recorded = {"a"}; })},
        {R"(["ready",null,null,null,null,null,null,null,null,[],null,null,null,[],["b"]])", changed(ready, [](SceneSummary& s) { s.absent_topics = {"b"}; })},
        {R"(["ready",null,null,null,null,null,null,null,null,[],null,null,null,[],[],0])", "invalid length 16, expected fewer elements in array"},
        {R"(["ready",null,null,null,null,null,null,null,null,[],null,null])", "invalid length 12, expected struct SceneSummary with 15 elements"},
        // topics defaults at place 10, but tf after it does not
        {R"(["ready",null,null,null,null,null,null,null,null])", "invalid length 10, expected struct SceneSummary with 15 elements"},
        {with(summary_text, "queue_position", "255"), changed(full, [](SceneSummary& s) { s.queue_position = 255; })},
        {with(summary_text, "queue_position", "256"), "invalid value: integer `256`, expected u8"},
        {with(summary_text, "queue_position", "-1"), "invalid value: integer `-1`, expected u8"},
        {with(summary_text, "queue_position", "2.5"), "invalid type: floating point `2.5`, expected u8"},
        {with(summary_text, "queue_position", "null"), changed(full, [](SceneSummary& s) { s.queue_position.reset(); })},
        {with(summary_text, "topics", "null"), "invalid type: null, expected a sequence"},
        {with(summary_text, "not_recorded", "null"), "invalid type: null, expected a sequence"},
        {with(summary_text, "absent_topics", "null"), "invalid type: null, expected a sequence"},
        {without(summary_text, {"topics", "not_recorded", "absent_topics"}),
         changed(full, [](SceneSummary& s) { s.topics.clear(); s.not_recorded.clear(); s.absent_topics.clear(); })},
        {with(summary_text, "recording", R"({"path":"/r","size_bytes":1,"integrity":"i"})"), "missing field `sha256`"},
        {with(summary_text, "recording", R"("/r.mcap")"), "invalid type: string \"/r.mcap\", expected struct SceneRecording"},
        {with(summary_text, "tf", R"({"map_odom":{"count":1},"multi_parent":null})"), "invalid type: null, expected a sequence"},
        {with(summary_text, "tf", R"([null,null])"), changed(full, [](SceneSummary& s) { s.tf = SceneTf{}; })},
        {with(summary_text, "tf", R"([null])"), "invalid length 1, expected struct SceneTf with 3 elements"},
        {with(summary_text, "scan_index", R"(["/scan",1,1])"), "invalid length 3, expected struct SceneScanIndex with 4 elements"},
        {with(summary_text, "clock", R"([true,0,"no"])"), "invalid type: string \"no\", expected a boolean"},
        {with(summary_text, "clock", R"({"present":true,"regressions":0})"), "missing field `unreliable`"},
    });
}

// Passes each part's own reader to `run_cases`, so a failure here points at the part and not at
// the summary around it.
TEST(SceneRecords, SummaryParts) {
    run_cases<SceneRecording>(scene_recording_from_json, {
        {R"(["/r","d",1,"ok"])", SceneRecording{"/r", "d", 1, "ok"}},
        {R"(["/r","d",1])", "invalid length 3, expected struct SceneRecording with 4 elements"},
    });
    // `bins` may be absent from an object but not from an array: three elements fail, although the
    // missing place is the last one. An optional value needs an explicit null there, unlike the
    // lists that default to empty. Within `bins`, -1 is a wrong value and 1.5 a wrong type.
    run_cases<SceneTopic>(scene_topic_from_json, {
        {R"({"topic":"/t","count":1,"first_s":12})", SceneTopic{"/t", 1, 12.0, std::nullopt}},
        {R"(["/t",1,12,[0,5]])", SceneTopic{"/t", 1, 12.0, std::vector<std::uint64_t>{0, 5}}},
        {R"(["/t",1,12])", "invalid length 3, expected struct SceneTopic with 4 elements"},
        {R"({"topic":"/t","count":1,"first_s":0,"bins":[1,-1]})", "invalid value: integer `-1`, expected u64"},
        {R"({"topic":"/t","count":1,"first_s":0,"bins":[1.5]})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"topic":"/t","count":1,"first_s":"0"})", "invalid type: string \"0\", expected f64"},
    });
    // `first_s` follows the same rule as `bins`: `[4]` is refused, and an unknown time has to be
    // written as `[4,null]`.
    run_cases<SceneEdgeStat>(scene_edge_stat_from_json, {
        {R"([4,2])", SceneEdgeStat{4, 2.0}},
        {R"([4])", "invalid length 1, expected struct SceneEdgeStat with 2 elements"},
    });
    // An empty object is a complete record, since both edges may be absent and `multi_parent`
    // defaults to empty. In the array, the first edge is itself an array, `[1,null]`, so the two
    // forms nest freely.
    run_cases<SceneTf>(scene_tf_from_json, {
        {R"({})", SceneTf{}},
        {R"([[1,null],null,["a"]])", SceneTf{SceneEdgeStat{1, std::nullopt}, std::nullopt, {"a"}}},
    });
    run_cases<SceneScanIndex>(scene_scan_index_from_json, {
        {R"(["/scan",3,2,1])", SceneScanIndex{"/scan", 3, 2, 1}},
        {R"({"topic":"/scan","total":3,"retained":2})", "missing field `stride`"},
    });
    // An extra element is an error and is not ignored; the length reported is then that of the
    // whole array, here 4.
    run_cases<SceneClock>(scene_clock_from_json, {
        {R"([false,7,true])", SceneClock{false, 7, true}},
        {R"([false,7,true,1])", "invalid length 4, expected fewer elements in array"},
    });
}

// Kept apart from the frame text so that a test can edit the scan by itself and put the result
// back into the frame.
const std::string scan_text =
    R"({"receive_t_s":2.5,"age_s":0.5,"stale":false,"downsampled":true,"sensor_frame":"laser","frame":"map",)"
    R"("placement":"header_stamp","projection_warning":false,"points":[[3,4],[-1.5,0.25]],"points_dropped":1,"points_omitted":2})";
const std::string frame_text =
    R"({"scene_id":"sc1","t_s":3,"robot_pose":{"frame":"map","base_frame":"base_link","x":1,"y":-2,"yaw":0.5,"age_s":0},"scan":)" +
    scan_text + R"(,"reasons":["no_scan_yet"]})";

// The record for `frame_text`. The scan's `stale` and `projection_warning` are false in the text
// and are not set here, so equality relies on both defaulting to false.
SceneFrame full_frame() {
    SceneFrame f;
    f.scene_id = "sc1";
    f.t_s = 3.0;
    f.robot_pose = RobotPose{"map", "base_link", 1.0, -2.0, 0.5, 0.0};
    ScanFrame s;
    s.receive_t_s = 2.5;
    s.age_s = 0.5;
    s.downsampled = true;
    s.sensor_frame = "laser";
    s.frame = "map";
    s.placement = "header_stamp";
    // Each pair is x then y, in the order of the text.
    s.points = {Point{3.0, 4.0}, Point{-1.5, 0.25}};
    s.points_dropped = 1;
    s.points_omitted = 2;
    f.scan = s;
    f.reasons = {"no_scan_yet"};
    return f;
}

TEST(SceneRecords, Frame) {
    const SceneFrame full = full_frame();
    // `with` replaces only a top-level member, so the points are first changed inside the scan
    // text, and the changed scan then replaces the one in the frame.
    auto with_points = [&](const std::string& points) { return with(frame_text, "scan", with(scan_text, "points", points)); };
    // `reasons` may be left off the end of the array, so four elements read while three do not. A
    // point is stricter than a struct: it must be an array of exactly two numbers, and an object
    // with `x` and `y` is refused. `[3]` reports length 1 and `[3,4,5]` reports length 3 with the
    // message for extra elements. A null scan reads as no scan, but a scan that is present must
    // have `points`.
    run_cases<SceneFrame>(scene_frame_from_json, {
        {frame_text, full},
        {R"(["sc1",3,["map","base_link",1,-2,0.5,0],[2.5,0.5,false,true,"laser","map","header_stamp",false,[[3,4],[-1.5,0.25]],1,2],["no_scan_yet"]])", full},
        {R"(["sc1",3,null,null])", changed(SceneFrame{}, [](SceneFrame& f) { f.scene_id = "sc1"; f.t_s = 3.0; })},
        {R"(["sc1",3,null])", "invalid length 3, expected struct SceneFrame with 5 elements"},
        {R"(["sc1",3,null,null,[],0])", "invalid length 6, expected fewer elements in array"},
        {with(frame_text, "scan", "null"), changed(full, [](SceneFrame& f) { f.scan.reset(); })},
        {with(frame_text, "reasons", "null"), "invalid type: null, expected a sequence"},
        {without(frame_text, {"reasons", "robot_pose"}), changed(full, [](SceneFrame& f) { f.reasons.clear(); f.robot_pose.reset(); })},
        {with(frame_text, "scan", R"({"receive_t_s":0,"age_s":0,"stale":false,"downsampled":false,"sensor_frame":"l","frame":"m",)"
                                  R"("placement":"p","projection_warning":true,"points_dropped":0,"points_omitted":0})"),
         "missing field `points`"},
        {with_points("[[3,4],[3]]"), "invalid length 1, expected an array of length 2"},
        {with_points("[[3,4,5]]"), "invalid length 3, expected fewer elements in array"},
        {with_points("[[3,null]]"), "invalid type: null, expected f64"},
        {with_points(R"([{"x":3,"y":4}])"), "invalid type: map, expected an array of length 2"},
        {with_points("null"), "invalid type: null, expected a sequence"},
        {with(frame_text, "robot_pose", R"(["map","base_link",1,2,3])"), "invalid length 5, expected struct RobotPose with 6 elements"},
        {with(frame_text, "t_s", "true"), "invalid type: boolean `true`, expected f64"},
    });
    // All six members are required in either form; the integers 1 to 4 read as floating point.
    run_cases<RobotPose>(robot_pose_from_json, {
        {R"(["odom","base",1,2,3,4])", RobotPose{"odom", "base", 1.0, 2.0, 3.0, 4.0}},
        {R"({"frame":"odom","base_frame":"base","x":1,"y":2,"yaw":3})", "missing field `age_s`"},
    });
    // None of the eleven places can be left off, so ten elements fail for want of
    // `points_omitted`. The zeros, the false and the empty points equal the defaults, which is why
    // the expected record sets only the other members.
    run_cases<ScanFrame>(scan_frame_from_json, {
        {R"([0,0,true,false,"l","m","receive_time_approximation",true,[],0,0])",
         changed(ScanFrame{}, [](ScanFrame& s) { s.stale = true; s.sensor_frame = "l"; s.frame = "m"; s.placement = "receive_time_approximation"; s.projection_warning = true; })},
        {R"([0,0,true,false,"l","m","p",true,[],0])", "invalid length 10, expected struct ScanFrame with 11 elements"},
    });
}

}  // namespace
}  // namespace lw
