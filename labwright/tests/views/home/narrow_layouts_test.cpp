// What the home screen's layout promises in a narrow window: Compare's two titles read whole
// from 1,024 px and keep their side and seed at 800 px; the runs sheet's columns give way
// before its Age column goes behind a sideways scroll bar; the empty sheet's text sits 1 rem in.
// With LW_SCREENSHOT_DIR set, each state is saved there as a PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QScrollArea>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "theme_restore.hpp"
#include "core/theme.hpp"
#include "scene_fixture.hpp"
#include "views/home/runs_sheet.hpp"
#include "views/home/scene_inspector.hpp"
#include "views/kit/chip_button.hpp"
#include "views/kit/kit.hpp"
#include "views/script_values.hpp"
#include "views/window.hpp"

namespace lw {
namespace {

struct Size {
    int width, height;
};
constexpr Size sizes[] = {{800, 600}, {1024, 768}, {1280, 800}};

class NarrowLayouts : public testing::Test {
protected:
    test::ThemeRestore theme;
    std::shared_ptr<Workbench> wb = build_workbench(false, [](std::string_view) { return std::optional<std::string>(); });
    Window* w = nullptr;

    void SetUp() override { install_window_services(); }
    void TearDown() override {
        for (Window* open : Window::open_windows()) open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void open(Size size) {
        if (!w) w = new Window(wb);
        w->resize(size.width, size.height);
        w->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            w->render_now();
            QApplication::processEvents();
        }
    }
    template <class W = QWidget>
    W* shown(const char* id) {
        for (W* c : w->findChildren<W*>(QString::fromLatin1(id)))
            if (c->isVisibleTo(w)) return c;
        return nullptr;
    }
    void save(const std::string& name) {
        const char* dir = std::getenv("LW_SCREENSHOT_DIR");
        if (!dir) return;
        for (bool light : {false, true}) {
            test::use_light_theme(light);
            settle();
            EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + QString::fromStdString("/" + name + (light ? "-light" : "-dark") + ".png")));
        }
        test::use_light_theme(false);
        settle();
    }
};

// Compare with the healthy arm of seed 7 on side A and the failing baseline of seed 11 on B (a
// run has each role twice, which only the seed tells apart), B's pose off the map.
void compare(Workbench& wb) {
    test::connect(wb);
    const Instant now = SteadyClock::now();
    test::ready_with_frame(wb, now, test::frame_with(test::pose_at(0.4, -0.2, "map", 0.6), std::nullopt), 24.0);
    std::vector<SceneArm> arms{{"healthy_known_good", 7}, {"frozen_failing_baseline", 7},
                               {"healthy_known_good", 11}, {"frozen_failing_baseline", 11}};
    set_scene_selection(wb.scenes.scene_a, wb.scenes.scene_a.run_job_id, wb.scenes.scene_a.run_label, arms, now);
    wb.scenes.scene_a.prepared_summary = test::ready_summary(24.0);
    wb.scenes.scene_a.status = {ScenePhase::Ready, "ready"};
    wb.scenes.scene_a.current_frame = test::frame_with(test::pose_at(0.4, -0.2, "map", 0.6), std::nullopt);
    wb.scenes.view_mode = Mode::Compare;
    set_scene_selection_at_arm(wb.scenes.scene_b, wb.scenes.scene_a.run_job_id, wb.scenes.scene_a.run_label, arms, 3, now);
    wb.scenes.scene_b.prepared_summary = test::ready_summary(20.0, "sc2");
    wb.scenes.scene_b.status = {ScenePhase::Ready, "ready"};
    wb.scenes.scene_b.current_frame = test::frame_with(test::pose_at(0.1, 0.3, "odom", -0.3), std::nullopt, "sc2");
}

// Each title's whole width against the width it has: whole at 1,024 and 1,280 px; at 800 px
// cut in its role, its side and seed whole.
TEST_F(NarrowLayouts, CompareTitlesReadWholeFrom1024AndKeepSideAndSeedAt800) {
    compare(*wb);
    struct Title {
        const char* id;
        const char* whole;
        const char* side;
        const char* seed;
    };
    const Title titles[] = {
        {"scene-panel-title", "A · Healthy known-good · seed 7", "A · ", " · seed 7"},
        {"scene-panel-b-title", "B · Frozen failing baseline · seed 11", "B · ", " · seed 11"},
    };
    for (const Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width));
        open(size);
        for (const Title& t : titles) {
            SCOPED_TRACE(t.id);
            auto* title = shown<kit::TextLabel>(t.id);
            ASSERT_NE(title, nullptr);
            ASSERT_EQ(title->text().toStdString(), t.whole);
            const int needed = title->sizeHint().width();
            const std::string shown_text = title->shown_text().toStdString();
            if (size.width >= 1024) {
                EXPECT_GE(title->contentsRect().width(), needed) << "needs " << needed << " px";
                EXPECT_EQ(shown_text, t.whole);
            } else {
                EXPECT_TRUE(shown_text.starts_with(t.side)) << shown_text;
                EXPECT_TRUE(shown_text.ends_with(t.seed)) << shown_text;
                EXPECT_LE(title->fontMetrics().horizontalAdvance(title->shown_text()), title->contentsRect().width());
                if (shown_text != t.whole) {
                    EXPECT_NE(shown_text.find("…"), std::string::npos) << shown_text;
                    EXPECT_EQ(title->toolTip().toStdString(), t.whole);
                }
            }
        }
        save("compare-" + std::to_string(size.width));
    }
}

