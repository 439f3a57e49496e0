// A window walked through the reviewed change against the scripted service, with a Reconnect,
// a lost answer or an early press where a job or a read is still on its way: the texts the
// user reads (the footer, the overlay's status block, the pane buttons, the runs and the
// recovery lines) and the requests the service saw.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/result_texts.hpp"
#include "review_walk.hpp"
#include "review_world.hpp"
#include "views/kit/kit.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/window.hpp"

namespace lw::test {
namespace {

using namespace std::chrono_literals;

Json paired_pass_result() {
    return Json{{"check", "paired_simulation"}, {"outcome", "pass"}, {"cleanup_verified", true}, {"scope", "plan1 arms"},
                {"observations", Json::array({Json{{"established", true}}})}, {"frozen_comparison", nullptr}};
}

// Each case starts its own service, cache folder and window (start), and ends them (finish).
class Followed : public ::testing::Test {
public:
    std::unique_ptr<ReviewWorld> world_;
    Window* w = nullptr;

    ReviewWorld& world() { return *world_; }

    void SetUp() override { install_window_services(); }
    void TearDown() override { finish(); }

    void start() {
        finish();
        world_ = std::make_unique<ReviewWorld>();
        // The first plan read finds the candidate unprepared, as the walk needs it.
        Json unprepared = fixtures::simulation_plan();
        unprepared["status"] = "unprepared";
        unprepared["plan_ref"] = nullptr;
        world().svc.answer_once("simulation.plan", Reply::ok(unprepared));
        w = open_another();
    }
    // A window on the same service and cache folder (the one helpers act on is `w`).
    Window* open_another() {
        Window* opened = open_window(build_workbench(false, [](std::string_view name) -> std::optional<std::string> {
                                         if (name == "QUORVELIN_APPROVAL_REF") return std::string("ref-1");
                                         return std::nullopt;
                                     }),
                                     WindowOptions{WindowSize{1280, 800}});
        opened->render_now();
        return opened;
    }
    // The program ends and starts again on the same cache folder and service.
    void restart() {
        for (Window* open : Window::open_windows()) open->close();
        QApplication::processEvents();
        w = open_another();
    }
    void finish() {
        for (Window* open : Window::open_windows()) open->close();
        QApplication::processEvents();
        w = nullptr;
        if (world_) world_->also_on_request(nullptr);
        world_.reset();
    }

    Workbench& wb() { return w->workbench(); }

    // The bound only ends a hang: a loaded machine can take seconds to answer and apply.
    bool wait(const std::function<bool()>& ready, int ms = 20000) { return QTest::qWaitFor(ready, ms); }

    void show(Pane pane) {
        if (wb().panes.pane == pane) return;
        wb().panes.pane = pane;
        w->render_now();
        QApplication::processEvents();
    }

