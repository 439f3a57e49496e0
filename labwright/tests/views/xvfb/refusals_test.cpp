// The service refuses each keyed step of the reviewed change, in a window on a real X display
// driven by X clicks and keys: for each step and each kind of refusal (one for now, one the user
// mends, one for good, the focused check's missing image; an answer lost where the step takes
// input), status line 2 is followed to the end, with the keys sent, the record and the texts
// read at each press.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "review_walk.hpp"
#include "review_world.hpp"
#include "views/kit/kit.hpp"
#include "x_window.hpp"

namespace lw::test {
namespace {

// A keyed step of the change: its request, the input a mend types into (none: the step takes
// none), the code its row mends and the mend's words, the head and tail of its texts, and the
// way on it names for a refusal for now.
struct KeyedCase {
    const char* name;         // in the walk
    KeyedStep step;
    const char* script_key;   // its request
    const char* input;        // the input a mend types into
    const char* mend_code;    // the refusal its row mends; none: every refusal for good holds
    std::string head;         // "{step} blocked or unresolved: "
    std::string tail;         // what follows the error ("; saved key retained")
    std::string for_now;      // named before a refusal for now ("inspect or recover the saved key; ")
};

const std::string inspect = "inspect or recover the saved key; ";
const std::string inspect_focused = "inspect or recover the saved key before another submission; ";

const std::vector<KeyedCase>& keyed_cases() {
    static const std::vector<KeyedCase> steps{
        {"candidate", KeyedStep::Candidate, "candidate.create", nullptr, nullptr, "Candidate blocked or unresolved: ", "", ""},
        {"propose", KeyedStep::Proposal, "candidate.propose", "editor-input", "invalid_edit", "Proposal blocked or unresolved: ", "", ""},
        {"approve", KeyedStep::PatchApproval, "candidate.approve", "reviewer-input", "reviewer_not_authorized",
         "Approval blocked or unresolved: ", "", ""},
        {"focused", KeyedStep::FocusedCheck, "job.submit/focused_check", nullptr, "worker_image_unavailable", "Focused check refused: ",
         "", inspect_focused},
        {"commit", KeyedStep::Commit, "candidate.commit", nullptr, nullptr, "Candidate commit blocked or unresolved: ",
         "; saved key retained", ""},
        {"prepare", KeyedStep::Preparation, "job.submit/simulation_prepare", nullptr, nullptr, "Simulation preparation refused: ", "",
         inspect},
        {"approve-canonical", KeyedStep::CanonicalApproval, "simulation.approve", "simulation-reviewer-input", "reviewer_not_authorized",
         "canonical_gate approval blocked or unresolved: ", "; saved key retained", ""},
        {"run-canonical", KeyedStep::CanonicalRun, "job.submit/canonical_gate", nullptr, nullptr, "canonical_gate refused: ", "", inspect},
        {"approve-paired", KeyedStep::PairedApproval, "simulation.approve", "simulation-reviewer-input", "reviewer_not_authorized",
         "paired_simulation approval blocked or unresolved: ", "; saved key retained", ""},
        {"run-paired", KeyedStep::PairedRun, "job.submit/paired_simulation", nullptr, nullptr, "paired_simulation refused: ", "", inspect},
    };
    return steps;
}

// The refusals each step meets: one for now, the step's mend code (where it has none, one another
// step mends), one for good, and the one the focused check's own text names.
enum class Kind { Retryable, Mendable, ForGood, ImageGone };
const char* const kind_names[] = {"retryable", "mendable", "for good", "image gone"};
const std::string finish = "Recover saved keys to finish the saved request, or Retire saved change, then Create candidate";

const std::string retire = "Retire saved change, then Create candidate for a fresh change";
const std::string restore =
    "restore the exact reviewed image locally, then Run focused check again while the grant remains available";
const std::string recovery_blocked = "Saved workflow recovery blocked or uncertain: ";

class RefusalsOnX : public XWindowTest {
protected:
    std::unique_ptr<ReviewWorld> world_;

    void TearDown() override {
        XWindowTest::TearDown();
        if (world_) world_->also_on_request(nullptr);
        world_.reset();
    }
    ReviewWorld& world() { return *world_; }

