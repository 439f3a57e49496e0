// The end of a saved reviewed change: a finished change is retired by the next Create candidate,
// an abandoned one by Retire saved change (confirmed when keys would be set aside, refused while
// anything of it is in flight or unresolved), and either way the record is kept whole beside the
// cache and the next change starts a new record with a new key.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "client/cache_files.hpp"
#include "core/apply.hpp"
#include "core/core_test_util.hpp"
#include "libc_faults.hpp"
#include "review_world.hpp"
#include "step/steps.hpp"
#include "workflow/action_rules.hpp"
#include "workflow/actions.hpp"
#include "workflow/launch.hpp"
#include "workflow/launchers.hpp"

namespace lw::test {
namespace {

const std::string retired_head = "WorkflowRetired: Saved change retired to labwright-workflow.retired-";
const std::string retired_tail = ".json; Create candidate starts a new change";

bool is_retired_line(const std::string& line) {
    return line.starts_with(retired_head) && line.ends_with(retired_tail);
}

// The retired copies beside the cache, oldest first.
std::vector<WorkflowCache> retired_records(const ReviewWorld& world) {
    std::vector<std::pair<std::string, std::string>> found;  // time, name
    if (DIR* dir = ::opendir(world.cache_dir().c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (auto time = retired_copy_time(world.workflow_path(), e->d_name)) found.emplace_back(*time, e->d_name);
        ::closedir(dir);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    std::vector<WorkflowCache> out;
    for (const auto& [time, name] : found) {
        auto loaded = load_workflow_cache(world.cache_dir() + "/" + name);
        if (!loaded || !*loaded) throw std::runtime_error("retired record unreadable: " + name);
        out.push_back(**loaded);
    }
    return out;
}

// Every key of a record, for "no key lost".
std::set<std::string> keys_in(const WorkflowCache& c) {
    std::set<std::string> keys;
    for (const SavedStep& step : saved_steps(c))
        if (step.key) keys.insert(*step.key);
    return keys;
}

// --- whole changes in windows ----------------------------------------------------------------

// Windows on one cache and one service, each connected as a user opens it, and the steps of a
// whole change as a user presses them.
class Windows : public ::testing::Test {
protected:
    ReviewWorld world;
    RecordingHost host;
    RecordingHooks hooks;
    std::vector<std::shared_ptr<Workbench>> windows;

    void SetUp() override { host.run_inline = true; }

    // Window `n`, connected; a window index not seen yet is a new window (a restart).
    Workbench& window(std::size_t n) {
        while (windows.size() <= n) {
            windows.push_back(build_workbench(false, env_of({})));
            windows.back()->connection.client_source = world.client_source();
            launch(connect_service, *windows.back(), host);
            pump(*windows.back());
        }
        return *windows[n];
    }
    void pump(Workbench& wb) {
        tick(wb, std::move(*take_all(*wb.handles.message_queue)), at(), hooks);
        ASSERT_FALSE(wb.handles.mutation_busy->load()) << wb.workflow.status;
    }

    // The steps of one change, from Create candidate up to (not including) the press of the
    // job step that `stop` names ("focused", "prepare", "run-canonical", "run-paired"), or to
    // the paired simulation's end when it names none.
    void change_until(Workbench& wb, const std::string& stop) {
        launch(start_candidate, wb, host);
        pump(wb);
        ASSERT_TRUE(wb.workflow.current_candidate) << wb.workflow.status;
        wb.workflow.editor_input.text = "speed: 2\n";
        launch(on_propose_edit, wb, host);
        pump(wb);
        ASSERT_TRUE(wb.workflow.current_proposal) << wb.workflow.status;
        wb.panes.pane = Pane::Review;
        wb.workflow.reviewer_input.text = "alice";
        wb.workflow.rationale_input.text = "bounded change";
        launch(approve_edit, wb, host);
        pump(wb);
        if (stop == "focused") return;
        launch(run_focused_check, wb, host);
        pump(wb);
        launch(commit_reviewed, wb, host);
        pump(wb);
        ASSERT_TRUE(wb.workflow.current_commit) << wb.workflow.status;
        Json unprepared = fixtures::simulation_plan();
        unprepared["status"] = "unprepared";
        unprepared["plan_ref"] = nullptr;
        world.svc.answer_once("simulation.plan", Reply::ok(unprepared));
        launch(refresh_simulation_plan, wb, host);
        pump(wb);
        if (stop == "prepare") return;
        launch(on_prepare_simulation, wb, host);
        pump(wb);
        launch(refresh_simulation_plan, wb, host);
        pump(wb);
        wb.panes.pane = Pane::SimulationPlan;
        wb.workflow.simulation_reviewer_input.text = "carol";
        wb.workflow.simulation_rationale_input.text = "gate on plan1";
        launch(on_approve_simulation, wb, host, SimulationAction::CanonicalGate);
        pump(wb);
        if (stop == "run-canonical") return;
        launch(run_simulation, wb, host, SimulationAction::CanonicalGate);
        pump(wb);
        wb.workflow.simulation_rationale_input.text = "pair on plan1";
        launch(on_approve_simulation, wb, host, SimulationAction::PairedSimulation);
        pump(wb);
        if (stop == "run-paired") return;
        launch(run_simulation, wb, host, SimulationAction::PairedSimulation);
        pump(wb);
        ASSERT_EQ(wb.job.current_job_id, paired_job) << wb.workflow.status;
        ASSERT_EQ(world.workflow()->paired.job_id, paired_job);
    }
    // Every step of one change, from Create candidate to the paired simulation's end.
    void whole_change(Workbench& wb) { change_until(wb, ""); }
};

class ChangesInARow : public Windows, public ::testing::WithParamInterface<std::vector<int>> {};

// Each change in the window its index names: {0, 0} two in one window, {0, 1} the second after
// a restart.
TEST_P(ChangesInARow, EachFinishedChangeIsRetiredByTheNextCandidateWithEveryKeyKept) {
    const std::vector<int> placement = GetParam();
    std::vector<WorkflowCache> finished;
    for (const int n : placement) {
        whole_change(window(static_cast<std::size_t>(n)));
        if (HasFatalFailure()) return;
        finished.push_back(*world.workflow());
    }
    // The first change's press found nothing to retire; each later one retired the one before.
    EXPECT_EQ(retired_records(world), std::vector<WorkflowCache>(finished.begin(), finished.end() - 1));
    EXPECT_EQ(world.workflow(), finished.back());

    // Ten keyed requests a change, each under a key of its own change and never sent twice.
    const auto keyed = world.keyed();
    ASSERT_EQ(keyed.size(), 10 * placement.size());
    std::set<std::string> sent;
    for (const auto& k : keyed) EXPECT_TRUE(sent.insert(k.key).second) << k.key;
    std::set<std::string> saved;
    for (const WorkflowCache& c : finished)
        for (const std::string& k : keys_in(c)) saved.insert(k);
    EXPECT_EQ(sent, saved);
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});

    // The next press starts the next change; a retired copy is never read back as current.
    Workbench& last = window(static_cast<std::size_t>(placement.back()));
    launch(start_candidate, last, host);
    pump(last);
    EXPECT_EQ(last.workflow.status, "candidate ready · edit the single declared file");
    EXPECT_EQ(retired_records(world), finished);
    EXPECT_FALSE(last.workflow.current_proposal);
    const WorkflowCache next = *world.workflow();
    EXPECT_FALSE(next.propose_key);
    EXPECT_EQ(saved.count(next.create_key), 0u);
}

INSTANTIATE_TEST_SUITE_P(Windows, ChangesInARow,
                         ::testing::Values(std::vector<int>{0, 0}, std::vector<int>{0, 0, 0}, std::vector<int>{0, 1},
                                           std::vector<int>{0, 1, 2}));

// A job step whose answer was lost and whose replay the service then refuses for good, as a
// user meets it: Recover keeps the refusal as the key's answer and the window's acknowledgment
// is answered (refused); Recover again shows the refusal without sending the key; Retire saved
// change asks and retires, in the same window or in a new one after a restart; and the next
// change goes through to its end under keys of its own.
struct RefusedJobCase {
    std::string step;  // the job step, as change_until names it
    std::string operation;
    std::function<void(Workbench&, Host&)> press;
    std::function<std::optional<std::string>(const WorkflowCache&)> key_of;
    bool restart;  // a new window reads the file between the refusal and Retire
};

void PrintTo(const RefusedJobCase& c, std::ostream* out) { *out << c.step << (c.restart ? " restart" : ""); }

class RefusedJob : public Windows, public ::testing::WithParamInterface<RefusedJobCase> {};

TEST_P(RefusedJob, KeepsTheRefusalAsTheKeysAnswerAndRetireLeadsToTheNextChange) {
    const RefusedJobCase& c = GetParam();
    Workbench& first = window(0);
    change_until(first, c.step);
    if (HasFatalFailure()) return;
    world.svc.answer_once(c.operation, Reply::lost());
    c.press(first, host);
    pump(first);
    EXPECT_EQ(first.job.phase, JobPhase::AcknowledgmentUnresolved) << first.workflow.status;
    const WorkflowCache sent = *world.workflow();
    ASSERT_TRUE(c.key_of(sent));
    const std::string key = *c.key_of(sent);
    EXPECT_EQ(world.keys_of(c.operation), std::vector<std::string>{key});
    launch(retire_workflow, first, host);
    pump(first);
    EXPECT_EQ(first.workflow.status,
              "Acknowledgment unresolved: recover the saved key (Recovery → Recover saved keys) before retiring the saved change");

    world.svc.answer_once(c.operation, Reply::refuse("conflict", "grant already consumed"));
    launch(recover_workflow, first, host);
    pump(first);
    const std::string refused =
        "Saved workflow recovery blocked or uncertain: Retire saved change, then Create candidate for a fresh change; "
        "conflict: grant already consumed; original keys retained";
    EXPECT_EQ(first.workflow.status, refused);
    EXPECT_EQ(first.job.phase, JobPhase::Refused);
    WorkflowCache answered = sent;
    answered.refused_keys = {KeyRefusal{key, "conflict", "grant already consumed"}};
    EXPECT_EQ(world.workflow(), answered);
    EXPECT_EQ(world.keys_of(c.operation), (std::vector<std::string>{key, key}));

    Workbench& wb = window(c.restart ? 1 : 0);
    launch(recover_workflow, wb, host);
    pump(wb);
    EXPECT_EQ(wb.workflow.status, refused);
    EXPECT_EQ(world.keys_of(c.operation), (std::vector<std::string>{key, key}));
    EXPECT_EQ(world.workflow(), answered);

    launch(retire_workflow, wb, host);
    pump(wb);
    EXPECT_TRUE(wb.workflow.status.str().starts_with("Press Retire saved change again to confirm: it sets aside ")) << wb.workflow.status;
    EXPECT_EQ(world.workflow(), answered);
    launch(retire_workflow, wb, host);
    pump(wb);
    EXPECT_TRUE(wb.workflow.status.str().starts_with("Saved change retired to labwright-workflow.retired-")) << wb.workflow.status;
    EXPECT_FALSE(world.workflow());
    EXPECT_EQ(retired_records(world), std::vector<WorkflowCache>{answered});

    const std::size_t first_change_requests = world.keyed().size();
    whole_change(wb);
    if (HasFatalFailure()) return;
    const WorkflowCache next = *world.workflow();
    EXPECT_TRUE(next.refused_keys.empty());
    const auto keyed = world.keyed();
    ASSERT_EQ(keyed.size(), first_change_requests + 10);
    std::set<std::string> next_sent;
    for (std::size_t i = first_change_requests; i < keyed.size(); ++i) next_sent.insert(keyed[i].key);
    EXPECT_EQ(next_sent, keys_in(next));
    for (const std::string& k : keys_in(answered)) EXPECT_EQ(next_sent.count(k), 0u) << k;
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    JobSteps, RefusedJob,
    ::testing::Values(
        RefusedJobCase{"focused", "job.submit/focused_check",
                       [](Workbench& wb, Host& host) { launch(run_focused_check, wb, host); },
                       [](const WorkflowCache& w) { return w.submit_key; }, false},
        RefusedJobCase{"prepare", "job.submit/simulation_prepare",
                       [](Workbench& wb, Host& host) { launch(on_prepare_simulation, wb, host); },
                       [](const WorkflowCache& w) { return w.prepare_key; }, true},
        RefusedJobCase{"run-canonical", "job.submit/canonical_gate",
                       [](Workbench& wb, Host& host) { launch(run_simulation, wb, host, SimulationAction::CanonicalGate); },
                       [](const WorkflowCache& w) { return w.canonical.submit_key; }, false},
        RefusedJobCase{"run-paired", "job.submit/paired_simulation",
                       [](Workbench& wb, Host& host) { launch(run_simulation, wb, host, SimulationAction::PairedSimulation); },
                       [](const WorkflowCache& w) { return w.paired.submit_key; }, true}),
    [](const auto& info) {
        std::string name = info.param.step + (info.param.restart ? "_restart" : "");
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// --- every state of the saved records, and each press from it ----------------------------------

// One press of the user's, run as its control runs it (the action's row, its guard and the
// page's handler), the status it leaves, every request the service received for it and what the
// cache file holds after it.
enum class After {
    Same,         // the record as before the press
    KeyAnswered,  // the record as before, with one more refusal kept as a key's answer
    Retired,      // no current record; the one before kept whole beside the cache
    NewChange,    // a new record under a new creation key; the kept copies as before
};

struct Cell {
    Action press;
    std::string status;  // "{short key}" stands for the key the state leaves without an answer, by its last 8
                         // characters; a head ends in "*"
    std::vector<std::string> requests;
    After cache = After::Same;
    std::function<void(ReviewWorld&)> script = nullptr;  // what the service answers to this press
};

class WaysOn;

// A state of the saved records, reached through the window's presses, and the presses from it in
// order to a new change.
struct WaysCase {
    std::string name;
    std::function<void(WaysOn&, Workbench&)> reach;
    std::function<std::optional<std::string>(const WorkflowCache&)> open_key;  // the key without an answer
    std::vector<Cell> cells;
};

void PrintTo(const WaysCase& c, std::ostream* out) { *out << c.name; }

class WaysOn : public Windows, public ::testing::WithParamInterface<WaysCase> {
public:
    using Windows::change_until;
    using Windows::host;
    using Windows::pump;
    using Windows::world;

    // The service's workspace moves on (a new environment hash) and the user reconnects.
    void workspace_moves_on(Workbench& wb) {
        Json moved = fixtures::workspace();
        moved["environment_hash"] = "e2";
        world.svc.answer("workspace.open", Reply::ok(moved));
        Json candidate = fixtures::candidate();
        candidate["environment_hash"] = "e2";
        world.svc.answer("candidate.create", Reply::ok(candidate));
        launch(connect_service, wb, host);
        pump(wb);
    }
    std::vector<std::string> requests_since(std::size_t n) const {
        std::vector<std::string> keys;
        const auto all = world.svc.requests();
        for (std::size_t i = n; i < all.size(); ++i) keys.push_back(all[i].script_key);
        return keys;
    }
    // The press of the control of `action`, on the Recovery pane.
    void press(Workbench& wb, Action action) {
        wb.panes.pane = Pane::Recovery;
        ASSERT_TRUE(dispatch_action(action, page_of(wb), wb, host)) << action_name(action);
        pump(wb);
    }
};

std::string with_key(std::string text, const std::optional<std::string>& key) {
    const std::string mark = "{short key}";
    if (const auto at = text.find(mark); at != std::string::npos && key) text.replace(at, mark.size(), "…" + key->substr(key->size() - 8));
    return text;
}

TEST_P(WaysOn, EveryPressNamesAWayOnThatWorksAndNoKeyIsLost) {
    const WaysCase& c = GetParam();
    Workbench& wb = window(0);
    c.reach(*this, wb);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(world.workflow());
    const std::optional<std::string> key = c.open_key ? c.open_key(*world.workflow()) : std::nullopt;
    const std::set<std::string> every_key = keys_in(*world.workflow());
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
        const Cell& cell = c.cells[i];
        SCOPED_TRACE("press " + std::to_string(i) + ": " + std::string(action_name(cell.press)));
        const std::optional<WorkflowCache> before = world.workflow();
        const std::vector<WorkflowCache> kept_before = retired_records(world);
        const std::size_t n = world.svc.requests().size();
        if (cell.script) cell.script(world);
        press(wb, cell.press);
        if (HasFatalFailure()) return;
        const std::string expected = with_key(cell.status, key);
        if (expected.ends_with("*"))
            EXPECT_TRUE(wb.workflow.status.str().starts_with(expected.substr(0, expected.size() - 1))) << wb.workflow.status.str();
        else
            EXPECT_EQ(wb.workflow.status.str(), expected);
        EXPECT_EQ(requests_since(n), cell.requests);
        const std::optional<WorkflowCache> after = world.workflow();
        switch (cell.cache) {
        case After::Same:
            EXPECT_EQ(after, before);
            EXPECT_EQ(retired_records(world), kept_before);
            break;
        case After::KeyAnswered: {
            ASSERT_TRUE(before && after);
            ASSERT_EQ(after->refused_keys.size(), before->refused_keys.size() + 1);
            WorkflowCache without = *after;
            without.refused_keys.pop_back();
            EXPECT_EQ(without, *before);
            EXPECT_EQ(retired_records(world), kept_before);
            break;
        }
        case After::Retired: {
            EXPECT_FALSE(after);
            std::vector<WorkflowCache> kept = kept_before;
            kept.push_back(*before);
            EXPECT_EQ(retired_records(world), kept);
            break;
        }
        case After::NewChange:
            ASSERT_TRUE(after);
            EXPECT_EQ(every_key.count(after->create_key), 0u);
            EXPECT_FALSE(after->propose_key);
            EXPECT_EQ(retired_records(world), kept_before);
            break;
        }
    }
    // Every key of the first change is kept in its retired copy.
    const std::vector<WorkflowCache> kept = retired_records(world);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(keys_in(kept.front()), every_key);
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
}

const std::string recovery_blocked = "Saved workflow recovery blocked or uncertain: ";
// The text of a replay refused for good with `refusal`: the way on first.
std::string retire_named(const std::string& refusal) {
    return recovery_blocked + "Retire saved change, then Create candidate for a fresh change; " + refusal + "; original keys retained";
}
const std::string identity_blocked =
    recovery_blocked +
    "Retire saved change, then Create candidate for a fresh change; the saved workflow identity differs from the current "
    "workspace; old keys retained for investigation; original keys retained";
const std::string bound_elsewhere =
    "Candidate blocked or unresolved: Retire saved change, then Create candidate for a fresh change; the prior candidate is "
    "bound to another source/environment";
const std::string unfinished = " of an unfinished change, kept beside the cache for investigation";
const std::string unknown_key_head = "; among them the focused check key {short key}, whose answer is unknown and that no recovery can replay (";
const std::string unknown_key_tail = "): the service may have acted on it, and the kept record keeps it";
const std::string recover_first_rule =
    "Acknowledgment unresolved: recover the saved key (Recovery → Recover saved keys) before retiring the saved change";
const std::string retired_status = "Saved change retired to labwright-workflow.retired-*";
const std::string new_change = "candidate ready · edit the single declared file";
const std::string image_refused =
    "Focused check refused: restore the exact reviewed image locally, then Run focused check again while the grant remains "
    "available; worker_image_unavailable: image gone. No job was created, candidate edit applied, or approval consumed; an "
    "expired grant needs a new review.";
const std::vector<std::string> replay_to_approval{"workspace.open", "candidate.create", "candidate.propose", "candidate.approve"};
const std::vector<std::string> no_request{};

std::string asked(int keys, const std::string& unknown = "") {
    return "Press Retire saved change again to confirm: it sets aside " + std::to_string(keys) +
           (keys == 1 ? " saved key" : " saved keys") + unfinished + unknown;
}

// The end of every case: the confirmation retires, and Create candidate starts the next change.
std::vector<Cell> then_retired(std::vector<Cell> cells, const std::vector<std::string>& retire_requests = {}) {
    cells.push_back(Cell{Action::RetireWorkflow, retired_status, retire_requests, After::Retired});
    cells.push_back(Cell{Action::StartCandidate, new_change, {"workspace.open", "candidate.create"}, After::NewChange});
    return cells;
}

const auto focused_key = [](const WorkflowCache& w) { return w.submit_key; };

// The focused check refused for good by the step itself, with `code`.
void focused_refused(WaysOn& t, Workbench& wb, const std::string& code) {
    t.change_until(wb, "focused");
    if (testing::Test::HasFatalFailure()) return;
    t.world.svc.answer_once("job.submit/focused_check", Reply::refuse(code, "image gone"));
    launch(run_focused_check, wb, t.host);
    t.pump(wb);
    EXPECT_EQ(wb.job.phase, JobPhase::Refused);
}

void image_refused_step(WaysOn& t, Workbench& wb) {
    focused_refused(t, wb, "worker_image_unavailable");
    EXPECT_EQ(wb.workflow.status.str(), image_refused);
    const WorkflowCache w = *t.world.workflow();
    EXPECT_EQ(w.refused_keys, (std::vector<KeyRefusal>{{*w.submit_key, "worker_image_unavailable", "image gone"}}));
    EXPECT_EQ(t.world.keys_of("job.submit/focused_check"), std::vector<std::string>{*w.submit_key});
}

// The focused check's answer lost: the key saved, no job known.
void focused_answer_lost(WaysOn& t, Workbench& wb) {
    t.change_until(wb, "focused");
    if (testing::Test::HasFatalFailure()) return;
    t.world.svc.answer_once("job.submit/focused_check", Reply::lost());
    launch(run_focused_check, wb, t.host);
    t.pump(wb);
    EXPECT_EQ(wb.job.phase, JobPhase::AcknowledgmentUnresolved);
}

// A refusal code of about 64 KB, as much as an answer's frame holds.
const std::string long_code(65536 - 400, 'c');
const std::string kept_long_code = std::string(256, 'c') + " … (cut from 65136 bytes)";

INSTANTIATE_TEST_SUITE_P(
    States, WaysOn,
    ::testing::Values(
        WaysCase{"image_refused",
                 image_refused_step,
                 nullptr,
                 then_retired({
                     Cell{Action::RecoverWorkflow,
                          recovery_blocked + "restore the exact reviewed image locally, then Run focused check again "
                                             "while the grant remains available; worker_image_unavailable: image gone; "
                                             "original keys retained",
                          replay_to_approval},
                     Cell{Action::RetireWorkflow, asked(4), no_request},
                 })},
        WaysCase{"image_refused_then_workspace_moved",
                 [](WaysOn& t, Workbench& wb) {
                     image_refused_step(t, wb);
                     t.workspace_moves_on(wb);
                 },
                 nullptr,
                 then_retired({
                     Cell{Action::RecoverWorkflow, identity_blocked, {"workspace.open"}},
                     Cell{Action::CancelJob, identity_blocked, no_request},
                     Cell{Action::RunFocused, "An explicit reviewed approval is required before focused check", no_request},
                     Cell{Action::StartCandidate, bound_elsewhere, {"workspace.open"}},
                     Cell{Action::RecoverWorkflow, identity_blocked, {"workspace.open"}},
                     Cell{Action::RetireWorkflow, asked(4), no_request},
                 })},
        WaysCase{"preparation_refused_then_source_moved",
                 [](WaysOn& t, Workbench& wb) {
                     t.change_until(wb, "prepare");
                     if (testing::Test::HasFatalFailure()) return;
                     t.world.svc.answer_once("job.submit/simulation_prepare",
                                             Reply::refuse("stale_environment", "environment changed"));
                     launch(on_prepare_simulation, wb, t.host);
                     t.pump(wb);
                     EXPECT_EQ(wb.job.phase, JobPhase::Refused);
                     EXPECT_EQ(t.world.workflow()->refused_keys.size(), 1u);
                     t.workspace_moves_on(wb);
                 },
                 nullptr,
                 then_retired(
                     {
                         Cell{Action::RecoverWorkflow, identity_blocked, {"workspace.open"}},
                         Cell{Action::StartCandidate, bound_elsewhere, {"workspace.open"}},
                         // The focused check's job is read: it has ended, so nothing of the change runs.
                         Cell{Action::RetireWorkflow, asked(6), {"job.get"}},
                     },
                     {"job.get"})},
        WaysCase{"answered_with_jobs_then_workspace_moved",
                 [](WaysOn& t, Workbench& wb) {
                     t.change_until(wb, "prepare");
                     t.workspace_moves_on(wb);
                 },
                 nullptr,
                 then_retired(
                     {
                         Cell{Action::RecoverWorkflow, identity_blocked, {"workspace.open"}},
                         Cell{Action::StartCandidate, bound_elsewhere, {"workspace.open"}},
                         Cell{Action::RetireWorkflow, asked(5), {"job.get"}},
                     },
                     {"job.get"})},
        WaysCase{"answer_lost_then_workspace_moved",
                 [](WaysOn& t, Workbench& wb) {
                     focused_answer_lost(t, wb);
                     t.workspace_moves_on(wb);
                 },
                 focused_key,
                 then_retired(
                     {
                         Cell{Action::RecoverWorkflow, identity_blocked, {"workspace.open"}},
                         Cell{Action::StartCandidate, bound_elsewhere, {"workspace.open"}},
                         Cell{Action::RetireWorkflow,
                              asked(4, unknown_key_head + "the workspace moved on since it was saved" + unknown_key_tail),
                              {"workspace.open"}},
                     },
                     {"workspace.open"})},
        WaysCase{"answer_lost_then_proposal_refused_on_replay",
                 focused_answer_lost,
                 focused_key,
                 then_retired({
                     Cell{Action::RetireWorkflow, recover_first_rule, no_request},
                     Cell{Action::RecoverWorkflow,
                          retire_named("invalid_edit: edit outside the declared file"),
                          {"workspace.open", "candidate.create", "candidate.propose"},
                          After::KeyAnswered,
                          [](ReviewWorld& w) {
                              w.svc.answer_once("candidate.propose", Reply::refuse("invalid_edit", "edit outside the declared file"));
                          }},
                     Cell{Action::RecoverWorkflow,
                          retire_named("invalid_edit: edit outside the declared file"),
                          {"workspace.open", "candidate.create"}},
                     Cell{Action::RetireWorkflow,
                          asked(4, unknown_key_head + "Recover stops at the proposal the service refused for good" + unknown_key_tail),
                          no_request},
                 })},
        WaysCase{"long_refusal_code",
                 [](WaysOn& t, Workbench& wb) {
                     focused_refused(t, wb, long_code);
                     const WorkflowCache w = *t.world.workflow();
                     EXPECT_EQ(w.refused_keys, (std::vector<KeyRefusal>{{*w.submit_key, kept_long_code, "image gone"}}));
                 },
                 nullptr,
                 then_retired({
                     Cell{Action::RecoverWorkflow, retire_named(kept_long_code + ": image gone"),
                          replay_to_approval},
                     Cell{Action::RetireWorkflow, asked(4), no_request},
                 })}),
    [](const auto& info) { return info.param.name; });

// The focused check refused for good, and then the image is back: pressing Run focused check
// again is the user's own submission of the same key (Recover never sends it), and the job it
// gets is the key's answer from then on, so the change goes on to its end.
TEST_F(Windows, ARefusedSubmissionSentAgainByItsOwnStepTakesTheJobAsItsAnswer) {
    Workbench& wb = window(0);
    change_until(wb, "focused");
    if (HasFatalFailure()) return;
    world.svc.answer_once("job.submit/focused_check", Reply::refuse("worker_image_unavailable", "image gone"));
    launch(run_focused_check, wb, host);
    pump(wb);
    const std::string key = *world.workflow()->submit_key;
    ASSERT_EQ(world.workflow()->refused_keys.size(), 1u);
    launch(recover_workflow, wb, host);
    pump(wb);
    EXPECT_EQ(world.keys_of("job.submit/focused_check"), std::vector<std::string>{key});

    launch(run_focused_check, wb, host);
    pump(wb);
    EXPECT_EQ(world.keys_of("job.submit/focused_check"), (std::vector<std::string>{key, key}));
    const WorkflowCache answered = *world.workflow();
    EXPECT_EQ(answered.job_id, focused_job);
    EXPECT_TRUE(answered.refused_keys.empty());
    EXPECT_EQ(wb.job.current_job_id, focused_job) << wb.workflow.status;
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
}

// Two windows on one cache: A shows candidate c1; B retires it and starts c3. A's Retire refuses,
// names what to do and lets go of c1; A's next press asks about c3 (its one key), and only the
// confirmation retires it. B's next step finds no record, and Create candidate starts again.
TEST_F(Windows, RetireActsOnTheChangeTheWindowShows) {
    Workbench& a = window(0);
    change_until(a, "focused");
    if (HasFatalFailure()) return;
    const WorkflowCache first = *world.workflow();
    Workbench& b = window(1);
    for (int press = 0; press < 2; ++press) {
        launch(retire_workflow, b, host);
        pump(b);
    }
    ASSERT_FALSE(world.workflow()) << b.workflow.status;
    Json c3 = fixtures::candidate();
    c3["candidate_id"] = "c3";
    world.svc.answer("candidate.create", Reply::ok(c3));
    launch(start_candidate, b, host);
    pump(b);
    const WorkflowCache third = *world.workflow();
    ASSERT_EQ(third.candidate_id, "c3");

    const std::size_t n = world.svc.requests().size();
    launch(retire_workflow, a, host);
    pump(a);
    EXPECT_EQ(a.workflow.status.str(),
              "Saved change retirement blocked: press Retire saved change again to set the saved change aside, or Recover "
              "saved keys to show it first; the saved change is candidate c3, not candidate c1 on view (another window "
              "changed it), and this window no longer shows candidate c1");
    EXPECT_FALSE(a.workflow.current_candidate);
    EXPECT_FALSE(a.workflow.current_approval);
    EXPECT_EQ(world.workflow(), third);
    EXPECT_EQ(retired_records(world), std::vector<WorkflowCache>{first});

    launch(retire_workflow, a, host);
    pump(a);
    EXPECT_EQ(a.workflow.status.str(), asked(1));
    EXPECT_EQ(world.workflow(), third);
    launch(retire_workflow, a, host);
    pump(a);
    EXPECT_TRUE(a.workflow.status.str().starts_with("Saved change retired to ")) << a.workflow.status;
    EXPECT_FALSE(world.workflow());
    EXPECT_EQ(retired_records(world), (std::vector<WorkflowCache>{first, third}));
    std::vector<std::string> sent;
    const auto all = world.svc.requests();
    for (std::size_t i = n; i < all.size(); ++i) sent.push_back(all[i].script_key);
    EXPECT_EQ(sent, std::vector<std::string>{});  // nothing of c3 was in flight to ask about

    b.workflow.editor_input.text = "speed: 2\n";
    launch(on_propose_edit, b, host);
    pump(b);
    EXPECT_EQ(b.workflow.status.str(), "Proposal blocked or unresolved: candidate cache missing");
    launch(start_candidate, b, host);
    pump(b);
    EXPECT_EQ(b.workflow.status.str(), new_change);
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
}

// After a restart while the change's last job runs: Retire names what works, Recover follows the
// job here, Cancel owned job is reachable then, and once the job has ended Retire retires it.
TEST_F(Windows, AJobRunningAfterARestartIsReachedThroughRecoverAndCancel) {
    world.save_workflow(*saved_through("done"));
    world.set_job(paired_job, "running");
    world.svc.answer("job.cancel", Reply::respond_with([this](const ReceivedRequest&) {
        world.set_job(paired_job, "canceled");
        return Json{{"state", "canceled"}};
    }));
    Workbench& wb = window(0);
    wb.panes.pane = Pane::Recovery;
    const RuleView view{wb.connection, wb.job, wb.workflow, wb.panes};
    std::size_t n = world.svc.requests().size();
    ASSERT_TRUE(dispatch_action(Action::RetireWorkflow, page_of(wb), wb, host));
    pump(wb);
    EXPECT_EQ(wb.workflow.status.str(),
              "Saved change retirement blocked: wait for the paired_simulation job, or Recover saved keys to follow it here "
              "and Cancel owned job; job 0f04 is still running");
    auto since = [&] {
        std::vector<std::string> keys;
        const auto all = world.svc.requests();
        for (std::size_t i = n; i < all.size(); ++i) keys.push_back(all[i].script_key);
        n = all.size();
        return keys;
    };
    EXPECT_EQ(since(), (std::vector<std::string>{"job.get", "job.get", "job.get", "job.get", "workspace.open"}));
    EXPECT_FALSE(looks_enabled(Action::CancelJob, view));

    // Recover follows the job on a thread of its own, as the window's worker does.
    host.run_inline = false;
    ASSERT_TRUE(dispatch_action(Action::RecoverWorkflow, page_of(wb), wb, host));
    ASSERT_EQ(host.bodies.size(), 1u);
    std::thread recovery(std::move(host.bodies.front()));
    host.bodies.clear();
    for (int i = 0; i < 500 && !looks_enabled(Action::CancelJob, view); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tick(wb, std::move(*take_all(*wb.handles.message_queue)), at(), hooks);
    }
    EXPECT_TRUE(looks_enabled(Action::CancelJob, view)) << wb.workflow.status;
    EXPECT_EQ(wb.job.current_job_id, paired_job);
    host.run_inline = true;
    ASSERT_TRUE(dispatch_action(Action::CancelJob, page_of(wb), wb, host));
    recovery.join();
    pump(wb);
    EXPECT_EQ(world.keys_of("job.submit/paired_simulation"), std::vector<std::string>{"simulation-job-saved-pair"});

    ASSERT_TRUE(dispatch_action(Action::RetireWorkflow, page_of(wb), wb, host));
    pump(wb);
    EXPECT_TRUE(wb.workflow.status.str().starts_with("Saved change retired to ")) << wb.workflow.status;
    EXPECT_EQ(retired_records(world), std::vector<WorkflowCache>{*saved_through("done")});
    launch(start_candidate, wb, host);
    pump(wb);
    EXPECT_EQ(wb.workflow.status.str(), new_change);
}

// --- the worker: definitive refusals, confirmation, refusals ------------------------------------

class Retire : public ::testing::Test {
public:  // the cases' presses below call in
    ReviewWorld world;
    Handles handles;

    void run(const std::string& step) { ASSERT_TRUE(run_named_step(step, handles.takeover(world.client_source()), handles.claim())); }
    std::vector<std::string> retire(std::optional<WorkflowCache> confirmed) {
        retire_worker({handles.link(world.client_source()), handles.claim(), std::move(confirmed), std::nullopt, fixture_workspace(), std::nullopt});
        EXPECT_FALSE(handles.busy->load());
        return handles.lines();
    }
    // The two presses of an unfinished change: asked, then retired; the record kept whole.
    void retire_confirmed(const WorkflowCache& record) {
        const auto asked = retire(std::nullopt);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].starts_with("RetirementAsked: Press Retire saved change again to confirm: it sets aside ")) << asked[0];
        EXPECT_EQ(world.workflow(), record);
        const auto retired = retire(record);
        ASSERT_EQ(retired.size(), 1u);
        EXPECT_TRUE(is_retired_line(retired[0])) << retired[0];
        EXPECT_FALSE(world.workflow());
        EXPECT_EQ(retired_records(world), std::vector<WorkflowCache>{record});
    }
    // The next change: a new record under a new creation key.
    void expect_new_change(const Workspace& identity) {
        candidate_worker({handles.link(world.client_source()), handles.claim(), identity});
        const auto lines = handles.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().starts_with("CandidateReady: ")) << lines.back();
        const auto next = world.workflow();
        ASSERT_TRUE(next);
        EXPECT_NE(next->create_key, "candidate-saved");
        EXPECT_EQ(world.keys_of("candidate.create").back(), next->create_key);
        EXPECT_EQ(next->source_hash, identity.source_hash);
        EXPECT_FALSE(next->propose_key);
        EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
    }
};