    QAbstractButton* button(const char* id) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>(QString::fromLatin1(id)))
            if (b->isVisible()) return b;
        return nullptr;
    }
    // Whether the button looks enabled, once the window has rendered what it holds now.
    bool enabled(const char* id) {
        w->render_now();
        QAbstractButton* b = button(id);
        return b && b->isEnabled();
    }
    void click(const char* id) {
        w->render_now();
        QAbstractButton* b = button(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void key(Qt::Key k) {
        w->focus_root();
        QTest::keyClick(w, k);
    }
    void reconnect() {
        key(Qt::Key_R);
        ASSERT_TRUE(wait([&] { return wb().connection.label == "connected · local service"; }));
    }

    // A label's whole text as the window shows it now.
    std::string text(const char* id) {
        w->render_now();
        for (kit::TextLabel* l : w->findChildren<kit::TextLabel*>(QString::fromLatin1(id)))
            if (l->isVisible()) return l->text().toStdString();
        return "<no " + std::string(id) + ">";
    }
    // What a label paints now, cut with "…" where it does not fit.
    std::string painted(const char* id) {
        w->render_now();
        QApplication::processEvents();
        for (kit::TextLabel* l : w->findChildren<kit::TextLabel*>(QString::fromLatin1(id)))
            if (l->isVisible()) return l->shown_text().toStdString();
        return "<no " + std::string(id) + ">";
    }
    std::string footer() { return text(wb().panes.pane == Pane::Home ? "home-footer-status" : "overlay-status-line"); }
    std::vector<std::string> list_rows(const char* id) {
        w->render_now();
        std::vector<std::string> rows;
        for (VirtualList* list : w->findChildren<VirtualList*>(QString::fromLatin1(id))) {
            if (!list->isVisible()) continue;
            for (int i = 0; i < list->model()->rowCount(); ++i) rows.push_back(list->row_text(i).toStdString());
        }
        return rows;
    }

    // Clicks `id` and waits until status line 2 paints a text that begins with `shown`.
    void press_until(const char* id, const std::string& shown) {
        click(id);
        ASSERT_TRUE(wait([&] { return painted("status-line-2").starts_with(shown); })) << painted("status-line-2");
    }
    // Retire saved change pressed twice, as its question asks: the change is set aside.
    void retire_twice() {
        show(Pane::Recovery);
        press_until("retire-workflow", "Press Retire saved change again");
        if (HasFatalFailure()) return;
        press_until("retire-workflow", "Saved change retired to ");
    }
    // Create candidate starts a new change.
    void create_candidate() {
        show(Pane::Editor);
        click("candidate-create");
        ASSERT_TRUE(wait([&] { return painted("status-line-2") == "candidate ready · edit the single declared file"; }))
            << painted("status-line-2");
    }

    void run_step(const Step& s) {
        SCOPED_TRACE(s.name);
        show(s.pane);
        if (s.fill) s.fill(wb());
        click(s.button);
        ASSERT_TRUE(wait([&] { return s.done(wb()); })) << wb().workflow.status << " / " << wb().connection.status_line.text();
    }
    // Connects and walks every step before `name`.
    void walk_to(const std::string& name) {
        reconnect();
        for (const Step& s : walk()) {
            if (s.name == name) return;
            run_step(s);
            if (HasFatalFailure()) return;
        }
    }

    std::size_t count_of(const std::string& script_key) {
        const auto log = world().svc.requests();
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [&](const ReceivedRequest& r) { return r.script_key == script_key; }));
    }
    // The job.get requests for `job_id` since the request numbered `from`.
    std::size_t job_reads_since(std::size_t from, const std::string& job_id) {
        const auto log = world().svc.requests();
        std::size_t n = 0;
        for (std::size_t i = from; i < log.size(); ++i)
            n += log[i].operation == "job.get" && log[i].value["payload"].value("job_id", std::string()) == job_id;
        return n;
    }
};

// The job that a run step submits, its script key, the result of its pass, and the button of
// the step after it that the pass brings to life.
struct RunCase {
    const char* step;
    const char* job_id;
    const char* script_key;
    Json result;
    Pane next_pane;
    const char* next_button;  // none for the last step
};

std::vector<RunCase> run_cases() {
    return {{"focused", focused_job, "job.submit/focused_check", focused_pass_result(), Pane::Review, "candidate-commit"},
            {"run-canonical", canonical_job, "job.submit/canonical_gate", canonical_pass_result(), Pane::SimulationPlan,
             "paired-approve"},
            {"run-paired", paired_job, "job.submit/paired_simulation", paired_pass_result(), Pane::SimulationPlan, nullptr}};
}

