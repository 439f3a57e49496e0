// What the user types into an input while an answer changes the page, on a real X display with
// X key events: one table of the answer-driven changes × the inputs, each with keys typed
// before, during and after the answer, checking the requests the service got, the page, the
// focus and the input's text; then the same inputs with the page changed by the user, where
// the root's keys act at once.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/theme.hpp"
#include "views/model/home/home_frame.hpp"
#include "views/model/overlay/overlay_frame.hpp"
#include "workflow/launch.hpp"
#include "workflow/launchers.hpp"
#include "x_window.hpp"

namespace lw {
namespace {

namespace fx = test::fixtures;

using test::keysym_end;

// Holds the answers to one operation until the test lets them go (the service answers late).
class Gate {
public:
    void hold(std::string operation) {
        std::lock_guard lock(mutex_);
        operation_ = std::move(operation);
        open_ = false;
        waiting_ = 0;
    }
    void release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    // On the service's connection thread, before it answers.
    void pass(const test::ReceivedRequest& request) {
        std::unique_lock lock(mutex_);
        if (open_ || request.operation != operation_) return;
        ++waiting_;
        changed_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string operation_;
    bool open_ = true;
    int waiting_ = 0;
};

// The ways a hold ends, as a user takes them.
enum class WayOut { Escape, Click, Pause };

class TypingOnX : public test::XWindowTest {
protected:
    // Shared with the service's observer, which may still run on its threads after the test.
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    Gate& gate = *gate_;

    void SetUp() override {
        XWindowTest::SetUp();
        svc.on_request([held = gate_](const test::ReceivedRequest& r) { held->pass(r); });
    }
    void TearDown() override {
        gate.release();
        XWindowTest::TearDown();
    }

    void open(std::shared_ptr<Workbench> workbench) { show(std::move(workbench), 1280, 800); }

    // A click into an input, its cursor then at the end of its text.
    void click_into(const char* id) {
        click(id);
        ASSERT_EQ(focus(), id);
        key(keysym_end, true);
    }
    std::size_t count(const std::string& operation) {
        std::size_t n = 0;
        for (const test::ReceivedRequest& r : svc.requests()) n += r.operation == operation;
        return n;
    }
    // The input's text as its widget holds it, the hidden page's included.
    std::string text_of(const char* id) {
        for (QWidget* c : w->findChildren<QWidget*>(QString::fromLatin1(id))) {
            if (auto* line = qobject_cast<QLineEdit*>(c)) return line->text().toStdString();
            if (auto* editor = qobject_cast<QPlainTextEdit*>(c)) return editor->toPlainText().toStdString();
        }
        return "<no input " + std::string(id) + ">";
    }
    // The text the Workbench keeps for the input (the palette's query is the palette's own).
    std::string kept_text(const std::string& id) {
        const ReviewWorkflow& f = wb().workflow;
        if (id == "editor-input") return f.editor_input.text;
        if (id == "reviewer-input") return f.reviewer_input.text;
        if (id == "rationale-input") return f.rationale_input.text;
        if (id == "simulation-reviewer-input") return f.simulation_reviewer_input.text;
        if (id == "simulation-rationale-input") return f.simulation_rationale_input.text;
        return text_of(id.c_str());
    }
    // Connected, with a candidate created on the Editor pane.
    void open_with_candidate() {
        open(test::workbench_for(svc));
        connect();
        key('e');
        click("candidate-create");
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb().workflow.current_candidate.has_value(); }, 5000));
        settle();
    }
    // The footer's status text of the page shown.
    std::string footer() {
        if (wb().panes.pane == Pane::Home) return frame::home_frame(wb(), SteadyClock::now()).footer.status.text.str();
        return overlay_frame_model(wb()).status_line.str();
    }
    void open_palette() {
        key('k', true);
        ASSERT_EQ(focus(), "palette-query");
    }
    // Back at the root with nothing held and nothing over the page.
    void to_root() {
        if (wb().panes.mover.holding()) key(test::keysym_escape);
        if (wb().panes.palette_open()) {
            key(test::keysym_escape);
            if (wb().panes.palette_open()) key(test::keysym_escape);
        }
        if (focus() != "root") {
            if (wb().panes.pane == Pane::Home) click("home-brand");
            else click("overlay-footer");
        }
        ASSERT_EQ(focus(), "root");
    }
};

