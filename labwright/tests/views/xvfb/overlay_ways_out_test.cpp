// The home screen's transient overlays (the command palette, the runs sheet, the header's menu)
// on a real X display, driven by X events: for each overlay and each way out, whether it is
// still open, where the focus is, and what one letter typed next does; then the first click
// after an overlay went, and two palettes in a row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <functional>
#include <optional>
#include <string>

#include "core/theme.hpp"
#include "views/home/command_palette.hpp"
#include "views/home/home_page.hpp"
#include "x_window.hpp"

namespace lw {
namespace {

namespace fx = test::fixtures;

class OverlaysOnX : public test::XWindowTest {
protected:
    void open(int width, int height) {
        show(test::workbench_for(svc), width, height);
        connect();
        // Connected, with the paired run's arms in the scenes (and so in the palette).
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb().scenes.scene_a.arms.size() >= 2; }, 5000));
        settle();
    }

    void resize(int width, int height) {
        w->resize(width, height);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->size() == QSize(width, height); }, 3000));
        settle();
    }

    QLineEdit* query() { return w->findChild<QLineEdit*>(QStringLiteral("palette-query")); }
    QListWidget* palette_list() { return w->findChild<QListWidget*>(QStringLiteral("palette-list")); }
    // The selected palette row's text, empty when none.
    std::string selected() {
        const QListWidgetItem* item = palette_list()->currentItem();
        return item && item->isSelected() ? item->text().toStdString() : std::string();
    }
    // The centre of the shown palette row with this text, on screen.
    std::optional<QPoint> palette_row(const std::string& text) {
        QListWidget* list = palette_list();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == text) {
                const QRect rect = list->visualItemRect(list->item(i));
                if (!list->viewport()->rect().contains(rect)) return std::nullopt;
                return list->viewport()->mapToGlobal(rect.center());
            }
        return std::nullopt;
    }
    bool menu_open() {
        QWidget* menu = w->findChild<QWidget*>(QStringLiteral("home-header-menu"));
        return menu && menu->isVisibleTo(w);
    }
    // The palette's list rows, headings and "No matches" included.
    std::vector<std::string> palette_rows() {
        std::vector<std::string> rows;
        auto* list = w->findChild<QListWidget*>(QStringLiteral("palette-list"));
        for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
        return rows;
    }
};

enum class Kind { Palette, Sheet, Menu };