TEST_F(Followed, AReconnectWhileAJobRunsFollowsItToItsEnd) {
    for (const RunCase& c : run_cases()) {
        SCOPED_TRACE(c.step);
        start();
        walk_to(c.step);
        ASSERT_FALSE(HasFatalFailure());
        world().set_job(c.job_id, "running");
        const Step& run = step_named(c.step);
        show(run.pane);
        click(run.button);
        ASSERT_TRUE(wait([&] { return wb().job.current_job_id == c.job_id && wb().job.phase == JobPhase::Running; }));
        EXPECT_EQ(text("status-line-1"), "SELECTED JOB " + std::string(c.job_id) + " · running · owned");
        if (c.next_button) {
            EXPECT_FALSE(enabled(c.next_button));
        }

        const std::size_t before = world().svc.requests().size();
        const std::size_t keyed = world().keyed().size();
        reconnect();
        // Still running after the connect: the view asks the service about its job again.
        ASSERT_TRUE(wait([&] { return job_reads_since(before, c.job_id) >= 2; }));
        EXPECT_EQ(text("status-line-1"), "SELECTED JOB " + std::string(c.job_id) + " · running · owned");

        world().set_job(c.job_id, "succeeded", c.result);
        ASSERT_TRUE(wait([&] { return wb().job.phase == JobPhase::Succeeded; }));
        EXPECT_EQ(text("status-line-1"), "SELECTED JOB " + std::string(c.job_id) + " · succeeded · owned");
        EXPECT_EQ(wb().job.selected_result->value("check", std::string()), c.result["check"]);
        EXPECT_EQ(footer(), "");
        show(c.next_pane);
        if (c.next_button) {
            EXPECT_TRUE(enabled(c.next_button));
        } else {
            EXPECT_EQ(text("paired-summary-0"),
                      "Paired observations: 1/1 established · frozen comparison: null (no computed comparison) · cleanup verified: true");
        }
        // Nothing was submitted again, and the reconnect read the workspace once more before it.
        EXPECT_EQ(world().keyed().size(), keyed);
        EXPECT_EQ(count_of(c.script_key), 1u);
        finish();
    }
}

TEST_F(Followed, AJobTheServiceNoLongerReportsSaysSoAndIsFollowedWhenItComesBack) {
    start();
    walk_to("run-canonical");
    ASSERT_FALSE(HasFatalFailure());
    world().set_job(canonical_job, "running");
    show(Pane::SimulationPlan);
    click("canonical-gate");
    ASSERT_TRUE(wait([&] { return wb().job.phase == JobPhase::Running; }));
    std::atomic<bool> unknown{true};
    world().svc.answer("job.get/" + std::string(canonical_job), Reply::respond_with([&](const ReceivedRequest& r) {
        if (unknown.load())
            return Json{{"protocol_version", 1}, {"request_id", r.request_id}, {"ok", false},
                        {"error", {{"code", "unknown_job"}, {"message", "no such job"}, {"retryable", false}}}};
        Json job = fixtures::job(canonical_job, "succeeded");
        job["result"] = canonical_pass_result();
        return Json{{"protocol_version", 1}, {"request_id", r.request_id}, {"ok", true}, {"result", job}};
    }));
    reconnect();
    ASSERT_TRUE(wait([&] { return wb().job.phase == JobPhase::Unavailable; }));
    EXPECT_EQ(text("status-line-1"), "SELECTED JOB 0f03 · unavailable · unreported");
    EXPECT_EQ(footer(), "The service no longer reports job 0f03: unknown_job: no such job; the window asks again less "
                        "often, at most every 30 s, until it does");
    EXPECT_EQ(text("overlay-connection"), "connected · local service");
    EXPECT_FALSE(enabled("paired-approve"));

    // Still asked about; once the service reports it again, the view follows it to its end.
    const std::size_t asked = job_reads_since(0, canonical_job);
    ASSERT_TRUE(wait([&] { return job_reads_since(0, canonical_job) > asked + 1; }));
    EXPECT_EQ(text("status-line-1"), "SELECTED JOB 0f03 · unavailable · unreported");
    unknown = false;
    ASSERT_TRUE(wait([&] { return wb().job.phase == JobPhase::Succeeded; }));
    EXPECT_EQ(text("status-line-1"), "SELECTED JOB 0f03 · succeeded · owned");
    EXPECT_EQ(footer(), "");  // the refusal went with its moment
    EXPECT_TRUE(enabled("paired-approve"));
    EXPECT_EQ(count_of("job.submit/canonical_gate"), 1u);
}