// Letters that all act at the root: reconnect, submit, theme, cancel, the diff and log panes.
const std::string typed_before = "okr";
const std::string typed_during = "tp";
const std::string typed_after = "cdl";

struct AnswerCase {
    const char* change;
    const char* input;
    // Sends the request whose answer the gate holds, and puts the focus into the input.
    std::function<void()> start;
    const char* held_operation;  // empty: nothing to hold (the demo stream answers on its own)
    std::function<bool()> answered;
    Pane pane_after;
    bool input_stays;  // the answer leaves the input on screen
    const char* note;  // what the footer says: what moved the page (input gone), or the late answer
    WayOut way_out;
};

TEST_F(TypingOnX, WhatIsTypedIntoAnInputNeverActsWhateverAnAnswerDoesToThePage) {
    open(test::workbench_for(svc));
    connect();
    const auto on_pane = [&](Pane pane) { return [this, pane] { return wb().panes.pane == pane; }; };
    // The workflow's status as the answer sets it (each row clears it before the answer).
    const auto status_is = [&](std::string head) { return [this, head] { return wb().workflow.status.str().starts_with(head); }; };
    const AnswerCase cases[] = {
        {"the candidate's answer", "palette-query",
         [&] {
             click("home-task-1");
             click("home-start-candidate");
             open_palette();
         },
         // The palette opened after asking: the answer is late and leaves the page and the query.
         "candidate.create", status_is("candidate ready"), Pane::Home, true,
         "The candidate's answer arrived · Editor (e) shows it", WayOut::Escape},
        {"the proposal's answer", "palette-query",
         [&] {
             key('e');
             click_into("editor-input");
             type("y");
             click("candidate-propose");
             click("back-home");
             open_palette();
         },
         "candidate.propose", status_is("proposal ready"), Pane::Home, true, "The proposal's answer arrived · Review diff (v) shows it",
         WayOut::Pause},
        {"the proposal's answer", "editor-input",
         [&] {
             // The text proposed before: its saved request is sent again. The button takes
             // the click, the editor keeps the keyboard.
             key('e');
             click_into("editor-input");
             click("candidate-propose");
             ASSERT_EQ(focus(), "editor-input");
         },
         "candidate.propose", on_pane(Pane::Review), Pane::Review, false, "The proposal's answer opened REVIEW", WayOut::Click},
        {"the plan's answer", "reviewer-input",
         [&] {
             click("plan-view");
             click("simulation-plan");
             click("candidate-review");
             click_into("reviewer-input");
         },
         // Review diff chosen after asking: the answer is late.
         "simulation.plan", status_is("Simulation plan:"), Pane::Review, true,
         "The simulation plan's answer arrived · SIMULATION PLAN shows it", WayOut::Escape},
        {"the plan's answer", "rationale-input",
         [&] {
             click("plan-view");
             click("simulation-plan");
             click("candidate-review");
             click_into("rationale-input");
         },
         "simulation.plan", status_is("Simulation plan:"), Pane::Review, true,
         "The simulation plan's answer arrived · SIMULATION PLAN shows it", WayOut::Click},
        // Refresh plan typed in its own pane: the answer keeps the pane, and the input the keys.
        {"the plan's answer", "simulation-reviewer-input",
         [&] {
             click("plan-view");
             click("simulation-plan");
             click_into("simulation-reviewer-input");
         },
         "simulation.plan", status_is("Simulation plan:"), Pane::SimulationPlan, true, "", WayOut::Escape},
        {"the plan's answer", "simulation-rationale-input",
         [&] {
             click("plan-view");
             click("simulation-plan");
             click_into("simulation-rationale-input");
         },
         "simulation.plan", status_is("Simulation plan:"), Pane::SimulationPlan, true, "", WayOut::Escape},
        {"the approval's answer", "rationale-input",
         [&] {
             click("candidate-review");
             click("candidate-approve");
             click_into("rationale-input");
         },
         "candidate.approve", status_is("approval "), Pane::Review, true, "", WayOut::Escape},
        // Recovery replays its stages (the candidate, the proposal, the plan); Review diff was
        // chosen after asking, so none of them takes the page.
        {"recovery's stages", "reviewer-input",
         [&] {
             click("recovery-inspector");
             click("recover-workflow");
             click("candidate-review");
             click_into("reviewer-input");
         },
         "candidate.create", status_is("Saved workflow"), Pane::Review, true,
         "The simulation plan's answer arrived · SIMULATION PLAN shows it", WayOut::Pause},
        {"the demo stream", "editor-input",
         [&] {
             click("candidate-editor");
             click("stream");
             click_into("editor-input");
         },
         "", [&] { return wb().panes.demo_stage == 6; }, Pane::Editor, true, "", WayOut::Escape},
        {"a reconnect that follows the job", "editor-input",
         [&] {
             click("service");
             click_into("editor-input");
         },
         "workspace.open", [&] { return !connecting(wb().connection) && wb().connection.workspace.has_value(); }, Pane::Editor,
         true, "", WayOut::Escape},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(std::string(c.change) + " × " + c.input);
        to_root();
        const bool light = light_theme();
        if (*c.held_operation) gate.hold(c.held_operation);
        c.start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(focus(), c.input);
        const std::size_t submits = count("job.submit"), cancels = count("job.cancel");
        const std::uint64_t connects = wb().handles.connection_generation->load();
        const std::string was = text_of(c.input);
        if (*c.held_operation) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() > 0; }, 3000))
                << "nothing was sent: " << wb().workflow.status << " / " << wb().connection.status_line.text();
        }

        type(typed_before);
        wb().workflow.status.say(Shown());
        gate.release();
        // Keys sent as the answer lands: each goes to the input or is held, none acts.
        const int sent = releases.count;
        for (const char k : typed_during) x.key(static_cast<unsigned char>(k));
        ASSERT_TRUE(QTest::qWaitFor(c.answered, 8000)) << "the answer did not land";
        delivered(sent, static_cast<int>(typed_during.size()));
        type(typed_after);

        EXPECT_EQ(wb().panes.pane, c.pane_after);
        EXPECT_EQ(light_theme(), light) << "t toggled the theme";
        EXPECT_EQ(count("job.submit"), submits) << "p submitted a job";
        EXPECT_EQ(count("job.cancel"), cancels) << "c canceled the job";
        EXPECT_EQ(wb().handles.connection_generation->load(), connects) << "r reconnected";
        const std::string now = text_of(c.input);
        if (c.input_stays) {
            EXPECT_EQ(focus(), c.input);
            EXPECT_FALSE(wb().panes.mover.holding());
            EXPECT_EQ(now, was + typed_before + typed_during + typed_after);
            EXPECT_TRUE(footer().starts_with(c.note)) << footer();
        } else {
            EXPECT_EQ(focus(), "root");
            EXPECT_TRUE(wb().panes.mover.holding());
            // The keys typed into the input before the page went are there; what came after is held.
            EXPECT_TRUE(now.starts_with(was + typed_before)) << now;
            EXPECT_TRUE((was + typed_before + typed_during).starts_with(now)) << now;
            EXPECT_TRUE(footer().starts_with(c.note)) << footer();
            EXPECT_NE(footer().find("keys held until a click, Escape or a pause"), std::string::npos);
        }
        EXPECT_EQ(kept_text(c.input), now) << "the Workbench lost what was typed";
        if (c.input_stays) continue;

        // The user acts on purpose: the hold ends and the next key acts.
        switch (c.way_out) {
        case WayOut::Escape: key(test::keysym_escape); break;
        case WayOut::Click: click("overlay-footer"); break;
        case WayOut::Pause: QTest::qWait(static_cast<int>(PageMover::typing_pause.count()) + 200); break;
        }
        settle();
        EXPECT_FALSE(wb().panes.mover.holding());
        EXPECT_EQ(footer().find("keys held"), std::string::npos);
        // The keys the hold took are not dropped without a word.
        EXPECT_NE(footer().find("keys typed as the page moved were held and not used"), std::string::npos) << footer();
        EXPECT_EQ(wb().panes.pane, c.pane_after) << "the way out did more than end the hold";
        key('l');
        EXPECT_EQ(wb().panes.pane, Pane::ServiceLogs) << "the first key after the hold did not act";
        EXPECT_TRUE(wb().panes.mover.moved_by.empty());
    }
}

