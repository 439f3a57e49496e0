// The panes' rows of a value in each script, at 800×600 and 1280×800: the Recovery pane's
// "Workflow status:" rows, the Retained diagnostic's rows and the arm excerpt's rows are broken by
// the width they paint in (no row wider than its list) and each reads in the value's own order.
#include <QApplication>
#include <QFontMetricsF>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/panes.hpp"
#include "views/kit/kit.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/overlay/overlay_frame_view.hpp"
#include "views/script_values.hpp"
#include "workflow/workflow_test_util.hpp"

namespace lw {
namespace {

using namespace test::script_values;

class PaneRows : public ::testing::Test {
protected:
    test::ScriptedService svc;
    test::RecordingHost host;
    std::shared_ptr<Workbench> wb = test::workbench_for(svc);
    std::unique_ptr<PageContext> context = std::make_unique<PageContext>(PageContext{*wb, host});
    std::unique_ptr<OverlayFrameView> view = std::make_unique<OverlayFrameView>(nullptr, *context);

    VirtualList* shown_list(Pane pane, QSize size) {
        wb->panes.pane = pane;
        view->resize(size);
        view->apply(*wb, Shown(pane_row(pane).title));
        if (!view->isVisible()) view->show();
        QApplication::processEvents();
        view->apply(*wb, Shown(pane_row(pane).title));
        QApplication::processEvents();
        for (VirtualList* list : view->findChildren<VirtualList*>(QStringLiteral("inspection-detail")))
            if (list->isVisibleTo(view.get())) return list;
        return nullptr;
    }

    // Every row that shows a word of the value fits the list's view and reads in the value's order.
    void expect_rows_fit_and_read(VirtualList* list, const Script& script) {
        const QFontMetricsF metrics(VirtualList::row_font());
        const double cell = metrics.horizontalAdvance(QLatin1Char('M'));
        int rows = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QString text = list->row_text(row);
            if (painted_words(text, VirtualList::row_font(), script).empty()) continue;
            ++rows;
            SCOPED_TRACE(text.toStdString());
            // The row's text starts 8 px in.
            EXPECT_LE(placed_width(text, metrics, cell) + 16, list->viewport()->width());
            EXPECT_TRUE(reads_in_order(text, VirtualList::row_font(), script));
        }
        EXPECT_GE(rows, 2) << "the value takes several rows";
    }
};

constexpr QSize window_sizes[] = {{800, 600}, {1280, 800}};

std::string long_value(const Script& script) {
    std::string text;
    for (int k = 0; k < 6; ++k) text += script.value + " ";
    return text;
}

// Each pane that breaks a value into rows, and where the value goes in the Workbench; whether
// its lines read in their value's direction (an excerpt line is text shown on its own, which reads
// left to right whatever it holds: it starts at the left with its time stamp).
struct WrappingPane {
    const char* name;
    Pane pane;
    void (*give)(Workbench& wb, const std::string& value);
    bool own_direction;
};

const WrappingPane wrapping_panes[] = {
    {"Recovery status", Pane::Recovery,
     [](Workbench& wb, const std::string& value) { wb.workflow.status.say("Candidate refused: " + display_value(value)); }, true},
    {"Retained diagnostic", Pane::RetainedDiagnostic,
     [](Workbench& wb, const std::string& value) { wb.panes.diagnostic_lines = {"Observation: " + display_value(value)}; }, true},
    {"arm excerpt", Pane::PairedArmInspector,
     [](Workbench& wb, const std::string& value) { wb.panes.arm_evidence_lines = {"── Bounded excerpt ──", display_text(value)}; },
     false},
};

TEST_F(PaneRows, EachPanesRowsOfAValueFitTheirListAndReadInOrder) {
    for (const WrappingPane& place : wrapping_panes) {
        SCOPED_TRACE(place.name);
        for (Script script : scripts()) {
            SCOPED_TRACE(script.name);
            place.give(*wb, long_value(script));
            script.right_to_left = script.right_to_left && place.own_direction;
            for (const QSize size : window_sizes) {
                SCOPED_TRACE(size.width());
                VirtualList* list = shown_list(place.pane, size);
                ASSERT_NE(list, nullptr);
                expect_rows_fit_and_read(list, script);
                // With LW_SCREENSHOT_DIR set, each pane and script is saved there as a PNG.
                if (const char* dir = std::getenv("LW_SCREENSHOT_DIR"))
                    view->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/pane-rows-%1-%2-%3.png")
                                                                        .arg(static_cast<int>(place.pane))
                                                                        .arg(QString::fromLatin1(script.name).replace(QLatin1Char(' '), QLatin1Char('_')))
                                                                        .arg(size.width()));
            }
        }
    }
}

}  // namespace
}  // namespace lw