// Compare's ARMS chips for arms named in each script: cut in a narrow sidebar between whole words,
// each keeps its side, its number whole and its seed, which tells two arms of one name apart.
TEST_F(NarrowLayouts, ArmsChipsKeepTheirSideNumberAndSeedInEveryScript) {
    for (const test::script_values::Script& script : test::script_values::scripts()) {
        SCOPED_TRACE(script.name);
        compare(*wb);
        const std::vector<SceneArm> arms{{script.value, 7}, {"healthy_known_good", 7}, {script.value, 11}};
        const Instant now = SteadyClock::now();
        set_scene_selection(wb->scenes.scene_a, wb->scenes.scene_a.run_job_id, wb->scenes.scene_a.run_label, arms, now);
        set_scene_selection_at_arm(wb->scenes.scene_b, wb->scenes.scene_a.run_job_id, wb->scenes.scene_a.run_label, arms, 2, now);
        for (const Size size : {sizes[0], sizes[2]}) {
            SCOPED_TRACE(size.width);
            open(size);
            int cut = 0;
            for (const char* id : {"scene-arm-0", "scene-arm-2"}) {
                auto* chip = shown<kit::Chip>(id);
                ASSERT_NE(chip, nullptr) << id;
                const QString text = chip->shown_text();
                SCOPED_TRACE(text.toStdString());
                cut += text != chip->text();
                EXPECT_TRUE(text.startsWith(id == std::string("scene-arm-0") ? QStringLiteral("A · ") : QStringLiteral("B · ")));
                EXPECT_TRUE(text.endsWith(id == std::string("scene-arm-0") ? QStringLiteral(" · 7") : QStringLiteral(" · 11")));
                EXPECT_TRUE(text.contains(QStringLiteral("123")) || !text.contains(QStringLiteral("12")));
                EXPECT_LE(chip->fontMetrics().horizontalAdvance(text), chip->width() - 16);
            }
            if (size.width == 800) {
                EXPECT_GT(cut, 0) << "no chip was cut at 800 px";
            }
            save(std::string("arms-") + script.name + "-" + std::to_string(size.width));
        }
    }
}

// Whether the "…" at `dots` in `shown` is painted past the glyphs of the head from `head` to it,
// in the head's own direction (left of a right-to-left head), the head's glyphs painted.
::testing::AssertionResult ellipsis_past_head(const QString& shown, qsizetype head, qsizetype dots, const QFont& font, bool right_to_left) {
    QTextLayout layout(shown, font);
    test::script_values::lay_out_row(layout);
    QRectF kept, ellipsis;
    for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(head), static_cast<int>(dots - head))) kept |= run.boundingRect();
    for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(dots), 1)) ellipsis |= run.boundingRect();
    if (kept.width() <= 0) return ::testing::AssertionFailure() << "no glyph of the head before \"…\" in \"" << shown.toStdString() << "\"";
    const bool at_end = right_to_left ? ellipsis.center().x() < kept.left() + 1 : ellipsis.center().x() > kept.right() - 1;
    if (at_end) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"…\" at the head's start in \"" << shown.toStdString() << "\"";
}

// Where "…" is painted in `shown` against the glyphs of `name`'s head that stand before it: past
// them in the name's own direction (left of a right-to-left name).
::testing::AssertionResult ellipsis_at_names_end(const QString& shown, const QString& name, const QFont& font, bool right_to_left) {
    // The name stands after the last " · " before its head; a "…" before it cuts the run's label.
    const qsizetype head = shown.indexOf(name.first(1));
    const qsizetype dots = head < 0 ? shown.indexOf(QStringLiteral("…")) : shown.indexOf(QStringLiteral("…"), head);
    if (dots < 0) return ::testing::AssertionSuccess();
    if (head < 0) return ::testing::AssertionFailure() << "nothing of the name in \"" << shown.toStdString() << "\"";
    return ellipsis_past_head(shown, head, dots, font, right_to_left);
}