// The read-only window starts on Home and opens its start-up pane when the job's result comes,
// unless the user opened something meanwhile: the palette opened after the connect keeps the
// page and every letter, and the footer says where the result shows.
TEST_F(TypingOnX, TheReadOnlyWindowsStartUpPaneWaitsForAUserWhoOpenedThePalette) {
    gate.hold("job.get");
    auto workbench = test::workbench_for(svc, true, {{"QUORVELIN_INSPECT_PANE", "result"}});
    workbench->connection.inspected_job_id = fx::preflight_job_id;
    open(workbench);
    launch(connect_service, wb(), *w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() > 0; }, 5000));
    settle();
    ASSERT_EQ(wb().panes.pane, Pane::Home);
    open_palette();
    const std::uint64_t connects = wb().handles.connection_generation->load();
    const bool light = light_theme();
    type(typed_before);
    gate.release();
    const int sent = releases.count;
    for (const char k : typed_during) x.key(static_cast<unsigned char>(k));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wb().panes.mover.late.has_value(); }, 5000));
    delivered(sent, static_cast<int>(typed_during.size()));
    type(typed_after);
    EXPECT_EQ(wb().panes.pane, Pane::Home);
    EXPECT_TRUE(wb().panes.palette_open());
    EXPECT_EQ(light_theme(), light);
    EXPECT_EQ(wb().handles.connection_generation->load(), connects) << "r reconnected";
    EXPECT_EQ(focus(), "palette-query");
    EXPECT_EQ(text_of("palette-query"), typed_before + typed_during + typed_after);
    EXPECT_FALSE(wb().panes.mover.holding());
    EXPECT_TRUE(footer().starts_with("The job's result arrived · the Result tab shows it")) << footer();
    to_root();
    click("home-open-inspector");
    EXPECT_EQ(wb().panes.pane, Pane::ServiceResult);
    EXPECT_EQ(footer().find("arrived"), std::string::npos) << "the note outlived the pane it names";
}

