// A press lands on the control the user aimed at, on a real X display with X events: a control
// pressed, the text its press brings shown (status line 2's second row), and a press again at
// the same point acts on the same control; no text of any length moves a control of any page;
// a double click whose first press closes an overlay presses nothing under it; and Retire's
// question shows only while the next press of Retire confirms it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result_texts.hpp"
#include "protocol/enum_rows.hpp"
#include "views/kit/chip_button.hpp"
#include "views/kit/text_label.hpp"
#include "views/home/home_bars.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/model/home/home_frame.hpp"
#include "x_window.hpp"

namespace lw {
namespace {

namespace fx = test::fixtures;

struct Size {
    int width;
    int height;
};
constexpr Size sizes[] = {{800, 600}, {1024, 768}};

std::string size_name(Size s) { return std::to_string(s.width) + "×" + std::to_string(s.height); }

class PressesOnX : public test::XWindowTest {
protected:
    void open(Size s, std::map<std::string, std::string> env = {}) {
        show(test::workbench_for(svc, false, std::move(env)), s.width, s.height);
        connect();
    }
    void resize(Size s) {
        w->resize(s.width, s.height);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->size() == QSize(s.width, s.height); }, 3000));
        settle();
    }
    // Past the double-click time, so the next click is a gesture of its own.
    void apart() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); }
    QPoint centre(const char* id) {
        QWidget* control = shown(id);
        EXPECT_NE(control, nullptr) << id;
        return control ? control->mapToGlobal(control->rect().center()) : QPoint();
    }
    void click_at(QPoint at) {
        const int before = releases.count;
        x.click(at);
        delivered(before, 1);
    }
    std::size_t count(const std::string& operation) {
        std::size_t n = 0;
        for (const test::ReceivedRequest& r : svc.requests()) n += r.operation == operation;
        return n;
    }
    qsizetype line_2_rows() {
        auto* line = static_cast<kit::TextLabel*>(shown("status-line-2"));
        return line ? line->shown_rows().size() : 0;
    }
    bool waits_for(const std::function<bool()>& done, int ms = 5000) {
        const bool ok = QTest::qWaitFor(done, ms);
        settle();
        return ok;
    }
    void home() {
        while (wb().panes.overlay != HomeOverlay::None) key(test::keysym_escape);
        if (wb().panes.pane != Pane::Home) click("back-home");
    }
    // A candidate of the saved change, created on the Editor pane, and the window back home.
    void with_candidate() {
        home();
        if (!wb().workflow.current_candidate) {
            key('e');
            click("candidate-create");
            ASSERT_TRUE(waits_for([&] { return wb().workflow.current_candidate.has_value(); }));
            click("back-home");
        }
    }
    // An edit of the candidate typed into the editor (the Editor pane then shown, the keyboard
    // at the root again).
    void edit_typed() {
        key('e');
        click("editor-input");
        ASSERT_EQ(focus(), "editor-input");
        key(0xff57, true);  // Ctrl+End
        type("y");
        click("overlay-footer");
    }
    void with_proposal() {
        with_candidate();
        if (HasFatalFailure() || wb().workflow.current_proposal) return;
        edit_typed();
        click("candidate-propose");
        ASSERT_TRUE(waits_for([&] { return wb().workflow.current_proposal.has_value(); })) << wb().workflow.status;
        click("back-home");
    }
    // The Review pane of a proposal, a reviewer and a rationale typed.
    void on_review_with_inputs_typed() {
        with_proposal();
        if (HasFatalFailure()) return;
        key('v');
        click("reviewer-input");
        type("ann");
        click("rationale-input");
        type("keeps the patch");
        click("overlay-footer");
    }
    // The exact patch approved from the Review pane with its inputs typed, the approval come.
    void approved_on_review() {
        on_review_with_inputs_typed();
        if (HasFatalFailure()) return;
        click("candidate-approve");
        ASSERT_TRUE(waits_for([&] { return wb().workflow.current_approval.has_value() && !wb().handles.mutation_busy->load(); }))
            << wb().workflow.status;
    }
    bool asks() { return wb().workflow.status.asked() != nullptr; }
    bool retired() { return wb().workflow.status.str().starts_with("Saved change retired to"); }
};

