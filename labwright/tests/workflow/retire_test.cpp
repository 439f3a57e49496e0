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
        "Saved workflow recovery blocked or uncertain: conflict: grant already consumed; original keys retained; Retire "
        "saved change keeps them aside before a fresh candidate";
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
    EXPECT_TRUE(wb.workflow.status.str().starts_with("Retire saved change sets aside ")) << wb.workflow.status;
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
// which then works; a job key so refused keeps the refusal in the record as its answer and is
// not sent again. A refusal for now, or a lost answer (sending again may answer), keeps the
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
const std::string retire_named = "; original keys retained; Retire saved change keeps them aside before a fresh candidate";
const std::string recover_focused_first =
    "WorkflowStatus: Saved change retirement blocked: acknowledgment unresolved for the saved focused check key: "
    "recover it first (Recovery → Recover saved keys)";

// A job key whose replay is refused for good: the refusal is kept as its answer, Recover names
// the retirement, and the retirement asks.
ReplayRefusalCase job_refused_for_good(std::string name, std::string through, std::function<void(WorkflowCache&)> unanswered,
                                       std::string operation, std::string key, const std::string& code,
                                       const std::string& message) {
    KeyRefusal kept{key, code, message};
    return {std::move(name), std::move(through), std::move(unanswered), std::move(operation), std::move(key),
            Reply::refuse(code, message), code + ": " + message + retire_named, "RetirementAsked: ", std::move(kept)};
}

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
              "WorkflowStatus: Saved workflow recovery blocked or uncertain: invalid_request: approval no longer valid" +
                  retire_named);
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