// Each overlay, each way out: its state, the focus, and what the letter "l" (Service logs at the
// root) then does.
TEST_F(OverlaysOnX, EachWayOutOfEachOverlayLeavesTheFocusWhereTheNextLetterBelongs) {
    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const Way header_press{"a header press", [this] { click("home-brand"); }};
    const Way tab{"Tab", [this] { key(test::keysym_tab); }};
    const Way pane_key{"the editor key", [this] { key('e'); }};
    const Way mode_key{"a mode key", [this] { key('1'); }};
    const Way escape{"Escape", [this] { key(test::keysym_escape); }};
    const Way wider{"a resize to 1280 px", [this] { resize(1280, 800); }};
    struct Case {
        Kind kind;
        const Way& way;
        bool open_after;      // the overlay is still open after the way out
        const char* query;    // the palette's query after the way out and after the letter (palette only)
        const char* query_then;
        Pane pane_then;       // the pane after the letter
    };
    const Case cases[] = {
        // The palette keeps every letter: a key that would act at the root types into the query.
        {Kind::Palette, header_press, false, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Palette, tab, true, "ru", "rul", Pane::Home},
        {Kind::Palette, pane_key, true, "rue", "ruel", Pane::Home},
        {Kind::Palette, mode_key, true, "ru1", "ru1l", Pane::Home},
        {Kind::Palette, escape, true, "", "l", Pane::Home},
        {Kind::Palette, wider, true, "ru", "rul", Pane::Home},
        {Kind::Sheet, header_press, false, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Sheet, tab, true, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Sheet, pane_key, false, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Sheet, mode_key, false, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Sheet, escape, false, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Sheet, wider, true, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Menu, header_press, false, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Menu, tab, true, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Menu, pane_key, false, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Menu, mode_key, false, nullptr, nullptr, Pane::ServiceLogs},
        {Kind::Menu, escape, false, nullptr, nullptr, Pane::ServiceLogs},
        // All of the header fits at 1280 px: the menu's chip goes, and the menu with it.
        {Kind::Menu, wider, false, nullptr, nullptr, Pane::ServiceLogs},
    };
    open(800, 600);
    const auto is_open = [&](Kind kind) {
        switch (kind) {
        case Kind::Palette: return wb().panes.palette_open();
        case Kind::Sheet: return wb().panes.sheet_open();
        case Kind::Menu: return menu_open();
        }
        return false;
    };
    for (const Case& c : cases) {
        const char* kind = c.kind == Kind::Palette ? "palette" : c.kind == Kind::Sheet ? "runs sheet" : "header menu";
        SCOPED_TRACE(std::string(kind) + " × " + c.way.name);
        if (c.kind == Kind::Palette) {
            key('k', true);
            type("ru");
            ASSERT_EQ(focus(), "palette-query");
        } else if (c.kind == Kind::Sheet) {
            key('g');
        } else {
            click("home-header-more");
        }
        ASSERT_TRUE(is_open(c.kind));
        c.way.go();
        EXPECT_EQ(is_open(c.kind), c.open_after);
        // At most one overlay is open, and a query with text on screen holds the focus.
        EXPECT_LE(int(wb().panes.palette_open()) + int(wb().panes.sheet_open()) + int(menu_open()), 1);
        if (wb().panes.palette_open()) {
            EXPECT_EQ(focus(), "palette-query");
            EXPECT_EQ(query()->text().toStdString(), c.query);
        } else {
            EXPECT_FALSE(is_text_input(QApplication::focusWidget())) << focus();
        }
        key('l');
        EXPECT_EQ(wb().panes.pane, c.pane_then);
        if (c.query_then) {
            EXPECT_TRUE(wb().panes.palette_open());
            EXPECT_EQ(query()->text().toStdString(), c.query_then);
        }
        // Back to the home screen at 800 px with nothing open.
        if (wb().panes.palette_open()) {
            key(test::keysym_escape);
            if (wb().panes.palette_open()) key(test::keysym_escape);
        }
        if (wb().panes.pane != Pane::Home) click("back-home");
        if (wb().panes.sheet_open()) key(test::keysym_escape);
        if (w->width() != 800) resize(800, 600);
        ASSERT_EQ(wb().panes.pane, Pane::Home);
        ASSERT_FALSE(is_open(Kind::Palette) || is_open(Kind::Sheet) || is_open(Kind::Menu));
    }
}

// A header control pressed while an overlay is open closes the overlay and does nothing else;
// the next press on it acts.
TEST_F(OverlaysOnX, AHeaderPressClosesTheOverlayAndGoesNoFurther) {
    struct Case {
        const char* overlay;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"palette", [this] {
             key('k', true);
             type("ru");
         }},
        {"runs sheet", [this] { key('g'); }},
    };
    open(1280, 800);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlay);
        c.open();
        const bool light = light_theme();
        const std::uint64_t generation = wb().handles.generation->load();
        click("theme-toggle");
        EXPECT_EQ(light_theme(), light);
        EXPECT_EQ(wb().panes.overlay, HomeOverlay::None);
        EXPECT_EQ(focus(), "root");
        c.open();
        click("home-connect");
        EXPECT_EQ(wb().panes.overlay, HomeOverlay::None);
        EXPECT_EQ(wb().handles.generation->load(), generation) << "Reconnect acted under the overlay";
        click("theme-toggle");
        EXPECT_NE(light_theme(), light) << "the first press after the overlay closed did nothing";
    }
}