TEST_F(Followed, ALostAnswerPointsAtTheRecoveryOfItsSavedKey) {
    struct Lost {
        const char* step;
        const char* script_key;
        const char* job_id;
        const char* refusal;
    };
    const std::string recover = "Acknowledgment unresolved: recover the saved key (Recovery → Recover saved keys) ";
    for (const Lost& c : {Lost{"focused", "job.submit/focused_check", focused_job, "before another check"},
                          Lost{"run-canonical", "job.submit/canonical_gate", canonical_job, "before another simulation action"},
                          Lost{"run-paired", "job.submit/paired_simulation", paired_job, "before another simulation action"}}) {
        SCOPED_TRACE(c.step);
        start();
        walk_to(c.step);
        ASSERT_FALSE(HasFatalFailure());
        world().svc.answer_once(c.script_key, Reply::lost());
        const Step& run = step_named(c.step);
        show(run.pane);
        click(run.button);
        ASSERT_TRUE(wait([&] { return wb().job.phase == JobPhase::AcknowledgmentUnresolved && !wb().handles.mutation_busy->load(); }));
        EXPECT_EQ(text("status-line-1"), "SELECTED JOB none · acknowledgment unresolved · awaiting service acknowledgment");
        EXPECT_NE(text("status-line-2").find("acknowledgment unresolved: "), std::string::npos) << text("status-line-2");

        // Again: the refusal names the way out, and nothing is sent; the same after a reconnect.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "pressed again" : "after a reconnect");
            if (round == 1) reconnect();
            show(run.pane);
            click(run.button);
            EXPECT_EQ(text("status-line-2"), recover + c.refusal);
            EXPECT_EQ(text("status-line-1"), "SELECTED JOB none · acknowledgment unresolved · awaiting service acknowledgment");
            EXPECT_EQ(count_of(c.script_key), 1u);
        }

        // Recovery sends the saved key again and the view follows the job it resolves to.
        show(Pane::Recovery);
        click("recover-workflow");
        ASSERT_TRUE(wait([&] { return job_ended(wb(), c.job_id); })) << wb().workflow.status;
        EXPECT_EQ(text("status-line-1"), "SELECTED JOB " + std::string(c.job_id) + " · succeeded · owned");
        const std::vector<std::string> keys = world().keys_of(c.script_key);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0], keys[1]);
        EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
        finish();
    }
}

TEST_F(Followed, AReconnectRefusedDuringAnApprovalLeavesWithIt) {
    start();
    walk_to("approve-canonical");
    ASSERT_FALSE(HasFatalFailure());
    std::atomic<bool> hold{true};
    world().also_on_request([&](const ReceivedRequest& r) {
        while (r.operation == "simulation.approve" && hold.load()) std::this_thread::sleep_for(10ms);
    });
    const std::string before = footer();
    const std::size_t opens = count_of("workspace.open");
    const Step& approve = step_named("approve-canonical");
    show(approve.pane);
    approve.fill(wb());
    click(approve.button);
    key(Qt::Key_R);
    EXPECT_EQ(footer(), "Wait for the current submission or reviewed attempt before reconnecting");
    EXPECT_EQ(text("overlay-connection"), "connected · local service");
    hold = false;
    ASSERT_TRUE(wait([&] { return approve.done(wb()); }));
    ASSERT_TRUE(wait([&] { return footer() == before; })) << footer();
    EXPECT_EQ(text("status-line-2"), "canonical_gate approval grant-canonical_gate · available: true");
    EXPECT_EQ(count_of("workspace.open"), opens);

    // The next step writes its own line; the footer speaks of no finished attempt.
    run_step(step_named("run-canonical"));
    EXPECT_EQ(footer(), before);
    EXPECT_TRUE(wb().workflow.canonical_gate_ok);
    EXPECT_EQ(count_of("job.submit/canonical_gate"), 1u);
}