// Each answer that moves the page × what the user did after asking, with letters typed after
// the answer: one who stayed is taken to the answer's pane with the keyboard at the root (an
// input it takes away holds the keys, as above); one who moved the pane, the page or opened an overlay stays where they went, the letters act
// there (or type into the palette), and the footer says what arrived and where it shows.
TEST_F(TypingOnX, AnAnswerTakesThePageOnlyFromAUserWhoStayed) {
    open_with_candidate();
    if (HasFatalFailure()) return;
    struct Ask {
        const char* change;
        const char* held_operation;
        std::function<void()> start;  // from the root of the home screen: sends the request
        Pane from;                    // where the user asked from
        Pane opens;                   // where the answer takes a user who stayed
        std::function<bool()> answered;
        const char* late;
    };
    const auto status_is = [&](std::string head) { return [this, head] { return wb().workflow.status.str().starts_with(head); }; };
    bool proposed = false;
    const Ask asks[] = {
        {"the proposal's answer", "candidate.propose",
         [&] {
             // A text of its own the first time, then the same again (its saved request is
             // sent again); the keyboard at the root.
             key('e');
             if (!proposed) {
                 click_into("editor-input");
                 type("y");
                 click("overlay-footer");
                 proposed = true;
             }
             click("candidate-propose");
         },
         Pane::Editor, Pane::Review, status_is("proposal ready"), "The proposal's answer arrived · Review diff (v) shows it"},
        {"the plan's answer", "simulation.plan",
         [&] {
             click("home-task-2");
             click("home-open-plan");
         },
         Pane::Home, Pane::SimulationPlan, status_is("Simulation plan:"), "The simulation plan's answer arrived · SIMULATION PLAN shows it"},
        {"the candidate's answer", "candidate.create",
         [&] {
             click("home-task-1");
             click("home-start-candidate");
         },
         Pane::Home, Pane::Editor, status_is("candidate ready"), "The candidate's answer arrived · Editor (e) shows it"},
        {"recovery's stages", "candidate.create",
         [&] {
             key('l');
             click("recovery-inspector");
             click("recover-workflow");
         },
         Pane::Recovery, Pane::SimulationPlan, status_is("Saved workflow"), "The simulation plan's answer arrived · SIMULATION PLAN shows it"},
    };
    struct After {
        const char* name;
        std::function<void(Pane from)> act;
        Pane pane;  // Home: back where they asked from, on the home screen
        bool palette;
    };
    const After afters[] = {
        {"stays", [](Pane) {}, Pane::Home, false},
        {"moves the pane", [&](Pane from) {
             if (from == Pane::Home) key('l');
             click("evidence-gaps");
         },
         Pane::EvidenceGaps, false},
        {"moves the page", [&](Pane from) {
             if (from == Pane::Home) key('l');
             else click("back-home");
         },
         Pane::Home, false},
        {"opens an overlay", [&](Pane from) {
             if (from != Pane::Home) click("back-home");
             open_palette();
         },
         Pane::Home, true},
    };
    for (const Ask& a : asks)
        for (const After& after : afters) {
            SCOPED_TRACE(std::string(a.change) + " × the user " + after.name);
            to_root();
            if (wb().panes.pane != Pane::Home) click("back-home");
            const bool light = light_theme();
            gate.hold(a.held_operation);
            wb().workflow.status.say(Shown());
            a.start();
            if (HasFatalFailure()) return;
            ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() > 0; }, 3000)) << "nothing was sent: " << wb().workflow.status;
            ASSERT_EQ(wb().panes.pane, a.from);
            after.act(a.from);
            if (HasFatalFailure()) return;
            const bool stayed = std::string(after.name) == "stays";
            const Pane went = stayed ? a.from : after.pane == Pane::Home && !after.palette && a.from == Pane::Home ? Pane::ServiceLogs : after.pane;
            gate.release();
            ASSERT_TRUE(QTest::qWaitFor(a.answered, 8000)) << "the answer did not land";
            settle();
            EXPECT_EQ(wb().panes.pane, stayed ? a.opens : went);
            EXPECT_EQ(wb().panes.palette_open(), after.palette);
            EXPECT_FALSE(wb().panes.mover.holding()) << "no input lost the keyboard";
            if (stayed) EXPECT_EQ(footer().find(a.late), std::string::npos) << footer();
            else EXPECT_TRUE(footer().starts_with(a.late)) << footer();
            // Letters typed after the answer act where the user is (the palette's query takes them).
            type("t");
            EXPECT_EQ(light_theme() != light, !after.palette);
            if (after.palette) {
                EXPECT_EQ(text_of("palette-query"), "t");
            }
            if (light_theme() != light) key('t');
        }
}