// The runs sheet open, a pane key opens a pane: the first click there acts, on Home, on an
// action chip and into the editor.
TEST_F(OverlaysOnX, TheFirstClickOnAPaneOpenedOverTheSheetActs) {
    open(1280, 800);
    for (const char pane_key : {'e', 'v', 'l'}) {
        SCOPED_TRACE(std::string(1, pane_key));
        key('g');
        ASSERT_TRUE(wb().panes.sheet_open());
        key(static_cast<unsigned char>(pane_key));
        ASSERT_NE(wb().panes.pane, Pane::Home);
        click("back-home");
        EXPECT_EQ(wb().panes.pane, Pane::Home);
        EXPECT_FALSE(wb().panes.sheet_open()) << "the sheet came back with the home screen";
    }
    key('g');
    key('e');
    ASSERT_EQ(wb().panes.pane, Pane::Editor);
    const auto creates = [&] {
        std::size_t n = 0;
        for (const test::ReceivedRequest& r : svc.requests()) n += r.operation == "candidate.create";
        return n;
    };
    click("candidate-create");
    EXPECT_TRUE(QTest::qWaitFor([&] { return creates() == 1; }, 3000)) << "the first click on Create candidate sent nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return wb().workflow.current_candidate.has_value(); }, 5000));
    settle();
    const std::string before = wb().workflow.editor_input.text;
    click("editor-input");
    EXPECT_TRUE(is_text_input(QApplication::focusWidget())) << focus();
    type("pd");
    EXPECT_EQ(wb().panes.pane, Pane::Editor) << "d opened the diff pane";
    EXPECT_NE(wb().workflow.editor_input.text, before);
}

// The palette's list follows its query alone: a palette that ended with no match does not
// change what the next one shows.
TEST_F(OverlaysOnX, TwoPalettesInARowListWhatTheirQueriesMatch) {
    open(1280, 800);
    const std::vector<std::string> no_matches{"No matches"};
    key('k', true);
    const std::vector<std::string> everything = palette_rows();
    ASSERT_GT(everything.size(), 1u);
    type("qqq");
    EXPECT_EQ(palette_rows(), no_matches);
    key(test::keysym_escape);
    key(test::keysym_escape);
    ASSERT_FALSE(wb().panes.palette_open());
    struct Case {
        const char* query;
        bool matches;
    };
    for (const Case& c : {Case{"j", false}, Case{"qqq", false}, Case{"q", false}, Case{"", true}, Case{"rep", true}}) {
        SCOPED_TRACE(c.query);
        key('k', true);
        EXPECT_EQ(palette_rows(), everything) << "a fresh palette lists everything";
        type(c.query);
        if (c.matches) EXPECT_NE(palette_rows(), no_matches);
        else EXPECT_EQ(palette_rows(), no_matches);
        key(test::keysym_escape);
        if (wb().panes.palette_open()) key(test::keysym_escape);
        ASSERT_FALSE(wb().panes.palette_open());
    }
}

// Over each overlay, the key of the other one and its own: the overlay shown after one key, and
// the focus. A key is not a press outside: Ctrl+K over the sheet opens the palette, which closes
// the sheet; letters stay in the palette's query, so g types there.
TEST_F(OverlaysOnX, AKeyOverAnOverlayOpensWhatItNames) {
    struct Case {
        int width;
        Kind over;
        bool by_chip;         // the sheet opened by its chip, not by g
        bool control;         // Ctrl+K, else g
        HomeOverlay after;
        const char* query;    // the palette's query after the key
        const char* focus;
    };
    const Case cases[] = {
        {800, Kind::Sheet, false, true, HomeOverlay::Palette, "", "palette-query"},
        {800, Kind::Sheet, false, false, HomeOverlay::RunsSheet, nullptr, "root"},
        {800, Kind::Palette, false, true, HomeOverlay::Palette, "ru", "palette-query"},
        {800, Kind::Palette, false, false, HomeOverlay::Palette, "rug", "palette-query"},
        {800, Kind::Menu, false, true, HomeOverlay::Palette, "", "palette-query"},
        {800, Kind::Menu, false, false, HomeOverlay::RunsSheet, nullptr, "root"},
        {1280, Kind::Sheet, false, true, HomeOverlay::Palette, "", "palette-query"},
        {1280, Kind::Sheet, true, true, HomeOverlay::Palette, "", "palette-query"},
    };
    open(800, 600);
    for (const Case& c : cases) {
        const char* kind = c.over == Kind::Palette ? "palette" : c.over == Kind::Sheet ? "runs sheet" : "header menu";
        SCOPED_TRACE(std::string(kind) + (c.by_chip ? " by its chip" : "") + " × " + (c.control ? "Ctrl+K" : "g") +
                     " at " + std::to_string(c.width));
        if (w->width() != c.width) resize(c.width, c.width == 800 ? 600 : 800);
        if (c.over == Kind::Palette) {
            key('k', true);
            type("ru");
        } else if (c.over == Kind::Sheet) {
            if (c.by_chip) click("home-runs");
            else key('g');
            ASSERT_TRUE(wb().panes.sheet_open());
        } else {
            click("home-header-more");
            ASSERT_TRUE(menu_open());
        }
        if (c.control) key('k', true);
        else key('g');
        EXPECT_EQ(wb().panes.overlay, c.after);
        EXPECT_FALSE(menu_open());
        EXPECT_EQ(shown("palette-panel") != nullptr, c.after == HomeOverlay::Palette);
        EXPECT_EQ(shown("runs-sheet-panel") != nullptr, c.after == HomeOverlay::RunsSheet);
        EXPECT_EQ(focus(), c.focus);
        if (c.query) {
            EXPECT_EQ(query()->text().toStdString(), c.query);
        }
        // The overlay shown answers its own ways out: Escape closes it (a query first).
        while (wb().panes.overlay != HomeOverlay::None) key(test::keysym_escape);
        EXPECT_EQ(focus(), "root");
    }
}

