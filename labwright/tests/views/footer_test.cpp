// The footers of the home screen and of the overlay view with long service texts: every item
// stays inside the window on one line, a cut text ends in "…" and is whole in its tooltip, and
// "No live robot commands" keeps its place at the right.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "client/cache_files.hpp"
#include "client/pending.hpp"
#include "fixtures.hpp"
#include "scripted_service.hpp"
#include "views/kit/kit.hpp"
#include "views/window.hpp"
#include "model/overlay/way_on_cases.hpp"

namespace lw::test {
namespace {

// Words up to `length` bytes, as a refusal's message would read.
std::string words_of(std::size_t length) {
    std::string text;
    while (text.size() < length) text += "the workspace moved while it was being opened; ";
    text.resize(length);
    return text;
}

class Footer : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::answer_everything(service_);
        ::setenv("QUORVELIN_SOCKET", service_.socket_path().c_str(), 1);
    }
    void TearDown() override {
        for (Window* w : Window::open_windows()) w->close();
        QApplication::processEvents();
    }

    // A window whose connect the service refused with `message` (its first `wire_bytes`), and
    // whose status line holds it too.
    Window* refused_window(const std::string& message, int width = 1280, std::size_t wire_bytes = std::string::npos) {
        service_.answer("workspace.open", Reply::refuse("workspace_moved", message.substr(0, wire_bytes)));
        Window* w = open_window(build_workbench(false, [](std::string_view) { return std::nullopt; }),
                                WindowOptions{WindowSize{static_cast<unsigned>(width), 800}});
        w->render_now();
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("home-connect")), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->workbench().connection.label.str().rfind("offline · ", 0) == 0; }, 5000));
        w->workbench().connection.status_line.say("Submission refused by service (workspace_moved): " + display_value(message));
        w->render_now();
        return w;
    }

    ScriptedService service_;
};

// Every shown text of the footer lies inside the window, one line high; the service's texts are
// cut and whole in their tooltips. Returns the labels by id.
std::map<QString, kit::TextLabel*> check_footer(Window* w, const QString& footer_id, int window_width) {
    std::map<QString, kit::TextLabel*> labels;
    auto* footer = w->findChild<QWidget*>(footer_id);
    EXPECT_NE(footer, nullptr) << footer_id.toStdString();
    if (!footer) return labels;
    EXPECT_EQ(footer->width(), window_width);
    for (kit::TextLabel* label : footer->findChildren<kit::TextLabel*>()) {
        if (!label->isVisible()) continue;
        SCOPED_TRACE(label->objectName().toStdString());
        labels[label->objectName()] = label;
        const QRect in_window(label->mapTo(w, QPoint(0, 0)), label->size());
        EXPECT_GE(in_window.left(), 0);
        EXPECT_LE(in_window.right(), window_width - 1);
        EXPECT_LE(label->height(), footer->height());
    }
    return labels;
}

// A tooltip's rows, its breaks taken out: what it shows of the text.
QString tip_text(const QString& tip) {
    QString text = tip;
    text.remove(QLatin1Char('\n'));
    return text;
}

void expect_cut_and_whole_in_tip(kit::TextLabel* label, const std::string& part) {
    ASSERT_NE(label, nullptr);
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_LT(label->width(), label->sizeHint().width());
    const QString tip = tip_text(label->toolTip());
    // (cut between words, the head may be a word shorter than a line)
    if (label->text().endsWith(QStringLiteral("…")) && label->text().size() > int(kit::line_characters) - 40) {
        // Longer than a line holds: the label and its tooltip show its head, and the tooltip
        // says how much it left out.
        QStringList rows = label->toolTip().split(QLatin1Char('\n'));
        EXPECT_TRUE(rows.back().endsWith(QStringLiteral(" more characters not shown"))) << rows.back().toStdString();
        rows.removeLast();
        const QString shown = rows.join(QString());
        const QString head = label->text().chopped(1);
        const qsizetype n = std::min(shown.size(), head.size());
        EXPECT_EQ(shown.left(n), head.left(n));
        EXPECT_TRUE(shown.contains(QString::fromStdString(part.substr(0, 40)))) << shown.left(80).toStdString();
        return;
    }
    EXPECT_EQ(tip, label->text());
    EXPECT_NE(tip.indexOf(QString::fromStdString(part)), -1);
}

