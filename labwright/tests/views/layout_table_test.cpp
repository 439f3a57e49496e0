// The window at the sizes it is given, over the home screen in its three modes, with each
// overlay open and on every pane: it keeps exactly the size asked for, no word-wrapped label
// is shorter than its text needs, and a one-line text that does not fit is cut with "…" or
// carries its whole text in a tooltip. On the home screen every header control lies inside
// the window and takes a click sent to the window at its place, with the runs sheet and with
// the palette open too (whose outer layers start 56 px down); the dock ends above the footer
// and no section runs past the right edge. With LW_SCREENSHOT_DIR set, every row is saved
// there in both themes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "protocol/display_text.hpp"
#include "core/theme.hpp"
#include "fixtures.hpp"
#include "recording_host.hpp"
#include "scripted_service.hpp"
#include "core/core_test_util.hpp"
#include "views/kit/kit.hpp"
#include "views/overlay/pane_body.hpp"
#include "views/section.hpp"
#include "views/kit/virtual_list.hpp"
#include "protocol/utf8.hpp"
#include "views/window.hpp"
#include "workflow/click_listeners.hpp"
#include "workflow/launchers.hpp"

namespace lw::test {
namespace {

constexpr const char* paired_id = "9a11ed5eed0000000001";
constexpr const char* gate_id = "6a7e6a7e6a7e00000002";
constexpr const char* live_id = "11fe11fe11fe00000003";

enum class Overlay { None, Palette, RunsSheet };

struct Row {
    const char* name;
    Mode mode;
    Pane pane;
    Overlay overlay;
};

struct Case {
    Row row;
    int width;
    int height;
};

Json job_row(const char* id, const char* operation, const char* state, bool owned) {
    Json j = fixtures::job(id, state);
    j["operation"] = operation;
    j["created_at"] = 1.7e9;
    j["updated_at"] = 1.7e9;
    j["has_result"] = std::string(state) == "succeeded";
    j["ownership_state"] = owned ? "owned" : "external";
    return j;
}

void script(ScriptedService& service) {
    fixtures::answer_everything(service);
    Json page = Json::object();
    page["jobs"] = Json::array({job_row(live_id, "canonical_gate", "running", true),
                                job_row(paired_id, "paired_simulation", "succeeded", false),
                                job_row(gate_id, "canonical_gate", "succeeded", false)});
    page["next_cursor"] = nullptr;
    service.answer("job.list", Reply::ok(page));
    service.answer("job.get", Reply::respond_with([](const ReceivedRequest& request) {
        std::string id = live_id;
        if (const auto* payload = request.value.contains("payload") ? &request.value["payload"] : nullptr;
            payload && payload->contains("job_id") && (*payload)["job_id"].is_string())
            id = (*payload)["job_id"].get<std::string>();
        Json job = id == paired_id ? job_row(paired_id, "paired_simulation", "succeeded", false)
                 : id == gate_id   ? job_row(gate_id, "canonical_gate", "succeeded", false)
                                   : job_row(live_id, "canonical_gate", "running", true);
        if (id == paired_id)
            job["result"] = Json::parse(R"({"attempts":[{"control":"healthy_known_good","seed":7},
                {"control":"frozen_failing_baseline","seed":7},{"control":"candidate_with_a_rather_long_control_name","seed":9}]})");
        Json envelope = Json::object();
        envelope["protocol_version"] = 1;
        envelope["request_id"] = request.request_id;
        envelope["ok"] = true;
        envelope["result"] = job;
        return envelope;
    }));
}

// The longest line of a text in the widget's font.
int text_width(const QWidget* widget, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

// What breaks the two label rules, as "object-name: why" lines.
std::vector<std::string> label_faults(QWidget* window) {
    std::vector<std::string> faults;
    const auto name = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()).toStdString();
    };
    const auto cut_well = [](const QWidget* w, const QString& text) {
        return w->property("elide").toBool() || w->toolTip() == text;
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->width() <= 0) continue;
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (label->height() + 1 < needed)
                faults.push_back(name(label) + ": wrapped text " + std::to_string(label->height()) + " px high, needs " +
                                 std::to_string(needed));
        } else if (text_width(label, label->text()) > label->contentsRect().width() + 1 && !cut_well(label, label->text())) {
            faults.push_back(name(label) + ": one line cut without \"…\" (" + label->text().toStdString() + ")");
        }
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty()) continue;
        if (button->sizeHint().width() > button->width() + 1 && !cut_well(button, button->text()))
            faults.push_back(name(button) + ": button text cut without \"…\" (" + button->text().toStdString() + ")");
    }
    return faults;
}

// Controls and badges cut below their whole width: a button that does not cut with "…" by
// design (its "elide" property) or a pill narrower than its hint reads as a stub.
std::vector<std::string> stub_faults(QWidget* window) {
    std::vector<std::string> faults;
    const auto check = [&](QWidget* w, const QString& text) {
        if (!w->isVisibleTo(window) || w->property("elide").toBool() || text.isEmpty()) return;
        if (w->width() < w->sizeHint().width())
            faults.push_back(w->objectName().toStdString() + ": " + std::to_string(w->width()) + " px of its " +
                             std::to_string(w->sizeHint().width()) + " (" + text.toStdString() + ")");
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) check(b, b->text());
    // A pill may keep the room of a wider text than it reads: it is a stub where its text is cut.
    for (kit::TonePill* p : window->findChildren<kit::TonePill*>())
        if (p->isVisibleTo(window) && p->text() != p->full_text())
            faults.push_back(p->objectName().toStdString() + ": cut to " + p->text().toStdString() + " (" + p->full_text().toStdString() + ")");
    return faults;
}

