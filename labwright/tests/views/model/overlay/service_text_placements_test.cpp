// Each line the program composes from service text, fed hostile texts: every character the
// service sent that shows as a marker does so as its own code point at its own place, nothing
// is marked that the service did not send, the program's isolate goes around the marked text,
// and a widget shows the line as it is.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/core_test_util.hpp"
#include "core/refresh_pass.hpp"
#include "core/result_texts.hpp"
#include "core/visible_text.hpp"
#include "core/apply.hpp"
#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "scene/scene_geometry.hpp"
#include "scene/scene_state.hpp"
#include "scene/scene_texts.hpp"
#include "views/model/home/home_frame.hpp"
#include "views/model/home/live_panel.hpp"
#include "views/model/home/palette_items.hpp"
#include "views/model/home/results.hpp"
#include "views/model/home/sidebar.hpp"
#include "views/model/home_fixture.hpp"
#include "views/model/overlay/panes/artifacts.hpp"
#include "views/model/overlay/panes/evidence_gaps.hpp"
#include "views/model/overlay/panes/paired_arm.hpp"
#include "views/model/overlay/panes/recovery_lines.hpp"
#include "views/model/overlay/panes/review_panes.hpp"
#include "shown_texts.hpp"
#include "views/model/overlay/status_lines.hpp"
#include "workflow/connect_workers.hpp"
#include "workflow/diagnostic_worker.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {
namespace {

// The four isolate controls as UTF-8 bytes: U+2066, U+2067 and U+2068 each open an isolate, U+2069
// closes the innermost open one. Spelled as bytes they stay visible here; the characters
// themselves would reorder the source line in an editor.
const std::string lri = "\xe2\x81\xa6", rli = "\xe2\x81\xa7", fsi = "\xe2\x81\xa8", pdi = "\xe2\x81\xa9";
// Four right-to-left letters and no control characters. The values below that hold this word are
// the ones expected to need the program's isolate.
const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
// The combining mark U+0301 in its two UTF-8 bytes; it attaches to the character before it and
// takes no place of its own.
const std::string acute = "\xcc\x81";

// Joins whole copies, so a mark or marker of several bytes is never cut in the middle. With n at
// zero or below the result is empty.
std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// One hostile value with the forms it must take on screen. `value` goes into the program, while
// `marked`, `json` and `right_to_left` are used to build the expectation, so a new entry needs all
// of them worked out by hand.
struct Hostile {
    const char* name;
    std::string value;   // as the service sends it
    std::string marked;  // as it shows, before the program's isolate
    std::string json;    // as it shows inside a JSON string (the writer escapes tab, CR and LF)
    // Says whether the shown text holds right-to-left letters, not whether the service sent
    // direction controls. The "right-to-left isolate" entry is false: once its controls show as
    // markers, only "ok" and plain marker text are left, and no isolate is expected.
    bool right_to_left;
};

// The combining mark entry is the long one. Of its 50 marks the first 8 stay on the "e" and the
// other 42 show as markers of 8 characters, which makes 336 characters of markers. That length is
// what reaches the cut in the status line and overfills the cell in the arm table.
const Hostile hostile[] = {
    {"balanced isolate", lri + "ok" + pdi, "⟨U+2066⟩ok⟨U+2069⟩", "⟨U+2066⟩ok⟨U+2069⟩", false},
    {"right-to-left isolate", rli + "ok" + pdi, "⟨U+2067⟩ok⟨U+2069⟩", "⟨U+2067⟩ok⟨U+2069⟩", false},
    {"unbalanced isolates", "x" + fsi + fsi + hebrew, "x⟨U+2068⟩⟨U+2068⟩" + hebrew, "x⟨U+2068⟩⟨U+2068⟩" + hebrew, true},
    {"pop first", pdi + hebrew, "⟨U+2069⟩" + hebrew, "⟨U+2069⟩" + hebrew, true},
    {"left-to-right isolate left open", lri + hebrew, "⟨U+2066⟩" + hebrew, "⟨U+2066⟩" + hebrew, true},
    {"nested isolates", lri + fsi + hebrew + pdi + pdi, "⟨U+2066⟩⟨U+2068⟩" + hebrew + "⟨U+2069⟩⟨U+2069⟩",
     "⟨U+2066⟩⟨U+2068⟩" + hebrew + "⟨U+2069⟩⟨U+2069⟩", true},
    {"50 combining marks", "e" + repeated(acute, 50), "e" + repeated(acute, 8) + repeated("⟨U+0301⟩", 42),
     "e" + repeated(acute, 8) + repeated("⟨U+0301⟩", 42), false},
    {"tab, carriage return, line feed", "a\tb\rc\nd", "a⟨U+0009⟩b⟨U+000D⟩c⟨U+000A⟩d", "a\\tb\\rc\\nd", false},
};

// The value as it shows in a line of the program's words: `before` and `after` are service
// text of the same value (an error's code), marked with it and isolated with it.
std::string shown(const Hostile& h, const std::string& before = "", const std::string& marked = "") {
    // An empty `marked` means the usual marked form; the JSON placements pass `h.json` instead.
    // `before` goes inside the isolate, since it is service text too: "pop first" with "denied: "
    // gives FSI, "denied: ", the U+2069 marker, the Hebrew word, PDI.
    const std::string inside = before + (marked.empty() ? h.marked : marked);
    // FSI takes its direction from the first strong letter inside, so the value keeps its own
    // direction among the program's words. `alone` differs here by opening with LRI. A value
    // without right-to-left letters gets no isolate at all.
    return h.right_to_left ? fsi + inside + pdi : inside;
}

// The value as it shows on its own (a cell, a note, a button): its line keeps a left-to-right
// direction.
std::string alone(const Hostile& h) { return h.right_to_left ? lri + h.marked + pdi : h.marked; }

// A ready scene with one frame whose robot pose and reasons are the value.
SceneFrame frame_of(const std::string& frame_name, std::vector<std::string> reasons = {}) {
    // The pose numbers are fixed because the Robot fact below writes them out: 1.0 and 0.5 come
    // back as "(1.00, 0.50)", and the yaw of 0.1 radian is about 5.7 degrees, shown as "6°".
    SceneFrame f;
    f.scene_id = "sc1";
    f.robot_pose = RobotPose{frame_name, "base_link", 1.0, 0.5, 0.1, 0.0};
    f.reasons = std::move(reasons);
    return f;
}

// Returns a reference into `facts`, so it must be used while `facts` lives. The Robot placement
// passes a temporary and copies `.value` in the same expression, before the temporary goes.
const InspectorRow& row_named(const SceneInspection& facts, const std::string& label) {
    for (const InspectorRow& r : facts.rows)
        if (r.label == label) return r;
    // Static, so that the reference returned for a missing label outlives the call. Its "no row"
    // matches no expectation, so a renamed row fails the comparison with a readable text.
    static const InspectorRow none{"none", "no row", false};
    return none;
}

// The text of the scene canvas's label that ends with `end`.
std::string canvas_label_ending(const SceneFrame& frame, std::string_view end) {
    // The plan mixes several kinds of item, so the ones that are not labels are passed over. The
    // first label with the suffix wins; the suffix is the program's own wording, which stays the
    // same whatever value is put before it.
    for (const PlanItem& item : scene_canvas_plan(frame, 1.0f, false, false, {0, 0, 500, 400}).items)
        if (const auto* label = std::get_if<PlanLabel>(&item); label && label->text.str().ends_with(end)) return label->text.str();
    return "no label";
}

// The scene state of side A after a refusal of job.scene (or of its frame read), as the
// worker passes it on.
SceneState refused_scene(const Hostile& h, bool frame) {
    SceneState scene;
    // The hostile value is the message and "not_found" the code. The placements expect both in one
    // isolate, "not_found: " in front, because both come from the service.
    const Shown error = error_text(ClientError::refusal(ServiceError{"not_found", h.value, false}));
    if (!frame) {
        // The answer carries the generation the scene has now, so it stands for a reply to the
        // present request and not to an earlier one.
        on_scene_prepared(scene, scene.scene_generation, error, test::t0());
        return scene;
    }
    // A frame read is set up as under way before its refusal arrives. The time must be the one
    // handed to `on_scene_frame` below, 1.0 in both places, so that the refusal answers this read.
    scene.pending_frame = 1.0;
    on_scene_frame(scene, scene.scene_generation, "sc1", error, 1.0, test::t0());
    return scene;
}

// One place where service text is shown. `line` runs the program's own code with the value, and
// `expected` builds the text from the table's forms alone, so the two reach the same bytes by
// separate ways. The lambdas may return a `Shown` or a string; both are compared as bytes.
struct Placement {
    const char* name;
    test::BytesOf<Hostile> line;
    test::BytesOf<Hostile> expected;
};

// Every placement runs with every hostile value. A new line that shows service text is covered by
// adding one entry here, with a function that produces the line and one that writes out the
// expected text with `shown` or `alone`.
TEST(ServiceTextPlacements, EachValueShowsOnceAsItsOwnMarkersInsideTheProgramsIsolate) {
    const Placement placements[] = {
        {"footer after a failed attempt read",
         [](const Hostile& h) {
             auto wb = build_workbench(false, {});
             test::RecordingHooks hooks;
             // The value is the control of the one attempt, with seed 7. The error applied further
             // down names the same control and seed, so it refers to an attempt that the result
             // holds.
             Json result{{"attempts", Json::array({Json{{"control", h.value}, {"seed", 7}}})}};
             test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Succeeded, Ownership::Owned, false}, msg::JobResult{"j1", result}},
                             hooks);
             wb->panes.arm_artifact_kind = ArtifactKind::Log;
             // The generation is raised as for a new read, and the error below carries the same
             // number, which makes it the reply to the latest read.
             const std::uint64_t gen = ++wb->panes.attempt_generation;
             const Shown error = error_text(ClientError::refusal(ServiceError{"denied", h.value, false}));
             test::apply_all(*wb, {msg::AttemptEvidenceError{"j1", h.value, ArtifactKind::Log, error, 7, gen}}, hooks);
             // The pane must hold exactly one line with the same bytes as the footer. The value
             // stands in it twice, as the control and as the error's message, and each is isolated
             // separately with "/7: " between them.
             EXPECT_EQ(test::texts(wb->panes.arm_evidence_lines), std::vector<std::string>{wb->connection.status_line.text().str()});
             return wb->connection.status_line.text();
         },
         [](const Hostile& h) { return "log read unavailable for " + shown(h) + "/7: " + shown(h, "denied: "); }},
        {"evidence catalogue",
         [](const Hostile& h) {
             // Only the source key is hostile. The plain fields after it show that the size, state
             // and hash keep their places behind a right-to-left key.
             EvidenceRef ref;
             ref.id = "ev-2";
             ref.source_key = h.value;
             ref.sha256 = "ab";
             ref.size_bytes = 1024;
             ref.state = "verified";
             return evidence_line(ref);
         },
         [](const Hostile& h) { return "ev-2 · " + shown(h) + " · verified · 1024 bytes · SHA ab"; }},
        {"event row kind and payload",
         [](const Hostile& h) { return service_event_line(Event{3, "j1", h.value, Json{{"note", h.value}}, std::nullopt}); },
         [](const Hostile& h) { return "j1 #3 " + shown(h) + " · {   \"note\": \"" + shown(h, "", h.json) + "\" }"; }},
        {"job outcome in the status line under the job line (cut there at 150 characters)",
         [](const Hostile& h) {
             ReviewWorkflow workflow;
             workflow.status.say(job_outcome_label(Json{{"reason", h.value}}, "failed"));
             // Of the values in the table only the 50 combining marks pass 150 characters: the 23
             // characters of "Service job · Failed · " and 336 of markers are already more. The
             // nested isolates come to about 60. That is why the cut line is expected to end in a
             // U+0301 marker.
             const std::string line = overlay_status_line_2(workflow).str();
             if (line != workflow.status) {
                 // Cut whole markers only, its isolate closed: what it shows is the start of the whole.
                 EXPECT_TRUE(line.ends_with("⟨U+0301⟩…")) << line;
                 // Takes the ellipsis off by its length in bytes, which is three and not one, and
                 // checks that what remains is a plain prefix of the whole status.
                 EXPECT_TRUE(workflow.status.str().starts_with(line.substr(0, line.size() - std::string("…").size())));
             }
             // The uncut status is returned in either case, so the comparison in the main loop
             // covers the full text and the checks above cover the cut one.
             return workflow.status;
         },
         [](const Hostile& h) { return "Service job · Failed · " + shown(h); }},
        {"job identity",
         [](const Hostile& h) {
             Job job;
             job.context_id = h.value;
             job.operation = "slice_preflight";
             job.source_hash = "s1";
             job.environment_hash = "e1";
             return job_identity_text(job);
         },
         [](const Hostile& h) { return "context=" + shown(h) + " · operation=slice_preflight · source=s1 · environment=e1"; }},
        {"workspace status line",
         [](const Hostile& h) {
             auto wb = build_workbench(false, {});
             // The members are given by position, in another order than the line prints them:
             // "job_snapshot" is the fourth here but is shown as the scope, ahead of the source
             // and the environment.
             wb->connection.workspace = Workspace{h.value, "src", "env", "job_snapshot", "none"};
             for (const Shown& l : ui_status_lines(wb->connection, wb->job, wb->runs, wb->workflow, false, 0))
                 if (l.str().starts_with("Workspace context: ")) return l.str();
             return std::string("no workspace line");
         },
         [](const Hostile& h) {
             return "Workspace context: " + shown(h) + " · scope: job_snapshot · source: src · environment: env · assurance: none";
         }},
        {"inspector Robot fact: the coordinates and yaw after the frame name",
         [](const Hostile& h) { return row_named(scene_inspector_rows(test::ready_summary(), frame_of(h.value)), "Robot").value; },
         [](const Hostile& h) { return shown(h) + " (1.00, 0.50) · 6°"; }},
        {"inspector note of a frame reason",
         [](const Hostile& h) { return scene_inspector_rows(test::ready_summary(), frame_of("map", {h.value})).notes.back(); },
         alone},
        {"Compare Robot frame cells",
         [](const Hostile& h) {
             // The two summaries are alike and only the frames differ, the value against "map", so
             // the row is expected to be marked as differing. The " | " between the cells is added
             // by this test; each cell is text on its own, hence `alone` and not `shown`.
             const SceneComparison c = topic_compare_rows(test::ready_summary(), test::ready_summary(), frame_of(h.value),
                                                          frame_of("map"));
             for (const CompareRow& r : c.rows)
                 if (r.label == "Robot frame") return r.a_text + " | " + r.b_text + (r.differs ? Shown(" | differs") : Shown());
             return Shown("no row");
         },
         [](const Hostile& h) { return alone(h) + " | map | differs"; }},
        {"sidebar NOT RECORDED",
         [](const Hostile& h) {
             auto wb = test::home_workbench();
             wb->scenes.scene_a.prepared_summary = test::ready_summary();
             // A plain name follows the value, so the comma and "/odom" show that the isolate is
             // closed right after the value and does not take in the rest of the list.
             wb->scenes.scene_a.prepared_summary->not_recorded = {h.value, "/odom"};
             return home::sidebar_model(wb->connection, wb->scenes, wb->runs).not_recorded.value_or("none");
         },
         [](const Hostile& h) { return shown(h) + ", /odom. The scene shows only what was recorded."; }},
        {"sidebar WORKSPACE source scope (its tooltip is the same text)",
         [](const Hostile& h) {
             auto wb = test::home_workbench();
             // Connecting comes first because the next line writes through `connection.workspace`,
             // which must hold a workspace by then.
             test::connect(*wb);
             wb->connection.workspace->source_scope = h.value;
             return home::sidebar_model(wb->connection, wb->scenes, wb->runs).workspace_scope;
         },
         [](const Hostile& h) { return "Source scope · " + shown(h); }},
        {"header context line",
         [](const Hostile& h) {
             auto wb = test::home_workbench();
             test::connect(*wb);
             wb->connection.workspace->context_id = h.value;
             return frame::home_frame(*wb, test::t0()).header.context_line;
         },
         [](const Hostile& h) { return shown(h) + " / no run selected"; }},
        {"sidebar arm chip and palette arm row of a control not of ours",
         [](const Hostile& h) {
             auto wb = test::home_workbench();
             // One arm feeds two lines with different wording: the sidebar chip ends in "· 7", the
             // palette row in "· seed 7". Replacing the whole list makes it the first item in
             // both.
             wb->scenes.scene_a.arms = {SceneArm{ArmWord(std::string(h.value)), 7}};
             const Shown chip = home::sidebar_model(wb->connection, wb->scenes, wb->runs).arms.at(0).label;
             const auto groups = home::palette_groups(wb->scenes, wb->runs);
             // The group is found by its enumerator, and `at` throws when a group or item is
             // missing, so an empty palette fails the test instead of reading past the end.
             return chip + " | " + groups.at(static_cast<std::size_t>(PaletteGroupIndex::Arms)).items.at(0).label;
         },
         // A value among the program's words, in its own direction.
         [](const Hostile& h) { return shown(h) + " · 7 | " + shown(h) + " · seed 7"; }},
        {"results block assurance",
         [](const Hostile& h) {
             auto wb = test::home_workbench();
             test::connect(*wb);
             wb->job.view_loaded = true;
             wb->job.current_job_id = "j1";
             wb->job.selected_result = Json{{"assurance", h.value}};
             return home::results_model(wb->connection, wb->job).assurance;
         },
         [](const Hostile& h) { return "Assurance · " + shown(h); }},
        {"Artifacts pane reference button",
         [](const Hostile& h) {
             auto wb = test::home_workbench();
             wb->job.selected_result = Json{{"artifact_refs", Json::array({h.value})}};
             // The model keeps two lists side by side: `references` with the bytes as sent, and
             // `reference_labels` with what the button shows. The markers belong in the second
             // alone, since the first identifies the artifact.
             const ArtifactsModel m = artifacts_model(wb->connection, wb->job, wb->panes);
             EXPECT_EQ(m.references, std::vector<std::string>{h.value});  // the key keeps its bytes
             return m.reference_labels.at(0);
         },
         alone},
        {"scene refusal in the workflow strip and the scene panel",
         [](const Hostile& h) { return refused_scene(h, false).status.text; },
         [](const Hostile& h) { return "failed: " + shown(h, "not_found: "); }},
        {"scene frame refusal",
         [](const Hostile& h) { return refused_scene(h, true).status.text; },
         [](const Hostile& h) { return "frame unavailable: " + shown(h, "not_found: "); }},
        {"scene preparation the service reports failed, with its reason",
         [](const Hostile& h) {
             SceneState scene;
             SceneSummary summary;
             // This failure arrives inside a summary that was delivered, not as an error as in
             // `refused_scene`. There is no code to put in front, so the isolate goes around the
             // reason alone.
             summary.status = "failed";
             summary.reason = h.value;
             on_scene_prepared(scene, scene.scene_generation, summary, test::t0());
             return scene.status.text;
         },
         [](const Hostile& h) { return "failed: " + shown(h); }},
        {"scene canvas robot label: the base frame and the frame each on its own",
         [](const Hostile& h) {
             SceneFrame f = frame_of(h.value);
             // Both frame names are the value, so the label must carry two isolates with the
             // program's " · " between them and outside both.
             f.robot_pose->base_frame = h.value;
             // The suffix " frame" does not match the sensor label, which ends in "frame)" with a
             // bracket.
             return canvas_label_ending(f, " frame");
         },
         [](const Hostile& h) { return shown(h) + " · " + shown(h) + " frame"; }},
        {"scene canvas sensor frame label",
         [](const Hostile& h) {
             SceneFrame f;
             f.scene_id = "sc1";
             // The scan has to exist before its members are written. This frame is built by hand,
             // without the robot pose that `frame_of` would set, so the sensor label is the one
             // under test.
             f.scan.emplace();
             f.scan->sensor_frame = h.value;
             f.scan->points = {{0.2, 0.2}, {2.0, 2.0}};
             return canvas_label_ending(f, " (sensor frame)");
         },
         [](const Hostile& h) { return shown(h) + " (sensor frame)"; }},
        {"live event row of a kind the program does not know",
         [](const Hostile& h) {
             JobWatch job;
             // The empty first member means that the program has no name for this kind, so the row
             // falls back on the service's own word. The 4 comes back as "#4".
             job.live_watch.events = {{std::nullopt, h.value, 4}};
             return home::live_panel_model(job, test::t0()).events.at(0).text;
         },
         [](const Hostile& h) { return shown(h) + " · #4"; }},
        {"JSON row of a result: the key and the value each on its own",
         [](const Hostile& h) { return displayed_rows(write_indented_json(Json{{h.value, h.value}}).value()).at(1); },
         [](const Hostile& h) {
             // The JSON form is used because the writer has already escaped tab, CR and LF: "a",
             // tab, "b" becomes a, backslash, t, b, and no control character is left to mark. The
             // quotes belong to the writer and stay outside the isolate.
             const std::string each = shown(h, "", h.json);
             return "  \"" + each + "\": \"" + each + "\"";
         }},
        {"selected job line under the tab bar",
         [](const Hostile& h) {
             Workbench wb;
             // Nothing but the id is set, so "none · unknown" at the end of the expected line
             // comes from a default `Workbench`. A changed default changes this expectation.
             wb.job.current_job_id = h.value;
             return overlay_status_line_1(wb.job, wb.panes);
         },
         [](const Hostile& h) { return "SELECTED JOB " + shown(h) + " · none · unknown"; }},
        {"editor file line",
         [](const Hostile& h) {
             Workbench wb;
             wb.workflow.current_candidate = Candidate{};
             wb.workflow.current_candidate->editable_file = h.value;
             wb.workflow.current_candidate->old_sha256 = "old";
             wb.workflow.current_candidate->candidate_id = "cand";
             wb.workflow.current_candidate->base_commit = "base";
             return editor_pane_model(wb.workflow).file_line;
         },
         [](const Hostile& h) { return "File: " + shown(h) + " · base SHA-256: old · candidate: cand · base commit: base"; }},
        {"review patch line and approval bindings",
         [](const Hostile& h) {
             Workbench wb;
             wb.workflow.current_proposal = Proposal{};
             wb.workflow.current_proposal->patch_sha256 = h.value;
             wb.workflow.current_proposal->proposal_id = h.value;
             // The binding lines are asked for explicitly, since the first of them is read below
             // and joined to the patch line.
             wb.workflow.show_review_bindings = true;
             const ReviewPaneModel m = review_pane_model(wb.connection, wb.job, wb.workflow);
             return m.patch_line + " | " + m.binding_lines.at(0);
         },
         [](const Hostile& h) { return "Patch SHA-256: " + shown(h) + " | Proposal: " + shown(h); }},
        {"recovery pending key",
         [](const Hostile& h) {
             Pending p;
             p.idempotency_key = h.value;
             p.context_id = "ctx";
             p.job_id = "j1";
             return recovery_lines(p, std::nullopt, std::nullopt, std::nullopt, "none", "unknown", false).at(1);
         },
         [](const Hostile& h) { return "Pending key " + shown(h) + " · job j1 · context ctx · identity changed/unavailable"; }},
        {"evidence gaps missing file",
         [](const Hostile& h) {
             return evidence_gap_lines(Json{{"check", "slice_preflight"}, {"missing_files", Json::array({h.value})}}).at(2);
         },
         [](const Hostile& h) { return "MISSING: " + shown(h); }},
        {"arm table row",
         [](const Hostile& h) {
             Json result{{"check", "paired_simulation"}, {"attempts", Json::array({Json{{"control", h.value}, {"seed", 7}}})}};
             const std::string row = paired_summary_lines(result).at(2).str();
             // Cuts the row before the seed column, leaving the number " 1. " and the padded cell.
             // Without a " 7 " in the row `find` gives npos, the whole row is kept and the
             // comparison fails.
             return row.substr(0, row.find(" 7 "));
         },
         [](const Hostile& h) {
             const std::string cell = shown(h);
             // The cell is padded to 27 columns, counted as shown and not in bytes. The guard is
             // needed because the string constructor takes an unsigned count: the 42 markers alone
             // are far wider than 27, and a negative difference would ask for an enormous string.
             return " 1. " + cell + std::string(shown_width(cell) < 27 ? 27 - shown_width(cell) : 0, ' ');
         }},
    };
    for (const Placement& p : placements) {
        for (const Hostile& h : hostile) {
            // Names the placement and the value in a failure message. The checks are EXPECT, so
            // one bad pair does not hide the others.
            SCOPED_TRACE(std::string(p.name) + ", " + h.name);
            const std::string line = p.line(h);
            EXPECT_EQ(line, p.expected(h));
            // A widget shows the line as it is: every isolate in it is the program's own.
            EXPECT_EQ(screen_text(line), line);
        }
    }
}