TEST_F(Footer, LongServiceTextsStayInsideTheWindow) {
    struct Case {
        std::size_t length;
        int width;
    };
    for (const Case c : {Case{300, 1280}, Case{60000, 1280}, Case{300, 800}, Case{300, 1920}}) {
        SCOPED_TRACE(std::to_string(c.length) + " characters at " + std::to_string(c.width) + " px");
        const int window_width = c.width;
        const std::string message = words_of(c.length);
        Window* w = refused_window(message, window_width);

        auto home = check_footer(w, QStringLiteral("home-footer"), window_width);
        expect_cut_and_whole_in_tip(home[QStringLiteral("home-footer-connection")], "offline · workspace_moved: " + message);
        expect_cut_and_whole_in_tip(home[QStringLiteral("home-footer-status")], message);
        // The fixed texts keep their whole widths where the status has a third of the footer
        // beside them, and the last one its place at the right; at 800 px "Local manual
        // operations" gives way for the status, whole in its tooltip.
        for (const char* id : {"home-footer-operations", "home-footer-commands"}) {
            kit::TextLabel* fixed = home[QString::fromLatin1(id)];
            ASSERT_NE(fixed, nullptr) << id;
            if (window_width < 1024 && id == std::string("home-footer-operations")) {
                EXPECT_LT(fixed->width(), fixed->sizeHint().width());
                EXPECT_EQ(fixed->toolTip(), "Local manual operations");
                continue;
            }
            EXPECT_EQ(fixed->width(), fixed->sizeHint().width()) << id;
            EXPECT_TRUE(fixed->toolTip().isEmpty()) << id;
        }
        kit::TextLabel* commands = home[QStringLiteral("home-footer-commands")];
        EXPECT_EQ(commands->text(), "No live robot commands");
        EXPECT_EQ(commands->mapTo(w, QPoint(commands->width(), 0)).x(), window_width - 16);

        w->workbench().panes.pane = Pane::ServiceResult;
        w->render_now();
        QApplication::processEvents();  // lays the new page out
        auto overlay = check_footer(w, QStringLiteral("overlay-footer"), window_width);
        expect_cut_and_whole_in_tip(overlay[QStringLiteral("overlay-connection")], message);
        expect_cut_and_whole_in_tip(overlay[QStringLiteral("overlay-status-line")], message);
        kit::TextLabel* mode = overlay[QStringLiteral("overlay-footer-mode")];
        ASSERT_NE(mode, nullptr);
        if (window_width >= 1024) {
            EXPECT_EQ(mode->width(), mode->sizeHint().width());
        }
        EXPECT_GE(overlay[QStringLiteral("overlay-status-line")]->width(), window_width / 3 - 1);
        w->close();
        QApplication::processEvents();
    }
}

