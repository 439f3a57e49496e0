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
#include "protocol/json_reader.hpp"
#include "views/model/overlay/panes/paired_arm.hpp"
#include "views/model/overlay/status_lines.hpp"
#include "workflow/connect_workers.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {
namespace {

const std::string lri = "\xe2\x81\xa6", rli = "\xe2\x81\xa7", fsi = "\xe2\x81\xa8", pdi = "\xe2\x81\xa9";
const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
const std::string acute = "\xcc\x81";

std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

struct Hostile {
    const char* name;
    std::string value;   // as the service sends it
    std::string marked;  // as it shows, before the program's isolate
    std::string json;    // as it shows inside a JSON string (the writer escapes tab, CR and LF)
    bool right_to_left;
};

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
    const std::string inside = before + (marked.empty() ? h.marked : marked);
    return h.right_to_left ? fsi + inside + pdi : inside;
}

struct Placement {
    const char* name;
    std::function<std::string(const Hostile&)> line;
    std::function<std::string(const Hostile&)> expected;
};

TEST(ServiceTextPlacements, EachValueShowsOnceAsItsOwnMarkersInsideTheProgramsIsolate) {
    const Placement placements[] = {
        {"footer after a failed attempt read",
         [](const Hostile& h) {
             auto wb = build_workbench(false, {});
             test::RecordingHooks hooks;
             Json result{{"attempts", Json::array({Json{{"control", h.value}, {"seed", 7}}})}};
             test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Succeeded, Ownership::Owned, false}, msg::JobResult{"j1", result}},
                             hooks);
             wb->panes.arm_artifact_kind = ArtifactKind::Log;
             const std::uint64_t gen = ++wb->panes.attempt_generation;
             const std::string error = error_text(ClientError::refusal(ServiceError{"denied", h.value, false}));
             test::apply_all(*wb, {msg::AttemptEvidenceError{"j1", h.value, ArtifactKind::Log, error, 7, gen}}, hooks);
             EXPECT_EQ(wb->panes.arm_evidence_lines, std::vector<std::string>{wb->connection.status_line});
             return wb->connection.status_line;
         },
         [](const Hostile& h) { return "log read unavailable for " + shown(h) + "/7: " + shown(h, "denied: "); }},
        {"evidence catalogue",
         [](const Hostile& h) {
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
         [](const Hostile& h) { return "j1 #3 " + shown(h) + " · " + shown(h, "{   \"note\": \"", h.json + "\" }"); }},
        {"job outcome in the status line under the job line (cut there at 150 characters)",
         [](const Hostile& h) {
             ReviewWorkflow workflow;
             workflow.status = job_outcome_label(Json{{"reason", h.value}}, "failed");
             const std::string line = overlay_status_line_2(workflow);
             if (line != workflow.status) {
                 // Cut whole markers only, its isolate closed: what it shows is the start of the whole.
                 EXPECT_TRUE(line.ends_with("⟨U+0301⟩…")) << line;
                 EXPECT_TRUE(workflow.status.starts_with(line.substr(0, line.size() - std::string("…").size())));
             }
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
             wb->connection.workspace = Workspace{h.value, "src", "env", "job_snapshot", "none"};
             for (const std::string& l : ui_status_lines(wb->connection, wb->job, wb->runs, wb->workflow, false, 0))
                 if (l.starts_with("Workspace context: ")) return l;
             return std::string("no workspace line");
         },
         [](const Hostile& h) {
             return "Workspace context: " + shown(h) + " · scope: job_snapshot · source: src · environment: env · assurance: none";
         }},
        {"arm table row",
         [](const Hostile& h) {
             Json result{{"check", "paired_simulation"}, {"attempts", Json::array({Json{{"control", h.value}, {"seed", 7}}})}};
             const std::string row = paired_summary_lines(result).at(2);
             return row.substr(0, row.find(" 7 "));
         },
         [](const Hostile& h) {
             const std::string cell = shown(h);
             return " 1. " + cell + std::string(shown_width(cell) < 27 ? 27 - shown_width(cell) : 0, ' ');
         }},
    };
    for (const Placement& p : placements) {
        for (const Hostile& h : hostile) {
            SCOPED_TRACE(std::string(p.name) + ", " + h.name);
            const std::string line = p.line(h);
            EXPECT_EQ(line, p.expected(h));
            // A widget shows the line as it is: every isolate in it is the program's own.
            EXPECT_EQ(screen_text(line), line);
        }
    }
}

// A number shows as its JSON text, integers past 64 bits included, as the reader kept them.
TEST(ServiceTextPlacements, NumbersShowAsTheirJsonText) {
    const auto read = read_json_body(R"({"check":"paired_simulation","attempts":[{"control":"healthy","seed":18446744073709551616,
        "attempt":{"gate_exit_code":18446744073709551616}},{"control":"faulty","seed":7,
        "attempt":{"gate_exit_code":-9223372036854775809}},{"control":"other","seed":7,"attempt":{"gate_exit_code":1.5e300}}]})");
    ASSERT_TRUE(read);
    const std::vector<std::string> lines = paired_summary_lines(*read);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_TRUE(lines[2].starts_with(" 1. healthy                     18446744073709551616 ")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("    gate exit 18446744073709551616 · ")) << lines[3];
    EXPECT_TRUE(lines[6].starts_with("    gate exit -9223372036854775809 · ")) << lines[6];
    EXPECT_TRUE(lines[9].starts_with("    gate exit 1.5e300 · ")) << lines[9];
}

}  // namespace
}  // namespace lw