struct BlockedCase {
    std::string name;
    std::string saved_through;
    std::function<void(ReviewWorld&)> script;
    std::function<void(Retire&, const Workspace&)> press;  // the step that is refused for good
    std::string refusal;
    std::string new_source_hash = "s1";
};

void PrintTo(const BlockedCase& c, std::ostream* out) { *out << c.name; }

class Blocked : public Retire, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(Blocked, TheRefusedChangeIsRetiredOnConfirmationAndTheNextChangeStarts) {
    const BlockedCase& c = GetParam();
    world.save_workflow(*saved_through(c.saved_through));
    c.script(world);
    Workspace identity = fixture_workspace();
    identity.source_hash = c.new_source_hash;
    c.press(*this, identity);
    EXPECT_EQ(handles.lines(), std::vector<std::string>{"WorkflowStatus: " + c.refusal});
    const WorkflowCache refused = *world.workflow();
    // Pressing again is refused again: only the retirement leads on.
    c.press(*this, identity);
    EXPECT_EQ(handles.lines(), std::vector<std::string>{"WorkflowStatus: " + c.refusal});
    EXPECT_EQ(world.workflow(), refused);

    retire_confirmed(refused);
    expect_new_change(identity);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, Blocked,
    ::testing::Values(
        BlockedCase{"invalid_edit",
                    "propose",
                    [](ReviewWorld& w) { w.svc.answer("candidate.propose", Reply::refuse("invalid_edit", "edit outside the declared file")); },
                    [](Retire& t, const Workspace&) { t.run("propose"); },
                    "Proposal blocked or unresolved: change the edit, then Propose edit again; invalid_edit: edit outside the "
                    "declared file"},
        BlockedCase{"reviewer_not_authorized",
                    "approve",
                    [](ReviewWorld& w) { w.svc.answer("candidate.approve", Reply::refuse("reviewer_not_authorized", "alice may not approve")); },
                    [](Retire& t, const Workspace&) { t.run("approve"); },
                    "Approval blocked or unresolved: enter another reviewer, then Approve exact patch again; "
                    "reviewer_not_authorized: alice may not approve"},
        BlockedCase{"source_moved_on",
                    "commit",
                    [](ReviewWorld& w) {
                        Json moved = fixtures::workspace();
                        moved["source_hash"] = "s2";
                        w.svc.answer("workspace.open", Reply::ok(moved));
                    },
                    [](Retire& t, const Workspace& identity) {
                        candidate_worker({t.handles.link(t.world.client_source()), t.handles.claim(), identity});
                    },
                    bound_elsewhere,
                    "s2"},
        BlockedCase{"replay_changed_id",
                    "focused",
                    [](ReviewWorld& w) {
                        Json other = fixtures::candidate();
                        other["candidate_id"] = "c9";
                        w.svc.answer("candidate.create", Reply::ok(other));
                    },
                    [](Retire& t, const Workspace&) { t.run("candidate"); },
                    "Candidate blocked or unresolved: candidate replay changed ID: Retire saved change keeps the saved keys "
                    "aside before a fresh candidate; saved review and job keys retained"}),
    [](const auto& info) { return info.param.name; });