// A right-to-left key and value keep their places around the ":", and a number after a
// right-to-left key stays after it: each string is isolated, the writer's punctuation is not.
TEST(ServiceTextPlacements, JsonRowsIsolateEachKeyAndEachValue) {
    const std::string key = "\xd7\x9e\xd7\xa4\xd7\xaa\xd7\x97", value = "\xd7\xa2\xd7\xa8\xd7\x9a";
    const std::vector<std::string> rows =
        test::texts(displayed_rows(write_indented_json(Json{{key, value}, {hebrew, 5}, {"n", Json::array({value})}}).value()));
    // "n" and the number 5 carry no isolate, as neither holds right-to-left letters. The colon,
    // the commas and the brackets stand outside every isolate, so they keep the left-to-right
    // order of the row.
    EXPECT_EQ(rows, (std::vector<std::string>{"{", "  \"" + fsi + key + pdi + "\": \"" + fsi + value + pdi + "\",",
                                              "  \"" + fsi + hebrew + pdi + "\": 5,", "  \"n\": [",
                                              "    \"" + fsi + value + pdi + "\"", "  ]", "}"}));
    // An escaped quote is inside its string; a row cut inside a string isolates what it holds.
    EXPECT_EQ(display_json("\"a\\\"" + hebrew + "\": 1"), "\"" + fsi + "a\\\"" + hebrew + pdi + "\": 1");
    // The input ends inside a string. The isolate is still closed at the end, and no quote is made
    // up to go with it.
    EXPECT_EQ(display_json("[\"" + hebrew), "[\"" + fsi + hebrew + pdi);
}