// Each text that takes status line 2's second row × each pane whose controls sit below it × both
// sizes: the control pressed, its text come, and a press at the same point acts on it again.
TEST_F(PressesOnX, APressWhereTheLastOneLandedActsOnTheSameControlWhateverItsTextTook) {
    struct Case {
        const char* name;
        std::function<void()> prepare;  // from the home screen: the pane shown with the control
        const char* control;
        std::function<bool()> text_came;                // the first press's text is shown
        std::function<bool()> acted_again;              // what the second press did
        int two_rows_up_to;                             // the widest window where the text takes two rows
        std::function<void()> between = {};             // what the user does before pressing again
    };
    std::size_t proposals_before = 0;
    std::size_t approvals_before = 0;
    std::size_t attempts_before = 0;
    const auto on_recovery = [this] {
        with_candidate();
        key('l');
        click("recovery-inspector");
    };
    const auto on_review_with_inputs = [this] { on_review_with_inputs_typed(); };
    // Retire retired the change, and nothing else acted: no approval sent, no attempt prepared.
    const auto retired_alone = [&] {
        return waits_for([&] { return retired(); }) && count("candidate.approve") == approvals_before &&
               count("job.submit") == attempts_before &&
               wb().workflow.status.str().find("New reviewed attempt") == std::string::npos;
    };
    const std::string refusal_message =
        "the edit does not apply to the candidate file as saved: line 12 differs from the reviewed base text";
    const Case cases[] = {
        {"Retire's question on Recovery", on_recovery, "retire-workflow", [&] { return asks(); }, retired_alone, 800},
        {"Retire's question on Review, reviewer and rationale typed", on_review_with_inputs, "retire-workflow",
         [&] { return asks(); }, retired_alone, 800},
        {"a refused proposal on Editor",
         [&] {
             svc.answer("candidate.propose", test::Reply::refuse("invalid_edit", refusal_message));
             with_candidate();
             if (HasFatalFailure()) return;
             edit_typed();
         },
         "candidate-propose",
         [&] { return wb().workflow.status.str().starts_with("Proposal blocked") && count("candidate.propose") == proposals_before + 1; },
         [&] { return waits_for([&] { return count("candidate.propose") == proposals_before + 2; }); }, 1024,
         // The refusal names its mend: the edit changed, the refused key is never sent again.
         [&] {
             click("editor-input");
             key(0xff57, true);  // Ctrl+End
             type("z");
             click("overlay-footer");
         }},
    };
    open(sizes[0]);
    for (const Size size : sizes) {
        resize(size);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + size_name(size));
            svc.answer("candidate.propose", test::Reply::ok(fx::proposal()));
            c.prepare();
            if (HasFatalFailure()) return;
            wb().workflow.status.say(Shown());
            w->request_render();
            settle();
            proposals_before = count("candidate.propose");
            approvals_before = count("candidate.approve");
            attempts_before = count("job.submit");
            ASSERT_EQ(line_2_rows(), 1);
            const QPoint at = centre(c.control);
            apart();
            click_at(at);
            ASSERT_TRUE(waits_for(c.text_came)) << wb().workflow.status;
            EXPECT_EQ(line_2_rows(), size.width <= c.two_rows_up_to ? 2 : 1) << wb().workflow.status;
            EXPECT_EQ(centre(c.control), at) << "the text moved the control";
            if (c.between) c.between();
            EXPECT_EQ(centre(c.control), at) << "the mend moved the control";
            apart();
            click_at(at);
            EXPECT_TRUE(c.acted_again()) << wb().workflow.status;
            home();
        }
    }
}

// A text the window shows, in the two forms it can take.
struct Text {
    std::string name;
    std::function<void(Workbench&, bool)> set;  // false: short or none, true: its longest
};