void settle(Window* w) {
    for (int i = 0; i < 3; ++i) {
        w->render_now();
        QApplication::processEvents();
    }
}

// A widget's rectangle in the window's coordinates.
QRect in_window(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

std::string text_of(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "×" +
           std::to_string(r.height());
}

// The header's controls, in their order; the stop chip only in Live (not read-only).
constexpr const char* header_controls[] = {"mode-replay", "mode-live",   "mode-compare",        "live-stop",
                                           "palette-open", "home-runs", "home-open-inspector", "home-connect",
                                           "theme-toggle"};
// What stays in the header's row at every width (when shown).
constexpr const char* row_items[] = {"home-modes", "live-freshness", "live-clock", "live-stop"};

QWidget* find(QWidget* w, const char* id) { return w->findChild<QWidget*>(QString::fromLatin1(id)); }

bool in_menu(QWidget* w, const QWidget* control) {
    const QWidget* menu = find(w, "home-header-menu");
    return menu && menu->isAncestorOf(control);
}

void click_at(Window* w, QPoint at) {
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle(w);
}

// A key pressed as the user presses it: sent to the window, which hands it to its focus
// widget, and so to the router in that widget's context (with the palette open, its query's).
void press(Window* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w->windowHandle(), key, modifiers);
}

// Why a click sent to the window at the centre of the control would not reach it, or nothing.
std::string unreachable(QWidget* w, QWidget* control) {
    if (!control->isVisibleTo(w)) return "not shown";
    const QRect r = in_window(control, w);
    if (!w->rect().contains(r)) return "outside the window at " + text_of(r);
    // A pill that keeps the room of its widest text may be given less where it shows whole.
    if (const auto* pill = qobject_cast<const kit::TonePill*>(control)) {
        if (pill->text() != pill->full_text()) return "cut to \"" + pill->text().toStdString() + "\"";
    } else if (control->width() < control->sizeHint().width())
        return "cut to " + std::to_string(control->width()) + " px of its " + std::to_string(control->sizeHint().width());
    QWidget* hit = w->childAt(r.center());
    if (hit != control && !control->isAncestorOf(hit))
        return std::string("a click at its centre reaches ") +
               (hit ? hit->objectName().toStdString() + " (" + hit->metaObject()->className() + ")" : std::string("nothing"));
    return {};
}

std::vector<std::string> menu_faults(Window* w);

// What keeps a header control from one click: it is neither whole in the row, where a click at
// its centre reaches it, nor, through the menu chip, whole in the menu. The menu is opened and
// closed again with clicks sent to the window; the items that always stay are in the row. Over
// an open palette or runs sheet, the first press on the chip closes that overlay and goes no
// further; the overlay is opened again at the end.
std::vector<std::string> header_faults(Window* w) {
    const HomeOverlay overlay = w->workbench().panes.overlay;
    std::vector<std::string> faults = menu_faults(w);
    if (overlay != HomeOverlay::None && w->workbench().panes.overlay == HomeOverlay::None) {
        if (overlay == HomeOverlay::Palette) press(w, Qt::Key_K, Qt::ControlModifier);
        else press(w, Qt::Key_G);
        settle(w);
    }
    return faults;
}

