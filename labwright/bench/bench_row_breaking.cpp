// Breaking one service line into rows by the width they paint (the Retained diagnostic's and
// Recovery's wrapped lines), per kind of text at 1, 10 and 60 KB, at a 600 px row: ordinary
// words, one word with no space, a letter under 30,000 combining marks, letters parted by
// zero-width spaces, Thai (no spaces), and a mix of right-to-left words, hashes and numbers.
// A time that grows ten times from 1 to 10 KB, and six from 10 to 60, is linear; a square
// shows as a hundred and thirty-six. Then a wrapping list with one 60 KB line of each kind,
// opened and resized.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetricsF>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "protocol/display_text.hpp"
#include "views/kit/text_label.hpp"
#include "views/kit/virtual_list.hpp"
#include "run_and_exit.hpp"

namespace {

using namespace lw;

enum Kind { Words, OneWord, Combining, ZeroWidth, Thai, Mixed, kinds };
constexpr const char* kind_names[] = {"words", "one_word", "combining", "zero_width", "thai", "mixed"};

// About `bytes` bytes of service text of one kind.
std::string service_text(Kind kind, std::size_t bytes) {
    std::string text;
    static const char* const words[] = {"the ", "planner ", "refused ", "goal ", "pose ", "after ", "timeout ", "of ", "0.40 s "};
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        switch (kind) {
        case Words: text += words[i % 9]; break;
        case OneWord: text += static_cast<char>('a' + i % 26); break;
        case Combining: text += i == 0 ? "e" : "\xCC\x81"; break;                 // U+0301
        case ZeroWidth: text += static_cast<char>('a' + i % 26); text += "\xE2\x80\x8B"; break;  // U+200B
        case Thai: text += "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"; break;  // สวัสดี
        case Mixed: text += i % 3 == 0 ? "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D " : i % 3 == 1 ? "9f86d081884c7d659a2feaa0c55ad015 " : "20240611093000 "; break;
        case kinds: break;
        }
    }
    return text;
}

void BM_BreakRow(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const auto bytes = static_cast<std::size_t>(state.range(1)) * 1024;
    const Shown line = display_text(service_text(kind, bytes));
    const QFontMetricsF metrics(VirtualList::row_font());
    const double cell = metrics.horizontalAdvance(QLatin1Char('M'));
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<Shown> broken = break_row(line, metrics, cell, 600);
        rows = broken.size();
        benchmark::DoNotOptimize(broken.data());
    }
    state.SetLabel(std::string(kind_names[kind]) + " " + std::to_string(state.range(1)) + " KB");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["us_per_KB"] = benchmark::Counter(static_cast<double>(state.range(1)),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1024);
}
BENCHMARK(BM_BreakRow)->ArgsProduct({benchmark::CreateDenseRange(0, kinds - 1, 1), {1, 10, 60}})->Unit(benchmark::kMillisecond);

// A list that wraps its lines (the Retained diagnostic's) holding one such line among a few
// ordinary ones: opening it (its lines set, laid out and painted at 760 px) and each 40 px
// resize after, painted again. Both are what a pane with the line costs over one without.
void BM_WrappedListOpenAndResize(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const bool resize = state.range(1) != 0;
    std::vector<Shown> lines{"Retained diagnostic", display_text(service_text(kind, 60 * 1024)), "Pinned evidence verified"};
    for (auto _ : state) {
        VirtualList list(nullptr, QStringLiteral("inspection-detail"), RowKind::Inspection);
        list.resize(760, 400);
        const auto begin = std::chrono::steady_clock::now();
        list.set_lines(lines, WrappedLines{0, lines.size()});
        list.grab();
        if (resize) {
            const auto opened = std::chrono::steady_clock::now();
            for (int k = 0; k < 4; ++k) {
                list.resize(720 - 40 * k, 400);
                list.grab();
            }
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count() / 4);
        } else {
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
        benchmark::DoNotOptimize(list.model()->rowCount());
    }
    state.SetLabel(std::string(kind_names[kind]) + (resize ? " 60 KB, each resize" : " 60 KB, open"));
}
BENCHMARK(BM_WrappedListOpenAndResize)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kinds - 1, 1), {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A wrapping label (an explanation box, a refusal's text) given one such text: its height for a
// 600 px column and its paint, then again at 560 px, as a resize asks.
void BM_WrappingLabel(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const Shown text = display_text(service_text(kind, static_cast<std::size_t>(state.range(1)) * 1024));
    for (auto _ : state) {
        kit::TextLabel label(nullptr, QStringLiteral("explanation"));
        label.setWordWrap(true);
        label.apply(text, Slot::Text);
        for (const int width : {600, 560}) {
            label.resize(width, label.heightForWidth(width));
            label.grab(QRect(0, 0, width, 400));
        }
        benchmark::DoNotOptimize(label.height());
    }
    state.SetLabel(std::string(kind_names[kind]) + " " + std::to_string(state.range(1)) + " KB");
}
BENCHMARK(BM_WrappingLabel)->ArgsProduct({benchmark::CreateDenseRange(0, kinds - 1, 1), {1, 10, 60}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    run_benchmarks_and_exit(argc, argv);
}
