/*
 * Checks the command palette and the runs sheet, two models built from the same scene and run
 * state. The palette tests go from building the groups, through the items for commands, runs and
 * arms, to filtering by a typed query. The runs sheet tests cover the age text and then whole
 * rows. Groups and cells are read by position, so a change in their order breaks these tests even
 * where the texts stay the same.
 */
#include <algorithm>
#include <variant>

#include <gtest/gtest.h>

#include "home_fixture.hpp"
#include "views/model/home/palette_items.hpp"
#include "views/model/home/runs_sheet.hpp"

namespace lw::test {
namespace {

// Flattens groups into "group/label" strings in display order, so a whole filter result can be
// compared at once. A group without items leaves nothing behind, so these lists cannot show
// whether an empty group was kept.
std::vector<std::string> labels(const std::vector<home::PaletteGroup>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups)
        for (const auto& i : g.items) out.push_back((g.name + "/" + i.label).str());
    return out;
}

TEST(Palette, GroupsWithoutServiceOrRun) {
    auto wb = home_workbench();
    const auto groups = home::palette_groups(wb->scenes, wb->runs);
    // One group a group value, in order, each holding the commands its rows place there and
    // nothing else while no run or arm is known.
    ASSERT_EQ(groups.size(), enum_count<PaletteGroupIndex>());
    // The expected sizes are counted from the command list itself, so adding a command does not
    // need a new number here.
    const std::vector<PaletteCommand> commands = palette_commands();
    for (const PaletteGroupIndex g : enum_values<PaletteGroupIndex>()) {
        // The enum value serves as the index into the groups, which is why the size is asserted
        // first and the group's own index is compared next.
        const auto& group = groups[static_cast<std::size_t>(g)];
        EXPECT_EQ(group.index, g);
        const auto listed = std::count_if(commands.begin(), commands.end(), [g](const PaletteCommand& c) { return c.group == g; });
        EXPECT_EQ(group.items.size(), static_cast<std::size_t>(listed)) << group.name;
        for (const auto& item : group.items) EXPECT_TRUE(std::holds_alternative<home::CommandChoice>(item.choice)) << item.label;
    }
    EXPECT_TRUE(groups[static_cast<std::size_t>(PaletteGroupIndex::Runs)].items.empty());
    EXPECT_TRUE(groups[static_cast<std::size_t>(PaletteGroupIndex::Arms)].items.empty());
    const auto& service = groups[static_cast<std::size_t>(PaletteGroupIndex::ServiceAndView)].items;
    // Searches by the action the item carries and not by its label, so the label can be checked
    // separately afterwards.
    const auto runs = std::find_if(service.begin(), service.end(), [](const home::PaletteItem& i) {
        return i.choice == home::PaletteChoice{home::CommandChoice{Action::ShowRuns}};
    });
    ASSERT_NE(runs, service.end());
    EXPECT_EQ(runs->label, "Runs");
    // An empty query keeps all groups, including Runs and Arms, which have no items here.
    EXPECT_EQ(home::filter_palette(groups, "").size(), groups.size());
}

// The palette's commands come from the action rows: each group's labels, actions and keys in
// the order they are listed.
TEST(Palette, CommandsAreTheListedRowsInTheirPlaces) {
    auto wb = home_workbench();
    std::vector<std::string> commands;
    // Items that hold a run or an arm are skipped by the get_if, leaving only commands. Each key
    // is "command:" and the action's name, so it does not depend on the label's wording.
    for (const auto& g : home::palette_groups(wb->scenes, wb->runs))
        for (const auto& i : g.items)
            if (const auto* c = std::get_if<home::CommandChoice>(&i.choice))
                commands.push_back((g.name + "/" + i.label).str() + " = " + std::string(action_name(c->action)) + " " + i.key);
    const std::vector<std::string> expected = {
        "Modes/Replay = ModeReplay command:ModeReplay",
        "Modes/Live = ModeLive command:ModeLive",
        "Modes/Compare = ModeCompare command:ModeCompare",
        "Scene/Play or pause = PlayPause command:PlayPause",
        "Scene/Step back 1 s = StepBack command:StepBack",
        "Scene/Step forward 1 s = StepForward command:StepForward",
        "Scene/Fit the scene = FitScene command:FitScene",
        "Scene/Previous arm = PreviousArm command:PreviousArm",
        "Scene/Next arm = NextArm command:NextArm",
        "Service and view/Connect or reconnect = ConnectService command:ConnectService",
        "Service and view/Theme: switch dark and light = ToggleTheme command:ToggleTheme",
        "Service and view/Runs = ShowRuns command:ShowRuns",
        "Service and view/Service logs = ShowLog command:ShowLog",
        "Service and view/Candidate diff = ShowDiff command:ShowDiff",
    };
    EXPECT_EQ(commands, expected);
}

TEST(Palette, RunAndArmItems) {
    auto wb = home_workbench();
    // Both ids begin with the same eight characters, which is all a label shows. The differing
    // keys checked at the end keep such rows apart.
    wb->runs.list = {run("0123456789abcdef", "canonical_gate", JobState::Canceled), run("01234567", "focused_check")};
    // 4294967295 is the largest unsigned 32-bit value; it must print in full and not as a negative
    // number. The second arm's name has no caption and shows as it came.
    wb->scenes.scene_a.arms = {{"unchanged_failing_baseline_rerun", 4294967295u}, {"custom_arm", 3}};
    const auto groups = home::palette_groups(wb->scenes, wb->runs);
    ASSERT_EQ(groups[3].items.size(), 2u);
    EXPECT_EQ(groups[3].items[0].label, "01234567 · Canonical gate · Canceled");
    EXPECT_EQ(groups[3].items[0].choice, (home::PaletteChoice{RunChoice{"0123456789abcdef", RunList::Home}}));
    // The terms hold the full id and the raw check name, both of which the label shortens or
    // rewords. They let a query find a run by text that is not on screen.
    EXPECT_EQ(groups[3].items[0].terms, (std::vector<std::string>{"0123456789abcdef", "canonical_gate"}));
    EXPECT_EQ(groups[3].items[1].label, "01234567 · Focused check · Succeeded");
    EXPECT_EQ(groups[4].items[0].label, "Unchanged failing rerun · seed 4294967295");
    EXPECT_EQ(groups[4].items[1].label, "custom_arm · seed 3");
    EXPECT_EQ(groups[4].items[1].choice, (home::PaletteChoice{home::ArmChoice{"custom_arm", 3}}));
    EXPECT_NE(groups[3].items[0].key, groups[3].items[1].key);
}

TEST(Palette, MatchingTable) {
    auto wb = home_workbench();
    wb->runs.list = {run("deadbeef0001", "canonical_gate"), run("cafe", "slice_preflight")};
    wb->scenes.scene_a.arms = {{"healthy_known_good", 7}, {"ΣΑΡΩΣΗ", 1}};
    const auto groups = home::palette_groups(wb->scenes, wb->runs);
    struct Case {
        std::string query;
        std::vector<std::string> found;
    };
    // Case is ignored, and a query may match the label or the hidden terms. "canonical_" and
    // "known_good" occur only in the raw names, since the captions use a space and a hyphen, and
    // "deadbeef00" is longer than the eight characters shown. "runs" finds the command of that
    // label and not the items of the Runs group.
    const std::vector<Case> cases = {
        {"REPLAY", {"Modes/Replay"}},
        {"scene", {"Scene/Fit the scene"}},  // group names are not matched
        {"canonical_", {"Runs/deadbeef · Canonical gate · Succeeded"}},
        {"deadbeef00", {"Runs/deadbeef · Canonical gate · Succeeded"}},
        {"known_good", {"Arms/Healthy known-good · seed 7"}},
        {"σαρωση", {"Arms/ΣΑΡΩΣΗ · seed 1"}},  // full lower-casing, final sigma included
        {"runs", {"Service and view/Runs"}},
        {"zzz", {}},
        {"arm", {"Scene/Previous arm", "Scene/Next arm"}},
    };
    for (const Case& c : cases) EXPECT_EQ(labels(home::filter_palette(groups, c.query)), c.found) << c.query;
    // Groups keep their order and items their order; nothing is ranked.
    const auto e = labels(home::filter_palette(groups, "e"));
    // Calling front() on an empty vector is undefined, so the test must stop here if nothing was
    // found.
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), "Modes/Replay");
}