struct UserCase {
    const char* input;
    const char* way;                  // how the user changes the page
    std::function<void()> go_to;      // puts the focus into the input, from the root
    std::function<void()> change;     // the user's own page change
    Pane pane_after;
};

// The same inputs, the page changed by the user (a click, a palette choice, a pane key): the
// focus is at the root at once and its keys act.
TEST_F(TypingOnX, APageChangeTheUserAsksForGivesTheRootsKeysBack) {
    open_with_candidate();
    if (HasFatalFailure()) return;
    const UserCase cases[] = {
        {"editor-input", "a click on Review diff", [&] { key('e'); click_into("editor-input"); },
         [&] { click("candidate-review"); }, Pane::Review},
        {"reviewer-input", "a click on Simulation plan", [&] { key('v'); click_into("reviewer-input"); },
         [&] { click("plan-view"); }, Pane::SimulationPlan},
        {"rationale-input", "a click on Editor", [&] { key('v'); click_into("rationale-input"); },
         [&] { click("candidate-editor"); }, Pane::Editor},
        {"simulation-reviewer-input", "a click on the Logs tab", [&] { click("plan-view"); click_into("simulation-reviewer-input"); },
         [&] { click("logs"); }, Pane::ServiceLogs},
        {"simulation-rationale-input", "a click on Review diff", [&] { click("plan-view"); click_into("simulation-rationale-input"); },
         [&] { click("candidate-review"); }, Pane::Review},
        {"palette-query", "a palette choice", [&] { click("back-home"); open_palette(); },
         [&] {
             type("service logs");
             key(0xff0d);  // Return
         },
         Pane::ServiceLogs},
        {"none", "a pane key", [&] { key('e'); }, [&] { key('v'); }, Pane::Review},
    };
    for (const UserCase& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " × " + c.way);
        to_root();
        if (wb().panes.pane == Pane::Home) key('e');
        c.go_to();
        if (std::string(c.input) != "none") {
            ASSERT_EQ(focus(), c.input);
        }
        // The palette's query is typed by the change itself.
        if (std::string(c.input) != "none" && std::string(c.input) != "palette-query") type("ok");
        const std::string kept = kept_text(c.input);
        c.change();
        EXPECT_EQ(wb().panes.pane, c.pane_after);
        EXPECT_EQ(focus(), "root");
        EXPECT_FALSE(wb().panes.mover.holding());
        EXPECT_TRUE(wb().panes.mover.moved_by.empty());
        const bool light = light_theme();
        key('t');
        EXPECT_NE(light_theme(), light) << "t did not act after " << c.way;
        key('l');
        EXPECT_EQ(wb().panes.pane, Pane::ServiceLogs);
        if (std::string(c.input) != "palette-query") {
            EXPECT_EQ(kept_text(c.input), kept);
        }
    }
}