    // A service, cache folder and window of the case's own.
    void start() {
        for (Window* open : Window::open_windows()) open->close();
        QApplication::processEvents();
        if (world_) world_->also_on_request(nullptr);
        world_.reset();
        world_ = std::make_unique<ReviewWorld>();
        Json unprepared = fixtures::simulation_plan();
        unprepared["status"] = "unprepared";
        unprepared["plan_ref"] = nullptr;
        world().svc.answer_once("simulation.plan", Reply::ok(unprepared));
        show(build_workbench(false,
                             [](std::string_view name) -> std::optional<std::string> {
                                 if (name == "QUORVELIN_APPROVAL_REF") return std::string("ref-1");
                                 return std::nullopt;
                             }),
             1280, 800);
    }

    bool wait(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, 20000); }
    bool idle() { return !wb().handles.mutation_busy->load(); }

    void pane(Pane p) {
        if (wb().panes.pane == p) return;
        wb().panes.pane = p;
        settle();
    }
    // What status line 2 paints now.
    std::string line_2() {
        settle();
        for (kit::TextLabel* l : w->findChildren<kit::TextLabel*>(QStringLiteral("status-line-2")))
            if (l->isVisible()) return l->shown_text().toStdString();
        return "<no status line 2>";
    }
    // A press of the same button as the last is a user's second press, not a double click.
    void apart() { QTest::qWait(QApplication::doubleClickInterval() + 50); }
    // The workflow status whole; line 2 shows its first 150 characters.
    std::string status() { return wb().workflow.status.str(); }
    // An X click on the step's button; its worker has ended, and what it posted is applied,
    // when this returns.
    void press(const char* button) {
        apart();
        click(button);
        ASSERT_TRUE(wait([&] { return idle(); }));
        QTest::qWait(300);
        settle();
    }
    // Clicks `button` and waits until the status (or Retire's question on line 2) begins with `text`.
    void press_until(const char* button, const std::string& text) {
        apart();
        click(button);
        ASSERT_TRUE(wait([&] { return idle() && (status().starts_with(text) || line_2().starts_with(text)); })) << line_2();
        settle();
    }
    // The status is `text`, and line 2 shows `way_on` whole.
    void reads(const std::string& text, const std::string& way_on) {
        EXPECT_EQ(status(), text);
        if (way_on.empty()) return;
        EXPECT_NE(line_2().find(way_on), std::string::npos) << way_on << " is not within: " << line_2();
    }
    // Types at the end of an input, as a user mends it.
    void type_into(const char* input, const std::string& letters) {
        click(input);
        ASSERT_EQ(focus(), input);
        key(keysym_end, true);
        type(letters);
    }

    void walk_to(const std::string& name) {
        key('r');
        ASSERT_TRUE(wait([&] { return wb().connection.label == "connected · local service"; }));
        for (const Step& s : walk()) {
            if (s.name == name) return;
            SCOPED_TRACE(s.name);
            // An answer just applied may still move the page: the button is pressed once it shows.
            ASSERT_TRUE(wait([&] {
                pane(s.pane);
                return shown(s.button) != nullptr;
            })) << s.button;
            if (s.fill) s.fill(wb());
            apart();
            click(s.button);
            ASSERT_TRUE(wait([&] { return s.done(wb()); })) << line_2();
            ASSERT_TRUE(wait([&] { return idle(); }));
        }
    }
    // The keys of `script_key` sent from the `from`th on.
    std::vector<std::string> keys_since(const std::string& script_key, std::size_t from) {
        const std::vector<std::string> all = world().keys_of(script_key);
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    }
    // The key the record keeps for the step, where its row says.
    std::optional<std::string> step_key(KeyedStep step) {
        const std::optional<WorkflowCache> r = world().workflow();
        if (!r) return std::nullopt;
        return saved_steps(*r)[static_cast<std::size_t>(step)].key;
    }
    // Retire saved change, confirmed where it asks, then Create candidate: a fresh change.
    void retire_then_create_candidate() {
        const std::vector<std::string> creates = world().keys_of("candidate.create");
        pane(Pane::Recovery);
        apart();
        click("retire-workflow");
        ASSERT_TRUE(wait([&] {
            return idle() && (line_2().starts_with("Press Retire saved change again") || status().starts_with("Saved change retired to "));
        })) << status();
        if (!status().starts_with("Saved change retired to ")) press_until("retire-workflow", "Saved change retired to ");
        ASSERT_FALSE(HasFatalFailure());
        pane(Pane::Editor);
        press_until("candidate-create", "candidate ready · edit the single declared file");
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<std::string> now = world().keys_of("candidate.create");
        ASSERT_EQ(now.size(), creates.size() + 1);
        EXPECT_EQ(std::count(creates.begin(), creates.end(), now.back()), 0) << "a fresh key";
        const std::optional<WorkflowCache> fresh = world().workflow();
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->create_key, now.back());
        EXPECT_TRUE(fresh->refused_keys.empty());
        EXPECT_FALSE(fresh->propose_key);
    }
};