// Recover on a replayed step the service refuses: for good, its text names the retirement,
// which then works; a key so refused keeps the refusal in the record as its answer and is not
// sent again. A refusal for now, or a lost answer (sending again may answer), keeps the
// text and the record as they were: a job key then stays pending, which the retirement refuses
// until a recovery resolves it.
struct ReplayRefusalCase {
    std::string name;
    std::string saved_through;
    std::function<void(WorkflowCache&)> unanswered;  // what the saved record lacks of the step's answer
    std::string operation;
    std::string key;  // the saved key the replay sends again
    Reply refusal;
    std::string status;
    std::string retire_press;  // the first line the retirement posts then
    std::optional<KeyRefusal> kept = std::nullopt;  // what the record keeps as the key's answer
};

void PrintTo(const ReplayRefusalCase& c, std::ostream* out) { *out << c.name; }

class ReplayRefused : public Retire, public ::testing::WithParamInterface<ReplayRefusalCase> {};

TEST_P(ReplayRefused, RecoverNamesTheRetirementOnlyWhereItLeadsOn) {
    const ReplayRefusalCase& c = GetParam();
    WorkflowCache saved = *saved_through(c.saved_through);
    c.unanswered(saved);
    world.save_workflow(saved);
    world.svc.answer(c.operation, c.refusal);
    const std::string status = "WorkflowStatus: Saved workflow recovery blocked or uncertain: " + c.status;
    run("recover");
    auto lines = handles.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), status);
    EXPECT_EQ(world.keys_of(c.operation), std::vector<std::string>{c.key});
    WorkflowCache answered = saved;
    if (c.kept) answered.refused_keys = {*c.kept};
    EXPECT_EQ(world.workflow(), answered);

    // Recover again: a key refused for good is not sent again and says the same; any other is.
    run("recover");
    lines = handles.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), status);
    EXPECT_EQ(world.keys_of(c.operation), std::vector<std::string>(c.kept ? 1 : 2, c.key));
    EXPECT_EQ(world.workflow(), answered);

    if (c.retire_press.starts_with("RetirementAsked: ")) {
        retire_confirmed(answered);
        expect_new_change(fixture_workspace());
    } else {
        EXPECT_EQ(retire(std::nullopt), std::vector<std::string>{c.retire_press});
        EXPECT_EQ(world.workflow(), saved);
    }
}