std::vector<std::string> menu_faults(Window* w) {
    std::vector<std::string> faults;
    std::vector<QWidget*> menu_entries;
    for (const char* id : header_controls) {
        QWidget* control = find(w, id);
        if (!control || control->isHidden()) {
            if (std::string(id) != "live-stop") faults.push_back(std::string(id) + ": not shown");
            continue;
        }
        if (in_menu(w, control)) {
            menu_entries.push_back(control);
        } else if (const std::string why = unreachable(w, control); !why.empty()) {
            faults.push_back(std::string(id) + ": " + why);
        }
    }
    for (const char* id : row_items) {
        QWidget* item = find(w, id);
        if (!item || item->isHidden()) continue;
        if (in_menu(w, item)) {
            faults.push_back(std::string(id) + ": in the menu");
        } else if (const std::string why = unreachable(w, item); !why.empty() && why.rfind("a click", 0) != 0) {
            faults.push_back(std::string(id) + ": " + why);
        }
    }
    QWidget* safety = find(w, "home-safety");
    // The safety pill comes before the search field.
    if (in_menu(w, safety)) menu_entries.insert(menu_entries.begin(), safety);
    if (w->width() >= 1280 && in_menu(w, safety)) faults.push_back("home-safety: in the menu at " + std::to_string(w->width()));
    const auto* context = qobject_cast<QLabel*>(find(w, "home-context"));
    if (context && !context->isHidden() && context->width() < 80)
        faults.push_back("home-context: " + std::to_string(context->width()) + " px");

    QWidget* more = find(w, "home-header-more");
    QWidget* menu = find(w, "home-header-menu");
    if (menu_entries.empty()) {
        if (more && more->isVisibleTo(w)) faults.push_back("home-header-more: shown with an empty menu");
        return faults;
    }
    if (const std::string why = unreachable(w, more); !why.empty()) {
        faults.push_back("home-header-more: " + why);
        return faults;
    }
    if (more->toolTip() != "More" || qobject_cast<QAbstractButton*>(more)->text() != "⋯")
        faults.push_back("home-header-more: label or tooltip");
    if (w->workbench().panes.overlay != HomeOverlay::None) {
        click_at(w, in_window(more, w).center());
        if (w->workbench().panes.overlay != HomeOverlay::None) faults.push_back("home-header-more: the overlay stays open");
        if (menu->isVisibleTo(w)) faults.push_back("home-header-more: the press that closed the overlay opened the menu");
    }
    click_at(w, in_window(more, w).center());
    if (!menu->isVisibleTo(w)) {
        faults.push_back("home-header-menu: a click on the menu chip does not open it");
        return faults;
    }
    // In header order, each whole.
    int last_y = -1;
    for (QWidget* entry : menu_entries) {
        if (const std::string why = unreachable(w, entry); !why.empty() && (entry != safety || why.rfind("a click", 0) != 0))
            faults.push_back("in the menu: " + entry->objectName().toStdString() + ": " + why);
        if (in_window(entry, w).y() <= last_y) faults.push_back("in the menu: " + entry->objectName().toStdString() + " out of order");
        last_y = in_window(entry, w).y();
    }
    click_at(w, in_window(more, w).center());
    if (menu->isVisibleTo(w)) faults.push_back("home-header-menu: a second click on the chip leaves it open");
    return faults;
}

// A left click at the centre of the control, sent to the window as the platform sends it,
// through the menu when the control is there; false when it cannot be reached.
bool click_through_window(Window* w, const char* id) {
    QWidget* control = find(w, id);
    if (!control) return false;
    if (in_menu(w, control)) {
        QWidget* more = find(w, "home-header-more");
        if (!unreachable(w, more).empty()) return false;
        click_at(w, in_window(more, w).center());
    }
    if (!unreachable(w, control).empty()) return false;
    click_at(w, in_window(control, w).center());
    // An entry closes the menu.
    EXPECT_FALSE(find(w, "home-header-menu")->isVisibleTo(w)) << id;
    return true;
}

// The x and width of every item of the header's row.
std::map<std::string, std::pair<int, int>> header_places(QWidget* w) {
    std::map<std::string, std::pair<int, int>> places;
    QWidget* header = find(w, "home-header");
    for (QWidget* item : header->findChildren<QWidget*>())
        if (item->isVisibleTo(w) && !item->objectName().isEmpty() && item->parentWidget()->objectName() == "home-header-row")
            places[item->objectName().toStdString()] = {in_window(item, w).x(), item->width()};
    return places;
}

// A press outside the open overlay's panel, sent to the window at `at`: the overlay closes and
// nothing else happens.
void expect_closed_by_a_click_outside(Window* w, Workbench& wb, QPoint at, const char* what) {
    const Pane pane = wb.panes.pane;
    const std::size_t windows = Window::open_windows().size();
    const auto arms = std::make_pair(wb.scenes.scene_a.arm_index, wb.scenes.scene_b.arm_index);
    const Mode mode = wb.scenes.view_mode;
    click_at(w, at);
    EXPECT_FALSE(wb.panes.palette_open()) << what;
    EXPECT_FALSE(wb.panes.sheet_open()) << what;
    EXPECT_EQ(wb.panes.pane, pane) << what;
    EXPECT_EQ(Window::open_windows().size(), windows) << what;
    EXPECT_EQ(arms, std::make_pair(wb.scenes.scene_a.arm_index, wb.scenes.scene_b.arm_index)) << what;
    EXPECT_EQ(wb.scenes.view_mode, mode) << what;
}

// Where a press lands outside the panel: on a sidebar button under the layer when one lies
// outside the panel, else below the panel.
QPoint outside_panel(QWidget* w, const QWidget* panel) {
    const QRect p = in_window(panel, w);
    const int footer_top = in_window(find(w, "home-footer"), w).top();
    for (QAbstractButton* b : find(w, "home-sidebar")->findChildren<QAbstractButton*>()) {
        const QRect r = in_window(b, w);
        if (b->isVisibleTo(w) && !p.contains(r.center()) && r.center().y() > 60 && r.center().y() < footer_top &&
            w->rect().contains(r.center()))
            return r.center();
    }
    return QPoint(p.left() + 10, std::min(p.bottom() + 20, footer_top - 4));
}

