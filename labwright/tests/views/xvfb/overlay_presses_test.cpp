// Each overlay × each press inside it that chooses nothing, on a real X display: the overlay
// stays open, the keyboard stays where it was (the palette's query), and the letters typed next
// land there with no request sent. The presses are found by walking the overlay's widgets:
// every spot a widget owns itself (its padding, its edges, a label), every scroll bar (a click
// in its trough, a drag of its handle, a wheel notch), every heading and the empty part of a list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/theme.hpp"
#include "x_window.hpp"

namespace lw {
namespace {

// Counts the wheel events that reach the window from the X server.
class WheelCount : public QObject {
public:
    const QObject* window = nullptr;
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        count += watched == window && event->type() == QEvent::Wheel;
        return false;
    }
};

struct Press {
    std::string name;
    std::function<void()> run;  // sends the X events and waits for them
};

class OverlayPressesOnX : public test::XWindowTest {
protected:
    QWidget* menu() { return w->findChild<QWidget*>(QStringLiteral("home-header-menu")); }
    bool menu_open() { return menu() && menu()->isVisibleTo(w); }
    QLineEdit* query() { return w->findChild<QLineEdit*>(QStringLiteral("palette-query")); }
    void size_to(int width) {
        if (w->width() == width) return;
        w->resize(width, width == 800 ? 600 : 800);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->width() == width; }, 3000));
        settle();
    }
    // A gesture of its own: Qt would pair its first press with the last click near it.
    void apart() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); }
    void click_at(QPoint global) {
        apart();
        const int before = releases.count;
        x.click(global);
        delivered(before, 1);
    }
    void drag(QPoint from, QPoint to) {
        apart();
        const int before = releases.count;
        x.press(from);
        QTest::qWait(30);
        QApplication::processEvents();
        x.move((from + to) / 2);
        QTest::qWait(30);
        x.move(to);
        QTest::qWait(30);
        x.release();
        delivered(before, 1);
    }
    void wheel_at(QPoint global) {
        WheelCount wheels;
        wheels.window = w->windowHandle();
        qApp->installEventFilter(&wheels);
        x.wheel(global, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return wheels.count > 0; }, 3000)) << "the wheel did not arrive";
        qApp->removeEventFilter(&wheels);
        settle();
    }

    // A point that `widget` owns itself (no child lies over it, and it is the widget the window
    // finds there), scanning a grid; none when its children cover it.
    std::optional<QPoint> own_spot(QWidget* widget) {
        for (int y = 1; y < widget->height() - 1; y += 3)
            for (int x0 = 1; x0 < widget->width() - 1; x0 += 3) {
                const QPoint local(x0, y);
                if (widget->childAt(local)) continue;
                const QPoint global = widget->mapToGlobal(local);
                if (w->childAt(w->mapFromGlobal(global)) == widget) return global;
            }
        return std::nullopt;
    }

    // The presses inside `panel` that choose nothing, found by walking its widgets.
    std::vector<Press> presses_in(QWidget* panel) {
        std::vector<Press> out;
        std::vector<QWidget*> all{panel};
        for (QWidget* c : panel->findChildren<QWidget*>()) all.push_back(c);
        for (QWidget* c : all) {
            if (!c->isVisibleTo(w) || c->width() < 3 || c->height() < 3) continue;
            const std::string name = c->objectName().isEmpty() ? c->metaObject()->className() : c->objectName().toStdString();
            if (auto* bar = qobject_cast<QScrollBar*>(c)) {
                if (bar->orientation() != Qt::Vertical || bar->maximum() == 0) continue;
                out.push_back({"a click in " + name + "'s trough", [this, bar] {
                                   bar->setValue(bar->minimum());
                                   settle();
                                   click_at(bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() - bar->width() - 4)));
                               }});
                out.push_back({"a drag of " + name + "'s handle", [this, bar] {
                                   bar->setValue(bar->minimum());
                                   settle();
                                   const QPoint from = bar->mapToGlobal(QPoint(bar->width() / 2, bar->width() + 6));
                                   drag(from, from + QPoint(0, bar->height() / 3));
                               }});
                out.push_back({"the wheel over " + name, [this, bar] { wheel_at(bar->mapToGlobal(bar->rect().center())); }});
                continue;
            }
            if (auto* list = qobject_cast<QListWidget*>(c)) {
                for (int row = 0; row < list->count(); ++row) {
                    if (list->item(row)->flags() != Qt::NoItemFlags) continue;
                    out.push_back({"the heading " + list->item(row)->text().toStdString(), [this, list, row] {
                                       list->scrollToItem(list->item(row));
                                       settle();
                                       const QRect r = list->visualItemRect(list->item(row));
                                       click_at(list->viewport()->mapToGlobal(QPoint(r.right() - 8, r.center().y())));
                                   }});
                }
                out.push_back({"the wheel over " + name, [this, list] {
                                   wheel_at(list->viewport()->mapToGlobal(list->viewport()->rect().center()));
                               }});
                continue;
            }
            if (auto* view = qobject_cast<QAbstractItemView*>(c)) {
                // Below its last row, where a list shorter than its box leaves room.
                const int rows = view->model() ? view->model()->rowCount() : 0;
                const QRect last = rows > 0 ? view->visualRect(view->model()->index(rows - 1, 0)) : QRect();
                if (last.bottom() + 6 < view->viewport()->height())
                    out.push_back({"below " + name + "'s last row", [this, view, last] {
                                       click_at(view->viewport()->mapToGlobal(QPoint(view->viewport()->width() / 2, last.bottom() + 4)));
                                   }});
                continue;
            }
            if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c)) continue;  // they choose, or take the keys
            if (c->parentWidget() && qobject_cast<QAbstractItemView*>(c->parentWidget())) continue;  // a viewport: rows
            if (const std::optional<QPoint> spot = own_spot(c))
                out.push_back({"a spot of " + name, [this, at = *spot] { click_at(at); }});
        }
        // The panel's own edge, by place.
        out.push_back({"the panel's left edge", [this, panel] { click_at(panel->mapToGlobal(QPoint(0, panel->height() / 2))); }});
        return out;
    }
};