const auto no_proposal = [](WorkflowCache& c) {
    c.proposal_id.reset();
    c.patch_sha256.reset();
};
const auto no_approval = [](WorkflowCache& c) { c.approval_ref.reset(); };
const auto no_focused_job = [](WorkflowCache& c) { c.job_id.reset(); };
const auto no_prepare_job = [](WorkflowCache& c) { c.prepare_job_id.reset(); };
const auto no_canonical_job = [](WorkflowCache& c) { c.canonical.job_id.reset(); };
const auto no_paired_job = [](WorkflowCache& c) { c.paired.job_id.reset(); };
const std::string recover_focused_first =
    "WorkflowStatus: Saved change retirement blocked: acknowledgment unresolved for the saved focused check key: "
    "recover it first (Recovery → Recover saved keys)";

// A key whose replay is refused for good: the refusal is kept as its answer, Recover names the
// retirement (or, for a refusal its step's input mends, that mend), and the retirement asks.
ReplayRefusalCase job_refused_for_good(std::string name, std::string through, std::function<void(WorkflowCache&)> unanswered,
                                       std::string operation, std::string key, const std::string& code,
                                       const std::string& message,
                                       const std::string& way_on = "Retire saved change, then Create candidate for a fresh change") {
    KeyRefusal kept{key, code, message};
    return {std::move(name), std::move(through), std::move(unanswered), std::move(operation), std::move(key),
            Reply::refuse(code, message), way_on + "; " + code + ": " + message + "; original keys retained", "RetirementAsked: ",
            std::move(kept)};
}

