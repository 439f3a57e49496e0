// The home frame model: shared values, header, footer and which sections the layout holds.
#include <gtest/gtest.h>

#include <chrono>

#include "views/model/home/home_frame.hpp"

namespace lw::frame {
namespace {

using namespace std::chrono_literals;

// Only context_id is set, since it is the one field the header's context line prints. Assigning
// the result to connection.workspace is what makes a workspace present.
Workspace workspace_of(const std::string& context) {
    Workspace w;
    w.context_id = context;
    return w;
}

// Replaces the whole prepared_summary, so anything a test set in an earlier summary is lost. The
// run id and the arms of the scene are left alone, and a test that needs them sets them itself.
void make_ready(SceneState& scene, std::optional<double> duration) {
    SceneSummary summary;
    summary.status = "ready";
    summary.duration_s = duration;
    scene.prepared_summary = summary;
}

TEST(HomeFrame, FreshWorkbench) {
    const auto wb = build_workbench(false, {});
    // The instant has no effect on what is checked here, because the freshness pill and the live
    // clock are built in Live only.
    const HomeFrame f = home_frame(*wb, Instant{} + 10s);
    EXPECT_EQ(f.header.brand, "◇ QUORVELIN");
    EXPECT_EQ(f.header.context_line, "unopened / no run selected");
    EXPECT_EQ(f.header.modes[0], (ModeButtonModel{"mode-replay", "1", "Replay", true, false}));
    EXPECT_EQ(f.header.modes[1], (ModeButtonModel{"mode-live", "2", "Live", false, false}));
    EXPECT_EQ(f.header.modes[2], (ModeButtonModel{"mode-compare", "3", "Compare", false, false}));
    // All three are optionals tested for presence, so one that is set, even with empty text, makes
    // the whole expression true.
    EXPECT_FALSE(f.header.freshness || f.header.live_clock || f.header.stop);
    EXPECT_EQ(f.header.safety, (PillModel{"SIM ONLY · HARDWARE OFF", home::PillTone::Neutral}));
    EXPECT_EQ(f.header.control(HeaderControl::Search), (ChipModel{"palette-open", "Search  Ctrl K", false, false}));
    EXPECT_EQ(f.header.control(HeaderControl::Runs), (ChipModel{"home-runs", "Runs", false, false}));
    EXPECT_EQ(f.header.control(HeaderControl::Details), (ChipModel{"home-open-inspector", "Details", false, false}));
    EXPECT_EQ(f.header.control(HeaderControl::Connect), (ChipModel{"home-connect", "Connect", false, false}));
    EXPECT_EQ(f.footer.connection, (SlotText{"offline · cached fixture", Slot::Warning}));
    EXPECT_EQ(f.footer.operations, (SlotText{"Local manual operations", Slot::SecondaryText}));
    EXPECT_FALSE(f.footer.source);
    // An empty status line still yields a slot with the Warning tone. The footer always has this
    // entry, unlike the source, which is absent here.
    EXPECT_EQ(f.footer.status, (SlotText{"", Slot::Warning}));
    EXPECT_EQ(f.footer.no_commands, (SlotText{"No live robot commands", Slot::SecondaryText}));
    EXPECT_FALSE(f.layout.live);
    EXPECT_FALSE(f.layout.scene_b);
    EXPECT_EQ(f.layout.side, SidePanel::Inspector);
    EXPECT_EQ(f.layout.dock_height, 212);
    EXPECT_EQ(f.layout.overlay, HomeOverlay::None);
}

// Being connected takes both a link of Connected and a workspace. The second case drops the
// workspace, and the third keeps the workspace and the connected wording but has a link that is
// Reconnecting; both must read as not connected.
TEST(HomeFrame, ConnectedNeedsTheServiceAnswerAndAWorkspace) {
    struct Case {
        ServiceLink link;
        Shown label;
        bool workspace;
        bool connected;
    };
    // The label is what the window says; the link alone decides.
    for (const Case& c : {Case{ServiceLink::Connected, "connected · local service", true, true},
                          Case{ServiceLink::Connected, "connected · local service", false, false},
                          Case{ServiceLink::Reconnecting, "connected · local service", true, false},
                          Case{ServiceLink::Connecting, "connecting to local service…", true, false},
                          Case{ServiceLink::Offline, "offline · x", true, false}}) {
        auto wb = build_workbench(false, {});
        wb->connection.link = c.link;
        wb->connection.label = c.label;
        if (c.workspace) wb->connection.workspace = workspace_of("slice");
        wb->scenes.scene_a.run_job_id = "0a1b2c3d4e";
        wb->scenes.scene_a.run_label = "Canonical gate · 0a1b2c3d";
        const HomeFrame f = home_frame(*wb, Instant{});
        EXPECT_EQ(f.values.connected, c.connected) << c.label;
        // The first case gives "slice / Canonical gate · 0a1b2c3d" and the other four begin with
        // "unopened". A workspace kept while the link is down is therefore not named, but the run
        // label stays.
        EXPECT_EQ(f.header.context_line,
                  std::string(c.connected ? "slice" : "unopened") + " / Canonical gate · 0a1b2c3d");
        EXPECT_EQ(f.header.control(HeaderControl::Connect).label, c.connected ? "Reconnect" : "Connect");
        EXPECT_EQ(f.footer.connection.slot, c.connected ? Slot::Success : Slot::Warning);
    }
}

TEST(HomeFrame, ReplayWithASceneDurationAndArms) {
    // The first argument makes the workbench read-only, which is what changes the footer's
    // operations text below from "Local manual operations".
    auto wb = build_workbench(true, {});
    make_ready(wb->scenes.scene_a, 12.5);
    wb->scenes.scene_a.arms = {{"candidate", 1}, {"healthy_known_good", 1}};
    wb->connection.status_line.say("Read-only inspection: service mutations are disabled");
    const HomeFrame f = home_frame(*wb, Instant{});
    EXPECT_TRUE(f.header.modes[0].enabled);
    EXPECT_TRUE(f.header.modes[2].enabled);
    // Stops the test before the optional is dereferenced on the next line. A workbench without a
    // prepared scene has no source entry.
    ASSERT_TRUE(f.footer.source);
    EXPECT_EQ(*f.footer.source, (SlotText{"Source: recorded MCAP", Slot::Recorded}));
    EXPECT_EQ(f.footer.operations.text, "Read-only inspection");
    EXPECT_EQ(f.footer.status.text, wb->connection.status_line.text());
}

// Walks Compare through three states of scene B: no run, a run that is not ready, and ready. The
// second scene and the Differences panel appear at different steps.
TEST(HomeFrame, CompareShowsSceneBAndDifferencesOnlyWhenBothReady) {
    auto wb = build_workbench(false, {});
    wb->scenes.view_mode = Mode::Compare;
    HomeFrame f = home_frame(*wb, Instant{});
    EXPECT_FALSE(f.values.compare_active);  // scene B shows no run
    EXPECT_FALSE(f.layout.scene_b);
    EXPECT_EQ(f.layout.side, SidePanel::Inspector);
    // The dock height follows the chosen view mode and not compare_active, so it is already 42
    // while scene B is still missing.
    EXPECT_EQ(f.layout.dock_height, 42);

    // A run id alone is enough for the layout to show scene B. The side panel also waits for B's
    // summary, although A is ready already.
    wb->scenes.scene_b.run_job_id = "0a1b";
    make_ready(wb->scenes.scene_a, 10.0);
    f = home_frame(*wb, Instant{});
    EXPECT_TRUE(f.layout.scene_b);
    EXPECT_EQ(f.layout.side, SidePanel::Inspector);  // B not ready yet

    make_ready(wb->scenes.scene_b, 9.0);
    f = home_frame(*wb, Instant{});
    EXPECT_EQ(f.layout.side, SidePanel::Differences);
    EXPECT_TRUE(f.header.modes[2].selected);
}

TEST(HomeFrame, LiveHeaderPillClockAndStopChip) {
    auto wb = build_workbench(false, {});
    wb->scenes.view_mode = Mode::Live;
    const Instant report = Instant{} + 100s;
    HomeFrame f = home_frame(*wb, report);
    EXPECT_TRUE(f.layout.live);
    EXPECT_EQ(f.layout.side, SidePanel::None);
    EXPECT_EQ(f.layout.dock_height, 42);
    EXPECT_EQ(*f.header.freshness, (PillModel{"● LIVE · SIM", home::PillTone::Success}));  // never reported
    EXPECT_EQ(*f.header.live_clock, "elapsed unreported");
    ASSERT_TRUE(f.header.stop);
    EXPECT_EQ(*f.header.stop, (ChipModel{"live-stop", "■ Stop owned run", false, true}));

    // Elapsed time is the offset plus the time since the anchor, so 3 s after the anchor it reads
    // 2.0 + 3 = 5.0. The anchor and the last report are separate fields and only happen to be
    // equal here.
    wb->job.live_watch.last_report = report;
    wb->job.live_watch.clock_anchor = report;
    wb->job.live_watch.clock_offset = 2.0;
    f = home_frame(*wb, report + 3s);
    EXPECT_EQ(f.header.freshness->text, "● LIVE · SIM");  // exactly 3 s is fresh
    EXPECT_EQ(*f.header.live_clock, "T+5.0 s");
    // One nanosecond past the limit turns the pill stale, while the age is still shown as 3 s
    // because it is given in whole seconds.
    f = home_frame(*wb, report + 3s + 1ns);
    EXPECT_EQ(*f.header.freshness, (PillModel{"STALE · last update 3 s ago", home::PillTone::Warning}));
    // The age of 12.46 s reads as 12 s, and the clock gives 2.0 + 12.46 = 14.46, shown as 14.5
    // with one decimal.
    f = home_frame(*wb, report + 12'460ms);
    EXPECT_EQ(f.header.freshness->text, "STALE · last update 12 s ago");
    EXPECT_EQ(*f.header.live_clock, "T+14.5 s");

    // A read-only connection removes the stop chip altogether instead of muting it, even though
    // the mode is still Live.
    wb->connection.read_only = true;
    EXPECT_FALSE(home_frame(*wb, report).header.stop);
}

// The live panel and its events share the one model of the frame, at the frame's instant.
TEST(HomeFrame, LivePanelModelOnlyInLiveAtTheFramesInstant) {
    auto wb = build_workbench(false, {});
    const Instant report = Instant{} + 100s;
    wb->job.live_watch.last_report = report;
    for (Mode mode : {Mode::Replay, Mode::Compare}) {
        wb->scenes.view_mode = mode;
        EXPECT_FALSE(home_frame(*wb, report).live_panel);
    }
    wb->scenes.view_mode = Mode::Live;
    // One fresh instant, one just over the limit and one well past it, so the shared model is
    // compared on both sides of the stale boundary.
    for (Instant now : {report, report + 3s + 1ns, report + 12'460ms}) {
        const HomeFrame f = home_frame(*wb, now);
        ASSERT_TRUE(f.live_panel);
        EXPECT_EQ(*f.live_panel, home::live_panel_model(wb->job, now));
    }
    // Guards the comparison above, which would also hold if the model ignored the time: two
    // instants must give different panels.
    EXPECT_NE(home_frame(*wb, report).live_panel, home_frame(*wb, report + 12'460ms).live_panel);
}

// The overlay is one field, so choosing the palette replaces the runs sheet and the two cannot be
// open together. While the sheet is open the Runs control in the header is drawn active.
TEST(HomeFrame, PaletteWinsOverTheRunsSheet) {
    auto wb = build_workbench(false, {});
    wb->panes.overlay = HomeOverlay::RunsSheet;
    HomeFrame f = home_frame(*wb, Instant{});
    EXPECT_EQ(f.layout.overlay, HomeOverlay::RunsSheet);
    EXPECT_TRUE(f.header.control(HeaderControl::Runs).active);
    wb->panes.overlay = HomeOverlay::Palette;
    EXPECT_EQ(home_frame(*wb, Instant{}).layout.overlay, HomeOverlay::Palette);
}

}  // namespace
}  // namespace lw::frame
