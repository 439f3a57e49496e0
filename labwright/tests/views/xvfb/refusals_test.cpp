// The service refuses each step of the reviewed change that takes input, in a window on a real
// X display driven by X clicks and keys: for each step and each kind of refusal (one the user
// mends, one for now, one for good, an answer lost), status line 2 is followed to the end, with
// the keys sent, the record and the texts read at each press.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "review_walk.hpp"
#include "review_world.hpp"
#include "views/kit/kit.hpp"
#include "x_window.hpp"

namespace lw::test {
namespace {

// A step that takes input: where its input is typed, the head of its texts, their tail.
struct InputStep {
    const char* name;         // in the walk
    const char* script_key;   // its request
    const char* input;        // the input a mend types into
    const char* mend_code;    // the refusal its input mends
    std::string head;         // "{step} blocked or unresolved: "
    std::string tail;         // what follows the error ("; saved key retained")
    std::string mend;         // the way on a mendable refusal names
};

const std::vector<InputStep>& input_steps() {
    static const std::vector<InputStep> steps{
        {"propose", "candidate.propose", "editor-input", "invalid_edit", "Proposal blocked or unresolved: ", "",
         "change the edit, then Propose edit again"},
        {"approve", "candidate.approve", "reviewer-input", "reviewer_not_authorized", "Approval blocked or unresolved: ", "",
         "enter another reviewer, then Approve exact patch again"},
        {"approve-canonical", "simulation.approve", "simulation-reviewer-input", "reviewer_not_authorized",
         "canonical_gate approval blocked or unresolved: ", "; saved key retained",
         "enter another reviewer, then Approve canonical again"},
        {"approve-paired", "simulation.approve", "simulation-reviewer-input", "reviewer_not_authorized",
         "paired_simulation approval blocked or unresolved: ", "; saved key retained",
         "enter another reviewer, then Approve paired run again"},
    };
    return steps;
}

enum class Kind { Mendable, Retryable, ForGood, AnswerLost };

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
    std::optional<std::string> step_key(const std::string& step) {
        const std::optional<WorkflowCache> r = world().workflow();
        if (!r) return std::nullopt;
        if (step == "propose") return r->propose_key;
        if (step == "approve") return r->approve_key;
        if (step == "approve-canonical") return r->canonical.approve_key;
        return r->paired.approve_key;
    }
};

// Each step × each kind: the first press's text, what a further press does, and the way on
// followed to a step answered or a new change.
TEST_F(RefusalsOnX, EachKeyedStepAndRefusalKindFollowedToTheEnd) {
    const Kind kinds[] = {Kind::Mendable, Kind::Retryable, Kind::ForGood, Kind::AnswerLost};
    const char* kind_names[] = {"mendable", "retryable", "for good", "answer lost"};
    for (const InputStep& s : input_steps())
        for (const Kind kind : kinds) {
            SCOPED_TRACE(std::string(s.name) + " × " + kind_names[static_cast<int>(kind)]);
            start();
            walk_to(s.name);
            ASSERT_FALSE(HasFatalFailure());
            const Step& step = step_named(s.name);
            const std::size_t before = world().keys_of(s.script_key).size();
            switch (kind) {
            case Kind::Mendable: world().svc.answer_once(s.script_key, Reply::refuse(s.mend_code, "may not")); break;
            case Kind::Retryable: world().svc.answer_once(s.script_key, Reply::refuse("busy", "try later", true)); break;
            case Kind::ForGood: world().svc.answer(s.script_key, Reply::refuse("stale_source", "source moved on")); break;
            case Kind::AnswerLost: world().svc.answer_once(s.script_key, Reply::lost()); break;
            }
            pane(step.pane);
            if (step.fill) step.fill(wb());
            press_until(step.button, s.head);
            ASSERT_FALSE(HasFatalFailure());
            const std::string refused = status();
            const std::vector<std::string> first = keys_since(s.script_key, before);
            ASSERT_EQ(first.size(), 1u);
            EXPECT_EQ(step_key(s.name), first[0]);

            switch (kind) {
            case Kind::Mendable: {
                reads(s.head + s.mend + "; " + s.mend_code + ": may not" + s.tail, s.mend);
                // The same input again sends nothing and reads the same.
                press(step.button);
                reads(refused, s.mend);
                EXPECT_EQ(keys_since(s.script_key, before).size(), 1u);
                // The mend, as line 2 names it, goes on under a new key of the same candidate.
                type_into(s.input, "2");
                apart();
                click(step.button);
                ASSERT_TRUE(wait([&] { return step.done(wb()) && idle(); })) << status();
                const std::vector<std::string> keys = keys_since(s.script_key, before);
                ASSERT_EQ(keys.size(), 2u);
                EXPECT_NE(keys[0], keys[1]);
                EXPECT_EQ(step_key(s.name), keys[1]);
                const std::optional<ServiceError> kept = key_refused(*world().workflow(), keys[0]);
                ASSERT_TRUE(kept);
                EXPECT_EQ(kept->code, s.mend_code);
                EXPECT_EQ(world().keys_of("candidate.create").size(), 1u);
                // Recover sends the new key again, never the refused one.
                // (Where the change has a job, Recover follows it, and line 2 then reads the job.)
                pane(Pane::Recovery);
                press("recover-workflow");
                EXPECT_EQ(status().find("blocked or uncertain"), std::string::npos) << status();
                const std::vector<std::string> after = keys_since(s.script_key, before);
                EXPECT_EQ(std::count(after.begin(), after.end(), keys[0]), 1);
                EXPECT_EQ(std::count(after.begin(), after.end(), keys[1]), 2);
                break;
            }
            case Kind::Retryable: {
                reads(s.head + "busy: try later" + s.tail, "");
                apart();
                click(step.button);
                ASSERT_TRUE(wait([&] { return step.done(wb()) && idle(); })) << status();
                const std::vector<std::string> keys = keys_since(s.script_key, before);
                EXPECT_EQ(keys, std::vector<std::string>(2, first[0])) << "the same key again";
                EXPECT_FALSE(key_refused(*world().workflow(), first[0]));
                break;
            }
            case Kind::ForGood: {
                const std::string retire = "Retire saved change, then Create candidate for a fresh change";
                reads(s.head + retire + "; stale_source: source moved on" + s.tail, retire);
                // No input mends it: another input sends nothing either.
                type_into(s.input, "2");
                press(step.button);
                reads(refused, retire);
                EXPECT_EQ(keys_since(s.script_key, before).size(), 1u);
                ASSERT_TRUE(key_refused(*world().workflow(), first[0]));
                // Retire saved change, twice, then Create candidate: a fresh change.
                pane(Pane::Recovery);
                press_until("retire-workflow", "Press Retire saved change again");
                ASSERT_FALSE(HasFatalFailure());
                press_until("retire-workflow", "Saved change retired to ");
                ASSERT_FALSE(HasFatalFailure());
                pane(Pane::Editor);
                press_until("candidate-create", "candidate ready · edit the single declared file");
                ASSERT_FALSE(HasFatalFailure());
                const std::vector<std::string> creates = world().keys_of("candidate.create");
                ASSERT_EQ(creates.size(), 2u);
                EXPECT_NE(creates[0], creates[1]);
                const std::optional<WorkflowCache> fresh = world().workflow();
                ASSERT_TRUE(fresh);
                EXPECT_EQ(fresh->create_key, creates[1]);
                EXPECT_TRUE(fresh->refused_keys.empty());
                EXPECT_FALSE(fresh->propose_key);
                break;
            }
            case Kind::AnswerLost: {
                reads(s.head + "failed to fill whole buffer" + s.tail, "");
                // Another input meets the saved request: the way on shows whole, nothing is sent.
                type_into(s.input, "2");
                const std::string finish =
                    "Recover saved keys to finish the saved request, or Retire saved change, then Create candidate";
                press_until(step.button, s.head + finish + "; ");
                ASSERT_FALSE(HasFatalFailure());
                reads(status(), finish);
                EXPECT_EQ(keys_since(s.script_key, before).size(), 1u);
                // Recover sends the saved request again, as saved, and it is answered.
                pane(Pane::Recovery);
                press("recover-workflow");
                EXPECT_EQ(status().find("blocked or uncertain"), std::string::npos) << status();
                // Recover sends the earlier steps' keys again too (the canonical approval's, for
                // the paired one); of this step's, only the saved one.
                const std::vector<std::string> earlier = world().keys_of(s.script_key);
                const std::vector<std::string> after = keys_since(s.script_key, before);
                EXPECT_EQ(std::count(after.begin(), after.end(), first[0]), 2);
                for (const std::string& k : after)
                    EXPECT_TRUE(k == first[0] || std::count(earlier.begin(), earlier.begin() + before, k) > 0) << k;
                EXPECT_EQ(step_key(s.name), first[0]);
                EXPECT_TRUE(step.done(wb()));
                break;
            }
            }
            EXPECT_EQ(world().audit_failures(), std::vector<std::string>{});
        }
}

}  // namespace
}  // namespace lw::test