INSTANTIATE_TEST_SUITE_P(
    Replays, ReplayRefused,
    ::testing::Values(
        job_refused_for_good("invalid_edit", "approve", no_proposal, "candidate.propose", "proposal-saved", "invalid_edit",
                             "edit outside the declared file", "change the edit, then Propose edit again"),
        job_refused_for_good("reviewer_not_authorized", "focused", no_approval, "candidate.approve", "approval-saved",
                             "reviewer_not_authorized", "alice may not approve",
                             "enter another reviewer, then Approve exact patch again"),
        ReplayRefusalCase{"for_now", "approve", no_proposal, "candidate.propose", "proposal-saved",
                          Reply::refuse("busy", "try later", true), "busy: try later; original keys retained",
                          "RetirementAsked: "},
        job_refused_for_good("job_key_without_job", "commit", no_focused_job, "job.submit/focused_check", "focused-saved",
                             "invalid_request", "approval no longer valid"),
        job_refused_for_good("preparation_refused", "approve-canonical", no_prepare_job, "job.submit/simulation_prepare",
                             "simulation-prepare-saved", "conflict", "candidate commit superseded"),
        job_refused_for_good("canonical_run_refused", "approve-paired", no_canonical_job, "job.submit/canonical_gate",
                             "simulation-job-saved-gate", "invalid_request", "grant already used"),
        job_refused_for_good("paired_run_refused", "done", no_paired_job, "job.submit/paired_simulation",
                             "simulation-job-saved-pair", "stale_plan", "plan no longer frozen"),
        ReplayRefusalCase{"job_key_for_now", "commit", no_focused_job, "job.submit/focused_check", "focused-saved",
                          Reply::refuse("busy", "try later", true), "busy: try later; original keys retained",
                          recover_focused_first},
        ReplayRefusalCase{"job_key_answer_lost", "commit", no_focused_job, "job.submit/focused_check", "focused-saved",
                          Reply::lost(), "failed to fill whole buffer; original keys retained", recover_focused_first}),
    [](const auto& info) { return info.param.name; });