// Arms named by numbers (two timestamps) and in right-to-left scripts, in Replay and Compare at
// 800 and 1024 px: a cut ARMS chip or title keeps its side, its seed and the head of the name
// (a number's leading digits), the "…" at the name's own end, painted left of a right-to-left one.
TEST_F(NarrowLayouts, ArmNamesOfNumbersAndRightToLeftKeepTheirHeadSideAndSeed) {
    struct Names {
        const char* what;
        std::string a, b;
        bool right_to_left;
    };
    const Names names[] = {
        {"numbers", "20240611093000", "20240611093100", false},
        {"Hebrew", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd 123 robot_arm", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd 123 robot_arm", true},
        {"Arabic", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0630\u0631\u0627\u0639",
         "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0630\u0631\u0627\u0639", true},
    };
    for (const Names& n : names) {
        SCOPED_TRACE(n.what);
        for (const bool compare_mode : {false, true}) {
            SCOPED_TRACE(compare_mode ? "Compare" : "Replay");
            compare(*wb);
            const std::vector<SceneArm> arms{{n.a, 1}, {n.b, 2}, {"healthy_known_good", 7}};
            const Instant now = SteadyClock::now();
            set_scene_selection(wb->scenes.scene_a, wb->scenes.scene_a.run_job_id, wb->scenes.scene_a.run_label, arms, now);
            set_scene_selection_at_arm(wb->scenes.scene_b, wb->scenes.scene_a.run_job_id, wb->scenes.scene_a.run_label, arms, 1, now);
            wb->scenes.view_mode = compare_mode ? Mode::Compare : Mode::Replay;
            for (const Size size : {sizes[0], sizes[1]}) {
                SCOPED_TRACE(size.width);
                open(size);
                const QString name_a = QString::fromStdString(n.a);
                struct Place {
                    const char* id;
                    const char* side;
                    const char* seed;
                };
                std::vector<Place> places{{"scene-arm-0", compare_mode ? "A · " : "", " · 1"}};
                if (compare_mode) places.push_back({"scene-arm-1", "B · ", " · 2"});
                places.push_back({"scene-panel-title", compare_mode ? "A · " : "", " · seed 1"});
                if (compare_mode) places.push_back({"scene-panel-b-title", "B · ", " · seed 2"});
                for (const Place& place : places) {
                    SCOPED_TRACE(place.id);
                    QString text;
                    QFont font;
                    if (auto* chip = shown<kit::Chip>(place.id)) {
                        text = chip->shown_text();
                        font = chip->font();
                        EXPECT_LE(chip->fontMetrics().horizontalAdvance(text), chip->width() - 16);
                    } else if (auto* title = shown<kit::TextLabel>(place.id)) {
                        text = title->shown_text();
                        font = title->font();
                        EXPECT_LE(title->fontMetrics().horizontalAdvance(text), title->contentsRect().width());
                    } else {
                        ADD_FAILURE() << "no " << place.id;
                        continue;
                    }
                    SCOPED_TRACE(text.toStdString());
                    EXPECT_TRUE(text.startsWith(QString::fromUtf8(place.side)) || text.contains(QString::fromUtf8(place.side)));
                    EXPECT_TRUE(text.endsWith(QString::fromUtf8(place.seed)));
                    EXPECT_TRUE(text.contains(name_a.first(1))) << "the name is gone";
                    EXPECT_TRUE(ellipsis_at_names_end(text, name_a, font, n.right_to_left));
                }
                save(std::string("arm-names-") + n.what + (compare_mode ? "-compare-" : "-replay-") + std::to_string(size.width));
            }
        }
    }
}

// A run labelled `label`, in Replay or Compare, side A on arm `arm` and side B on the next; the
// robot of the odd arms is off the map, so their headers carry "! NO MAP POSE".
void named_run(Workbench& wb, bool compare, const Shown& label, const std::vector<SceneArm>& arms, std::size_t arm) {
    test::connect(wb);
    const Instant now = SteadyClock::now();
    const std::string job = "5e1f0a2b9c7d4e3f8a6b1c2d3e4f5a6b";
    for (SceneState* s : {&wb.scenes.scene_a, &wb.scenes.scene_b}) {
        const bool b = s == &wb.scenes.scene_b;
        const std::size_t shown_arm = b ? (arm + 1) % arms.size() : arm;
        set_scene_selection_at_arm(*s, job, label, arms, shown_arm, now);
        s->prepared_summary = test::ready_summary(24.0, b ? "sc2" : "sc1");
        s->status = {ScenePhase::Ready, "ready"};
        const char* frame_id = shown_arm % 2 == 1 ? "odom" : "map";
        s->current_frame = test::frame_with(test::pose_at(0.4, -0.2, frame_id, 0.6), std::nullopt, b ? "sc2" : "sc1");
    }
    wb.scenes.view_mode = compare ? Mode::Compare : Mode::Replay;
}

const std::vector<SceneArm> four_arms{{"healthy_known_good", 7}, {"frozen_failing_baseline", 7},
                                      {"healthy_known_good", 11}, {"frozen_failing_baseline", 11}};