// The hold counts what was typed: the characters and named keys, each once, and no Shift or
// Control pressed alone; "Ab Cd" typed with Shift for the capitals, then Enter, is 6 keys.
TEST_F(TypingOnX, TheHeldKeysAreCountedAsTyped) {
    show(test::workbench_for(svc), 1280, 800);
    connect();
    answer_moved_page(wb().panes.mover, true, SteadyClock::now());
    settle();
    ASSERT_TRUE(wb().panes.mover.holding());
    struct Press {
        std::uint32_t keysym;
        std::uint32_t modifier;
    };
    const Press presses[] = {{'a', test::keysym_shift}, {'b', 0}, {' ', 0}, {'c', test::keysym_shift}, {'d', 0},
                             {test::keysym_return, 0}};
    for (const Press& p : presses) {
        const int before = releases.count;
        x.key_with(p.keysym, p.modifier);
        delivered(before, p.modifier ? 2 : 1);
    }
    // A modifier alone, twice, types nothing.
    for (const std::uint32_t modifier : {test::keysym_shift, test::keysym_control}) {
        const int before = releases.count;
        x.key(modifier);
        delivered(before, 1);
    }
    EXPECT_EQ(wb().panes.mover.held, 6u);
    key(test::keysym_escape);
    EXPECT_NE(footer().find("6 keys typed as the page moved were held and not used"), std::string::npos) << footer();
    // Shift alone is no use of the keyboard: the note stays until a key is typed.
    const int before = releases.count;
    x.key(test::keysym_shift);
    delivered(before, 1);
    EXPECT_NE(footer().find("6 keys typed"), std::string::npos) << footer();
}

// A late answer's note × what ends what it points at, by the user's clicks: the proposal that
// arrived while the user was on the home screen, then the change retired. The note goes with the
// proposal; the footer never points at a diff Review cannot show. (Every note × every ending is
// walked on the Workbench: WorkflowApply.ALateNoteGoesWhenWhatItPointsAtGoes.)
TEST_F(TypingOnX, ALateNoteGoesWithWhatItPointsAt) {
    open_with_candidate();
    if (HasFatalFailure()) return;
    const char* note = "The proposal's answer arrived · Review diff (v) shows it";
    struct Ending {
        const char* name;
        std::function<void()> act;  // from the home screen
    };
    const auto apart = [] { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); };
    const Ending endings[] = {
        {"Retire saved change",
         [&] {
             key('l');
             click("recovery-inspector");
             // The first press may ask; the second sets the change aside.
             for (int i = 0; i < 2 && wb().workflow.current_candidate; ++i) {
                 apart();
                 click("retire-workflow");
                 EXPECT_TRUE(QTest::qWaitFor([&] { return !wb().workflow.current_candidate || wb().workflow.status.asked() != nullptr; }, 5000));
             }
         }},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        to_root();
        if (wb().panes.pane != Pane::Home) click("back-home");
        if (!wb().workflow.current_candidate) {
            key('e');
            click("candidate-create");
            ASSERT_TRUE(QTest::qWaitFor([&] { return wb().workflow.current_candidate.has_value(); }, 5000));
            click("back-home");
        }
        gate.hold("candidate.propose");
        wb().workflow.status.say(Shown());
        // An edit of the candidate, proposed; the keyboard at the root.
        key('e');
        click_into("editor-input");
        type("y");
        click("overlay-footer");
        click("candidate-propose");
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() > 0; }, 3000)) << "nothing was sent: " << wb().workflow.status;
        click("back-home");
        gate.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb().workflow.current_proposal.has_value(); }, 8000)) << "the answer did not land";
        settle();
        ASSERT_EQ(wb().panes.pane, Pane::Home);
        ASSERT_TRUE(footer().starts_with(note)) << footer();
        const std::string proposal = wb().workflow.current_proposal->proposal_id;
        e.act();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !wb().workflow.current_proposal || wb().workflow.current_proposal->proposal_id != proposal;
        }, 8000)) << "the proposal stayed: " << wb().workflow.status;
        settle();
        EXPECT_EQ(footer().find("The proposal's answer arrived"), std::string::npos) << footer();
        EXPECT_FALSE(wb().panes.mover.late.has_value());
    }
}

}  // namespace
}  // namespace lw