// Sections and panels that run past the window's right edge, and what of the dock and the
// sidebar runs under the footer.
std::vector<std::string> edge_faults(QWidget* w) {
    std::vector<std::string> faults;
    for (QWidget* section : w->findChildren<QWidget*>()) {
        if (!section->isVisibleTo(w)) continue;
        const bool region = qobject_cast<Section*>(section) || qobject_cast<PaneBody*>(section) ||
                            section->objectName() == QLatin1String("runs-sheet-panel") ||
                            section->objectName() == QLatin1String("palette-panel");
        if (region && in_window(section, w).right() >= w->width())
            faults.push_back(section->objectName().toStdString() + ": past the right edge at " +
                             text_of(in_window(section, w)));
    }
    const QWidget* footer = w->findChild<QWidget*>(QStringLiteral("home-footer"));
    if (!footer || !footer->isVisibleTo(w)) return faults;
    const int footer_top = in_window(footer, w).top();
    for (const char* id : {"home-task-dock", "home-sidebar-scroll"}) {
        QWidget* region = w->findChild<QWidget*>(QString::fromLatin1(id));
        if (!region || !region->isVisibleTo(w)) continue;
        QList<QWidget*> parts = region->findChildren<QWidget*>();
        parts.push_back(region);
        for (QWidget* part : parts) {
            if (!part->isVisibleTo(w) || part->height() == 0) continue;
            // What a scroll area shows is its viewport's part; its content may run on below.
            if (region->objectName() == QLatin1String("home-sidebar-scroll") && part != region) continue;
            if (in_window(part, w).bottom() >= footer_top)
                faults.push_back(std::string(id) + " / " + part->objectName().toStdString() + ": under the footer at " +
                                 text_of(in_window(part, w)));
        }
    }
    return faults;
}

class LayoutTable : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        install_window_services();
        script(service_);
        ::setenv("QUORVELIN_SOCKET", service_.socket_path().c_str(), 1);
    }
    void TearDown() override {
        for (Window* w : Window::open_windows()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (light_theme()) toggle_theme();
    }
    ScriptedService service_;
};