// The refusal is kept only once it is on disk: a save that fails leaves the file, the text and
// the retirement's refusal as they were, and the next Recover sends the key again and keeps it.
TEST_F(Retire, AJobKeysRefusalThatCannotBeSavedLeavesTheKeyPending) {
    WorkflowCache saved = *saved_through("commit");
    no_focused_job(saved);
    world.save_workflow(saved);
    world.svc.answer("job.submit/focused_check", Reply::refuse("invalid_request", "approval no longer valid"));
    // Every save from the refusal on fails.
    world.also_on_request([](const ReceivedRequest& r) {
        if (r.script_key != "job.submit/focused_check") return;
        set_rename_stand_in([](const char*, const char*) {
            errno = EIO;
            return -1;
        });
    });
    run("recover");
    set_rename_stand_in({});
    world.also_on_request(nullptr);
    const auto lines = handles.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "WorkflowStatus: Saved workflow recovery blocked or uncertain: Input/output error (os error 5); "
                            "original keys retained");
    EXPECT_EQ(world.workflow(), saved);
    EXPECT_EQ(retire(std::nullopt), std::vector<std::string>{recover_focused_first});

    run("recover");
    EXPECT_EQ(handles.lines().back(),
              "WorkflowStatus: " + retire_named("invalid_request: approval no longer valid"));
    EXPECT_EQ(world.keys_of("job.submit/focused_check"), (std::vector<std::string>{"focused-saved", "focused-saved"}));
    WorkflowCache answered = saved;
    answered.refused_keys = {KeyRefusal{"focused-saved", "invalid_request", "approval no longer valid"}};
    EXPECT_EQ(world.workflow(), answered);
}