// A run whose label names its job in full, in Replay or Compare, on arm `arm` of its four; the
// frozen arms' robot is off the map, so their headers carry "! NO MAP POSE" and the healthy
// ones do not.
void long_run(Workbench& wb, bool compare, std::size_t arm) {
    named_run(wb, compare, "Paired simulation · " + display_value("5e1f0a2b9c7d4e3f8a6b1c2d3e4f5a6b"), four_arms, arm);
}

// At every width the titles keep their role's first word whole, and their side (Compare) or run
// (Replay) start and their seed; what gives way goes in order: the view badges, then the run's
// id, then the role inside. Stepping the arms changes no column's width.
TEST_F(NarrowLayouts, TitlesKeepTheirRoleAtEveryWidthAndTheColumnsHoldAsTheArmsStep) {
    const char* roles[] = {"Healthy known-good", "Frozen failing baseline", "Healthy known-good", "Frozen failing baseline"};
    const char* first_words[] = {"Healthy", "Frozen", "Healthy", "Frozen"};
    const char* seeds[] = {" · seed 7", " · seed 7", " · seed 11", " · seed 11"};
    const QString run = QStringLiteral("Paired simulation · 5e1f0a2b9c7d4e3f8a6b1c2d3e4f5a6b");
    for (const bool compare_mode : {false, true}) {
        SCOPED_TRACE(compare_mode ? "Compare" : "Replay");
        for (const int width : {800, 960, 1024, 1100, 1280, 4096}) {
            SCOPED_TRACE(width);
            int sidebar = -1, panel_width = -1, side_column = -1;
            for (std::size_t arm = 0; arm < 4; ++arm) {
                SCOPED_TRACE(arm);
                long_run(*wb, compare_mode, arm);
                open({width, 768});
                auto* title = shown<kit::TextLabel>("scene-panel-title");
                ASSERT_NE(title, nullptr);
                const QString text = title->shown_text();
                const std::string shown_text = text.toStdString();
                EXPECT_LE(title->fontMetrics().horizontalAdvance(text), title->contentsRect().width());
                EXPECT_TRUE(shown_text.ends_with(seeds[arm])) << shown_text;
                const QString role = QString::fromUtf8(roles[arm]);
                const QString word = QString::fromUtf8(first_words[arm]);
                const qsizetype at = text.indexOf(word);
                EXPECT_GE(at, 0) << "the role's first word is lost: " << shown_text;
                if (compare_mode) {
                    EXPECT_TRUE(shown_text.starts_with("A · ")) << shown_text;
                } else {
                    EXPECT_TRUE(text.startsWith(QStringLiteral("Paired simulation"))) << shown_text;
                    // The run's id gives way before the role is cut, the view badges before both.
                    if (!text.contains(role)) {
                        EXPECT_FALSE(text.contains(run)) << shown_text;
                    }
                    if (text != title->text()) {
                        EXPECT_FALSE(shown<QWidget>("scene-panel-view-pill")) << "a badge kept its room: " << shown_text;
                        EXPECT_FALSE(shown<QWidget>("scene-panel-later-pill")) << shown_text;
                    }
                }
                if (width >= 1280) {
                    EXPECT_EQ(text, title->text());
                }
                auto* scroll = shown("home-sidebar-scroll");
                ASSERT_NE(scroll, nullptr);
                QWidget* side = compare_mode ? shown("scene-differences") : shown("scene-inspector");
                const int side_width = side ? side->width() : 0;
                if (sidebar < 0) {
                    sidebar = scroll->width();
                    panel_width = shown("scene-panel")->width();
                    side_column = side_width;
                }
                EXPECT_EQ(scroll->width(), sidebar) << "the sidebar moved as the arms stepped";
                EXPECT_EQ(side_width, side_column) << "the right column moved as the arms stepped";
                EXPECT_EQ(shown("scene-panel")->width(), panel_width) << "the stage moved as the arms stepped";
                if (arm == 1) save(std::string(compare_mode ? "compare" : "replay") + "-long-run-" + std::to_string(width));
            }
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = nullptr;
        wb = build_workbench(false, [](std::string_view) { return std::optional<std::string>(); });
    }
}

// A title's pieces between its " · " gaps, isolate marks left out.
QStringList title_pieces(const QString& title) {
    QString bare = title;
    bare.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    return bare.split(QStringLiteral(" · "));
}

// Every title the scene panels make (Replay's, and Compare's A and B, on each arm) for runs and
// arms named in long words, CJK, right-to-left scripts and numbers, at 800, 1,024 and 1,280 px:
// each piece is whole or its own head and "…", never "…" alone; the seed and side stay whole; in
// Replay the run's id keeps at least its first four characters; each "…" is painted past the
// head it ends, in that value's direction; and the standing run reads whole at 1,280 px.
TEST_F(NarrowLayouts, EveryTitleKeepsAHeadOfEachValueItNames) {
    struct Run {
        const char* what;
        std::string operation, id;
    };
    const Run runs[] = {
        {"standing", "Paired simulation", "5e1f0a2b"},
        {"long", "Paired simulation of the whole warehouse fleet overnight", "5e1f0a2b"},
        {"CJK", "\u30ed\u30dc\u30c3\u30c8 \u6a5f\u68b0 \u30b7\u30df\u30e5\u30ec\u30fc\u30b7\u30e7\u30f3", "5e1f0a2b"},
        {"Hebrew", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05e1\u05d9\u05de\u05d5\u05dc\u05e6\u05d9\u05d4", "5e1f0a2b"},
        {"number", "20240611093000", "20240611"},
        // An id written as a quantity, which no cut goes inside: it stays whole.
        {"quantity id", "Paired simulation", "1234e567"},
    };
    struct Arms {
        const char* what;
        std::vector<SceneArm> arms;
    };
    const std::string hebrew = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd 123 robot_arm";
    const std::string arabic = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0630\u0631\u0627\u0639";
    const Arms arm_sets[] = {
        {"standing", four_arms},
        {"long", {{"frozen_failing_baseline_after_the_long_overnight_warehouse_soak_test", 7}, {"healthy_known_good", 11}}},
        {"CJK", {{"\u30ed\u30dc\u30c3\u30c8 \u6a5f\u68b0 robot_arm 123", 7}, {"healthy_known_good", 11}}},
        {"right-to-left", {{hebrew, 1}, {arabic, 2}}},
        {"numbers", {{"20240611093000", 1}, {"20240611093100", 2}}},
    };
    int ids_cut = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const Shown label = display_value(run.operation) + " · " + display_value(run.id);
        for (const Arms& set : arm_sets) {
            SCOPED_TRACE(set.what);
            for (const bool compare_mode : {false, true}) {
                SCOPED_TRACE(compare_mode ? "Compare" : "Replay");
                for (const Size size : sizes) {
                    SCOPED_TRACE(size.width);
                    for (std::size_t arm = 0; arm < set.arms.size(); ++arm) {
                        SCOPED_TRACE(arm);
                        named_run(*wb, compare_mode, label, set.arms, arm);
                        open(size);
                        for (const char* id : {"scene-panel-title", "scene-panel-b-title"}) {
                            auto* title = shown<kit::TextLabel>(id);
                            if (!title) {
                                EXPECT_TRUE(!compare_mode && id == std::string("scene-panel-b-title")) << "no " << id;
                                continue;
                            }
                            const QString text = title->shown_text();
                            SCOPED_TRACE(text.toStdString());
                            EXPECT_LE(title->fontMetrics().horizontalAdvance(text), title->contentsRect().width());
                            const QStringList pieces = title_pieces(text);
                            const QStringList wholes = title_pieces(title->text());
                            ASSERT_EQ(pieces.size(), compare_mode ? 3 : 4) << "a piece of the title is gone";
                            ASSERT_EQ(wholes.size(), pieces.size());
                            EXPECT_EQ(pieces.back(), wholes.back()) << "the seed is cut";
                            if (compare_mode) {
                                EXPECT_EQ(pieces.front(), wholes.front()) << "the side is cut";
                            }
                            if (size.width == 1280 && run.what == std::string("standing") && set.what == std::string("standing")) {
                                EXPECT_EQ(text, title->text());
                            }
                            qsizetype at = 0;
                            for (qsizetype p = 0; p < pieces.size(); ++p) {
                                const QString& piece = pieces[p];
                                const QString& whole = wholes[p];
                                SCOPED_TRACE(whole.toStdString());
                                // Where the piece starts in the shown text, isolate marks and all.
                                while (at < text.size() && text[at].unicode() >= 0x2066 && text[at].unicode() <= 0x2069) ++at;
                                const qsizetype end = text.indexOf(QStringLiteral(" · "), at) < 0 ? text.size() : text.indexOf(QStringLiteral(" · "), at);
                                if (piece != whole) {
                                    ASSERT_TRUE(piece.endsWith(QStringLiteral("…"))) << "cut without \"…\"";
                                    const QString kept = piece.chopped(1);
                                    EXPECT_FALSE(kept.trimmed().isEmpty()) << "a lone \"…\"";
                                    EXPECT_TRUE(whole.startsWith(kept)) << "\"" << kept.toStdString() << "\" is not its head";
                                    const qsizetype dots = text.indexOf(QStringLiteral("…"), at);
                                    ASSERT_TRUE(dots >= 0 && dots < end);
                                    EXPECT_TRUE(ellipsis_past_head(text, at, dots, title->font(), whole.isRightToLeft()));
                                }
                                if (!compare_mode && p == 1) {
                                    EXPECT_TRUE(piece.startsWith(whole.first(std::min<qsizetype>(4, whole.size())))) << "the id lost its head";
                                    ids_cut += piece != whole;
                                }
                                at = end + 3;
                            }
                        }
                        if (arm == 0 && size.width == 800)
                            save(std::string("titles-") + run.what + "-" + set.what + (compare_mode ? "-compare" : "-replay"));
                    }
                }
            }
        }
    }
    EXPECT_GT(ids_cut, 0) << "no title cut the run's id";
}

// At 800 px the inspector's ordinary texts break only between words: each word (a number with
// its unit counted as one) fits its column whole, the labels giving way with "…" instead.
TEST_F(NarrowLayouts, InspectorTextsAt800BreakNoWordThatFits) {
    test::connect(*wb);
    const Instant now = SteadyClock::now();
    test::ready_with_frame(*wb, now, test::frame_with(test::pose_at(0.4, -0.2, "odom", 0.6), std::nullopt), 24.0);
    wb->scenes.view_mode = Mode::Replay;
    open({800, 600});
    QWidget* inspector = shown("scene-inspector");
    ASSERT_NE(inspector, nullptr);
    int wrapping = 0;
    for (kit::TextLabel* label : inspector->findChildren<kit::TextLabel*>()) {
        if (!label->isVisibleTo(w) || !label->wordWrap() || label->text().isEmpty()) continue;
        ++wrapping;
        SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
        QString words = label->text();
        // A number and its unit are one word ("T+0.50 s").
        words.replace(QRegularExpression(QStringLiteral("(\\d) (\\p{L}{1,3})\\b")), QStringLiteral("\\1\u00a0\\2"));
        for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->contentsRect().width()) << word.toStdString();
    }
    EXPECT_GE(wrapping, 3);
    save("inspector-800");
}