TEST_P(LayoutTable, KeepsItsSizeAndEveryTextReads) {
    const Case c = GetParam();
    const QSize asked(c.width, c.height);
    auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
    Window* w = open_window(wb, WindowOptions{WindowSize{static_cast<std::uint32_t>(c.width), static_cast<std::uint32_t>(c.height)}});
    settle(w);
    ASSERT_EQ(w->size(), asked) << "at opening";

    dispatch_click(*wb, *w, "home-connect");
    ASSERT_TRUE(QTest::qWaitFor([&] { return wb->connection.workspace.has_value() && wb->runs.list.size() == 3; }, 5000));
    settle(w);
    ASSERT_EQ(w->size(), asked) << "after connecting";

    // A scene arrives: the paired simulation with three arms.
    choose_run(*wb, *w, RunChoice{paired_id, RunList::Home});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return wb->scenes.scene_a.arms.size() == 3 && wb->scenes.scene_a.prepared_summary.has_value();
    }, 5000));
    settle(w);
    ASSERT_EQ(w->size(), asked) << "after a scene arrived";

    // A long label and a live job.
    wb->connection.status_line.say("The canonical gate of the reviewed change finished and its evidence was verified; the paired "
                                   "simulation can now be prepared for the candidate with the rather long control name");
    const Instant now = SteadyClock::now();
    watch_live_job(wb->job.live_watch, live_id, JobPhase::Running, Ownership::Owned, now);
    for (std::uint64_t i = 1; i <= 6; ++i)
        push_live_event(wb->job.live_watch, live_id, i, i == 1 ? "running" : "collecting a rather long progress sample",
                        1.7e9 + static_cast<double>(i), 1.7e9 + 10.0, now);
    wb->job.current_job_id = live_id;
    settle(w);
    ASSERT_EQ(w->size(), asked) << "after a live job arrived";

    if (c.row.mode == Mode::Compare) {
        press(w, Qt::Key_3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb->scenes.scene_b.run_job_id.has_value(); }, 5000));
    } else if (c.row.mode == Mode::Live) {
        press(w, Qt::Key_2);
        ASSERT_EQ(wb->scenes.view_mode, Mode::Live);
    }
    if (c.row.overlay == Overlay::Palette) press(w, Qt::Key_K, Qt::ControlModifier);
    if (c.row.overlay == Overlay::RunsSheet) press(w, Qt::Key_G);
    wb->panes.pane = c.row.pane;
    settle(w);

    if (c.row.mode == Mode::Compare && c.row.pane == Pane::Home) {
        // A and B share the stage row evenly, whatever their titles' lengths.
        const QWidget* a = w->findChild<QWidget*>(QStringLiteral("scene-panel-section"));
        const QWidget* b = w->findChild<QWidget*>(QStringLiteral("scene-panel-b-section"));
        ASSERT_TRUE(a && b && a->isVisible() && b->isVisible());
        EXPECT_LE(std::abs(a->width() - b->width()), 1) << a->width() << " against " << b->width();
    }

    if (c.row.pane == Pane::PairedArmInspector) {
        // The action rows scroll sideways with whole buttons; none is cut.
        for (const char* id : {"arm-prev", "arm-next", "arm-proof", "arm-verdict", "arm-log", "arm-next-chunk"}) {
            QWidget* button = find(w, id);
            ASSERT_TRUE(button && button->isVisibleTo(w)) << id;
            EXPECT_GE(button->width(), button->sizeHint().width()) << id;
        }
    }
    if (c.row.pane == Pane::Home) {
        for (const std::string& fault : header_faults(w)) ADD_FAILURE() << fault;
        for (const std::string& fault : edge_faults(w)) ADD_FAILURE() << fault;
        if (c.width >= 1920) {
            EXPECT_FALSE(find(w, "home-header-more")->isVisibleTo(w)) << "everything fits: no menu chip";
        }
        if (c.row.overlay == Overlay::None) {
            // With the runs sheet open: its layer starts below the header, which stays in view;
            // a press on the header (on Runs, or on the menu chip that holds it) closes the sheet
            // and goes no further.
            QWidget* runs = find(w, "home-runs");
            const auto runs_place = [&] { return in_window(in_menu(w, runs) ? find(w, "home-header-more") : runs, w).center(); };
            press(w, Qt::Key_G);
            settle(w);
            const QWidget* sheet = find(w, "runs-sheet");
            ASSERT_TRUE(sheet && sheet->isVisible());
            EXPECT_EQ(in_window(sheet, w).top(), 56);
            for (const std::string& fault : header_faults(w)) ADD_FAILURE() << "runs sheet open: " << fault;
            for (const std::string& fault : edge_faults(w)) ADD_FAILURE() << "runs sheet open: " << fault;
            click_at(w, runs_place());
            EXPECT_FALSE(wb->panes.sheet_open());
            EXPECT_FALSE(sheet->isVisible());
            EXPECT_FALSE(find(w, "home-header-menu")->isVisibleTo(w));

            // With the palette open: the same; the press on Runs does not open the sheet.
            press(w, Qt::Key_K, Qt::ControlModifier);
            settle(w);
            const QWidget* palette = find(w, "palette-overlay");
            ASSERT_TRUE(palette && palette->isVisible());
            EXPECT_EQ(in_window(palette, w).top(), 56);
            for (const std::string& fault : header_faults(w)) ADD_FAILURE() << "palette open: " << fault;
            for (const std::string& fault : edge_faults(w)) ADD_FAILURE() << "palette open: " << fault;
            click_at(w, runs_place());
            EXPECT_FALSE(wb->panes.palette_open());
            EXPECT_FALSE(wb->panes.sheet_open());
            EXPECT_FALSE(find(w, "home-header-menu")->isVisibleTo(w));
            press(w, Qt::Key_G);
            settle(w);

            // A press outside the panel closes the overlay and does nothing else, under the layer
            // and in the band between the header and the layer alike.
            expect_closed_by_a_click_outside(w, *wb, outside_panel(w, find(w, "runs-sheet-panel")), "runs sheet");
            EXPECT_FALSE(sheet->isVisible());
            press(w, Qt::Key_K, Qt::ControlModifier);
            settle(w);
            expect_closed_by_a_click_outside(w, *wb, outside_panel(w, find(w, "palette-panel")), "palette");
            press(w, Qt::Key_G);
            settle(w);
            expect_closed_by_a_click_outside(w, *wb, QPoint(w->width() / 2, 50), "runs sheet, below the header");
            // A press inside the panel leaves it open.
            press(w, Qt::Key_K, Qt::ControlModifier);
            settle(w);
            click_at(w, in_window(find(w, "palette-panel"), w).topLeft() + QPoint(20, 60));
            EXPECT_TRUE(wb->panes.palette_open());
            press(w, Qt::Key_Escape);
            settle(w);
            ASSERT_FALSE(wb->panes.palette_open());
            ASSERT_FALSE(wb->panes.sheet_open());
        }
        if (c.row.mode == Mode::Live && c.row.overlay == Overlay::None) {
            // The clock keeps one room, for "elapsed unreported" and the elapsed times after it:
            // the first running sample moves nothing beside it.
            QWidget* clock = find(w, "live-clock");
            const auto advance = [&](const char* text) { return clock->fontMetrics().horizontalAdvance(QString::fromUtf8(text)); };
            wb->job.live_watch.clock_anchor.reset();
            settle(w);
            const int unreported = clock->width();
            EXPECT_GE(unreported, advance("elapsed unreported"));
            wb->job.live_watch.clock_anchor = SteadyClock::now();
            wb->job.live_watch.clock_offset = 5.6;
            settle(w);
            EXPECT_EQ(clock->width(), unreported) << "the first running sample changed the clock's room";
            EXPECT_GE(clock->width(), advance("T+8888.8 s"));
            // The live clock grows a digit: nothing in the row moves or changes width.
            wb->job.live_watch.clock_anchor = SteadyClock::now();
            for (const auto& [before, after] : {std::pair(9.9, 10.0), std::pair(99.9, 100.0), std::pair(999.9, 1000.0)}) {
                wb->job.live_watch.clock_offset = before;
                settle(w);
                const auto places = header_places(w);
                wb->job.live_watch.clock_offset = after;
                settle(w);
                EXPECT_EQ(header_places(w), places) << "clock from " << before << " to " << after;
            }
        }
    } else {
        for (const std::string& fault : edge_faults(w)) ADD_FAILURE() << fault;
    }

    const char* dir = std::getenv("LW_SCREENSHOT_DIR");
    for (bool light : {false, true}) {
        if (light_theme() != light) toggle_theme();
        settle(w);
        EXPECT_EQ(w->size(), asked) << (light ? "light" : "dark");
        for (const std::string& fault : label_faults(w)) ADD_FAILURE() << (light ? "light: " : "dark: ") << fault;
        for (const std::string& fault : stub_faults(w)) ADD_FAILURE() << (light ? "light: " : "dark: ") << "stub: " << fault;
        if (dir) {
            const QString file = QStringLiteral("%1/%2-%3x%4-%5.png")
                                     .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(c.row.name))
                                     .arg(c.width)
                                     .arg(c.height)
                                     .arg(light ? QStringLiteral("light") : QStringLiteral("dark"));
            EXPECT_TRUE(w->grab().save(file));
        }
    }
}