// A press right after "connected", while the connect still waits for its history page: what
// the connect reads still reaches the window.
TEST_F(Followed, APressRightAfterConnectedLosesNothingTheConnectReads) {
    struct Press {
        const char* name;
        std::function<void(Followed&)> press;
        const char* job_id;
        const char* script_key;  // the request that made or resolved the job
    };
    const std::vector<Press> presses{
        {"P", [](Followed& t) { t.key(Qt::Key_P); }, preflight_job, "job.submit/slice_preflight"},
        {"ResolvePrior", [](Followed& t) { t.key(Qt::Key_U); }, preflight_job, "job.submit/slice_preflight"},
        {"RecoverWorkflow",
         [](Followed& t) {
             t.show(Pane::Recovery);
             t.click("recover-workflow");
         },
         focused_job, "job.submit/focused_check"},
    };
    for (const Press& c : presses) {
        SCOPED_TRACE(c.name);
        start();
        // A saved workflow through the focused check, and for ResolvePrior a submission whose
        // answer was never read.
        world().save_workflow(*saved_through("commit"));
        if (std::string(c.name) == "ResolvePrior") {
            Pending p{"ctx", "src", "env", "ref-1", "ui-1-1700000000000000000", std::nullopt, std::nullopt};
            const Json ws = fixtures::workspace();
            p.context_id = ws["context_id"];
            p.source_hash = ws["source_hash"];
            p.environment_hash = ws["environment_hash"];
            ASSERT_TRUE(save_pending(world().pending_path(), p));
        }
        world().set_job(c.job_id, "running");
        world().svc.answer("job.list", Reply::ok(fixtures::job_page()));
        std::atomic<bool> slow{true};
        world().also_on_request([&](const ReceivedRequest& r) {
            if (r.operation == "job.list" && slow.exchange(false)) std::this_thread::sleep_for(1500ms);
        });
        key(Qt::Key_R);
        ASSERT_TRUE(wait([&] { return wb().connection.label == "connected · local service"; }));
        c.press(*this);
        ASSERT_TRUE(wait([&] { return wb().job.current_job_id == c.job_id && wb().job.phase == JobPhase::Running; }))
            << wb().workflow.status << " / " << wb().connection.status_line.text();
        // The job it made or resolved is on view and still running; the connect's reads arrive.
        // The connect's reads each come in their own answer, the history page first; a read
        // the press dropped never arrives and fails its wait.
        ASSERT_TRUE(wait([&] { return !wb().runs.list.empty(); }));
        ASSERT_TRUE(wait([&] { return !wb().connection.evidence_lines.empty(); }));
        show(Pane::Home);
        EXPECT_EQ(text("sidebar-runs-header"), "RUNS / 1");
        show(Pane::Recovery);
        const auto read_cache = [](const std::vector<std::string>& rows) {
            return std::any_of(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("Workflow create key "); });
        };
        EXPECT_TRUE(wait([&] { return read_cache(list_rows("inspection-detail")); }));
        const std::vector<std::string> rows = list_rows("inspection-detail");
        ASSERT_GE(rows.size(), 2u);
        EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const std::string& r) { return r == "Workflow cache: unreported"; }));
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("Workflow create key "); }));
        EXPECT_NE(text("history-status"), "Connect for service history");
        EXPECT_FALSE(wb().connection.evidence_lines.empty());
        EXPECT_EQ(text("status-line-1"), "SELECTED JOB " + std::string(c.job_id) + " · running · owned");
        // One connect, one history page, asked for before the press's request went out: nothing
        // was read twice to make up for a lost answer.
        EXPECT_EQ(count_of("job.list"), 1u);
        const auto log = world().svc.requests();
        const auto list = std::find_if(log.begin(), log.end(), [](const ReceivedRequest& r) { return r.operation == "job.list"; });
        const auto made = std::find_if(log.begin(), log.end(), [&](const ReceivedRequest& r) { return r.script_key == c.script_key; });
        ASSERT_NE(made, log.end());
        EXPECT_LT(list - log.begin(), made - log.begin());
        if (std::string(c.name) == "ResolvePrior") {
            EXPECT_EQ(world().keys_of(c.script_key), std::vector<std::string>{"ui-1-1700000000000000000"});
        }
        world().set_job(c.job_id, "succeeded");
        ASSERT_TRUE(wait([&] { return job_ended(wb(), c.job_id); }));
        finish();
    }
}

