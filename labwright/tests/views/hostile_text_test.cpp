// Hostile texts from the service in every place the home screen shows service text: no
// widget shows an override, an open isolate or a control, no style sheet holds service text,
// nothing reaches standard error, and what goes back to the service keeps its bytes.
#include <gtest/gtest.h>

#include "theme_restore.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTest>

#include <cstdlib>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "core/theme.hpp"
#include "client/cache_files.hpp"
#include "client/pending.hpp"
#include "fixtures.hpp"
#include "scripted_service.hpp"
#include "stderr_capture.hpp"
#include "views/home/command_palette.hpp"
#include "views/home/home_page.hpp"
#include "views/home/runs_sheet.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/window.hpp"

namespace lw::test {
namespace {

// The UTF-8 bytes of U+202E, the right-to-left override. Shown raw, it would reverse the order of
// the characters after it.
const std::string rlo = "\xe2\x80\xae";
// Right-to-left letters that are ordinary text: fault_of accepts them, so they test that real
// right-to-left words can be shown beside the controls.
const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";

const std::string context = "ctx\x1b[1mBOLD" + rlo + "lanoitalumis";
const std::string scene_job = "run 1.a" + rlo + "\xc3\xbc";  // a space, a dot, an override, non-ASCII
const std::string odd_job = "job." + hebrew + " 2\x07";  // listed only
const std::string other_job = "0b2c3d4e5f";  // read-only inspection takes hex ids alone
const std::string operation = "Op\x1b[2Jclear\x07";
const std::string control = "arm" + rlo + "\x1b[31m" + hebrew;
// The literal is split because a hex escape takes every hex digit that follows: without the break,
// the 31 of \"31m\" would be read as part of \\x9b. The two bytes are U+009B, a control from the
// upper range.
const std::string outcome = "passed" + rlo + "\xc2\x9b" "31m";

// Builds the one page of runs that the home screen lists. The order matters: the test expects
// scene_job at index 0 and other_job at index 1.
Json hostile_jobs() {
    Json page = fixtures::job_page();
    page["jobs"][0]["context_id"] = context;
    // Copied after the context is set, so all three jobs carry the hostile context.
    Json scene = page["jobs"][0];
    scene["id"] = scene_job;
    scene["operation"] = "paired_simulation";
    Json other = page["jobs"][0];
    other["id"] = other_job;
    other["operation"] = operation;
    Json odd = other;
    odd["id"] = odd_job;
    page["jobs"] = Json::array({scene, other, odd});
    page["next_cursor"] = nullptr;
    return page;
}

// The detail answer for a job. The operation is chosen by id so that it agrees with what
// hostile_jobs lists for the same job.
Json hostile_job(const std::string& id) {
    Json job = fixtures::job(id, "succeeded");
    job["context_id"] = context;
    job["operation"] = id == scene_job ? "paired_simulation" : operation;
    job["result"] = {{"check", "canonical_gate" + rlo},
                     {"outcome", outcome},
                     {"assurance", "local\x1b]0;title\x07"},
                     {"behavior", hebrew + " ok"},
                     {"attempts", Json::array({{{"control", control}, {"seed", 1}}, {{"control", "candidate"}, {"seed", 2}}})}};
    return job;
}


// What is wrong with one shown text, or nothing. Line feeds are allowed where a widget may
// wrap (`lines`); a tab shows as space.
std::string fault_of(const QString& text, bool lines) {
    // Counts the isolates open at this point. U+2066 and U+2068 raise it and U+2069 lowers it, so
    // a balanced text ends at 0.
    int depth = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n') {
            if (!lines) return "line feed";
            // An isolate has to close on the line that opened it, even if a later line would
            // balance the count.
            if (depth != 0) return "isolate open at a line end";
            continue;
        }
        if (u == '\t') continue;
        // Covers the controls below the space, U+007F and the range up to U+009F. Line feed and
        // tab are in the first range too, so they must be dealt with before this test.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) return "control U+" + std::to_string(u);
        if (u >= 0x202A && u <= 0x202E) return "embedding or override";
        if (u == 0x2067) return "right-to-left isolate";
        if (u == 0x2066 || u == 0x2068) ++depth;
        // The count drops only when the character is U+2069, because && stops at the first false
        // operand. A pop with nothing open takes it from 0 to -1 and is a fault.
        if (u == 0x2069 && --depth < 0) return "pop without isolate";
    }
    return depth == 0 ? std::string() : "isolate left open";
}

