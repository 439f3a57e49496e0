/*
 * Builds the styled lines of the navigator list and of the view rail. For the list,
 * collect_row_lines calls nav_row_line for each row in the window, which joins the selection mark,
 * the marker from row_decoration, a label cut to the room left, and an annotation at the right
 * edge. For the rail, collect_rail_lines walks rail_entries, and rail_row_line adds the badges
 * rail_badge finds through a table with one function per view. Padding is worked out in display
 * columns, not bytes, since glyphs such as ▲ take several bytes.
 */
#include "views/rows.hpp"

#include <algorithm>
#include <array>

#include "model/number_text.hpp"
#include "model/session_model.hpp"
#include "model/summaries.hpp"
#include "term/width.hpp"
#include "texts/problems.hpp"
#include "model/collectors.hpp"
#include "views/colours.hpp"
#include "texts/text_util.hpp"
#include "views/layout.hpp"
#include "views/markup.hpp"
#include "views/row_markers.hpp"
#include "texts/session_facts.hpp"

namespace qv {

using namespace ScreenColours;
using term::display_width;
using term::fg;
using term::fg_bold;
using term::Line;

namespace {

// Widths are unsigned, so a plain subtraction on a narrow screen would wrap to a huge number; this
// stops at 0.
std::size_t floor_sub(std::size_t a, std::size_t b) { return a > b ? a - b : 0; }

void push(Line& l, std::string text, term::Style s = {}) {
    // Empty text adds no span, so callers can push padding or an indent without testing it first.
    if (!text.empty()) l.spans.emplace_back(std::move(text), s);
}

}  // namespace

namespace {

// Each view's rail counts, one function a view. `counts` is Health's problem counts when the
// caller has them at hand.
using Badges = std::vector<Badge>;

void health_badges(const TerminalApp& app, const ProblemCounts* counts, Badges& out) {
    const ProblemCounts c = counts ? *counts : count_problems_by_severity(app);
    // Unknown severities are counted with the warnings: 2 errors, 1 warning and 3 unknown give
    // "2✕" and "4▲".
    if (c.error > 0) out.push_back({uint_text(c.error) + "✕", BadColour});
    if (c.warning + c.unknown > 0) out.push_back({uint_text(c.warning + c.unknown) + "▲", WarnColour});
    // Having no problems earns ✓ only when the problem status is "complete"; another or missing
    // status shows ?. The baseline has no problems of its own and gets neither.
    if (!out.empty() || app.model.baseline()) return;
    const std::string* st = json_string(json_path(app.model.session, {"problems", "status"}));
    out.push_back(st && *st == "complete" ? Badge{"✓", GoodColour} : Badge{"?", MutedColour});
}

void topic_badges(const TerminalApp& app, const ProblemCounts*, Badges& out) {
    // Counted once per model: every frame shows the rail.
    std::optional<std::size_t>& n = session_facts(app.model).topic_count;
    if (!n)
        n = static_cast<std::size_t>(
            std::count(app.model.entity_kinds.begin(), app.model.entity_kinds.end(), EntityKind::Topic));
    out.push_back({uint_text(*n), MutedColour});
}

void node_badges(const TerminalApp& app, const ProblemCounts*, Badges& out) {
    // A reference into the session facts, so assigning it below stores the count for later frames.
    std::optional<std::size_t>& n = session_facts(app.model).node_count;
    if (!n) n = count_nodes_excluding_observer(app);
    out.push_back({uint_text(*n), MutedColour});
}

void frame_badges(const TerminalApp& app, const ProblemCounts*, Badges& out) {
    const auto& multi = cached_multi_parent_frames(app.model);
    // Frames with several parents replace the total: the rail then shows how many of those there
    // are, not how many frames the tree holds.
    if (!multi.empty()) {
        out.push_back({uint_text(multi.size()) + "▲", WarnColour});
    } else {
        out.push_back({uint_text(app.model.tf_tree.size()), MutedColour});
    }
}

void change_badges(const TerminalApp& app, const ProblemCounts*, Badges& out) {
    const json* changes = json_path(app.model.session, {"comparison", "changes"});
    if (changes && changes->is_array() && !changes->empty()) out.push_back({uint_text(changes->size()), WarnColour});
}

void result_badges(const TerminalApp& app, const ProblemCounts*, Badges& out) {
    const json* runs = json_member(app.model.session, "runs");
    if (!runs || !runs->is_array() || runs->empty()) return;
    const std::vector<std::string> st = collect_lowercase_statuses(*runs);
    auto any = [&](std::initializer_list<std::string_view> words) {
        return std::any_of(st.begin(), st.end(), [&](const std::string& s) {
            return std::find(words.begin(), words.end(), s) != words.end();
        });
    };
    // One failed run is enough for FAIL, even beside blocked ones; BLK appears only when none
    // failed.
    if (any({"failed", "error", "fail"})) {
        out.push_back({"FAIL", BadColour});
    } else if (any({"blocked"})) {
        out.push_back({"BLK", WarnColour});
    } else {
        out.push_back({"PASS", GoodColour});
    }
}

void playback_badges(const TerminalApp& app, const ProblemCounts*, Badges& out) {
    switch (app.model.playback_state) {
        case PlaybackState::Paused: out.push_back({"pause", WarnColour}); break;
        case PlaybackState::Playing: out.push_back({"play", InfoColour}); break;
        case PlaybackState::Other: break;
    }
}

void no_badges(const TerminalApp&, const ProblemCounts*, Badges&) {}

// One row a view, in view order.
struct BadgeRow {
    ViewId view;
    void (*badges)(const TerminalApp&, const ProblemCounts*, Badges&);
};
constexpr std::array<BadgeRow, kViewCount> kBadgeRows = {{
    {ViewId::Health, health_badges},
    {ViewId::Graph, no_badges},
    {ViewId::Topics, topic_badges},
    {ViewId::Nodes, node_badges},
    {ViewId::TF, frame_badges},
    {ViewId::Changes, change_badges},
    {ViewId::Results, result_badges},
    {ViewId::Playback, playback_badges},
    {ViewId::Capture, no_badges},
    {ViewId::Project, no_badges},
}};
// rail_badge picks a row by view_index alone and does not compare its `view`, so a row out of
// place would show one view's badges on another. This check turns that into a build error.
constexpr bool rows_in_view_order() {
    for (std::size_t i = 0; i < kBadgeRows.size(); ++i)
        if (view_index(kBadgeRows[i].view) != i) return false;
    return true;
}
static_assert(rows_in_view_order(), "one badge row per view, in view order");

}  // namespace

std::vector<Badge> rail_badge(const TerminalApp& app, ViewId view, const ProblemCounts* counts) {
    std::vector<Badge> out;
    kBadgeRows[view_index(view)].badges(app, counts, out);
    return out;
}

Line nav_row_line(const TerminalApp& app, const NavRow& row, std::size_t index, std::size_t width) {
    const RowDecoration d = row_decoration(app, row);
    const bool selected = index == app.selected;
    const term::Style label_style = selected ? fg_bold(BrightColour) : fg(TextColour);
    Line l;
    push(l, selected ? "›" : " ", fg_bold(AccentStrongColour));
    push(l, " ");
    // Columns used before the label: 2 for the selection mark and its blank, 4 once a one-column
    // marker and its blank are added.
    std::size_t prefix = 2;
    if (d.marker_colour) {
        push(l, d.marker + " ", fg(*d.marker_colour));
        prefix = 4;
    }
    const std::size_t annotation = d.annotation.empty() ? 0 : display_width(d.annotation) + 1;
    std::string_view label = row.label();
    std::string_view tag;
    if (label.starts_with("[")) {
        // A leading bracketed word is held apart so that shortening the label cannot cut it.
        // "[node] camera" gives the tag "[node] ", while "[a b] c" has a blank inside the brackets
        // and stays part of the label.
        std::size_t close = label.find("] ");
        if (close != std::string_view::npos && label.substr(0, close).find(' ') == std::string_view::npos) {
            tag = label.substr(0, close + 2);
            label.remove_prefix(close + 2);
        }
    }
    // With width 40, a 7-column tag, the annotation "static" (6 plus 1) and prefix 4, the room is
    // 40 - (7 + 7 + 4 + 1) = 21 columns.
    const std::size_t room = floor_sub(width, display_width(tag) + annotation + prefix + 1);
    std::string text(tag);
    text += app.view == ViewId::Health ? truncate_end(label, room) : fit_to_width(label, room);
    std::string_view rest = text;
    // For text that is all blanks the search returns npos, and min turns that into the whole
    // length, so substr and remove_prefix stay in range.
    const std::size_t indent = std::min(rest.find_first_not_of(" \t"), rest.size());
    push(l, std::string(rest.substr(0, indent)));
    rest.remove_prefix(indent);
    if (rest.starts_with("└─ ")) {
        push(l, "└─ ", fg(FaintColour));
        rest.remove_prefix(std::string_view("└─ ").size());
    }
    bool done = false;
    // In this view the first word is coloured when status_colour knows it; otherwise `done` stays
    // false and the whole text is drawn like any other label.
    if (app.view == ViewId::Changes) {
        std::size_t sp = rest.find(' ');
        if (sp != std::string_view::npos) {
            if (auto c = status_colour(rest.substr(0, sp))) {
                push(l, std::string(rest.substr(0, sp)), fg_bold(*c));
                push(l, " ", label_style);
                markup_brackets(rest.substr(sp + 1), label_style, l);
                done = true;
            }
        }
    }
    if (!done) markup_brackets(rest, label_style, l);
    if (!d.annotation.empty()) {
        // Measured on `text`, which still includes the tag, indent and branch already pushed. In
        // the example above a full label makes 28 columns, so 40 - (28 + 4 + 6) = 2 blanks put the
        // annotation flush right.
        push(l, std::string(floor_sub(width, display_width(text) + prefix + display_width(d.annotation)), ' '));
        push(l, d.annotation, fg(MutedColour));
    }
    return l;
}

std::vector<Line> collect_row_lines(const TerminalApp& app, std::size_t first, std::size_t count, std::size_t width) {
    std::vector<Line> out;
    // `i` is the row's place in app.rows, not on screen, because nav_row_line compares it with
    // app.selected. A `first` past the end gives no lines.
    for (std::size_t i = first; i < app.rows.size() && out.size() < count; ++i)
        out.push_back(nav_row_line(app, app.rows[i], i, width));
    return out;
}

const std::vector<RailEntry>& rail_entries() {
    // Built on the first call and shared afterwards. A string_view entry is a heading and a ViewId
    // entry is a view's row, which is how rail_row_line tells them apart.
    static const std::vector<RailEntry> entries = {
        std::string_view("SYSTEM"), ViewId::Health, ViewId::Graph, ViewId::Topics, ViewId::Nodes, ViewId::TF,
        std::string_view("EVIDENCE"), ViewId::Changes, ViewId::Results, std::string_view("RECORDINGS"),
        ViewId::Playback, ViewId::Capture, std::string_view("PROJECT"), ViewId::Project};
    return entries;
}

std::size_t rail_row_of(ViewId view) {
    const auto& e = rail_entries();
    for (std::size_t i = 0; i < e.size(); ++i)
        if (const auto* v = std::get_if<ViewId>(&e[i]); v && *v == view) return i;
    // Row 0 is a heading, so this fallback cannot be mistaken for a view's own row.
    return 0;
}

Line rail_row_line(const TerminalApp& app, const RailEntry& entry, std::size_t width, const ProblemCounts* counts) {
    Line l;
    if (const auto* heading = std::get_if<std::string_view>(&entry)) {
        l.style = fg(FaintColour);
        push(l, " " + std::string(*heading));
        return l;
    }
    const ViewId v = std::get<ViewId>(entry);
    // Until a session is read no view is current, and the rail names the views only.
    const bool current = session_shown(app) && v == app.view;
    push(l, current ? "›" : " ", fg_bold(AccentStrongColour));
    std::string label(1, view_key_digit(v));
    label += ' ';
    label += view_name(v);
    const std::size_t label_w = display_width(label);
    push(l, label, current ? fg_bold(BrightColour) : fg(TextColour));
    const auto badges = session_shown(app) ? rail_badge(app, v, counts) : std::vector<Badge>();
    // The 1 is the selection mark; without badges one more column stays free at the right. At
    // width 20, a label of 8 and the badge "12" use 8 + 1 + 1 + 2 = 12, leaving 8 blanks.
    std::size_t used = label_w + (badges.empty() ? 2 : 1);
    for (const auto& b : badges) used += 1 + display_width(b.text);
    push(l, std::string(floor_sub(width, used), ' '));
    for (const auto& b : badges) {
        push(l, " ");
        push(l, b.text, fg(b.colour));
    }
    return l;
}

std::vector<Line> collect_rail_lines(const TerminalApp& app, std::size_t width, const ProblemCounts* counts) {
    std::vector<Line> out;
    // `counts` goes to every row, though only Health's badges read it; when it is null they count
    // the problems themselves.
    for (const auto& e : rail_entries()) out.push_back(rail_row_line(app, e, width, counts));
    return out;
}

}  // namespace qv