// The inspector's fact labels keep their 96 px wherever the inspector has its whole width, so
// every value starts at one x; in a narrowed inspector (800 px) a label gives way, down to 48
// px (40 px where only that lets it), as far as its value needs to read whole on its line
// ("from T+0.40 s" one row).
TEST_F(NarrowLayouts, InspectorFactLabelsKeep96PxWhereTheColumnHasRoom) {
    test::connect(*wb);
    const Instant now = SteadyClock::now();
    test::ready_with_frame(*wb, now, test::frame_with(test::pose_at(0.4, -0.2, "odom", 0.6), std::nullopt), 24.0);
    wb->scenes.view_mode = Mode::Replay;
    for (const int width : {800, 1024, 1600}) {
        SCOPED_TRACE(width);
        open({width, width == 1600 ? 1000 : 700});
        QWidget* inspector = shown("scene-inspector");
        ASSERT_NE(inspector, nullptr);
        // The inspector gives way to the stage at 800 and 1024 px in Replay, not at 1600.
        const bool narrowed = inspector->width() < views::inspector_width;
        EXPECT_EQ(narrowed, width < 1600);
        std::set<int> value_lefts;
        int rows = 0;
        for (views::InspectorFactRowWidget* row : inspector->findChildren<views::InspectorFactRowWidget*>()) {
            if (!row->isVisibleTo(w)) continue;
            ++rows;
            SCOPED_TRACE(row->label()->text().toStdString() + " " + row->value()->text().toStdString());
            value_lefts.insert(row->value()->mapTo(w, QPoint(0, 0)).x());
            EXPECT_GE(row->label()->width(), 40);
            EXPECT_LE(row->label()->width(), 96);
            if (!narrowed) {
                EXPECT_EQ(row->label()->width(), 96);
                continue;
            }
            // A value that fits beside the least label (40 px where only that lets it) reads on
            // one line, the label giving way only as far as it needs; a longer one leaves the
            // label whole.
            const QFontMetrics metrics(row->value()->font());
            const int whole = metrics.horizontalAdvance(row->value()->text());
            if (row->label()->width() < 48) {
                EXPECT_LE(row->value()->height(), metrics.lineSpacing() + 2) << "the label gave way for nothing";
            }
            if (whole <= row->width() - 40 - kit::rem_px / 2 - 2) {
                EXPECT_LE(row->value()->height(), metrics.lineSpacing() + 2) << "the value takes two rows";
                if (row->label()->width() < 96) {
                    EXPECT_NEAR(row->label()->width(), row->width() - kit::rem_px / 2 - whole, 4);
                }
            } else if (whole > row->width() - 40 - kit::rem_px / 2) {
                // Unless the value's longest word asks for the room.
                const int beside_word = row->width() - kit::rem_px / 2 - row->value()->minimumSizeHint().width();
                EXPECT_EQ(row->label()->width(), std::clamp(beside_word, 48, 96));
            }
        }
        EXPECT_GE(rows, 4);
        if (!narrowed) {
            EXPECT_EQ(value_lefts.size(), 1u) << "the values start at more than one x";
        }
        if (width == 800) {
            EXPECT_GT(value_lefts.size(), 1u) << "no label gave way at 800 px";
        }
        save("inspector-facts-" + std::to_string(width));
    }
}