// Each text whose height could change × every page × both sizes: every control of the page
// (buttons, inputs, lists, scroll bars) stays where it was, Latin, right-to-left and CJK alike.
TEST_F(PressesOnX, NoTextMovesAControlOfAnyPage) {
    std::string cjk, hebrew;
    for (int i = 0; i < 150; ++i) {
        cjk += "界";
        hebrew += "ש";
    }
    const std::pair<const char*, std::string> long_texts[] = {{"Latin", std::string(150, 'w')}, {"CJK", cjk}, {"Hebrew", hebrew}};
    std::vector<Text> texts;
    for (const auto& [script, long_text] : long_texts) {
        const std::string& l = long_text;  // a variable for the lambdas: clang 14 captures no binding
        const std::string of = std::string(", ") + script;
        texts.push_back({"status line 2" + of, [l](Workbench& wb, bool on) { wb.workflow.status.say(on ? display_text(l) : Shown("ok")); }});
        texts.push_back({"status line 1 (the job on view)" + of,
                         [l](Workbench& wb, bool on) { wb.job.current_job_id = on ? l : std::string("0a1b"); }});
        // A job on view, whose result brings the notice or none.
        texts.push_back({"the paired notice" + of, [l](Workbench& wb, bool on) {
                             wb.job.current_job_id = std::string(fx::paired_job_id);
                             if (on) wb.job.paired_notice = std::pair{display_text(l), display_text(l)};
                             else wb.job.paired_notice.reset();
                         }});
        texts.push_back({"the history status" + of, [l](Workbench& wb, bool on) {
                             wb.runs.history_status = on ? "History page unavailable: " + display_text(l) : Shown();
                         }});
        // The Review panes' explanation, which a focused check's refusal brings.
        texts.push_back({"the focused check's explanation" + of, [l](Workbench& wb, bool on) {
                             wb.job.phase = on ? JobPhase::Refused : JobPhase::None;
                             wb.workflow.status.say(on ? display_text(l) : Shown());
                         }});
        texts.push_back({"the footer's status line" + of,
                         [l](Workbench& wb, bool on) { wb.connection.status_line.say(on ? display_text(l) : Shown()); }});
    }
    // Every control the page shows, by where it lies on screen.
    const auto controls = [this] {
        std::vector<std::pair<const QWidget*, QRect>> found;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(w)) continue;
            if (!qobject_cast<QAbstractButton*>(c) && !qobject_cast<QLineEdit*>(c) && !qobject_cast<QPlainTextEdit*>(c) &&
                !qobject_cast<QAbstractSlider*>(c) && !qobject_cast<QAbstractItemView*>(c))
                continue;
            found.emplace_back(c, QRect(c->mapTo(w, QPoint(0, 0)), c->size()));
        }
        return found;
    };
    open(sizes[0]);
    with_candidate();
    if (HasFatalFailure()) return;
    for (const Size size : sizes) {
        resize(size);
        for (const Pane pane : enum_values<Pane>()) {
            for (const Text& t : texts) {
                SCOPED_TRACE(t.name + " × " + std::string(pane_row(pane).title.view()) + " at " + size_name(size));
                show_pane(wb().panes, pane);
                t.set(wb(), false);
                w->request_render();
                settle();
                const auto before = controls();
                ASSERT_FALSE(before.empty());
                t.set(wb(), true);
                w->request_render();
                settle();
                const auto after = controls();
                std::string moved;
                for (const auto& [c, rect] : before) {
                    const auto now = std::find_if(after.begin(), after.end(), [c = c](const auto& e) { return e.first == c; });
                    if (now == after.end()) moved += " " + c->objectName().toStdString() + " (gone)";
                    else if (now->second != rect) moved += " " + c->objectName().toStdString();
                }
                EXPECT_EQ(moved, "") << "moved by the text";
                t.set(wb(), false);
                wb().job.current_job_id.reset();
                wb().job.phase = JobPhase::None;
            }
        }
    }
}