// Each keyed step × each kind of refusal × each way a user goes on (press the step again,
// Recover saved keys, Retire saved change then Create candidate): the keys each sends, and the
// text each shows. A refusal for good is the answer of every later press and of Recover, and
// nothing sends its key again; a mend goes on under a new key; a refusal for now, or the image
// the focused check names restored, is sent again under the same key.
class KeyedStepsOnX : public RefusalsOnX, public ::testing::WithParamInterface<KeyedCase> {};

TEST_P(KeyedStepsOnX, EachRefusalKindAndEachWayOn) {
    const KeyedCase& s = GetParam();
    for (const Kind kind : {Kind::Retryable, Kind::Mendable, Kind::ForGood, Kind::ImageGone}) {
        SCOPED_TRACE(std::string(s.name) + " × " + kind_names[static_cast<int>(kind)]);
        start();
        walk_to(s.name);
        ASSERT_FALSE(HasFatalFailure());
        const Step& step = step_named(s.name);
        const std::size_t before = world().keys_of(s.script_key).size();
        const std::string code = kind == Kind::Retryable ? "busy"
                                 : kind == Kind::ForGood  ? "stale_source"
                                 : kind == Kind::ImageGone ? "worker_image_unavailable"
                                 : s.mend_code && std::string(s.mend_code) != "worker_image_unavailable" ? s.mend_code
                                                                                                        : "invalid_edit";
        const std::string error = code + ": may not";
        world().svc.answer_once(s.script_key, Reply::refuse(code, "may not", kind == Kind::Retryable));
        // What the row makes of it.
        const bool mends = kind == Kind::Mendable && s.input;
        const bool restores = kind == Kind::ImageGone && s.step == KeyedStep::FocusedCheck;
        const bool resent = kind == Kind::Retryable || restores;
        std::string refused_text;
        std::string way_on;
        if (kind == Kind::Retryable) {
            refused_text = s.head + s.for_now + error + s.tail;
        } else if (restores) {
            way_on = restore;
            refused_text = s.head + restore + "; " + error +
                           ". No job was created, candidate edit applied, or approval consumed; an expired grant needs a new review.";
        } else {
            way_on = mends ? row_of(keyed_step_rows, s.step).mend.view() : retire;
            refused_text = s.head + way_on + "; " + error + s.tail;
        }

        pane(step.pane);
        if (step.fill) step.fill(wb());
        press_until(step.button, s.head);
        ASSERT_FALSE(HasFatalFailure());
        reads(refused_text, way_on);
        const std::vector<std::string> first = keys_since(s.script_key, before);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(step_key(s.step), first[0]) << "the row's place holds the key sent";
        EXPECT_EQ(key_refused(*world().workflow(), first[0]).has_value(), kind != Kind::Retryable);

        // Press again, as it is.
        if (resent) {
            apart();
            click(step.button);
            ASSERT_TRUE(wait([&] { return step.done(wb()) && idle(); })) << status();
            EXPECT_EQ(keys_since(s.script_key, before), std::vector<std::string>(2, first[0])) << "the same key again";
            EXPECT_FALSE(key_refused(*world().workflow(), first[0])) << "its answer replaced the refusal";
        } else {
            press(step.button);
            reads(refused_text, way_on);
            EXPECT_EQ(keys_since(s.script_key, before), first) << "nothing sent";
        }

        // Recover saved keys: a refused key is never sent again; its refusal and way on are shown.
        pane(Pane::Recovery);
        press("recover-workflow");
        const std::vector<std::string> recovered = keys_since(s.script_key, before);
        if (resent) {
            EXPECT_EQ(status().find("blocked or uncertain"), std::string::npos) << status();
            EXPECT_EQ(std::count(recovered.begin(), recovered.end(), first[0]), 3);
        } else {
            reads(recovery_blocked + way_on + "; " + error + "; original keys retained", way_on);
            EXPECT_EQ(std::count(recovered.begin(), recovered.end(), first[0]), 1);
        }

        // A mend, as line 2 names it, goes on under a new key of the same candidate.
        if (mends) {
            const std::size_t creates = world().keys_of("candidate.create").size();
            type_into(s.input, "2");
            apart();
            click(step.button);
            ASSERT_TRUE(wait([&] { return step.done(wb()) && idle(); })) << status();
            const std::vector<std::string> keys = keys_since(s.script_key, before);
            EXPECT_NE(keys.back(), first[0]);
            EXPECT_EQ(step_key(s.step), keys.back());
            EXPECT_TRUE(key_refused(*world().workflow(), first[0]));
            EXPECT_EQ(world().keys_of("candidate.create").size(), creates) << "in the same candidate";
        }

        // Retire saved change, then Create candidate: a fresh change, and the refused key unsent.
        retire_then_create_candidate();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<std::string> all = keys_since(s.script_key, before);
        EXPECT_EQ(std::count(all.begin(), all.end(), first[0]), resent ? 3 : 1);
        EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
    }
}