// At 800 px with topics of 46 characters that a scene did not record, and a recording whose
// numbers run far past sane ranges (1e300 s, a pose 1e308 m out): the sidebar and the inspector
// keep their columns, every text inside them whole or cut with "…".
TEST_F(NarrowLayouts, LongTopicsAndHugeNumbersStayInsideTheirColumnsAt800) {
    test::connect(*wb);
    const Instant now = SteadyClock::now();
    test::ready_with_frame(*wb, now, test::frame_with(test::pose_at(1e308, -1e308, "map", 0.6), std::nullopt), 1e300);
    SceneSummary& summary = *wb->scenes.scene_a.prepared_summary;
    summary.not_recorded = {"/velodyne_points_filtered", "/sensors/lidar/front_left/points_filtered_downsampled"};
    SceneTopic topic;
    topic.topic = "/sensors/lidar/front_left/points_filtered_downsampled";
    topic.count = 30;
    topic.bins = std::vector<std::uint64_t>{3, 5};
    summary.topics.push_back(topic);
    wb->scenes.scene_a.playback_cursor = 1e300;
    wb->scenes.view_mode = Mode::Replay;
    for (const Size size : {Size{800, 600}, Size{1024, 768}}) {
        SCOPED_TRACE(size.width);
        open(size);
        for (const char* column : {"home-sidebar-scroll", "scene-inspector", "scene-timeline-left"}) {
            SCOPED_TRACE(column);
            QWidget* box = shown(column);
            ASSERT_NE(box, nullptr);
            const QRect room(box->mapTo(w, QPoint(0, 0)), box->size());
            if (auto* area = box->findChild<QScrollArea*>()) {
                EXPECT_LE(area->widget()->width(), area->viewport()->width()) << "the column's content is wider than the column";
            }
            for (kit::TextLabel* label : box->findChildren<kit::TextLabel*>()) {
                if (!label->isVisibleTo(w) || label->text().isEmpty()) continue;
                SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().left(60).toStdString());
                const QRect placed(label->mapTo(w, QPoint(0, 0)), label->size());
                EXPECT_GE(placed.left(), room.left());
                EXPECT_LE(placed.right(), room.right());
                const bool wider = label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width();
                EXPECT_TRUE(!wider || label->wordWrap() || label->property("elide").toBool()) << "cut by the column's edge";
                if (label->property("elide").toBool() && wider) {
                    EXPECT_TRUE(label->shown_text().endsWith(QStringLiteral("…"))) << label->shown_text().toStdString();
                }
            }
        }
        save("long-topics-" + std::to_string(size.width));
    }
}