// Each overlay × a double click on an item of it that lies over a control counting every press,
// at every size: the first press chose the item and closed the overlay, and the control got no
// press (Play did not start, the rays did not toggle, no page loaded).
TEST_F(PressesOnX, ADoubleClickOnAnOverlaysItemPressesNothingUnderIt) {
    struct Overlay {
        const char* name;
        std::function<void()> open;
        // The items a click chooses, on screen, each with its rectangle.
        std::function<std::vector<QRect>()> items;
    };
    const auto rect_on_screen = [](const QWidget* c, QRect r) { return QRect(c->mapToGlobal(r.topLeft()), r.size()); };
    // The rows of a list that a click chooses (not the palette's group headings), on screen.
    const auto list_rows = [this, rect_on_screen](const char* id) {
        std::vector<QRect> rows;
        auto* list = qobject_cast<QAbstractItemView*>(shown(id));
        if (!list) return rows;
        const QAbstractItemModel* model = list->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex index = model->index(i, 0);
            if (!(index.flags() & Qt::ItemIsEnabled) || !(index.flags() & Qt::ItemIsSelectable)) continue;
            const QRect r = list->visualRect(index).intersected(list->viewport()->rect());
            if (!r.isEmpty()) rows.push_back(rect_on_screen(list->viewport(), r));
        }
        return rows;
    };
    const Overlay overlays[] = {
        {"the palette", [this] { key('k', true); }, [&] { return list_rows("palette-list"); }},
        {"the runs sheet", [this] { key('g'); }, [&] { return list_rows("runs-rows"); }},
        {"the ⋯ menu", [this] { if (shown("home-header-more")) click("home-header-more"); },
         [&] {
             std::vector<QRect> rows;
             QWidget* menu = w->findChild<QWidget*>(QStringLiteral("home-header-menu"));
             if (!menu || !menu->isVisibleTo(w)) return rows;
             for (QAbstractButton* b : menu->findChildren<QAbstractButton*>())
                 if (b->isVisibleTo(w)) rows.push_back(rect_on_screen(b, b->rect()));
             return rows;
         }},
    };
    // The controls counting every press that the home screen shows.
    const auto counting = [this] {
        std::vector<QWidget*> found;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisibleTo(w) && c->isEnabled() &&
                (c->property("lw-counts-every-press").toBool() || qobject_cast<QAbstractSlider*>(c)))
                found.push_back(c);
        return found;
    };
    open(sizes[0]);
    // The paired run in the scene, Play ready for it.
    ASSERT_TRUE(waits_for([&] { return shown("scene-play") && shown("scene-play")->isEnabled(); }));
    int pairs = 0;
    for (const Size size : {sizes[0], sizes[1], Size{1280, 800}}) {
        resize(size);
        for (const Overlay& o : overlays) {
            home();
            for (QWidget* control : counting()) {
                const QString name = control->objectName().isEmpty()
                                         ? QString::fromLatin1(control->metaObject()->className()) + QStringLiteral(" of ") +
                                               control->parentWidget()->objectName()
                                         : control->objectName();
                SCOPED_TRACE(o.name + std::string(" over ") + name.toStdString() + " at " + size_name(size));
                const QRect under = rect_on_screen(control, control->rect());
                apart();
                o.open();
                std::optional<QPoint> at;
                for (const QRect& item : o.items())
                    if (item.intersects(under)) {
                        at = item.intersected(under).center();
                        break;
                    }
                if (!at) {
                    home();
                    continue;
                }
                ++pairs;
                const bool light = light_theme();
                test::PressCount presses;
                control->installEventFilter(&presses);
                // A double click: the second click follows the first one's release (a row may
                // have opened a read-only window, which takes the second).
                const int before = releases.count;
                x.click(*at);
                delivered(before, 1);
                x.click(*at);
                QTest::qWait(300);
                settle();
                control->removeEventFilter(&presses);
                EXPECT_EQ(presses.count, 0) << "the second press reached the control under the item";
                // Back to the home screen as it was.
                for (Window* other : Window::open_windows())
                    if (other != w) other->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (light_theme() != light) key('t');
                if (wb().scenes.scene_a.playing) click("scene-play");
                home();
            }
        }
    }
    // The palette's list lies over Play at 800×600 at least.
    EXPECT_GT(pairs, 0) << "no overlay's item lay over a control counting every press";
}

