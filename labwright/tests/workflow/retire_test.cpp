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
    std::set<std::string> keys{c.create_key};
    for (const auto* key : {&c.propose_key, &c.approve_key, &c.submit_key, &c.commit_key, &c.prepare_key,
                            &c.canonical.approve_key, &c.canonical.submit_key, &c.paired.approve_key, &c.paired.submit_key})
        if (*key) keys.insert(**key);
    return keys;
}

// --- whole changes in windows ----------------------------------------------------------------

class ChangesInARow : public ::testing::TestWithParam<std::vector<int>> {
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

    // Every step of one change, from Create candidate to the paired simulation's end.
    void whole_change(Workbench& wb) {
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
        launch(on_prepare_simulation, wb, host);
        pump(wb);
        launch(refresh_simulation_plan, wb, host);
        pump(wb);
        wb.panes.pane = Pane::SimulationPlan;
        wb.workflow.simulation_reviewer_input.text = "carol";
        wb.workflow.simulation_rationale_input.text = "gate on plan1";
        launch(on_approve_simulation, wb, host, SimulationAction::CanonicalGate);
        pump(wb);
        launch(run_simulation, wb, host, SimulationAction::CanonicalGate);
        pump(wb);
        wb.workflow.simulation_rationale_input.text = "pair on plan1";
        launch(on_approve_simulation, wb, host, SimulationAction::PairedSimulation);
        pump(wb);
        launch(run_simulation, wb, host, SimulationAction::PairedSimulation);
        pump(wb);
        ASSERT_EQ(wb.job.current_job_id, paired_job) << wb.workflow.status;
        ASSERT_EQ(world.workflow()->paired.job_id, paired_job);
    }
};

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

// --- the worker: definitive refusals, confirmation, refusals ------------------------------------

class Retire : public ::testing::Test {
public:  // the cases' presses below call in
    ReviewWorld world;
    Handles handles;

    void run(const std::string& step) { ASSERT_TRUE(run_named_step(step, handles.takeover(world.client_source()), handles.claim())); }
    std::vector<std::string> retire(std::optional<WorkflowCache> confirmed) {
        retire_worker({handles.link(world.client_source()), handles.claim(), std::move(confirmed)});
        EXPECT_FALSE(handles.busy->load());
        return handles.lines();
    }
    // The two presses of an unfinished change: asked, then retired; the record kept whole.
    void retire_confirmed(const WorkflowCache& record) {
        const auto asked = retire(std::nullopt);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].starts_with("RetirementAsked: Retire saved change sets aside ")) << asked[0];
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
                    "Proposal blocked or unresolved: invalid_edit: edit outside the declared file"},
        BlockedCase{"reviewer_not_authorized",
                    "approve",
                    [](ReviewWorld& w) { w.svc.answer("candidate.approve", Reply::refuse("reviewer_not_authorized", "alice may not approve")); },
                    [](Retire& t, const Workspace&) { t.run("approve"); },
                    "Approval blocked or unresolved: reviewer_not_authorized: alice may not approve"},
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
                    "Candidate blocked or unresolved: prior candidate is bound to another source/environment; recover "
                    "it, or Retire saved change to keep it aside before a new context",
                    "s2"},
        BlockedCase{"replay_changed_id",
                    "focused",
                    [](ReviewWorld& w) {
                        Json other = fixtures::candidate();
                        other["candidate_id"] = "c9";
                        w.svc.answer("candidate.create", Reply::ok(other));
                    },
                    [](Retire& t, const Workspace&) { t.run("candidate"); },
                    "Candidate blocked or unresolved: candidate replay changed ID; saved review and job keys retained; "
                    "Retire saved change keeps them aside before a fresh candidate"}),
    [](const auto& info) { return info.param.name; });