// A step that takes input, its answer lost: another input meets the saved request, which names
// its way on and sends nothing, and Recover sends the saved request again, as saved.
class InputStepsOnX : public KeyedStepsOnX {};

TEST_P(InputStepsOnX, AnAnswerLostIsSentAgainOnlyAsSaved) {
    const KeyedCase& s = GetParam();
    start();
    walk_to(s.name);
    ASSERT_FALSE(HasFatalFailure());
    const Step& step = step_named(s.name);
    const std::size_t before = world().keys_of(s.script_key).size();
    world().svc.answer_once(s.script_key, Reply::lost());
    pane(step.pane);
    if (step.fill) step.fill(wb());
    press_until(step.button, s.head);
    ASSERT_FALSE(HasFatalFailure());
    reads(s.head + "failed to fill whole buffer" + s.tail, "");
    const std::vector<std::string> first = keys_since(s.script_key, before);
    ASSERT_EQ(first.size(), 1u);
    type_into(s.input, "2");
    press_until(step.button, s.head + finish + "; ");
    ASSERT_FALSE(HasFatalFailure());
    reads(status(), finish);
    EXPECT_EQ(keys_since(s.script_key, before), first);
    pane(Pane::Recovery);
    press("recover-workflow");
    EXPECT_EQ(status().find("blocked or uncertain"), std::string::npos) << status();
    // Recover sends the earlier steps' keys again too (the canonical approval's, for the paired
    // one); of this step's, only the saved one.
    const std::vector<std::string> earlier = world().keys_of(s.script_key);
    const std::vector<std::string> after = keys_since(s.script_key, before);
    EXPECT_EQ(std::count(after.begin(), after.end(), first[0]), 2);
    for (const std::string& k : after)
        EXPECT_TRUE(k == first[0] || std::count(earlier.begin(), earlier.begin() + static_cast<std::ptrdiff_t>(before), k) > 0) << k;
    EXPECT_EQ(step_key(s.step), first[0]);
    EXPECT_TRUE(step.done(wb()));
    EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
}

std::string case_name(const ::testing::TestParamInfo<KeyedCase>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The steps that take input of their own.
std::vector<KeyedCase> input_cases() {
    std::vector<KeyedCase> with_input;
    std::copy_if(keyed_cases().begin(), keyed_cases().end(), std::back_inserter(with_input), [](const KeyedCase& c) { return c.input; });
    return with_input;
}

INSTANTIATE_TEST_SUITE_P(Steps, KeyedStepsOnX, ::testing::ValuesIn(keyed_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Steps, InputStepsOnX, ::testing::ValuesIn(input_cases()), case_name);

}  // namespace
}  // namespace lw::test
