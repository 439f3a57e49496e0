/*
 * Builds the command palette's groups from the commands, the runs and scene A's arms, and narrows
 * them by a query. palette_groups lays down every group first and then fills them by index, so the
 * table, the enum and the vector share one order. Each item's key is derived from its choice.
 * filter_palette lower-cases the query once and leaves the test of each item to
 * palette_item_matches.
 */
#include "views/model/home/palette_items.hpp"
#include "core/visible_text.hpp"

#include <array>

#include "core/case_mapping.hpp"
#include "core/result_texts.hpp"
#include "protocol/enum_rows.hpp"
#include "protocol/number_text.hpp"
#include "views/model/home/home_rows.hpp"
#include "workflow/actions.hpp"

namespace lw::home {

namespace {

struct GroupRow {
    PaletteGroupIndex value;
    Words name;
};

constexpr std::array group_rows{
    GroupRow{PaletteGroupIndex::Modes, "Modes"},
    GroupRow{PaletteGroupIndex::Scene, "Scene"},
    GroupRow{PaletteGroupIndex::ServiceAndView, "Service and view"},
    GroupRow{PaletteGroupIndex::Runs, "Runs"},
    GroupRow{PaletteGroupIndex::Arms, "Arms"},
};
static_assert(rows_in_enum_order<PaletteGroupIndex>(group_rows), "group_rows holds one row per group, in group order");

// The index is right only while the vector holds every group in order; on a filtered list, where
// groups may be left out, it could pick the wrong group or run past the end.
std::vector<PaletteItem>& items_of(std::vector<PaletteGroup>& groups, PaletteGroupIndex group) {
    return groups[static_cast<std::size_t>(group)].items;
}

// An item's key, from its choice: the kind, then what the choice names. An arm's position in the
// list only keeps keys distinct; a choice finds the arm by control and seed.
struct KeyOf {
    // Used for arms only. An arm at position 2 with control "x" and seed 7 gets "arm:2:x:7", so
    // two arms with equal control and seed still differ.
    std::size_t position = 0;
    std::string operator()(const CommandChoice& c) const { return "command:" + std::string(action_name(c.action)); }
    std::string operator()(const RunChoice& r) const { return "run:" + r.job_id; }
    std::string operator()(const ArmChoice& a) const { return "arm:" + num::uint_text(position) + ":" + a.control + ":" + num::uint_text(a.seed); }
};

PaletteItem item_of(PaletteChoice choice, Shown label, std::vector<std::string> terms = {}, std::size_t position = 0) {
    // The key must be read from the choice before the next line moves the choice away.
    std::string key = std::visit(KeyOf{position}, choice);
    return {std::move(key), std::move(label), std::move(terms), std::move(choice)};
}

}  // namespace

std::vector<PaletteGroup> palette_groups(const SceneStates& scenes, const RunsHistory& runs) {
    std::vector<PaletteGroup> groups;
    groups.reserve(group_rows.size());
    for (const GroupRow& row : group_rows) groups.push_back({row.value, row.name, {}});
    for (const PaletteCommand& c : palette_commands()) items_of(groups, c.group).push_back(item_of(CommandChoice{c.action}, Shown(c.label)));
    auto& run_items = items_of(groups, PaletteGroupIndex::Runs);
    run_items.reserve(runs.list.size());
    // The label shows a short id and a humanized operation, so the full id and the raw operation
    // text go in as terms; a query for either still finds the run.
    for (const JobSummary& run : runs.list)
        run_items.push_back(item_of(RunChoice{run.id, RunList::Home},
                                    display_value(short_job_id(run.id)) + " · " + display_value(humanize(run.operation.text())) + " · " +
                                        row_word<job_state_rows, &JobStateRow::title>(run.state),
                                    {run.id, run.operation.text()}));
    auto& arms = items_of(groups, PaletteGroupIndex::Arms);
    arms.reserve(scenes.scene_a.arms.size());
    for (std::size_t i = 0; i < scenes.scene_a.arms.size(); ++i) {
        const SceneArm& arm = scenes.scene_a.arms[i];
        arms.push_back(item_of(ArmChoice{arm.control.text(), arm.seed}, arm_role_caption(arm.control) + " · seed " + shown_uint(arm.seed),
                               {arm.control.text()}, i));
    }
    return groups;
}

bool palette_item_matches(const PaletteItem& item, std::string_view lowered_query) {
    // The caller lower-cases the query; only the label and the terms are lowered here, so a query
    // passed with capitals would miss. Each text is searched alone, and a match cannot span the
    // label and a term.
    if (lowered_query.empty()) return true;
    if (lower_case_full(item.label.str()).find(lowered_query) != std::string::npos) return true;
    for (const std::string& term : item.terms)
        if (lower_case_full(term).find(lowered_query) != std::string::npos) return true;
    return false;
}

std::vector<PaletteGroup> filter_palette(const std::vector<PaletteGroup>& groups, std::string_view query) {
    // An empty query returns a full copy, groups without items included, whereas any other query
    // drops the groups left empty.
    if (query.empty()) return groups;
    const std::string lowered = lower_case_full(query);
    std::vector<PaletteGroup> out;
    for (const PaletteGroup& group : groups) {
        PaletteGroup kept{group.index, group.name, {}};
        for (const PaletteItem& item : group.items)
            if (palette_item_matches(item, lowered)) kept.items.push_back(item);
        if (!kept.items.empty()) out.push_back(std::move(kept));
    }
    return out;
}

}  // namespace lw::home