// At 800×600 in Compare, with topic names full of hidden characters (each shown as its marker),
// every wrapped text of the differences keeps each marker on one line, whole or cut with "…",
// no line wider than its cell, and "30 msgs" parted only at its space.
TEST_F(NarrowLayouts, CompareDifferencesKeepMarkersWholeAt800) {
    compare(*wb);
    // The robot's frames are the recording's own names.
    wb->scenes.scene_a.current_frame =
        test::frame_with(test::pose_at(0.4, -0.2, "mapI[\u2066LRI\u2069]", 0.6), std::nullopt);
    wb->scenes.scene_b.current_frame =
        test::frame_with(test::pose_at(0.1, 0.3, "\u202e\u202e\u200b\u2066odom\x1b[31m", -0.3), std::nullopt, "sc2");
    open({800, 600});
    QWidget* box = shown("scene-differences");
    ASSERT_NE(box, nullptr);
    int markers = 0;
    bool counted = false;
    for (kit::TextLabel* label : box->findChildren<kit::TextLabel*>()) {
        if (!label->isVisibleTo(w) || !label->wordWrap() || label->text().isEmpty()) continue;
        SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
        const int width = label->contentsRect().width();
        const QStringList lines = label->wrapped_lines(width);
        for (const QString& line : lines) {
            EXPECT_EQ(line.count(QChar(0x27e8)), line.count(QChar(0x27e9))) << "a marker split: " << line.toStdString();
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line.trimmed()), width) << line.toStdString();
        }
        if (label->text().contains(QChar(0x27e8))) ++markers;
        if (label->text() == QStringLiteral("30 msgs")) {
            // Together where the cell holds them; in a narrower cell parted at their space.
            counted = true;
            const bool fits = label->fontMetrics().horizontalAdvance(label->text()) <= width;
            EXPECT_EQ(lines.size(), fits ? 1 : 2) << lines.join(QStringLiteral(" / ")).toStdString() << " in " << width << " px";
            if (!fits && lines.size() == 2) {
                EXPECT_EQ(lines.back(), QStringLiteral("msgs"));
            }
        }
    }
    EXPECT_GE(markers, 2) << "both robot frames hold markers";
    EXPECT_TRUE(counted);
    save("compare-markers-800");
}