// A focused check's refusal × the script of its text × both sizes: the refusal comes while the
// user is on Review, its explanation shows in at most two rows whose room was kept, and the
// controls under it (the bindings chip, the inputs, the diff) stay where they were: a press
// where the bindings chip was opens the bindings.
TEST_F(PressesOnX, AFocusedChecksRefusalMovesNoControlOfTheReviewPane) {
    std::string cjk, hebrew;
    for (int i = 0; i < 60; ++i) {
        cjk += "镜像";
        hebrew += "תמונה ";
    }
    const std::pair<const char*, std::string> messages[] = {
        {"Latin", "the worker image for the focused check is not on this host: " + std::string(200, 'w')},
        {"Hebrew", hebrew},
        {"CJK", cjk},
        {"short", "image gone"},
    };
    const char* const under[] = {"review-bindings", "reviewer-input", "rationale-input", "candidate-review-diff"};
    open(sizes[0]);
    approved_on_review();
    if (HasFatalFailure()) return;
    for (const Size size : sizes) {
        resize(size);
        for (const auto& [script, message] : messages) {
            SCOPED_TRACE(std::string(script) + " at " + size_name(size));
            svc.answer("job.submit/focused_check", test::Reply::refuse("worker_image_unavailable", message));
            std::vector<QRect> before;
            for (const char* id : under) before.push_back(QRect(centre(id), shown(id)->size()));
            const std::size_t submitted = count("job.submit");
            apart();
            click("focused-check");
            ASSERT_TRUE(waits_for([&] {
                return count("job.submit") == submitted + 1 && wb().job.phase == JobPhase::Refused &&
                       !wb().handles.mutation_busy->load();
            })) << wb().workflow.status;
            if (const char* dir = std::getenv("LW_SCREENSHOT_DIR"))
                w->grab().save(QString::fromLocal8Bit(dir) +
                               QStringLiteral("/review-refused-%1-%2.png").arg(QString::fromLatin1(script)).arg(size.width));
            auto* explanation = static_cast<kit::TextLabel*>(shown("focused-submission-explanation"));
            ASSERT_NE(explanation, nullptr);
            EXPECT_FALSE(explanation->shown_text().isEmpty());
            EXPECT_LE(explanation->shown_rows().size(), 2);
            for (std::size_t i = 0; i < std::size(under); ++i)
                EXPECT_EQ(QRect(centre(under[i]), shown(under[i])->size()), before[i]) << under[i] << " moved by the refusal";
            const bool open_before = wb().workflow.show_review_bindings;
            apart();
            click_at(before[0].topLeft());
            EXPECT_NE(wb().workflow.show_review_bindings, open_before) << "the press where the bindings chip was missed it";
            apart();
            click("review-bindings");
        }
    }
}