// A step refused for good for a cause the user mends (the edit, the reviewer) goes on with the
// mended input under a new key of the same candidate; the window reads the refusal, then the
// step's answer, and never calls the refused key pending.
TEST_F(Followed, ARefusalTheUserMendsGoesOnUnderANewKeyOfTheSameCandidate) {
    struct Mend {
        const char* step;
        const char* script_key;
        Reply refusal;
        std::function<void(Workbench&)> mend;
        std::string refused_text;
        std::string answered_text;
    };
    const std::vector<Mend> cases{
        {"propose", "candidate.propose", Reply::refuse("invalid_edit", "edit outside the declared file"),
         [](Workbench& wb) { wb.workflow.editor_input.text = "speed: 3\n"; },
         "Proposal blocked or unresolved: change the edit, then Propose edit again; invalid_edit: edit outside the declared file",
         "proposal ready · review complete diff before approval"},
        {"approve", "candidate.approve", Reply::refuse("reviewer_not_authorized", "alice may not approve"),
         [](Workbench& wb) { wb.workflow.reviewer_input.text = "bob"; },
         "Approval blocked or unresolved: enter another reviewer, then Approve exact patch again; reviewer_not_authorized: "
         "alice may not approve",
         "approval "},
    };
    for (const Mend& c : cases) {
        SCOPED_TRACE(c.step);
        start();
        walk_to(c.step);
        ASSERT_FALSE(HasFatalFailure());
        world().svc.answer_once(c.script_key, c.refusal);
        const Step& step = step_named(c.step);
        show(step.pane);
        step.fill(wb());
        click(step.button);
        ASSERT_TRUE(wait([&] { return painted("status-line-2") == c.refused_text; })) << painted("status-line-2");

        c.mend(wb());
        click(step.button);
        ASSERT_TRUE(wait([&] { return step.done(wb()) && !wb().handles.mutation_busy->load(); })) << painted("status-line-2");
        EXPECT_TRUE(painted("status-line-2").starts_with(c.answered_text)) << painted("status-line-2");
        const std::vector<std::string> keys = world().keys_of(c.script_key);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_NE(keys[0], keys[1]);
        EXPECT_EQ(count_of("candidate.create"), 1u);
        // The refused key is listed with its answer, the new one as answered.
        show(Pane::Recovery);
        click("recover-workflow");
        ASSERT_TRUE(wait([&] { return !wb().handles.mutation_busy->load(); }));
        EXPECT_EQ(world().keys_of(c.script_key).size(), 3u) << "only the new key is sent again";
        EXPECT_EQ(world().keys_of(c.script_key).back(), keys[1]);
        EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
        finish();
    }
}