constexpr Row rows[] = {
    {"replay", Mode::Replay, Pane::Home, Overlay::None},
    {"replay-palette", Mode::Replay, Pane::Home, Overlay::Palette},
    {"compare", Mode::Compare, Pane::Home, Overlay::None},
    {"compare-runs", Mode::Compare, Pane::Home, Overlay::RunsSheet},
    {"live", Mode::Live, Pane::Home, Overlay::None},
    {"pane-service-logs", Mode::Replay, Pane::ServiceLogs, Overlay::None},
    {"pane-candidate-diff", Mode::Replay, Pane::CandidateDiff, Overlay::None},
    {"pane-demo-log", Mode::Replay, Pane::DemoLog, Overlay::None},
    {"pane-demo-diff", Mode::Replay, Pane::DemoDiff, Overlay::None},
    {"pane-editor", Mode::Replay, Pane::Editor, Overlay::None},
    {"pane-review", Mode::Replay, Pane::Review, Overlay::None},
    {"pane-service-result", Mode::Replay, Pane::ServiceResult, Overlay::None},
    {"pane-simulation-plan", Mode::Replay, Pane::SimulationPlan, Overlay::None},
    {"pane-paired-arm", Mode::Replay, Pane::PairedArmInspector, Overlay::None},
    {"pane-recovery", Mode::Replay, Pane::Recovery, Overlay::None},
    {"pane-artifacts", Mode::Replay, Pane::ServiceArtifacts, Overlay::None},
    {"pane-evidence-gaps", Mode::Replay, Pane::EvidenceGaps, Overlay::None},
    {"pane-retained-diagnostic", Mode::Replay, Pane::RetainedDiagnostic, Overlay::None},
};

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)})
        for (const Row& row : rows) out.push_back(Case{row, size.width(), size.height()});
    return out;
}