// A refusal of 6, 54 or 64 KB, of words or of what costs a layout most (a stack of combining
// marks, line feeds, right-to-left overrides, each beyond the first shown as its marker): no
// label of the window is given more than a line holds, and the footer's tooltips show the
// text's head on rows that fit the screen, as many as it holds, and how much was left out.
TEST_F(Footer, ALongRefusalIsCutBeforeItIsLaidOut) {
    struct Kind {
        const char* name;
        std::string unit;
        std::size_t wire_bytes = std::string::npos;  // JSON writes a line feed as two bytes: 30 KB fill a frame
    };
    const Kind kinds[] = {{"words", "the workspace moved while it was being opened; "},
                          {"combining acute accents", "\u0301"},
                          {"line feeds", "\n", 30000},
                          {"right-to-left overrides", "\u202E"}};
    const QFontMetricsF tip_metrics(QToolTip::font());
    for (const Kind& kind : kinds) {
        for (const std::size_t kilobytes : {6, 54, 64}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(kilobytes) + " KB");
            std::string message;
            while (message.size() + kind.unit.size() <= kilobytes * 1000) message += kind.unit;
            Window* w = refused_window("x" + message, 1280, kind.wire_bytes);
            for (const Pane pane : {Pane::Home, Pane::ServiceResult}) {
                w->workbench().panes.pane = pane;
                w->render_now();
                QApplication::processEvents();
                for (kit::TextLabel* label : w->findChildren<kit::TextLabel*>())
                    EXPECT_LE(label->text().size(), int(kit::line_characters) + 16) << label->objectName().toStdString();
            }
            w->workbench().panes.pane = Pane::Home;
            w->render_now();
            QApplication::processEvents();
            for (const char* id : {"home-footer-connection", "home-footer-status"}) {
                SCOPED_TRACE(id);
                auto* label = w->findChild<kit::TextLabel*>(QString::fromLatin1(id));
                ASSERT_NE(label, nullptr);
                const QString tip = label->toolTip();
                const QStringList rows = tip.split(QLatin1Char('\n'));
                const QSize room = kit::tip_room(label);
                EXPECT_LE(rows.size() * tip_metrics.lineSpacing(), room.height());
                for (const QString& row : rows) EXPECT_LE(tip_metrics.horizontalAdvance(row), room.width() + 1);
                EXPECT_TRUE(tip_text(tip).startsWith(QString::fromUtf8(id == std::string("home-footer-status")
                                                                 ? "Submission refused by service (workspace_moved): x"
                                                                 : "offline · workspace_moved: x")))
                    << tip.left(80).toStdString();
                EXPECT_TRUE(rows.back().startsWith(QStringLiteral("… ")) && rows.back().endsWith(QStringLiteral(" more characters not shown")))
                    << rows.back().toStdString();

                // Shown, the tooltip fits the screen, its first line on it. (Where it lies across
                // depends on the point shown at: the 1280 px window is wider than the 800 px
                // offscreen screen.)
                QToolTip::showText(label->mapToGlobal(label->rect().center()), tip, label);
                QWidget* shown = nullptr;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->inherits("QTipLabel") && top->isVisible()) shown = top;
                ASSERT_NE(shown, nullptr);
                const QRect screen = label->screen()->geometry();
                EXPECT_LE(shown->frameGeometry().width(), screen.width());
                EXPECT_LE(shown->frameGeometry().height(), screen.height());
                EXPECT_GE(shown->frameGeometry().top(), screen.top());
                EXPECT_LE(shown->frameGeometry().bottom(), screen.bottom());
                QToolTip::hideText();
            }
            w->close();
            QApplication::processEvents();
        }
    }
}

// The status takes all the width the other texts leave, in the home footer and the pane
// footer, at 800, 1,024 and 1,280 px: a short status whole, a long one whole where it fits and
// cut with "…" only where the room is really short, its whole text in its tooltip; at 800 px the
// home footer's fixed texts give way before the status drops under a third of the footer.
TEST_F(Footer, TheStatusTakesTheFreeWidth) {
    const std::string statuses[] = {
        "Reviewed preflight submitted as job 0f0f",
        "The proposal's answer opened REVIEW · keys held until a click or a key confirms the review",
        "The run ended (canceled); its recording opens in Replay when one was kept. " + words_of(200),
    };
    for (const int width : {800, 1024, 1280}) {
        for (const std::string& status : statuses) {
            SCOPED_TRACE(std::to_string(width) + " px: " + status.substr(0, 30));
            Window* w = open_window(build_workbench(false, [](std::string_view) { return std::nullopt; }),
                                    WindowOptions{WindowSize{static_cast<unsigned>(width), 600}});
            w->workbench().connection.status_line.say(display_value(status));
            w->render_now();
            QApplication::processEvents();
            struct Bar {
                const char* footer;
                const char* status;
                const char* next;  // the text right of the status, or none: the footer's edge
            };
            for (const Bar bar : {Bar{"home-footer", "home-footer-status", "home-footer-commands"},
                                  Bar{"overlay-footer", "overlay-status-line", nullptr}}) {
                SCOPED_TRACE(bar.footer);
                if (bar.next == nullptr) {
                    w->workbench().panes.pane = Pane::ServiceResult;
                    w->render_now();
                    QApplication::processEvents();
                }
                auto labels = check_footer(w, QString::fromLatin1(bar.footer), width);
                kit::TextLabel* label = labels[QString::fromLatin1(bar.status)];
                ASSERT_NE(label, nullptr);
                const int right = label->mapTo(w, QPoint(label->width(), 0)).x();
                if (bar.next) {
                    kit::TextLabel* next = labels[QString::fromLatin1(bar.next)];
                    ASSERT_NE(next, nullptr);
                    EXPECT_EQ(right + 20, next->mapTo(w, QPoint(0, 0)).x()) << "the status leaves free width";
                } else {
                    EXPECT_EQ(right, width - 16) << "the status leaves free width";
                }
                const QString whole = label->text();
                const int needed = label->fontMetrics().horizontalAdvance(whole);
                if (needed <= label->contentsRect().width()) {
                    EXPECT_EQ(label->shown_text(), whole);
                    EXPECT_TRUE(label->toolTip().isEmpty());
                } else {
                    // Really short of room: the other texts gave what they could first.
                    EXPECT_GE(label->width(), std::min(label->sizeHint().width(), width / 3) - 1);
                    EXPECT_TRUE(label->shown_text().endsWith(QStringLiteral("…"))) << label->shown_text().toStdString();
                    EXPECT_EQ(tip_text(label->toolTip()), whole);
                }
                if (width >= 1280 && status.size() < 100) {
                    EXPECT_EQ(label->shown_text(), whole) << "room enough at " << width;
                }
            }
            w->close();
            QApplication::processEvents();
        }
    }
}