// Starts each test with a scripted service that answers with hostile texts and a cache that
// already holds a hostile pending submission. The helpers search the open windows for faults or
// for an expected text.
class HostileText : public ::testing::Test {
protected:
    void SetUp() override {
        // The ordinary answers come first; the hostile ones below then take the place of three of
        // them.
        fixtures::answer_everything(service_);
        service_.answer("workspace.open", Reply::ok([] {
                            Json w = fixtures::workspace();
                            w["context_id"] = context;
                            return w;
                        }()));
        service_.answer("job.list", Reply::ok(hostile_jobs()));
        // Computed for each request, because the answer must repeat the request's own id and
        // describe the job that was asked for.
        service_.answer("job.get", Reply::respond_with([](const ReceivedRequest& r) {
                            const std::string id = r.value["payload"].value("job_id", std::string());
                            return Json{{"protocol_version", 1}, {"request_id", r.request_id}, {"ok", true},
                                        {"result", hostile_job(id)}};
                        }));
        ::setenv("QUORVELIN_SOCKET", service_.socket_path().c_str(), 1);
        ::setenv("XDG_CACHE_HOME", service_.dir().c_str(), 1);
        // A pending submission of another context, saved by an earlier run: shown, not resumed.
        const std::string path = pending_cache_path().value();
        ::mkdir(parent_path(path).value().c_str(), 0700);
        // The save has to succeed here: the test later waits for this submission to be loaded and
        // compares it with cached.
        ASSERT_TRUE(save_pending(path, cached));
    }
    // Runs before the fixture's members are destroyed, so the windows are closed while the
    // scripted service still exists.
    void TearDown() override {
        for (Window* w : Window::open_windows()) w->close();
        QApplication::processEvents();
    }

    // The texts a list shows: list widget items, item view rows (the runs sheet's cells
    // included) and the rows of a painted list.
    static std::vector<QString> list_rows(const QWidget* w) {
        std::vector<QString> out;
        // QListWidget derives from QListView, so it has to be tried before the general view
        // branch. A widget that is none of these kinds gives no rows.
        if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text());
        } else if (const auto* painted = qobject_cast<const VirtualList*>(w)) {
            for (int i = 0; i < painted->model()->rowCount(); ++i) out.push_back(painted->row_text(i));
        } else if (const auto* view = qobject_cast<const QListView*>(w); view && view->model()) {
            for (int i = 0; i < view->model()->rowCount(); ++i) {
                const QModelIndex row = view->model()->index(i, 0);
                out.push_back(row.data(Qt::DisplayRole).toString());
                // Reads the six cell texts of a runs sheet row. A role the model leaves unset
                // turns into an empty string, which fault_of accepts.
                for (int cell = 0; cell < 6; ++cell) out.push_back(row.data(RunsListModel::cell_text_role + cell).toString());
            }
        }
        return out;
    }

    // Every visible text of every open window that holds a fault, with the widget's name.
    std::vector<std::string> faults() {
        // Faults are gathered instead of asserted, so one run reports them all and the caller can
        // put the name of the screen before each.
        std::vector<std::string> out;
        auto check = [&](const QWidget* w, const QString& text, bool lines) {
            const std::string fault = fault_of(text, lines);
            if (!fault.empty()) out.push_back(w->objectName().toStdString() + ": " + fault + " in " + text.toStdString());
        };
        for (Window* window : Window::open_windows()) {
            // Rendering here lets a test set a pane or an overlay in the workbench and call
            // faults() straight away. The events between the two renders let shown and resized
            // widgets settle.
            window->render_now();
            QApplication::processEvents();
            window->render_now();
            check(window, window->windowTitle(), false);
            for (const QWidget* w : window->findChildren<QWidget*>()) {
                // Hidden widgets are skipped, so a screen is covered only if the test brings it up
                // before calling faults().
                if (!w->isVisible()) continue;
                check(w, w->toolTip(), true);
                for (const std::string& shown : shown_service_texts()) {
                    if (w->styleSheet().contains(QString::fromStdString(shown)))
                        out.push_back(w->objectName().toStdString() + ": service text in its style sheet");
                }
                if (const auto* label = qobject_cast<const QLabel*>(w)) {
                    check(w, label->text(), true);
                    // A label left to detect its format could take service text for markup, so
                    // each visible label must be set to plain text, even when its present text is
                    // harmless.
                    if (label->textFormat() != Qt::PlainText) out.push_back(w->objectName().toStdString() + ": not plain text");
                } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
                    // A button's text must stay on one line, as must list rows and the window
                    // title; labels and tool tips may wrap.
                    check(w, button->text(), false);
                } else {
                    for (const QString& row : list_rows(w)) check(w, row, false);
                }
            }
        }
        return out;
    }
    // Whether some visible label, button or list row of a window shows this text.
    static bool shows(Window* window, const QString& part) {
        // Renders in the same way as faults(), but looks at the given window alone. A text in a
        // hidden widget does not count as shown.
        window->render_now();
        QApplication::processEvents();
        window->render_now();
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (const auto* label = qobject_cast<const QLabel*>(w); label && label->text().contains(part)) return true;
            if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->text().contains(part)) return true;
            for (const QString& row : list_rows(w))
                if (row.contains(part)) return true;
        }
        return false;
    }
    // With LW_SCREENSHOT_DIR set: the window at both sizes in both themes.
    static void screenshots(Window* window, const char* state) {
        const char* dir = std::getenv("LW_SCREENSHOT_DIR");
        if (!dir) return;
        // The theme and size are kept here and put back after the four grabs, so the checks that
        // follow run under the same conditions with or without screenshots.
        const bool light = light_theme();
        const QSize size = window->size();
        for (const QSize s : {QSize(1024, 768), QSize(1920, 1080)}) {
            for (const bool l : {false, true}) {
                test::use_light_theme(l);
                window->resize(s);
                window->render_now();
                QApplication::processEvents();
                window->render_now();
                window->grab().save(QStringLiteral("%1/hostile-%2-%3x%4-%5.png")
                                        .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(state))
                                        .arg(s.width())
                                        .arg(s.height())
                                        .arg(l ? QStringLiteral("light") : QStringLiteral("dark")));
            }
        }
        test::use_light_theme(light);
        window->resize(size);
        window->render_now();
    }
    // Plain ASCII pieces of the hostile texts. They hold no control or override, so they would
    // still match in a style sheet if the characters around them had been replaced by markers. The
    // match is case-sensitive.
    static std::vector<std::string> shown_service_texts() {
        return {"run 1.a", "job.", "ctx", "Op", "clear", "arm"};
    }
    // The window opened first. It stays the target of wb() and find() after the read-only window
    // opens, which the test reaches through back() instead. At least one window must be open.
    Window* window() { return Window::open_windows().front(); }
    Workbench& wb() { return window()->workbench(); }
    template <class W = QWidget>
    W* find(const char* id) {
        // Gives null when no child has this name, so callers check before use. Decoding as UTF-8
        // matters because the history rows are named after raw job ids, and scene_job is not
        // ASCII.
        return window()->findChild<W*>(QString::fromUtf8(id));
    }

    ScriptedService service_;
    // Hostile characters sit in the first, fourth and fifth fields. The test compares the loaded
    // value with this one as a whole, so a change to any compared field on the way through the
    // cache file would fail it.
    const Pending cached{"old\x1b[7m" + rlo + "ctx", "s0", "e0", "ref\x07", "ui-1-2" + rlo, "0c0c", std::nullopt};
};