// The connect answer × the widths the header fits at: Connect becomes Reconnect, and every
// control of the header stays where it was, the same ones in the row and in the ⋯ menu (decided
// by the width alone), none cut; a press where Connect was reconnects.
TEST_F(PressesOnX, TheConnectAnswerMovesNoControlOfTheHeader) {
    const char* const header[] = {"mode-replay", "mode-live", "mode-compare", "home-safety", "palette-open", "home-runs", "home-open-inspector",
                                  "home-connect", "theme-toggle", "home-header-more"};
    // Each header control in the row by where it lies, and those the menu holds.
    const auto placed = [this, &header] {
        std::map<std::string, QRect> row;
        QWidget* menu = w->findChild<QWidget*>(QStringLiteral("home-header-menu"));
        for (const char* id : header)
            for (QWidget* c : w->findChildren<QWidget*>(QString::fromLatin1(id))) {
                if (!c->window()->isVisible() || c->isHidden()) continue;
                if (menu && menu->isAncestorOf(c)) row[std::string("menu: ") + id] = QRect();
                else if (c->isVisibleTo(w)) row[id] = QRect(c->mapTo(w, QPoint(0, 0)), c->size());
            }
        return row;
    };
    const auto cut_chips = [this, &header] {
        std::string cut;
        for (const char* id : header)
            for (auto* chip : w->findChildren<kit::Chip*>(QString::fromLatin1(id)))
                if (chip->shown_text() != chip->text()) cut += std::string(" ") + id;
        return cut;
    };
    // The workspace the connect answer names, whose name the context line then reads.
    std::string cjk, hebrew;
    for (int i = 0; i < 12; ++i) {
        cjk += "工作区";
        hebrew += "סביבה ";
    }
    const std::pair<const char*, std::string> contexts[] = {
        {"Latin", "slice"}, {"long Latin", std::string(60, 'w')}, {"Hebrew", hebrew}, {"CJK", cjk}};
    for (const int width : {800, 1024, 1280, 1920})
    for (const auto& [script, context_id] : contexts) {
        const std::string& context = context_id;  // a variable for the lambdas: clang 14 captures no binding
        SCOPED_TRACE(std::to_string(width) + " wide, " + script);
        Json workspace = test::fixtures::workspace();
        workspace["context_id"] = context;
        svc.answer("workspace.open", test::Reply::ok(workspace));
        show(test::workbench_for(svc, false, {}), width, 700);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(connected(wb().connection));
        const auto before = placed();
        const bool in_menu = before.contains("menu: home-connect");
        const auto press_connect = [&] {
            if (in_menu) {
                apart();
                click("home-header-more");
            }
            apart();
            click("home-connect");
        };
        press_connect();
        // The saved runs are of the workspace "slice": another one lists none.
        ASSERT_TRUE(waits_for([&] { return connected(wb().connection) && (!wb().runs.list.empty() || context != "slice"); }))
            << wb().connection.label << " / " << wb().connection.status_line.text();
        QTest::qWait(200);
        settle();
        EXPECT_EQ(static_cast<kit::Chip*>(shown("home-connect") ? shown("home-connect") : w->findChild<QWidget*>("home-connect"))->text(),
                  "Reconnect");
        if (const char* dir = std::getenv("LW_SCREENSHOT_DIR"))
            w->grab().save(QString::fromLocal8Bit(dir) +
                           QStringLiteral("/header-connected-%1-%2.png").arg(QString::fromLatin1(script)).arg(width));
        EXPECT_EQ(placed(), before) << "the connect answer moved a control of the header";
        EXPECT_EQ(cut_chips(), "");
        if (auto* line = static_cast<kit::TextLabel*>(shown("home-context"))) {
            EXPECT_TRUE(line->text().contains(QString::fromStdString(context).left(3))) << line->text().toStdString();
        }
        const std::size_t opened = count("workspace.open");
        press_connect();
        EXPECT_TRUE(waits_for([&] { return count("workspace.open") == opened + 1; })) << "the press where Connect was missed it";
        qApp->removeEventFilter(&releases);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Retire's question × each event between it and the next press of Retire: the status asks again
// and the next press retires, or it no longer asks and the next press asks.
TEST_F(PressesOnX, RetiresQuestionShowsOnlyWhileTheNextPressConfirms) {
    struct Event {
        const char* name;
        std::function<void()> happen;  // from the Recovery pane with the question shown
        // The question is back once the event is over; none: either (a job's end may say its
        // own line before its moment passes).
        std::optional<bool> asks_after;
    };
    const Event events[] = {
        {"nothing", [] {}, true},
        {"a passing refusal",
         [this] {
             // A preflight sent: Retire is refused for as long as its job is active.
             key('p');
             ASSERT_TRUE(waits_for([&] { return wb().job.current_job_id.has_value() && is_active_status(wb().job.phase); }))
                 << wb().workflow.status << " / " << wb().connection.status_line.text();
             apart();
             click("retire-workflow");
             EXPECT_TRUE(wb().workflow.status.str().starts_with("Wait for the active service job")) << wb().workflow.status;
             svc.answer("job.get", test::Reply::ok(fx::job(*wb().job.current_job_id, "succeeded")));
             // The job's end says its own moment over the refusal; both pass.
             ASSERT_TRUE(waits_for([&] {
                 return job_phase_finished(wb().job.phase) && wb().workflow.status.kind() != WorkflowStatus::Kind::Moment;
             }, 8000)) << wb().workflow.status;
         },
         std::nullopt},
        {"a reconnect", [this] { click("service"); ASSERT_TRUE(waits_for([&] { return connected(wb().connection); })); }, false},
        {"a pane switch", [this] { click("candidate-review"); click("recovery-inspector"); }, true},
        {"a mode change", [this] { click("back-home"); key('2'); key('1'); key('l'); click("recovery-inspector"); }, true},
    };
    open(sizes[1], {{"QUORVELIN_APPROVAL_REF", "approval-ref-1"}});
    for (const Event& e : events) {
        SCOPED_TRACE(e.name);
        with_candidate();
        if (HasFatalFailure()) return;
        key('l');
        click("recovery-inspector");
        apart();
        click("retire-workflow");
        ASSERT_TRUE(waits_for([&] { return asks(); })) << wb().workflow.status;
        const std::string question = wb().workflow.status.str();
        e.happen();
        if (HasFatalFailure()) return;
        settle();
        const bool reads_the_question = wb().workflow.status.str() == question;
        if (e.asks_after) {
            EXPECT_EQ(reads_the_question, *e.asks_after) << wb().workflow.status;
        }
        EXPECT_EQ(asks(), reads_the_question) << "the status reads the question, but the next press would ask again";
        apart();
        click("retire-workflow");
        if (reads_the_question) {
            EXPECT_TRUE(waits_for([&] { return retired(); })) << wb().workflow.status;
        } else {
            EXPECT_TRUE(waits_for([&] { return asks(); })) << wb().workflow.status;
            apart();
            click("retire-workflow");
            EXPECT_TRUE(waits_for([&] { return retired(); })) << wb().workflow.status;
        }
    }
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

// What the Review and Candidate diff panes show in a state: their blocks by where they lie on
// screen, and the height of the diff list that is in view.
struct ReviewBlocks {
    std::vector<std::pair<std::string, QRect>> blocks;
    int diff_in_view = 0;
};

// Each pane × size × state of the bindings, a refusal, the job on view and read-only
// inspection, after the user's steps (a proposal, reviewer and rationale typed, the patch
// approved and its focused check run): no two blocks of the pane overlap, and the diff list
// keeps at least the height it had before its rooms were kept (the six-line patch whole at
// 800×600), the list giving way only while the bindings are open; where the blocks do not fit,
// the body scrolls to each of them.
TEST_F(PressesOnX, EachReviewPaneShowsItsBlocksApartAndThePatchInView) {
    struct PaneSize {
        Size size;
        int diff_px;  // the diff's height in view with the bindings closed
    };
    // Whole rows, as many as the earlier build showed at the same steps: six at 800×600 (a
    // six-line patch whole) and wherever the list is at its floor, 13 at 1024×768 and 12 at
    // 1280×720.
    const int row = row_height(RowKind::Diff);
    const PaneSize pane_sizes[] = {{{800, 600}, 6 * row}, {{1024, 768}, 13 * row}, {{1280, 720}, 12 * row}, {{1280, 600}, 6 * row}};
    const char* const block_ids[] = {"review-heading",           "review-patch-sha",        "review-bindings", "focused-submission-explanation",
                                     "review-binding-scroll-area", "candidate-review-diff", "reviewer-input",  "rationale-input",
                                     "review-note"};
    const auto blocks = [this, &block_ids] {
        ReviewBlocks found;
        for (const char* id : block_ids)
            if (QWidget* b = shown(id)) found.blocks.emplace_back(id, QRect(b->mapTo(w, QPoint(0, 0)), b->size()));
        if (auto* diff = static_cast<QAbstractScrollArea*>(shown("candidate-review-diff")))
            found.diff_in_view = diff->viewport()->visibleRegion().boundingRect().height();
        return found;
    };
    open(sizes[0]);
    approved_on_review();
    if (HasFatalFailure()) return;
    apart();
    click("focused-check");
    ASSERT_TRUE(waits_for([&] { return wb().job.current_job_id && wb().job.view_loaded && !wb().handles.mutation_busy->load(); }))
        << wb().workflow.status;
    ASSERT_EQ(wb().workflow.current_proposal->diff.empty(), false);
    const JobWatch job = wb().job;
    for (const auto& [size, diff_px] : pane_sizes) {
        resize(size);
        for (const Pane pane : {Pane::Review, Pane::CandidateDiff})
        for (const bool open_bindings : {false, true})
        for (const bool refused : {false, true})
        for (const bool on_view : {true, false})
        for (const bool read_only : {false, true}) {
            SCOPED_TRACE(std::string(pane_row(pane).title.view()) + " at " + size_name(size) + (open_bindings ? ", bindings open" : "") +
                         (refused ? ", refused" : "") + (on_view ? ", a job on view" : "") + (read_only ? ", read-only" : ""));
            show_pane(wb().panes, pane);
            wb().workflow.show_review_bindings = open_bindings;
            wb().connection.read_only = read_only;
            wb().job = job;
            if (!on_view) wb().job.current_job_id.reset();
            if (refused) {
                wb().job.phase = JobPhase::Refused;
                wb().workflow.status.say(display_text("Focused check refused: the worker image for the focused check is not on this host " +
                                                      std::string(120, 'w')));
            }
            w->request_render();
            settle();
            if (const char* dir = std::getenv("LW_SCREENSHOT_DIR"))
                w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/review-%1-%2x%3-%4%5%6%7.png")
                                                                 .arg(static_cast<int>(pane))
                                                                 .arg(size.width)
                                                                 .arg(size.height)
                                                                 .arg(open_bindings)
                                                                 .arg(refused)
                                                                 .arg(on_view)
                                                                 .arg(read_only));
            const ReviewBlocks b = blocks();
            std::string over;
            for (std::size_t i = 0; i < b.blocks.size(); ++i)
                for (std::size_t j = i + 1; j < b.blocks.size(); ++j)
                    if (b.blocks[i].second.intersects(b.blocks[j].second)) over += " " + b.blocks[i].first + "/" + b.blocks[j].first;
            EXPECT_EQ(over, "") << "blocks painted over each other";
            EXPECT_EQ(b.blocks.size(), std::size(block_ids) - (read_only ? 2 : 0) - (open_bindings ? 0 : 1));
            if (!open_bindings) {
                EXPECT_GE(b.diff_in_view, diff_px) << "the diff list lost rows";
            }
            // Scrolled to its end, the body shows the note whole.
            if (auto* body = static_cast<QScrollArea*>(shown("review-scroll"))) {
                body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
                settle();
                QWidget* note = shown("review-note");
                ASSERT_NE(note, nullptr);
                EXPECT_EQ(note->visibleRegion().boundingRect().size(), note->size()) << "the note is out of reach";
                body->verticalScrollBar()->setValue(0);
            }
        }
    }
    wb().connection.read_only = false;
}

// Live's freshness pill and clock × each of their texts, and the theme toggle, × each width:
// every control of the header keeps its place, and the same ones are in the ⋯ menu.
TEST_F(PressesOnX, NeitherTheLivePillNorTheClockNorTheThemeMovesAHeaderControl) {
    const char* const header[] = {"mode-replay", "mode-live", "mode-compare", "live-stop", "home-safety", "palette-open", "home-runs",
                                  "home-open-inspector", "home-connect", "theme-toggle", "home-header-more"};
    const auto placed = [this, &header] {
        std::map<std::string, QRect> row;
        QWidget* menu = w->findChild<QWidget*>(QStringLiteral("home-header-menu"));
        for (const char* id : header)
            for (QWidget* c : w->findChildren<QWidget*>(QString::fromLatin1(id))) {
                if (c->isHidden()) continue;
                if (menu && menu->isAncestorOf(c)) row[std::string("menu: ") + id] = QRect();
                else if (c->isVisibleTo(w)) row[id] = QRect(c->mapTo(w, QPoint(0, 0)), c->size());
            }
        return row;
    };
    struct Texts {
        const char* name;
        std::optional<frame::PillModel> pill;
        Shown clock;
    };
    const Texts texts[] = {
        {"live, unreported", frame::PillModel{Shown(frame::live_fresh), home::PillTone::Success}, Shown(frame::live_clock_unreported)},
        {"live, running", frame::PillModel{Shown(frame::live_fresh), home::PillTone::Success}, Shown("T+5.6 s")},
        {"stale 3 s", frame::PillModel{frame::live_stale(Shown("3")), home::PillTone::Warning}, Shown("T+12.0 s")},
        {"stale 2048 s", frame::PillModel{frame::live_stale(Shown("2048")), home::PillTone::Warning}, Shown("T+2999.9 s")},
    };
    for (const int width : {1024, 1280, 1920}) {
        SCOPED_TRACE(std::to_string(width) + " wide");
        show(test::workbench_for(svc, false, {}), width, 700);
        if (HasFatalFailure()) return;
        connect();
        wb().scenes.view_mode = Mode::Live;
        w->request_render();
        settle();
        auto* bar = static_cast<HomeHeaderBar*>(shown("home-header"));
        ASSERT_NE(bar, nullptr);
        std::optional<std::map<std::string, QRect>> first;
        for (const Texts& t : texts) {
            SCOPED_TRACE(t.name);
            frame::HomeFrame f = frame::home_frame(wb(), Instant{});
            f.header.freshness = t.pill;
            f.header.live_clock = t.clock;
            bar->apply(wb(), f);
            settle();
            bar->apply(wb(), f);
            QApplication::processEvents();
            const auto now = placed();
            ASSERT_TRUE(now.contains("live-stop"));
            if (!first) first = now;
            EXPECT_EQ(now, *first) << "a text of the pill or the clock moved a control of the header";
        }
        wb().scenes.view_mode = Mode::Replay;
        w->request_render();
        settle();
        const auto before = placed();
        key('t');
        EXPECT_EQ(placed(), before) << "the theme toggle moved a control of the header";
        key('t');
        EXPECT_EQ(placed(), before);
        qApp->removeEventFilter(&releases);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace lw