// A 60 KB refusal's tooltip shows whatever room the screen leaves where it opens: with the
// footer near the screen's top or bottom edge, it is no taller than the larger room beside it
// (a tip taller than both is not shown at all), and shown it lies on the screen.
TEST_F(Footer, ALongRefusalsTooltipFitsTheRoomWhereItOpens) {
    Window* w = refused_window(words_of(60000), 800);
    auto* label = w->findChild<kit::TextLabel*>(QStringLiteral("home-footer-status"));
    ASSERT_NE(label, nullptr);
    const QRect screen = label->screen()->availableGeometry();
    const QFontMetricsF tip_metrics(QToolTip::font());
    // Half the screen's height: at the top the footer has half the screen above it and half
    // below, lower down less below than three quarters of the screen.
    w->resize(800, screen.height() / 2);
    for (const int top : {screen.top(), screen.top() + screen.height() / 4, screen.top() + screen.height() / 2 - 20}) {
        SCOPED_TRACE(top);
        w->move(screen.left(), top);
        QApplication::processEvents();
        const QRect placed(label->mapToGlobal(QPoint(0, 0)), label->size());
        const int room = std::max(placed.top() - screen.top(), screen.bottom() - placed.bottom());
        QHelpEvent hover(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
        QApplication::sendEvent(label, &hover);
        const QString tip = label->toolTip();
        EXPECT_LE(tip.count(QLatin1Char('\n')) * tip_metrics.lineSpacing() + 2 * tip_metrics.lineSpacing(), room);
        QWidget* shown = nullptr;
        for (QWidget* top_level : QApplication::topLevelWidgets())
            if (top_level->inherits("QTipLabel") && top_level->isVisible()) shown = top_level;
        ASSERT_NE(shown, nullptr) << "no tooltip shows";
        EXPECT_GE(shown->frameGeometry().top(), screen.top());
        EXPECT_LE(shown->frameGeometry().bottom(), screen.bottom());
        QToolTip::hideText();
    }
}

// Narrower than its fixed texts, the footer cuts them too, the right one last.
TEST_F(Footer, ANarrowWindowCutsTheFixedTextsLeftFirst) {
    Window* w = refused_window(words_of(300));
    w->resize(360, 800);
    QApplication::processEvents();
    auto* footer = w->findChild<QWidget*>(QStringLiteral("home-footer"));
    ASSERT_EQ(footer->width(), 360);
    auto* operations = w->findChild<kit::TextLabel*>(QStringLiteral("home-footer-operations"));
    auto* commands = w->findChild<kit::TextLabel*>(QStringLiteral("home-footer-commands"));
    EXPECT_LT(operations->width(), operations->sizeHint().width());
    EXPECT_EQ(operations->toolTip(), "Local manual operations");
    EXPECT_EQ(commands->width(), commands->sizeHint().width());
    EXPECT_EQ(commands->mapTo(w, QPoint(commands->width(), 0)).x(), 360 - 16);
}

// The text a label of the window shows now.
std::string shown_text(Window* w, const char* id) {
    if (auto* label = w->findChild<kit::TextLabel*>(QString::fromLatin1(id))) return label->text().toStdString();
    if (auto* pill = w->findChild<kit::TonePill*>(QString::fromLatin1(id))) return pill->full_text().toStdString();
    return "(no " + std::string(id) + ")";
}

// A read-only window names in its footer the saved job it shows now, not the one it opened with.
TEST_F(Footer, AReadOnlyWindowNamesTheSavedJobItShowsNow) {
    const std::string first = "5eed0001";
    const std::string second = fixtures::preflight_job_id;  // a finished preflight of the runs list
    Window* w = open_window(build_workbench(true,
                                            [first](std::string_view name) {
                                                return name == "QUORVELIN_INSPECT_JOB_ID" ? std::optional<std::string>(first)
                                                                                          : std::nullopt;
                                            }),
                            WindowOptions{WindowSize{1280, 800}});
    w->render_now();
    QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("home-connect")), Qt::LeftButton);
    const std::string inspecting = "Read-only inspection of explicitly selected service job ";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown_text(w, "home-footer-status") == inspecting + first; }, 5000))
        << shown_text(w, "home-footer-status");

    auto* row = w->findChild<QAbstractButton*>(QString::fromStdString("home-history-" + second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = w->findChild<QAbstractButton*>(
                                                  QString::fromStdString("home-history-" + second))) != nullptr &&
                                              row->isVisible(); },
                                5000));
    service_.clear_log();
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown_text(w, "home-footer-status") == inspecting + second; }, 5000))
        << shown_text(w, "home-footer-status");
    EXPECT_EQ(w->workbench().job.current_job_id, second);
    EXPECT_EQ(w->workbench().connection.inspected_job_id, second);
    const auto requests = service_.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].value["operation"], "job.get");
    EXPECT_EQ(requests[0].value["payload"]["job_id"], second);
}