TEST_F(Retire, RefusedWhileAnAcknowledgmentIsUnresolvedOrAJobOfTheChangeRuns) {
    WorkflowCache unresolved = *saved_through("focused");
    unresolved.submit_key = "focused-saved";  // sent, answer lost
    world.save_workflow(unresolved);
    const std::string recover_first =
        "WorkflowStatus: Saved change retirement blocked: acknowledgment unresolved for the saved focused check key: "
        "recover it first (Recovery → Recover saved keys)";
    EXPECT_EQ(retire(std::nullopt), std::vector<std::string>{recover_first});
    EXPECT_EQ(retire(unresolved), std::vector<std::string>{recover_first});
    EXPECT_EQ(world.workflow(), unresolved);

    world.save_workflow(*saved_through("done"));
    world.set_job(paired_job, "running");
    EXPECT_EQ(retire(*saved_through("done")),
              std::vector<std::string>{"WorkflowStatus: Saved change retirement blocked: wait for the paired_simulation job, "
                                       "or Recover saved keys to follow it here and Cancel owned job; job 0f04 is still "
                                       "running"});
    EXPECT_EQ(world.workflow(), saved_through("done"));

    // A job id of right-to-left text is isolated once: the refusal names it as every line does.
    WorkflowCache hebrew_job = *saved_through("done");
    hebrew_job.paired.job_id = "מבחן";
    world.save_workflow(hebrew_job);
    world.set_job("מבחן", "running");
    EXPECT_EQ(retire(hebrew_job),
              std::vector<std::string>{"WorkflowStatus: Saved change retirement blocked: wait for the paired_simulation job, or "
                                       "Recover saved keys to follow it here and Cancel owned job; job \u2068מבחן\u2069 is "
                                       "still running"});
    EXPECT_EQ(world.workflow(), hebrew_job);
    EXPECT_TRUE(retired_records(world).empty());
    EXPECT_TRUE(world.keyed().empty());
}