TEST_F(HostileText, EveryPlaceShowsMarkersAndKeepsTheBytes) {
    std::vector<std::string> found;
    // An ASSERT inside this lambda leaves only the lambda. The checks after it still run, and
    // report the faults and error output gathered up to that point.
    const std::string errors = capture_stderr([&] {
        Window* w = open_window(build_workbench(false, [](std::string_view) { return std::nullopt; }),
                                WindowOptions{WindowSize{1400, 900}});
        w->render_now();
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("home-connect")), Qt::LeftButton);
        // qWaitFor keeps the event loop running while it waits, so the answers can arrive. The
        // workspace and all three listed jobs must be there before the list is indexed below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb().connection.workspace && wb().runs.list.size() == 3; }, 5000))
            << wb().connection.label << " / " << wb().runs.history_status << " / " << wb().runs.list.size();
        // Stored as sent.
        EXPECT_EQ(wb().connection.workspace->context_id, context);
        EXPECT_EQ(wb().runs.list[0].id, scene_job);
        EXPECT_EQ(wb().runs.list[1].operation, operation);
        w->render_now();
        for (const auto& f : faults()) found.push_back("connected: " + f);
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb().workflow.pending_state.has_value(); }, 5000));
        EXPECT_EQ(*wb().workflow.pending_state, cached);
        // Set directly in the state; the render inside faults() brings the pane up.
        wb().panes.pane = Pane::Recovery;
        for (const auto& f : faults()) found.push_back("recovery: " + f);
        // Finding no fault would also be the result on an empty pane, so this proves that the text
        // is there. Each control becomes a marker, while the printable [7m after it stays.
        EXPECT_TRUE(shows(w, QStringLiteral("old⟨U+001B⟩[7m⟨U+202E⟩ctx")));
        // Back to the home pane, where the next step looks up and clicks a history row.
        wb().panes.pane = Pane::Home;

        // The scene run: its title, the header, the arm chips and the scene panels.
        auto* row = find<QAbstractButton>(("home-history-" + scene_job).c_str());
        ASSERT_NE(row, nullptr);
        // Emptied just before the click, so that entry 0 of the log below is the first request the
        // click causes.
        service_.clear_log();
        QTest::mouseClick(row, Qt::LeftButton);
        // The result from hostile_job lists two attempts, so two arms show that the detail has
        // arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb().scenes.scene_a.arms.size() == 2; }, 5000));
        EXPECT_EQ(wb().scenes.scene_a.run_job_id, scene_job);
        EXPECT_EQ(wb().scenes.scene_a.arms[0].control, control);
        ASSERT_FALSE(service_.requests().empty());
        // The id goes back with its space, override and non-ASCII letter unchanged; the markers
        // belong to the display alone.
        EXPECT_EQ(service_.requests()[0].value["payload"]["job_id"], scene_job);
        for (const auto& f : faults()) found.push_back("scene: " + f);
        // The hostile texts are there, as markers: header, scene title, arm and run chips.
        EXPECT_TRUE(shows(w, QStringLiteral("ctx⟨U+001B⟩[1mBOLD⟨U+202E⟩lanoitalumis")));
        EXPECT_TRUE(shows(w, QStringLiteral("run 1.a⟨U+202E⟩")));
        EXPECT_TRUE(shows(w, QStringLiteral("Op⟨U+001B⟩[2Jclear⟨U+0007⟩")));
        EXPECT_TRUE(shows(w, QStringLiteral("arm⟨U+202E⟩⟨U+001B⟩[31m")));
        screenshots(w, "scene");

        // The runs sheet, then the palette with its run and arm rows.
        wb().panes.overlay = HomeOverlay::RunsSheet;
        for (const auto& f : faults()) found.push_back("runs sheet: " + f);
        screenshots(w, "runs");
        // The sheet is closed and the window rendered again before the click on the palette
        // button.
        wb().panes.overlay = HomeOverlay::None;
        w->render_now();
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("palette-open")), Qt::LeftButton);
        w->render_now();
        auto* palette = w->findChild<CommandPaletteSection*>(QStringLiteral("palette-overlay"));
        ASSERT_NE(palette, nullptr);
        ASSERT_TRUE(palette->isVisible());
        for (const auto& f : faults()) found.push_back("palette: " + f);
        screenshots(w, "palette");
        QTest::keyClick(palette->query(), Qt::Key_Escape);
        // The palette has to be closed before the click on the history row below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wb().panes.palette_open(); }, 2000));
        w->render_now();

        // The other job opens in a read-only window, which shows its result words.
        auto* other = find<QAbstractButton>(("home-history-" + other_job).c_str());
        ASSERT_NE(other, nullptr);
        QTest::mouseClick(other, Qt::LeftButton);
        // The click on the scene run stayed in the same window, while this one opens a second,
        // which is last in the list.
        ASSERT_EQ(Window::open_windows().size(), 2u);
        Workbench& read_only = Window::open_windows().back()->workbench();
        EXPECT_EQ(read_only.connection.inspected_job_id, other_job);
        // Waits on the new window's own workbench; wb() would still give the first one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return read_only.job.selected_result.has_value(); }, 5000))
            << read_only.connection.label << " / " << job_phase_text(read_only.job.phase) << " / " << read_only.connection.status_line.text();
        for (const auto& f : faults()) found.push_back("read-only: " + f);
        // Among the hostile texts only the outcome holds U+009B, so this marker proves that the
        // outcome itself is shown.
        EXPECT_TRUE(shows(Window::open_windows().back(), QStringLiteral("⟨U+009B⟩31m")));
        screenshots(Window::open_windows().back(), "read-only");
        // The detail panes that show the job's result, arms and recovery state.
        for (const Pane pane : {Pane::ServiceResult, Pane::PairedArmInspector, Pane::EvidenceGaps, Pane::Recovery}) {
            read_only.panes.pane = pane;
            // faults() walks both open windows each time, so the first window is checked again
            // along with the pane. The number in the prefix is the enum value of the pane.
            for (const auto& f : faults()) found.push_back("pane " + std::to_string(static_cast<int>(pane)) + ": " + f);
        }
    });
    // The lambda that joins the faults runs only when the expectation fails.
    EXPECT_TRUE(found.empty()) << [&] {
        std::string all;
        for (const auto& f : found) all += f + "\n";
        return all;
    }();
    // The window-open line is the start-up routine's, not the window's: nothing else is here.
    // The offscreen platform notes that it cannot pass size hints on; that note is its own.
    const QString note = QStringLiteral("This plugin does not support propagateSizeHints()\n");
    // Once the platform's note is taken out, any output left over fails the test, such as a
    // toolkit warning or a service text written to standard error.
    EXPECT_EQ(QString::fromStdString(errors).remove(note).toStdString(), "");
}

}  // namespace
}  // namespace lw::test