// Live counts only the service's answers as reports: once the service is gone, the failed reads
// keep the job "reconnecting", and the panel and the header turn STALE as time passes.
TEST_F(Footer, ALiveJobWhoseServiceGoesAwayTurnsStale) {
    const Json ws = fixtures::workspace();
    install_window_services();  // the key router
    const std::string path = pending_cache_path().value();
    ASSERT_TRUE(save_pending(path, Pending{ws["context_id"].get<std::string>(), ws["source_hash"].get<std::string>(),
                                           ws["environment_hash"].get<std::string>(), "approval-7",
                                           "ui-1-2", std::string(fixtures::running_job_id), std::nullopt}));
    Window* w = open_window(build_workbench(false, [](std::string_view) { return std::nullopt; }),
                            WindowOptions{WindowSize{1280, 800}});
    w->render_now();
    QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("home-connect")), Qt::LeftButton);
    Workbench& wb = w->workbench();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wb.job.current_job_id == fixtures::running_job_id && wb.job.live_watch.owned; }, 5000));
    // The run the connect opens by itself comes in Replay; then Live.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return wb.scenes.scene_a.run_job_id == fixtures::paired_job_id && !wb.scenes.scene_a.arms.empty(); }, 5000));
    QTest::keyClick(w, Qt::Key_2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wb.scenes.view_mode == Mode::Live; }, 2000));
    w->render_now();
    EXPECT_EQ(shown_text(w, "live-panel-pill"), "● LIVE · SIM");
    EXPECT_EQ(shown_text(w, "live-fact-last-report"), "fresh (under 3 s)");

    service_.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wb.job.phase == JobPhase::Reconnecting; }, 3000)) << job_phase_text(wb.job.phase);
    // The failed reads go on every half second; the last answer ages all the same.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            w->render_now();
            return shown_text(w, "live-panel-pill") == "STALE";
        },
        6000))
        << shown_text(w, "live-fact-last-report") << " in mode " << static_cast<int>(wb.scenes.view_mode);
    EXPECT_EQ(wb.scenes.view_mode, Mode::Live);
    EXPECT_EQ(wb.job.phase, JobPhase::Reconnecting);
    EXPECT_NE(shown_text(w, "live-fact-last-report").find(" s ago"), std::string::npos) << shown_text(w, "live-fact-last-report");
    EXPECT_EQ(shown_text(w, "live-freshness").rfind("STALE · last update ", 0), 0u) << shown_text(w, "live-freshness");
    EXPECT_EQ(wb.connection.label.str().rfind("reconnecting · ", 0), 0u) << wb.connection.label;
    std::remove(path.c_str());
}