// The runs sheet is 32 px narrower than the window below 892 px; its columns give way before
// a sideways scroll bar comes, so Age reads whole at 800 px, with 6 rows and with 20 (which
// scroll down, their scroll bar beside them).
TEST_F(NarrowLayouts, RunsSheetKeepsAgeInViewAt800) {
    test::connect(*wb);
    const double now = home::unix_now_seconds();
    const char* operations[] = {"paired_simulation", "canonical_gate", "slice_preflight", "focused_check"};
    const JobState states[] = {JobState::Interrupted, JobState::Succeeded, JobState::Collecting, JobState::Failed};
    for (const std::size_t count : {std::size_t{6}, std::size_t{20}}) {
        wb->runs.list.clear();
        for (std::size_t i = 0; i < count; ++i) {
            JobSummary job;
            job.id = "0123456789abcdef" + std::to_string(i);
            job.operation = operations[i % 4];
            job.state = states[i % 4];
            job.created_at = i == 0 ? 0.0 : now - static_cast<double>(i) * 3000.0;
            wb->runs.list.push_back(job);
        }
        for (const Size size : sizes) {
            SCOPED_TRACE(std::to_string(count) + " rows at " + std::to_string(size.width));
            open(size);
            wb->panes.overlay = HomeOverlay::RunsSheet;
            settle();
            auto* sheet = w->findChild<RunsSheetSection*>(QStringLiteral("runs-sheet"));
            ASSERT_TRUE(sheet && sheet->isVisible());
            const QWidget* panel = sheet->panel();
            EXPECT_EQ(panel->width(), std::min(860, size.width - 32));
            QListView* list = sheet->list();
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "the columns scroll sideways";
            EXPECT_EQ(list->verticalScrollBar()->isVisible(), count > 12);
            // Every cell's text reads whole in its column.
            const QFont cell_font = [&] {
                QFont f = list->font();
                f.setPixelSize(kit::normal_px);
                return f;
            }();
            const QFontMetrics metrics(cell_font);
            const RunsColumnWidths& widths = sheet->column_widths();
            int end = 16 + 8 * static_cast<int>(widths.size() - 1);
            for (std::size_t c = 0; c < widths.size(); ++c) {
                end += widths[c];
                for (int r = 0; r < sheet->model()->rowCount(); ++r) {
                    const QString text = sheet->model()->index(r).data(RunsListModel::cell_text_role + static_cast<int>(c)).toString();
                    EXPECT_GE(widths[c], metrics.horizontalAdvance(text)) << "column " << c << ": " << text.toStdString();
                }
            }
            EXPECT_LE(end, list->viewport()->width()) << "Age ends past the rows' right edge";
            if (size.width >= 1024 && count <= 12) {
                for (std::size_t c = 0; c < widths.size(); ++c) EXPECT_EQ(widths[c], home::runs_columns[c].width_px) << c;
            }
            if (count == 20) save("runs-sheet-" + std::to_string(size.width));
            wb->panes.overlay = HomeOverlay::None;
        }
    }
}

// The empty sheet's text: 1 rem in from the panel's border on every side.
TEST_F(NarrowLayouts, EmptyRunsSheetTextSits1RemIn) {
    for (const Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width));
        open(size);
        wb->panes.overlay = HomeOverlay::RunsSheet;
        settle();
        auto* sheet = w->findChild<RunsSheetSection*>(QStringLiteral("runs-sheet"));
        ASSERT_TRUE(sheet && sheet->isVisible());
        auto* empty = shown<kit::TextLabel>("runs-empty");
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->text().toStdString(), home::runs_sheet_empty.view());
        const QWidget* panel = sheet->panel();
        const QRect text = empty->contentsRect().translated(empty->mapTo(panel, QPoint(0, 0)));
        const QWidget* columns = shown("runs-columns");
        ASSERT_NE(columns, nullptr);
        const int rule = columns->mapTo(panel, QPoint(0, columns->height())).y();  // below the column rule
        // Inside the 1 px border.
        EXPECT_EQ(text.left(), 1 + kit::rem_px);
        EXPECT_EQ(panel->width() - 1 - (text.right() + 1), kit::rem_px);
        EXPECT_EQ(text.top() - rule, kit::rem_px);
        EXPECT_EQ(panel->height() - 1 - (text.bottom() + 1), kit::rem_px);
        EXPECT_GE(text.height(), empty->fontMetrics().height());
        if (size.width == 800) save("runs-sheet-empty-800");
        wb->panes.overlay = HomeOverlay::None;
    }
}

}  // namespace
}  // namespace lw