TEST(RunsSheet, AgeAtItsBoundaries) {
    const double now = 2'000'000'000.0;
    struct Case {
        double created;
        std::string text;
    };
    // Minutes are rounded: 29 s gives 0, and 59 min 40 s gives "60 min", because hours start only
    // at 3600 s. Days start at 172800 s, which is 48 hours, so 47 hours is still given in hours. A
    // creation time just under one billion counts as unknown, and one later than now gives 0.
    const std::vector<Case> cases = {
        {0.0, "unknown"},
        {999'999'999.0, "unknown"},
        {now + 50.0, "0 min"},
        {now - 29.0, "0 min"},
        {now - (59 * 60 + 40), "60 min"},
        {now - 3'600.0, "1 h"},
        {now - 47 * 3'600.0, "47 h"},
        {now - 172'800.0, "2 d"},
        {now - 10 * 86'400.0, "10 d"},
    };
    for (const Case& c : cases) EXPECT_EQ(home::run_age_text(c.created, now), c.text) << c.created;
    EXPECT_EQ(home::run_age_text(1.5e9, 0.0), "0 min");  // a clock before the epoch reads 0
}

TEST(RunsSheet, RowsCellsAndColours) {
    auto wb = home_workbench();
    const double now = 1.7e9;
    // The four runs differ in check and in state, because the recording and view cells follow the
    // check while the colour of the first cell follows the state. The first was created 120 s
    // before now and so reads "2 min".
    wb->runs.list = {run("0123456789abcdef", "paired_simulation", JobState::Running, now - 120),
                     run("1234", "focused_check", JobState::Failed, now),
                     run("gate0001x", "canonical_gate", JobState::Canceled, now),
                     run("i", "slice_preflight", JobState::Interrupted, now)};
    // The current row is found by the full id. This one has nine characters, one more than the id
    // cell shows.
    wb->scenes.scene_a.run_job_id = "gate0001x";
    const auto m = home::runs_sheet_model(wb->scenes, wb->runs, now);
    ASSERT_EQ(m.rows.size(), 4u);
    const auto& r0 = m.rows[0];
    EXPECT_EQ(r0.run, (RunChoice{"0123456789abcdef", RunList::Home}));
    EXPECT_EQ(r0.cells[0].text, "running");
    EXPECT_EQ(r0.cells[1].text, "01234567");
    EXPECT_EQ(r0.cells[2].text, "Paired simulation");
    EXPECT_EQ(r0.cells[3].text, "recording per arm");
    EXPECT_EQ(r0.cells[3].slot, Slot::Text);
    EXPECT_EQ(r0.cells[4].text, "Replay · Compare");
    EXPECT_EQ(r0.cells[5].text, "2 min");
    EXPECT_FALSE(r0.current);
    const auto& r1 = m.rows[1];
    EXPECT_EQ(r1.cells[0].slot, Slot::Warning);
    EXPECT_EQ(r1.cells[1].text, "1234");
    EXPECT_EQ(r1.cells[3].text, "no recording");
    EXPECT_EQ(r1.cells[3].slot, Slot::SecondaryText);
    EXPECT_EQ(r1.cells[4].text, "Result only");
    EXPECT_EQ(m.rows[2].cells[0].text, "canceled");
    // A canceled run is plain text in this sheet, while failed and interrupted runs warn. The live
    // panel's events differ, since canceled warns there.
    EXPECT_EQ(m.rows[2].cells[0].slot, Slot::Text);
    EXPECT_EQ(m.rows[2].cells[4].text, "Replay");
    EXPECT_TRUE(m.rows[2].current);
    EXPECT_EQ(m.rows[3].cells[0].slot, Slot::Warning);
    const auto empty = home_workbench();
    EXPECT_TRUE(home::runs_sheet_model(empty->scenes, empty->runs, now).rows.empty());
}

}  // namespace
}  // namespace lw::test