// Create candidate after a replay refused for good: no input mends it, so its own text names
// Retire saved change, then Create candidate, and that road leads to a new change.
TEST_F(Followed, ACandidateRefusedForGoodNamesRetireThenCreateAndThatRoadLeadsOn) {
    start();
    walk_to("approve");
    ASSERT_FALSE(HasFatalFailure());
    const std::string message = "candidate lease is stale for this source; " + std::string(400, 'x');
    // The service says the same of the saved key whenever it is sent.
    world().svc.answer("candidate.create", Reply::refuse("stale_source", message));
    show(Pane::Recovery);
    press_until("recover-workflow", "Saved workflow recovery blocked");
    ASSERT_FALSE(HasFatalFailure());
    const std::string recovered = painted("status-line-2");
    EXPECT_TRUE(recovered.starts_with("Saved workflow recovery blocked or uncertain: Retire saved change, then Create candidate"))
        << recovered;

    show(Pane::Editor);
    click("candidate-create");
    ASSERT_TRUE(wait([&] { return painted("status-line-2").starts_with("Candidate blocked"); })) << painted("status-line-2");
    EXPECT_TRUE(painted("status-line-2").starts_with("Candidate blocked or unresolved: Retire saved change, then Create candidate"))
        << painted("status-line-2");
    // The whole text, the service's message whole, is in the Recovery pane.
    show(Pane::Recovery);
    std::string pane;
    for (const std::string& row : list_rows("inspection-detail")) pane += row;
    EXPECT_NE(pane.find(std::string(400, 'x')), std::string::npos);

    retire_twice();
    ASSERT_FALSE(HasFatalFailure());
    world().svc.answer("candidate.create", Reply::ok(fixtures::candidate()));
    create_candidate();
    const std::vector<std::string> creates = world().keys_of("candidate.create");
    ASSERT_GE(creates.size(), 2u);
    EXPECT_NE(creates.front(), creates.back());
    EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
}

// Another window's change: B retires A's change and creates another; A's Retire names pressing
// it again or Recover, and pressing it again leads to a new change.
TEST_F(Followed, AnotherWindowsChangeIsSetAsideByRetireAsNamed) {
    start();
    walk_to("approve");
    ASSERT_FALSE(HasFatalFailure());
    Window* a = w;
    w = open_another();
    reconnect();
    retire_twice();
    ASSERT_FALSE(HasFatalFailure());
    Json other = fixtures::candidate();
    other["candidate_id"] = "cand-" + std::string(200, 'b');
    world().svc.answer("candidate.create", Reply::ok(other));
    create_candidate();

    w = a;
    show(Pane::Recovery);
    press_until("retire-workflow", "Saved change retirement blocked");
    ASSERT_FALSE(HasFatalFailure());
    const std::string blocked = painted("status-line-2");
    EXPECT_TRUE(blocked.ends_with("…")) << blocked;
    for (const char* control : {"press Retire saved change again", "Recover saved keys"})
        EXPECT_NE(blocked.find(control), std::string::npos) << control << " is not within: " << blocked;
    retire_twice();
    ASSERT_FALSE(HasFatalFailure());
    world().svc.answer("candidate.create", Reply::ok(fixtures::candidate()));
    create_candidate();
    EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
}