TEST_F(Retire, AFinishedChangeRetiresWithoutConfirmationAndAChangedRecordIsAskedAgain) {
    world.set_job(paired_job, "failed");
    world.save_workflow(*saved_through("done"));
    const auto lines = retire(std::nullopt);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(is_retired_line(lines[0])) << lines[0];
    EXPECT_EQ(retired_records(world), std::vector<WorkflowCache>{*saved_through("done")});

    // Confirmed for one record, pressed over another: asked again, nothing retired.
    world.save_workflow(*saved_through("approve"));
    const auto asked = retire(*saved_through("propose"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "RetirementAsked: Press Retire saved change again to confirm: it sets aside 2 saved keys of an unfinished "
              "change, kept beside the cache for investigation");
    EXPECT_EQ(world.workflow(), saved_through("approve"));
    EXPECT_EQ(retired_records(world).size(), 1u);

    EXPECT_EQ(retire(std::nullopt).size(), 1u);
    EXPECT_TRUE(world.workflow());
    EXPECT_EQ(retire(*saved_through("approve")).size(), 1u);
    EXPECT_FALSE(world.workflow());
    EXPECT_EQ(world.keyed().size(), 0u);
    EXPECT_EQ(retire(std::nullopt), std::vector<std::string>{"WorkflowStatus: Saved change retirement blocked: no saved "
                                                             "change to retire; Create candidate starts a new one"});
}

TEST_F(Retire, AFailedRenameLeavesTheRecordCurrent) {
    world.save_workflow(*saved_through("approve"));
    set_rename_stand_in([](const char*, const char*) {
        errno = EIO;
        return -1;
    });
    const auto lines = retire(*saved_through("approve"));
    set_rename_stand_in({});
    ASSERT_EQ(lines.size(), 1u);
    // The refusal names the file it is about and the kept copy it could not become.
    EXPECT_TRUE(lines[0].starts_with("WorkflowStatus: Saved change retirement blocked: labwright-workflow.json cannot be "
                                     "renamed to labwright-workflow.retired-"))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with(".json: Input/output error (os error 5)")) << lines[0];
    EXPECT_EQ(world.workflow(), saved_through("approve"));
    EXPECT_TRUE(retired_records(world).empty());
}

// Two windows on one cache: the step of one holds the lock while the other retires; the
// retirement waits, finds the record changed since it was confirmed and asks again; once
// retired, the other window's next step finds no record and sends nothing.
TEST_F(Retire, TwoWindowsRetiringAndPressingAStepKeepOneRecordAndEveryKey) {
    world.save_workflow(*saved_through("propose"));
    std::mutex m;
    std::condition_variable cv;
    bool at_service = false;
    bool go_on = false;
    world.also_on_request([&](const ReceivedRequest& r) {
        if (r.script_key != "candidate.propose") return;
        std::unique_lock lock(m);
        at_service = true;
        cv.notify_all();
        cv.wait(lock, [&] { return go_on; });
    });
    Handles other;
    std::thread step([&] { run_named_step("propose", other.takeover(world.client_source()), other.claim()); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return at_service; });
    }
    std::vector<std::string> retiring;
    std::thread retirement([&] { retiring = retire(*saved_through("propose")); });
    {
        std::lock_guard lock(m);
        go_on = true;
    }
    cv.notify_all();
    step.join();
    retirement.join();
    world.also_on_request(nullptr);
    EXPECT_EQ(other.lines(), std::vector<std::string>{"ProposalReady: p1"});
    ASSERT_EQ(retiring.size(), 1u);
    EXPECT_TRUE(retiring[0].starts_with("RetirementAsked: ")) << retiring[0];
    const WorkflowCache proposed = *world.workflow();
    EXPECT_EQ(proposed.proposal_id, "p1");

    retire_confirmed(proposed);
    run_named_step("approve", other.takeover(world.client_source()), other.claim());
    EXPECT_EQ(other.lines(), std::vector<std::string>{"WorkflowStatus: Approval blocked or unresolved: proposal cache missing"});
    EXPECT_FALSE(world.workflow());
    EXPECT_EQ(world.keys_of("candidate.propose"), std::vector<std::string>{*proposed.propose_key});
    EXPECT_TRUE(world.keys_of("candidate.approve").empty());
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
}

// --- a process killed in the middle of a retirement ----------------------------------------------

struct KillCase {
    std::string when;
    bool renamed;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.when; }

class KilledRetirement : public ::testing::TestWithParam<KillCase> {
protected:
    ReviewWorld world;
    TempDir out;
};

TEST_P(KilledRetirement, LeavesOneRecordAndEveryKeyAndTheRestartGoesOn) {
    const WorkflowCache saved = *saved_through("approve");
    world.save_workflow(saved);
    const int status = wait_step_process(start_step_process({"retire", GetParam().when}, out.path() + "/killed"));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // Either the current record or its kept copy, never both and never neither.
    if (GetParam().renamed) {
        EXPECT_FALSE(world.workflow());
        EXPECT_EQ(retired_records(world), std::vector<WorkflowCache>{saved});
    } else {
        EXPECT_EQ(world.workflow(), saved);
        EXPECT_TRUE(retired_records(world).empty());
        const auto again = run_step_process({"retire"}, out.path() + "/again");
        ASSERT_FALSE(again.empty());
        EXPECT_TRUE(is_retired_line(again.front())) << again.front();
    }
    const auto lines = run_step_process({"candidate"}, out.path() + "/candidate");
    EXPECT_EQ(lines.front(), "CandidateReady: c1");
    EXPECT_EQ(retired_records(world), std::vector<WorkflowCache>{saved});
    ASSERT_TRUE(world.workflow());
    EXPECT_NE(world.workflow()->create_key, saved.create_key);
    EXPECT_EQ(world.keys_of("candidate.create"), std::vector<std::string>{world.workflow()->create_key});
}

INSTANTIATE_TEST_SUITE_P(AtTheRename, KilledRetirement,
                         ::testing::Values(KillCase{"kill-before-rename", false}, KillCase{"kill-after-rename", true}),
                         [](const auto& info) { return info.param.renamed ? std::string("after") : std::string("before"); });

}  // namespace
}  // namespace lw::test
