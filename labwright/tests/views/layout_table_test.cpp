// The window at the sizes it is given, over the home screen in its three modes, with each
// overlay open and on every pane: it keeps exactly the size asked for, no word-wrapped label
// is shorter than its text needs, and a one-line text that does not fit is cut with "…" or
// carries its whole text in a tooltip. With LW_SCREENSHOT_DIR set, every row is saved there
// in both themes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/theme.hpp"
#include "fixtures.hpp"
#include "scripted_service.hpp"
#include "views/kit.hpp"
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

void settle(Window* w) {
    for (int i = 0; i < 3; ++i) {
        w->render_now();
        QApplication::processEvents();
    }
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return wb->workspace.has_value() && wb->runs_list.size() == 3; }, 5000));
    settle(w);
    ASSERT_EQ(w->size(), asked) << "after connecting";

    // A scene arrives: the paired simulation with three arms.
    dispatch_click(*wb, *w, std::string("home-history-") + paired_id);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return wb->scene_a.arms.size() == 3 && wb->scene_a.prepared_summary.has_value();
    }, 5000));
    settle(w);
    ASSERT_EQ(w->size(), asked) << "after a scene arrived";

    // A long label and a live job.
    wb->status_line = "The canonical gate of the reviewed change finished and its evidence was verified; the paired "
                      "simulation can now be prepared for the candidate with the rather long control name";
    const Instant now = SteadyClock::now();
    watch_live_job(wb->live_watch, live_id, "running", "owned", now);
    for (std::uint64_t i = 1; i <= 6; ++i)
        push_live_event(wb->live_watch, live_id, i, i == 1 ? "running" : "collecting a rather long progress sample",
                        1.7e9 + static_cast<double>(i), 1.7e9 + 10.0, now);
    wb->current_job_id = live_id;
    settle(w);
    ASSERT_EQ(w->size(), asked) << "after a live job arrived";

    if (c.row.mode == Mode::Compare) {
        ASSERT_TRUE(w->handle_keystroke("3"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb->scene_b.run_job_id.has_value(); }, 5000));
    } else if (c.row.mode == Mode::Live) {
        ASSERT_TRUE(w->handle_keystroke("2"));
        ASSERT_EQ(wb->view_mode, Mode::Live);
    }
    if (c.row.overlay == Overlay::Palette) w->handle_keystroke("ctrl-k");
    if (c.row.overlay == Overlay::RunsSheet) w->handle_keystroke("g");
    wb->pane = c.row.pane;
    settle(w);

    if (c.row.mode == Mode::Compare && c.row.pane == Pane::Home) {
        // A and B share the stage row evenly, whatever their titles' lengths.
        const QWidget* a = w->findChild<QWidget*>(QStringLiteral("scene-panel-section"));
        const QWidget* b = w->findChild<QWidget*>(QStringLiteral("scene-panel-b-section"));
        ASSERT_TRUE(a && b && a->isVisible() && b->isVisible());
        EXPECT_LE(std::abs(a->width() - b->width()), 1) << a->width() << " against " << b->width();
    }

    const char* dir = std::getenv("LW_SCREENSHOT_DIR");
    for (bool light : {false, true}) {
        if (light_theme() != light) toggle_theme();
        settle(w);
        EXPECT_EQ(w->size(), asked) << (light ? "light" : "dark");
        for (const std::string& fault : label_faults(w)) ADD_FAILURE() << (light ? "light: " : "dark: ") << fault;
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
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)})
        for (const Row& row : rows) out.push_back(Case{row, size.width(), size.height()});
    return out;
}

INSTANTIATE_TEST_SUITE_P(HomeAndPanes, LayoutTable, testing::ValuesIn(cases()), [](const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.row.name;
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name + "_" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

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
    pill->apply("REPLAY PAUSED", kit::PillTone::Accent);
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