// Recover on a replayed step the service refuses: for good, its text names the retirement,
// which then works; a refusal for now (sending again may answer), or one that leaves a job key
// without its job (which the retirement refuses until a recovery resolves it), keeps the text.
struct ReplayRefusalCase {
    std::string name;
    std::string saved_through;
    std::function<void(WorkflowCache&)> unanswered;  // what the saved record lacks of the step's answer
    std::string operation;
    std::string key;  // the saved key the replay sends again
    Reply refusal;
    std::string status;
    std::string retire_press;  // the first line the retirement posts then
};

void PrintTo(const ReplayRefusalCase& c, std::ostream* out) { *out << c.name; }

class ReplayRefused : public Retire, public ::testing::WithParamInterface<ReplayRefusalCase> {};

TEST_P(ReplayRefused, RecoverNamesTheRetirementOnlyWhereItLeadsOn) {
    const ReplayRefusalCase& c = GetParam();
    WorkflowCache saved = *saved_through(c.saved_through);
    c.unanswered(saved);
    world.save_workflow(saved);
    world.svc.answer(c.operation, c.refusal);
    run("recover");
    const auto lines = handles.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "WorkflowStatus: Saved workflow recovery blocked or uncertain: " + c.status);
    EXPECT_EQ(world.keys_of(c.operation), std::vector<std::string>{c.key});
    EXPECT_EQ(world.workflow(), saved);
    if (c.retire_press.starts_with("RetirementAsked: ")) {
        retire_confirmed(saved);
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

INSTANTIATE_TEST_SUITE_P(
    Replays, ReplayRefused,
    ::testing::Values(
        ReplayRefusalCase{"invalid_edit", "approve", no_proposal, "candidate.propose", "proposal-saved",
                          Reply::refuse("invalid_edit", "edit outside the declared file"),
                          "invalid_edit: edit outside the declared file; original keys retained; Retire saved change "
                          "keeps them aside before a fresh candidate",
                          "RetirementAsked: "},
        ReplayRefusalCase{"reviewer_not_authorized", "focused", no_approval, "candidate.approve", "approval-saved",
                          Reply::refuse("reviewer_not_authorized", "alice may not approve"),
                          "reviewer_not_authorized: alice may not approve; original keys retained; Retire saved change "
                          "keeps them aside before a fresh candidate",
                          "RetirementAsked: "},
        ReplayRefusalCase{"for_now", "approve", no_proposal, "candidate.propose", "proposal-saved",
                          Reply::refuse("busy", "try later", true), "busy: try later; original keys retained",
                          "RetirementAsked: "},
        ReplayRefusalCase{"job_key_without_job", "commit", no_focused_job, "job.submit/focused_check", "focused-saved",
                          Reply::refuse("invalid_request", "approval no longer valid"),
                          "invalid_request: approval no longer valid; original keys retained",
                          "WorkflowStatus: Saved change retirement blocked: acknowledgment unresolved for the saved "
                          "focused check key: recover it first (Recovery → Recover saved keys)"}),
    [](const auto& info) { return info.param.name; });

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
              std::vector<std::string>{"WorkflowStatus: Saved change retirement blocked: paired_simulation job 0f04 is "
                                       "still running: wait for it or cancel it first"});
    EXPECT_EQ(world.workflow(), saved_through("done"));

    // A job id of right-to-left text is isolated once: the refusal names it as every line does.
    WorkflowCache hebrew_job = *saved_through("done");
    hebrew_job.paired.job_id = "מבחן";
    world.save_workflow(hebrew_job);
    world.set_job("מבחן", "running");
    EXPECT_EQ(retire(hebrew_job),
              std::vector<std::string>{"WorkflowStatus: Saved change retirement blocked: paired_simulation job \u2068מבחן\u2069 "
                                       "is still running: wait for it or cancel it first"});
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
              "RetirementAsked: Retire saved change sets aside 2 saved keys of an unfinished change; press it again to "
              "confirm (the record is kept beside the cache for investigation)");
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
    EXPECT_EQ(lines, std::vector<std::string>{"WorkflowStatus: Saved change retirement blocked: Input/output error (os error 5)"});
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