// A palette after one whose choice was "Step forward 1 s" is a new palette: its selection is on
// the first row, its list at the top, and a query selects its first match.
TEST_F(OverlaysOnX, ANewPaletteStartsAtItsFirstRow) {
    open(1280, 800);
    key('k', true);
    const std::string first = selected();
    ASSERT_EQ(first, "Replay");
    type("step f");
    ASSERT_EQ(selected(), "Step forward 1 s");
    key(test::keysym_return);
    ASSERT_FALSE(wb().panes.palette_open());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        key('k', true);
        EXPECT_EQ(selected(), first);
        EXPECT_EQ(palette_list()->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(palette_row("Modes").has_value()) << "the list does not open at its top";
        type("step");
        EXPECT_EQ(selected(), "Step back 1 s");
        // Moved off the first match, a longer query starts at its own first match again.
        key(test::keysym_down);
        EXPECT_EQ(selected(), "Step forward 1 s");
        type(" ");
        EXPECT_EQ(selected(), "Step back 1 s");
        key(test::keysym_down);
        key(test::keysym_return);
        EXPECT_FALSE(wb().panes.palette_open());
    }
}

// A double click on a palette item that opens something does that one thing: the second press
// lands on what opened under it and is not a press there.
TEST_F(OverlaysOnX, ADoubleClickOnAPaletteItemDoesOneThing) {
    struct Case {
        const char* query;
        const char* item;
        Pane pane;
        HomeOverlay overlay;
        std::size_t windows;   // the read-only window of a job without a scene is one more
        const char* loaded;    // the run scene A shows after it, none: unchanged
    };
    const std::string canonical = std::string(test::fixtures::canonical_job_id) + " · Canonical gate · Succeeded";
    const Case cases[] = {
        {"runs", "Runs", Pane::Home, HomeOverlay::RunsSheet, 1, nullptr},
        {"service", "Service logs", Pane::ServiceLogs, HomeOverlay::None, 1, nullptr},
        {"candidate", "Candidate diff", Pane::CandidateDiff, HomeOverlay::None, 1, nullptr},
        {test::fixtures::canonical_job_id, canonical.c_str(), Pane::Home, HomeOverlay::None, 1, test::fixtures::canonical_job_id},
    };
    open(1280, 800);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::optional<std::string> run_before = wb().scenes.scene_a.run_job_id;
        key('k', true);
        type(c.query);
        const std::optional<QPoint> at = palette_row(c.item);
        ASSERT_TRUE(at.has_value()) << "not in the list";
        double_click(*at);
        EXPECT_EQ(wb().panes.pane, c.pane);
        EXPECT_EQ(wb().panes.overlay, c.overlay);
        EXPECT_EQ(Window::open_windows().size(), c.windows);
        if (c.loaded) EXPECT_TRUE(QTest::qWaitFor([&] { return wb().scenes.scene_a.run_job_id == c.loaded; }, 3000));
        else EXPECT_EQ(wb().scenes.scene_a.run_job_id, run_before);
        // Back to the home screen with nothing open and this window the only one.
        for (Window* other : Window::open_windows())
            if (other != w) other->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50);
        if (wb().panes.pane != Pane::Home) click("back-home");
        while (wb().panes.overlay != HomeOverlay::None) key(test::keysym_escape);
        settle();
    }
}

}  // namespace
}  // namespace lw