INSTANTIATE_TEST_SUITE_P(HomeAndPanes, LayoutTable, testing::ValuesIn(cases()), [](const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.row.name;
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name + "_" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

// The first start in the smallest window: the notice that asks to connect reads whole, without
// scrolling, and the connect control is one click away (in the header's menu here).
TEST(FirstStart, ConnectNoticeAndControlAt800x600) {
    install_window_services();
    ScriptedService service;
    script(service);
    ::setenv("QUORVELIN_SOCKET", service.socket_path().c_str(), 1);
    auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
    Window* w = open_window(wb, WindowOptions{WindowSize{800, 600}});
    settle(w);
    auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("scene-panel-card-scroll"));
    ASSERT_TRUE(scroll && scroll->isVisibleTo(w));
    const auto* title = qobject_cast<QLabel*>(find(w, "scene-state-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Connect to the local service");
    EXPECT_LE(scroll->widget()->height(), scroll->viewport()->height()) << "the notice scrolls";
    for (const char* id : {"scene-state-badge", "scene-state-title", "scene-state-body"}) {
        const QRect r = in_window(find(w, id), w);
        EXPECT_TRUE(in_window(scroll->viewport(), w).contains(r)) << id << " at " << text_of(r);
    }
    for (const std::string& fault : header_faults(w)) ADD_FAILURE() << fault;
    EXPECT_TRUE(click_through_window(w, "home-connect"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return wb->connection.workspace.has_value(); }, 5000)) << wb->connection.label;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The mode group keeps one width in every mode (the selected mode's label is semibold).
TEST(HeaderWidths, ModeGroupKeepsOneWidth) {
    install_window_services();
    auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
    Window* w = open_window(wb, WindowOptions{WindowSize{1280, 800}});
    std::vector<int> widths;
    for (Mode mode : {Mode::Replay, Mode::Live, Mode::Compare}) {
        wb->scenes.view_mode = mode;
        settle(w);
        widths.push_back(find(w, "home-modes")->width());
    }
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(widths[0], widths[2]);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// In Live before the job reports running the clock reads "elapsed unreported", whole, at the
// default size and wider; the clock is never squeezed below the widest of its texts.
TEST(HeaderWidths, LiveClockWholeBeforeRunning) {
    install_window_services();
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
        Window* w = open_window(wb, WindowOptions{WindowSize{static_cast<std::uint32_t>(size.width()),
                                                             static_cast<std::uint32_t>(size.height())}});
        const Instant now = SteadyClock::now();
        watch_live_job(wb->job.live_watch, live_id, JobPhase::Running, Ownership::Owned, now);
        push_live_event(wb->job.live_watch, live_id, 1, "accepted", 1.7e9, 1.7e9, now);
        press(w, Qt::Key_2);
        ASSERT_EQ(wb->scenes.view_mode, Mode::Live);
        settle(w);
        const auto* clock = qobject_cast<QLabel*>(find(w, "live-clock"));
        ASSERT_TRUE(clock && clock->isVisibleTo(w));
        EXPECT_EQ(clock->text(), "elapsed unreported");
        const qreal whole = QFontMetricsF(clock->font()).horizontalAdvance(clock->text());
        EXPECT_GE(clock->contentsRect().width(), whole) << size.width() << " px: the clock is " << clock->width() << " px wide";
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A right-to-left value from the service moves nothing around it: the row is drawn as the
// same row with a Latin value of the same length, outside that value's own cells.
TEST(RightToLeftText, RowsKeepTheirColumns) {
    install_window_services();
    struct Place {
        Pane pane;
        std::size_t row;                         // the line of the pane that holds the value
        std::vector<std::pair<int, int>> cells;  // [first, last) character cells that must not move
        bool evidence = false;                   // the arm's evidence lines shown above the table
    };
    // Paired arm table: the index " 1." (cells 0-2) and the seed (cells 31-36, after the
    // 27-character control column). Evidence gaps: "seed 7 · expected" after the control and
    // its space (a glyph's edge may reach into the cell next to it).
    // Evidence of the selected arm: its first line after the control (" / 7 · log · integrity").
    const Place places[] = {{Pane::PairedArmInspector, 2, {{0, 3}, {31, 37}}},
                            {Pane::EvidenceGaps, 2, {{5, 22}}},
                            {Pane::PairedArmInspector, 1, {{5, 26}}, true}};
    const auto result = [](const std::string& control) {
        Json r = Json::parse(R"({"check":"paired_simulation","outcome":"fail","attempts":[{"seed":7}],
                                 "observations":[{"seed":7,"expected_behavior":"deliver","established":true}]})");
        r["attempts"][0]["control"] = control;
        r["observations"][0]["control"] = control;
        return r;
    };
    const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";  // four letters
    for (const Place& place : places) {
        QImage rows[2];
        for (int i = 0; i < 2; ++i) {
            auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
            Window* w = open_window(wb, WindowOptions{WindowSize{1280, 800}});
            const std::string control = i == 0 ? "abcd" : hebrew;
            wb->job.selected_result = result(control);
            if (place.evidence)
                wb->panes.arm_evidence_lines = {display_value(control) + " / 7 · log · integrity unverified"};
            wb->panes.pane = place.pane;
            settle(w);
            VirtualList* list = nullptr;
            for (VirtualList* l : w->findChildren<VirtualList*>(QStringLiteral("inspection-detail")))
                if (l->isVisibleTo(w)) list = l;
            ASSERT_TRUE(list);
            ASSERT_GT(list->model()->rowCount(), static_cast<int>(place.row));
            const int height = row_height(RowKind::Inspection);
            rows[i] = list->viewport()->grab(QRect(0, static_cast<int>(place.row) * height, list->viewport()->width(), height))
                          .toImage();
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const double advance = QFontMetricsF(VirtualList::row_font()).horizontalAdvance(QLatin1Char('M'));
        const int inset = 8;  // the rows' text inset
        for (const auto& [first, last] : place.cells) {
            const QRect cells(inset + static_cast<int>(std::ceil(advance * first)), 0,
                              static_cast<int>(std::floor(advance * (last - first))), rows[0].height());
            EXPECT_EQ(rows[0].copy(cells), rows[1].copy(cells))
                << "pane " << static_cast<int>(place.pane) << ": cells " << first << "-" << last
                << " moved with a right-to-left value";
        }
    }
}

// A status text laid out as one line in its own direction.
QTextLine one_line(QTextLayout& layout) {
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

// The footer's status line composed around a right-to-left value keeps its words at the left in
// their order: they paint as they do beside a left-to-right value, on the same baseline even where
// the value's glyphs come from a fallback font with a taller line (CJK: Noto Sans CJK beside DejaVu
// Sans), and the line lays out left to right with the value after them.
TEST(RightToLeftText, FooterStatusKeepsItsWordsAtTheLeft) {
    install_window_services();
    struct Shown {
        QImage image;
        QString text;
        QFont font;
    };
    const auto show = [](const std::string& value) {
        auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
        Window* w = open_window(wb, WindowOptions{WindowSize{1280, 800}});
        test::RecordingHost host;
        host.window_error = value;
        open_readonly_window(wb->connection, std::nullopt, host);
        settle(w);
        Shown shown;
        auto* status = w->findChild<kit::TextLabel*>(QStringLiteral("home-footer-status"));
        EXPECT_TRUE(status && status->isVisibleTo(w));
        if (status) shown = {status->grab().toImage(), status->text(), status->font()};
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown;
    };
    const QString words = QStringLiteral("Read-only window unavailable: ");
    const Shown beside_latin = show("abcd efgh");
    ASSERT_FALSE(beside_latin.image.isNull());
    QTextLayout latin_layout(beside_latin.text, beside_latin.font);
    const QTextLine latin_line = one_line(latin_layout);
    struct Value {
        const char* what;
        std::string text;
        bool taller_line;  // glyphs from a fallback font whose line is taller than the label font's
    };
    const Value values[] = {
        {"Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\x90", false},                           // "שלום א"
        {"Hebrew and CJK", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe6\x97\xa5\xe6\x9c\xac", true},  // "שלום 日本"
    };
    for (const Value& value : values) {
        const Shown shown = show(value.text);
        ASSERT_FALSE(shown.image.isNull()) << value.what;
        ASSERT_TRUE(shown.text.startsWith(words)) << shown.text.toStdString();
        EXPECT_FALSE(shown.text.isRightToLeft()) << value.what;
        QTextLayout layout(shown.text, shown.font);
        const QTextLine line = one_line(layout);
        // The case shows something only where the line is taller: the font set gives CJK its fallback.
        EXPECT_EQ(line.ascent() + line.descent() > latin_line.ascent() + latin_line.descent(), value.taller_line)
            << value.what;
        // The words' cells, short of the last glyph's edge.
        const int width = QFontMetrics(shown.font).horizontalAdvance(words.chopped(2));
        const int height = shown.image.height();
        EXPECT_EQ(beside_latin.image.copy(0, 0, width, height), shown.image.copy(0, 0, width, height))
            << "the status words moved with a " << value.what << " value";
        EXPECT_NEAR(line.cursorToX(0), 0.0, 1.0) << value.what;
        for (int at = 1; at <= words.size(); ++at) EXPECT_GT(line.cursorToX(at), line.cursorToX(at - 1)) << at;
        // The value, in its own direction, lies wholly to the right of the words.
        for (int at = static_cast<int>(words.size()) + 1; at < shown.text.size(); ++at)
            EXPECT_GE(line.cursorToX(at), line.cursorToX(static_cast<int>(words.size())) - 0.5) << value.what << " " << at;
    }
}

// Two right-to-left values in one status line stay in the line's order: the blockers of a plan,
// "a, b", show a at the left of b, where left bare they would read as one right-to-left run.
TEST(RightToLeftText, TwoValuesInAStatusLineKeepTheirOrder) {
    install_window_services();
    const std::string first = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", second = "\xd7\x9e\xd7\xa8\xd7\x97\xd7\x91";
    auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
    Window* w = open_window(wb, WindowOptions{WindowSize{1280, 800}});
    SimulationPlan plan;
    plan.status = "blocked";
    plan.blockers = {first, second};
    plan.assurance = "none";
    test::RecordingHooks hooks;
    test::apply_all(*wb, {msg::SimulationPlanLoaded{plan}}, hooks);
    settle(w);
    auto* status = w->findChild<kit::TextLabel*>(QStringLiteral("status-line-2"));
    ASSERT_TRUE(status && status->isVisibleTo(w));
    const QString text = status->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Simulation plan: blocked · blockers: "))) << text.toStdString();
    EXPECT_FALSE(text.isRightToLeft());
    QTextLayout layout(text, status->font());
    const QTextLine line = one_line(layout);
    const auto x_of = [&](const std::string& value) { return line.cursorToX(text.indexOf(kit::qid(value))); };
    EXPECT_NEAR(line.cursorToX(0), 0.0, 1.0);
    EXPECT_LT(x_of(first), x_of(second)) << "the second blocker shows at the left of the first";
    EXPECT_LT(x_of(second), line.cursorToX(text.indexOf(QStringLiteral(" · assurance"))));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A row narrower than its items squeezes fixed chips and pills below their texts: they show
// "…" and the whole text in a tooltip, never half a word; given room again they show it whole.
TEST(SqueezedTexts, ChipsAndPillsCutWithAnEllipsis) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* chip = new kit::Chip(&row, QStringLiteral("chip"));
    auto* pill = new kit::TonePill(&row, QStringLiteral("pill"));
    layout->addWidget(chip);
    layout->addWidget(pill);
    chip->apply("Simulation evidence", false, false);
    pill->apply("REPLAY PAUSED", PillTone::Accent);
    row.resize(900, 40);
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(chip->toolTip(), "");
    EXPECT_EQ(pill->text(), "REPLAY PAUSED");
    EXPECT_EQ(pill->toolTip(), "");

    chip->resize(chip->sizeHint().width() / 2, chip->height());
    pill->resize(pill->sizeHint().width() / 2, pill->height());
    EXPECT_EQ(chip->toolTip(), "Simulation evidence");
    EXPECT_TRUE(pill->text().endsWith(QStringLiteral("…"))) << pill->text().toStdString();
    EXPECT_EQ(pill->toolTip(), "REPLAY PAUSED");
    EXPECT_EQ(pill->full_text(), "REPLAY PAUSED");

    pill->resize(pill->sizeHint());
    EXPECT_EQ(pill->text(), "REPLAY PAUSED");
    EXPECT_EQ(pill->toolTip(), "");
}

}  // namespace
}  // namespace lw::test