// Status line 2 shows the workflow status's first 150 characters; cut there, it carries the
// whole status in its tooltip (the why of a refusal after the cut included), and one that fits
// has none.
TEST(StatusLineTip, ACutWorkflowStatusCarriesItsWholeTextInItsTooltip) {
    Window* w = open_window(build_workbench(false, [](std::string_view) { return std::nullopt; }),
                            WindowOptions{WindowSize{1920, 1080}});
    w->workbench().panes.pane = Pane::Recovery;
    kit::TextLabel* line = nullptr;
    for (const std::size_t length : {std::size_t{60}, std::size_t{600}}) {
        SCOPED_TRACE(length);
        const std::string why = words_of(length) + " the end of why";
        w->workbench().workflow.status.say("Saved workflow recovery blocked or uncertain: " + display_value(why));
        w->render_now();
        QApplication::processEvents();
        line = w->findChild<kit::TextLabel*>(QStringLiteral("status-line-2"));
        ASSERT_NE(line, nullptr);
        const bool cut = line->shown_text().endsWith(QStringLiteral("…"));
        EXPECT_EQ(cut, w->workbench().workflow.status.str().size() > 150);
        if (cut) EXPECT_EQ(tip_text(line->toolTip()).toStdString(), w->workbench().workflow.status.str());
        else EXPECT_TRUE(line->toolTip().isEmpty());
    }
    w->close();
    QApplication::processEvents();
}

// In the window, where one row of status line 2 does not hold its 150 characters (800 and 1024
// px wide) a second row does: the rows it paints hold the whole cut text, each control it names
// among them, and the line keeps the room for its rows, inside the window above the footer.
TEST(StatusLineTip, AWayOnShowsWholeInTheRowsOfStatusLine2) {
    const std::vector<WayOnCase> texts = cases();
    for (const WindowSize size : {WindowSize{800, 600}, WindowSize{1024, 768}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Window* w = open_window(build_workbench(false, [](std::string_view) { return std::nullopt; }), WindowOptions{size});
        w->workbench().panes.pane = Pane::Recovery;
        for (const WayOnCase& c : texts) {
            SCOPED_TRACE(c.name);
            w->workbench().workflow.status.say(c.text);
            for (int i = 0; i < 3; ++i) {
                w->render_now();
                QApplication::processEvents();
            }
            auto* line = w->findChild<kit::TextLabel*>(QStringLiteral("status-line-2"));
            ASSERT_TRUE(line && line->isVisibleTo(w));
            const QStringList rows = line->shown_rows();
            ASSERT_LE(rows.size(), 2) << line->shown_text().toStdString();
            // Nothing cut by the width: the rows are the line's text, the model's "…" at its end
            // where it cut the text.
            EXPECT_EQ(rows.join(QLatin1Char(' ')), line->text().simplified());
            EXPECT_EQ(rows.back().endsWith(QStringLiteral("…")), line->text().endsWith(QStringLiteral("…")));
            const std::string shown = rows.join(QLatin1Char(' ')).toStdString();
            for (const std::string& control : c.controls)
                EXPECT_NE(shown.find(control), std::string::npos) << control << " is not within: " << shown;
            for (const QString& row : rows)
                EXPECT_LE(line->fontMetrics().horizontalAdvance(row), line->contentsRect().width()) << row.toStdString();
            EXPECT_GE(line->height(), line->heightForWidth(line->width()));
            const QRect at(line->mapTo(w, QPoint(0, 0)), line->size());
            EXPECT_TRUE(w->rect().contains(at));
            auto* footer = w->findChild<QWidget*>(QStringLiteral("overlay-status-line"));
            ASSERT_TRUE(footer && footer->isVisibleTo(w));
            const QRect footer_at(footer->mapTo(w, QPoint(0, 0)), footer->size());
            EXPECT_LE(at.bottom(), footer_at.top());
            EXPECT_TRUE(w->rect().contains(footer_at));
            if (const char* dir = std::getenv("LW_SCREENSHOT_DIR"))
                w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/way-on-%1-%2x%3.png")
                                                             .arg(QString::fromStdString(c.name))
                                                             .arg(size.width)
                                                             .arg(size.height));
        }
        w->close();
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace lw::test