struct OverlayCase {
    const char* name;
    int width;
    std::function<void()> open;
    std::function<QWidget*()> panel;
    std::function<bool()> is_open;
    bool has_query;
};

TEST_F(OverlayPressesOnX, APressThatChoosesNothingKeepsTheOverlayAndItsKeyboard) {
    show(test::workbench_for(svc), 1280, 800);
    connect();
    const auto palette_panel = [this] { return w->findChild<QWidget*>(QStringLiteral("palette-panel")); };
    const auto sheet_panel = [this] { return w->findChild<QWidget*>(QStringLiteral("runs-sheet-panel")); };
    const OverlayCase overlays[] = {
        {"the palette", 1280, [this] { key('k', true); }, palette_panel, [this] { return wb().panes.palette_open(); }, true},
        {"the palette from the ⋯ menu", 800,
         [this] {
             click("home-header-more");
             click("palette-open");
         },
         palette_panel, [this] { return wb().panes.palette_open(); }, true},
        {"the runs sheet", 1280, [this] { key('g'); }, sheet_panel, [this] { return wb().panes.sheet_open(); }, false},
        {"the ⋯ menu", 800, [this] { click("home-header-more"); }, [this] { return menu(); }, [this] { return menu_open(); }, false},
    };
    const bool light = light_theme();
    int checked = 0;
    for (const OverlayCase& o : overlays) {
        size_to(o.width);
        if (HasFatalFailure()) return;
        o.open();
        ASSERT_TRUE(o.is_open()) << o.name;
        const std::vector<Press> presses = presses_in(o.panel());
        const std::string focus_before = focus();
        for (std::size_t i = 0; i < presses.size(); ++i) {
            const Press& p = presses[i];
            SCOPED_TRACE(std::string(o.name) + " × " + p.name + " at " + std::to_string(o.width));
            if (!o.is_open()) {
                // What the last case's letters did is undone first.
                apart();
                if (wb().panes.pane != Pane::Home) click("back-home");
                if (light_theme() != light) key('t');
                o.open();
            }
            ASSERT_TRUE(o.is_open());
            if (o.has_query) query()->clear();
            settle();
            const std::size_t sent_before = operations().size();
            p.run();
            if (HasFatalFailure()) return;
            QTest::qWait(50);
            settle();
            EXPECT_TRUE(o.is_open()) << "the press closed it";
            EXPECT_EQ(focus(), focus_before) << "the press moved the keyboard";
            ++checked;
            if (!o.has_query) continue;
            // The letters the window would run as keys: the theme, the editor, logs.
            type("tel");
            EXPECT_EQ(query()->text().toStdString(), "tel");
            EXPECT_TRUE(o.is_open());
            EXPECT_EQ(focus(), "palette-query");
            EXPECT_EQ(light_theme(), light) << "t toggled the theme";
            EXPECT_EQ(wb().panes.pane, Pane::Home);
            EXPECT_EQ(operations().size(), sent_before) << "a letter sent a request";
        }
        while (wb().panes.overlay != HomeOverlay::None) key(test::keysym_escape);
        if (menu_open()) key(test::keysym_escape);
        if (light_theme() != light) key('t');
        settle();
    }
    // The walk found the places: the scroll bars, the headings, the edges.
    EXPECT_GE(checked, 10);
}

}  // namespace
}  // namespace lw