// The retained diagnostic's lines are whole, markers and all: the pane breaks them into rows
// by the width they paint in, between whole markers (ValueRows.*).
TEST(ServiceTextPlacements, DiagnosticLinesKeepTheirMarkersWhole) {
    DiagnosticSummary s;
    // 40 times three control characters gives 120 markers of 8 characters, so the line is 966
    // characters long with the "x" and the tail. That is far wider than a pane, so breaking it
    // early would show.
    s.observation = "x" + repeated("\x0c\x0e\x0f", 40) + " tail";
    const std::vector<std::string> lines = test::texts(retained_diagnostic_lines(s));
    // The whole line must be one element of the list. Had the lines been broken into rows already,
    // no single element would equal it.
    const std::string whole = ("Observation: " + display_value(s.observation)).str();
    EXPECT_NE(std::find(lines.begin(), lines.end(), whole), lines.end());
}

// A number shows as its JSON text, integers past 64 bits included, as the reader kept them.
TEST(ServiceTextPlacements, NumbersShowAsTheirJsonText) {
    // The seed is 2 to the power 64, one above the largest unsigned 64-bit integer, and the second
    // exit code is one below the smallest signed one. Read as machine integers they would not fit;
    // 1.5e300 checks that an exponent is not written out.
    const auto read = read_json_body(R"({"check":"paired_simulation","attempts":[{"control":"healthy","seed":18446744073709551616,
        "attempt":{"gate_exit_code":18446744073709551616}},{"control":"faulty","seed":7,
        "attempt":{"gate_exit_code":-9223372036854775809}},{"control":"other","seed":7,"attempt":{"gate_exit_code":1.5e300}}]})");
    ASSERT_TRUE(read);
    const std::vector<std::string> lines = test::texts(paired_summary_lines(*read));
    // Two heading lines and three lines for each of three attempts make 11. The attempts therefore
    // start at 2, 5 and 8 and their gate lines are 3, 6 and 9. ASSERT stops here on another count,
    // before the lines are indexed.
    ASSERT_EQ(lines.size(), 11u);
    // "healthy" is 7 columns, padded to the cell's 27, then one space before the seed: 21 spaces
    // in all.
    EXPECT_TRUE(lines[2].starts_with(" 1. healthy                     18446744073709551616 ")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("    gate exit 18446744073709551616 · ")) << lines[3];
    EXPECT_TRUE(lines[6].starts_with("    gate exit -9223372036854775809 · ")) << lines[6];
    EXPECT_TRUE(lines[9].starts_with("    gate exit 1.5e300 · ")) << lines[9];
}

}  // namespace
}  // namespace lw