// A job still running after a restart: Retire names Recover, then Cancel owned job; followed,
// they end the job, and Retire then sets the change aside for a new one.
TEST_F(Followed, AJobRunningAfterARestartIsEndedThroughRecoverThenCancel) {
    start();
    world().save_workflow(*saved_through("done"));
    world().set_job(paired_job, "running");
    world().svc.answer("job.cancel", Reply::respond_with([this](const ReceivedRequest&) {
        world().set_job(paired_job, "canceled");
        return Json{{"state", "canceled"}};
    }));
    restart();
    reconnect();
    show(Pane::Recovery);
    press_until("retire-workflow", "Saved change retirement blocked");
    ASSERT_FALSE(HasFatalFailure());
    const std::string blocked = painted("status-line-2");
    const std::size_t recover = blocked.find("Recover saved keys"), cancel = blocked.find("Cancel owned job");
    ASSERT_NE(recover, std::string::npos) << blocked;
    ASSERT_NE(cancel, std::string::npos) << blocked;
    EXPECT_LT(recover, cancel);
    EXPECT_FALSE(enabled("cancel"));

    click("recover-workflow");
    // Recover shows the job's own pane; Cancel owned job is on the Recovery pane's row.
    ASSERT_TRUE(wait([&] { return text("status-line-1") == "SELECTED JOB " + std::string(paired_job) + " · running · owned"; }))
        << text("status-line-1");
    show(Pane::Recovery);
    ASSERT_TRUE(wait([&] { return enabled("cancel"); })) << painted("status-line-2");
    click("cancel");
    ASSERT_TRUE(wait([&] { return text("status-line-1") == "SELECTED JOB " + std::string(paired_job) + " · canceled · owned"; }))
        << text("status-line-1");
    ASSERT_TRUE(wait([&] { return !wb().handles.mutation_busy->load(); }));
    press_until("retire-workflow", "Saved change retired to ");
    ASSERT_FALSE(HasFatalFailure());
    create_candidate();
    // Recover asked about the saved key once; nothing else was submitted.
    EXPECT_EQ(world().keys_of("job.submit/paired_simulation"), std::vector<std::string>{*saved_through("done")->paired.submit_key});
    EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
}

// An unreadable record: the step that meets it names Retire saved change and Create candidate
// within the line; Retire twice keeps it aside, and Create candidate starts anew.
TEST_F(Followed, AnUnreadableRecordIsSetAsideByRetireTwiceThenCreateCandidate) {
    start();
    walk_to("approve");
    ASSERT_FALSE(HasFatalFailure());
    {
        std::ofstream record(world().workflow_path(), std::ios::trunc);
        record << "{\"candidate_id\": " << std::string(3000, '[');
    }
    show(Pane::Recovery);
    press_until("recover-workflow", "Saved workflow recovery blocked");
    ASSERT_FALSE(HasFatalFailure());
    const std::string met = painted("status-line-2");
    const std::size_t retire = met.find("Retire saved change"), create = met.find("Create candidate");
    ASSERT_NE(retire, std::string::npos) << met;
    ASSERT_NE(create, std::string::npos) << met;
    EXPECT_LT(retire, create);

    retire_twice();
    ASSERT_FALSE(HasFatalFailure());
    create_candidate();
    EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
}

// A record too large to keep aside (a hard link to a sparse 512 MiB file): Recover names moving
// it out of the cache folder, with its size, within the line; Retire refuses at once, the same;
// the file is untouched, and once it is moved out Create candidate starts anew.
TEST_F(Followed, ARecordTooLargeToKeepIsNamedAndRetireRefusesIt) {
    start();
    walk_to("approve");
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = world().workflow_path(), elsewhere = world().cache_home() + "/large.json";
    ASSERT_TRUE(make_file_of_length(elsewhere, off_t{512} << 20, true));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::link(elsewhere.c_str(), path.c_str()), 0);
    const std::string way_on = "move labwright-workflow.json out of the cache folder";
    show(Pane::Recovery);
    press_until("recover-workflow", "Saved workflow recovery blocked");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(painted("status-line-2").find(way_on), std::string::npos) << painted("status-line-2");
    press_until("retire-workflow", "Saved change retirement blocked: the saved record is too large to keep aside: " + way_on);
    ASSERT_FALSE(HasFatalFailure());
    std::string pane;
    // Rows break at a space and drop it, so the rows are joined by one.
    for (const std::string& row : list_rows("inspection-detail")) pane += row + " ";
    EXPECT_NE(pane.find("labwright-workflow.json is 536870912 bytes"), std::string::npos) << pane;
    struct stat meta {};
    ASSERT_EQ(::lstat(path.c_str(), &meta), 0);
    EXPECT_EQ(meta.st_nlink, 2u);
    EXPECT_EQ(meta.st_size, off_t{512} << 20);

    ASSERT_EQ(::unlink(path.c_str()), 0);  // moved out, as the line says
    create_candidate();
    EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lw::test
