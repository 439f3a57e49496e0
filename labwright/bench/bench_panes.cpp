// Opening the Demo log pane (100,000 generated rows) and scrolling to its end, against opening
// the Demo diff pane (2,000 rows), side by side: the lists build only the rows in view, so the
// two should cost about the same. Counters report how many rows one paint asked the model for
// and how many rows fit in the view.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "core/workbench.hpp"
#include "views/model/window_render.hpp"
#include "views/overlay_frame_view.hpp"
#include "views/virtual_list.hpp"
#include "workflow/host.hpp"

namespace {

struct NullHost : lw::Host {
    void request_render() override {}
    void start_worker(std::function<void()>) override {}
    std::optional<std::string> open_readonly_window(std::optional<std::string>) override { return std::nullopt; }
    void focus_root() override {}
};

// Builds a fresh overlay in `pane`, shows it at 1280×800, optionally scrolls its list to the
// end, and paints the list once.
void open_pane(benchmark::State& state, lw::Pane pane, bool scroll_to_end) {
    std::uint64_t asked = 0;
    int in_view = 0;
    for (auto _ : state) {
        auto wb = std::make_shared<lw::Workbench>();
        NullHost host;
        lw::PageContext context{*wb, host};
        wb->pane = pane;
        lw::OverlayFrameView view(nullptr, context);
        view.resize(1280, 800);
        view.apply(*wb, lw::window::pane_title(pane));
        view.show();
        QApplication::processEvents();
        auto* list = view.findChild<lw::VirtualList*>(QStringLiteral("virtual-evidence"));
        if (scroll_to_end) list->scrollToBottom();
        list->line_model()->reset_rows_asked();
        list->viewport()->repaint();
        asked = list->line_model()->rows_asked();
        in_view = list->viewport()->height() / lw::row_height(lw::RowKind::Demo) + 1;
        benchmark::DoNotOptimize(asked);
    }
    state.counters["rows_asked_per_paint"] = static_cast<double>(asked);
    state.counters["rows_in_view"] = in_view;
}

void BM_OpenDemoLogAndScrollToEnd(benchmark::State& state) { open_pane(state, lw::Pane::DemoLog, true); }
void BM_OpenDemoDiff(benchmark::State& state) { open_pane(state, lw::Pane::DemoDiff, false); }

BENCHMARK(BM_OpenDemoLogAndScrollToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDemoDiff)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
