/*
 * Paints one complete frame from the app state into a cell buffer. render_frame records the size,
 * fills the background, computes the rectangles, and then hands each one to a drawing function
 * that reads the app without changing it. Overlays go over the finished panes, and the palette
 * fallback comes last. Until session_shown is true, each pane takes an early exit or a reduced
 * form, so that no session data is presented as known. Text is built as styled spans in a Line
 * whose columns are counted against the available width.
 */
#include "views/frame.hpp"

#include <algorithm>
#include <array>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "model/session_model.hpp"
#include "model/value_text.hpp"
#include "term/width.hpp"
#include "texts/inspector.hpp"
#include "texts/key_bindings.hpp"
#include "texts/problems.hpp"
#include "texts/session_facts.hpp"
#include "texts/text_util.hpp"
#include "views/colours.hpp"
#include "views/markup.hpp"
#include "views/rows.hpp"

namespace qv {

using namespace ScreenColours;
using term::Buffer;
using term::display_width;
using term::fg;
using term::fg_bold;
using term::Line;
using term::Style;

namespace {

// Shown on the status line while the first session is read, parsed and built, and in the
// header meanwhile.
constexpr std::string_view kFirstLoadNote = "Loading session…";
// Shown on the status line while a reload is read, parsed and built.
constexpr std::string_view kReloadingNote = "Loading the refreshed session…";
// The loading frame's footer after the keys that quit at once: the other keys are kept.
constexpr std::string_view kKeptNote = "other keys act once loaded";
// Used instead of the note above when q_types_ahead is set, that is, when q waits for the session
// like the other keys.
constexpr std::string_view kKeptWithQNote = "keys act once loaded, q too";

// Empty text adds no span, so callers can pass optional or fully cut pieces without testing them
// first.
void push(Line& l, std::string text, Style s = {}) {
    if (!text.empty()) l.spans.emplace_back(std::move(text), s);
}

// The selection can lie past the end, for instance when there are no rows, and then the result is
// null. The pointer refers into app.rows and holds only while that vector is unchanged.
const NavRow* selected_nav_row(const TerminalApp& app) {
    return app.selected < app.rows.size() ? &app.rows[app.selected] : nullptr;
}

// Groups are added from left to right in order of importance to the layout, while `used` tracks
// the columns taken. The runtime status is set against the right edge afterwards, and only if the
// groups left room for it.
void draw_header(Buffer& buf, const TerminalApp& app, Rect area, const ProblemCounts& c) {
    buf.set_style(area, term::fg_bg(TextColour, BarBg));
    const TerminalSession& s = app.model.session;
    const std::size_t width = area.width;
    Line left;
    push(left, " quorvelin ", fg_bold(AccentColour));
    // The columns of " quorvelin ": nine letters and two blanks. It has to change together with
    // that text, since every later fit test starts from it.
    std::size_t used = 11;
    bool open = true;
    auto group = [&](std::vector<term::Span> spans) {
        if (!open) return;
        std::size_t w = 0;
        for (const auto& sp : spans) w += display_width(sp.text);
        // The 3 covers the bar, the blank after it and the blank behind the group. "SAVED"
        // therefore takes 5 + 3 = 8 columns and moves `used` from 11 to 19.
        if (used + w + 3 > width) {
            // The first group that does not fit closes the header for the later ones too, so a
            // short group never appears after a gap where a longer one was left out.
            open = false;
            return;
        }
        push(left, "│ ", fg(BorderColour));
        for (auto& sp : spans) left.spans.push_back(std::move(sp));
        push(left, " ");
        used += w + 3;
    };
    if (!session_shown(app)) {
        // Nothing of the session is known yet: no mode, profile, capture or status.
        group({{std::string(kFirstLoadNote), fg(MutedColour)}});
        buf.set_line(area.x, area.y, left, width);
        return;
    }
    const std::string* mode = json_string_member(s, "mode");
    if (mode && *mode == "live") {
        group({{"● LIVE", fg_bold(GoodColour)}});
    } else {
        group({{"SAVED", fg_bold(MutedColour)}});
    }
    group({{app.model.product_mode == ProductMode::AiAssisted ? "AI-assisted" : "Standard", fg(MutedColour)}});
    const bool baseline = app.model.baseline();
    group({{fit_to_width(value_text(json_member(viewed_capture(app.model), "label")), 28) + " [" +
                (baseline ? "baseline" : "current") + "]",
            fg(baseline ? WarnColour : TextColour)}});
    const json& runtime = json_at(s, "runtime");
    const json* dist = json_member(runtime, "distribution");
    const json* domain = json_member(runtime, "domain_id");
    // One of the two values is enough to show the group; the other then goes through value_text as
    // a null pointer or as whatever JSON value it holds.
    if ((dist && dist->is_string()) || domain)
        group({{value_text(dist) + " · domain " + value_text(domain), fg(MutedColour)}});
    if (const json* launch = json_member(runtime, "launch"); launch && launch->is_object()) {
        std::string state = value_text(json_member(*launch, "state"));
        // Inside this block `c` is the launch colour and hides the problem counts of the same
        // name. A state that status_colour does not know is drawn in the plain text colour.
        auto c = status_colour(state).value_or(TextColour);
        group({{"launch ", fg(MutedColour)}, {state, fg(c)}});
    }
    // The counts are left out while the baseline is viewed. Unknown problems are added to the
    // warnings: 2 errors, 1 warning and 3 unknown show as "2✕ 4▲".
    if (!baseline) {
        if (c.error + c.warning + c.unknown > 0) {
            std::vector<term::Span> spans;
            if (c.error > 0) spans.push_back({uint_text(c.error) + "✕", fg_bold(BadColour)});
            if (c.warning + c.unknown > 0) {
                if (!spans.empty()) spans.push_back({" ", {}});
                spans.push_back({uint_text(c.warning + c.unknown) + "▲", fg_bold(WarnColour)});
            }
            group(std::move(spans));
        }
    }
    // In an ISO 8601 timestamp bytes 11 to 18 hold hh:mm:ss, so at least 19 bytes are needed
    // before substr may cut them out.
    if (const std::string* up = json_string_member(runtime, "updated_at"); up && up->size() >= 19) {
        // A byte of the form 10xxxxxx continues a UTF-8 character. Both ends of the cut must be
        // character starts, or the end of the string, so that an odd value is skipped instead of
        // being split inside a character.
        auto boundary = [&](std::size_t i) {
            return i >= up->size() || (static_cast<unsigned char>((*up)[i]) & 0xC0) != 0x80;
        };
        if (boundary(11) && boundary(19))
            group({{"updated " + sanitize_display_text(std::string_view(*up).substr(11, 8)), fg(FaintColour)}});
    }
    buf.set_line(area.x, area.y, left, width);
    std::string right = value_text(json_member(runtime, "status")) + " ";
    const std::size_t rw = display_width(right);
    // Asks for two columns beyond the text. The test also ensures that rw is not larger than the
    // width, so the subtraction stays inside the header.
    if (width >= used + rw + 2) buf.set_string(static_cast<std::uint16_t>(area.right() - rw), area.y, right, fg(FaintColour));
}

void draw_tab_strip(Buffer& buf, const TerminalApp& app, Rect area) {
    // The same labels are measured there and drawn here, so the columns returned match what
    // appears on screen. Each hit carries the view number that indexes `labels`.
    const auto hits = tab_strip_hits(view_index(app.view), area.width);
    static const auto labels = tab_labels();
    Line l;
    // Takes the one column that tab_strip_hits leaves free at the left when its first tab is not
    // view 0.
    if (hits.left_more) push(l, "‹", fg(FaintColour));
    // Until a session is read no view is current: the one shown next is not known yet.
    const bool marked = session_shown(app);
    for (const auto& h : hits.hits) {
        push(l, labels[h.view],
             marked && h.view == view_index(app.view) ? term::fg_bg(InkColour, AccentStrongColour).bold_()
                                                      : fg(MutedColour));
    }
    if (hits.right_more) push(l, "›", fg(FaintColour));
    buf.set_line(area.x, area.y, l, area.width);
}

void draw_rail(Buffer& buf, const TerminalApp& app, Rect area, const ProblemCounts& counts) {
    panel_block("Views", false).render(buf, area);
    const Rect inner = term::Block::inner(area);
    // The counts come from render_frame, which saves a second pass over the problems and keeps the
    // rail's badge equal to the header.
    const auto lines = collect_rail_lines(app, inner.width, &counts);
    for (std::size_t i = 0; i < lines.size() && i < inner.height; ++i)
        buf.set_line(inner.x, static_cast<std::uint16_t>(inner.y + i), lines[i], inner.width);
    // The highlight is laid over lines already written. The row is compared with the inner height
    // because a short terminal can cut the rail, and the band would otherwise land below the
    // panel.
    const std::size_t row = rail_row_of(app.view);
    if (session_shown(app) && area.width >= 2 && area.height >= 2 && row < inner.height)
        buf.set_style(Rect{inner.x, static_cast<std::uint16_t>(inner.y + row), inner.width, 1},
                      term::Style{}.bg_(SelectionBg));
}

void draw_navigator(Buffer& buf, const TerminalApp& app, const ScreenLayout& layout, Rect area) {
    const std::size_t visible = area.height > 2 ? area.height - 2u : 0;
    // Scrolls just far enough to keep the selection on the last visible row. With a height of 12,
    // 10 rows show: selection 9 gives offset 0, and selection 14 gives 5, so rows 5 to 14 appear.
    // Nothing is stored; the offset follows from the selection on each draw.
    const std::size_t offset = (visible == 0 || app.selected + 1 < visible) ? 0 : app.selected + 1 - visible;
    const Rect inner = term::Block::inner(area);
    // Until a session is read neither its view nor its rows are known, nor their number.
    std::string title;
    if (session_shown(app)) {
        title = view_name(app.view);
        title += " · ";
        // The position counts from 1, except that an empty list reads "0/0".
        title += uint_text(app.rows.empty() ? 0 : app.selected + 1);
        title += '/';
        title += uint_text(app.rows.size());
        title += ' ';
        if (app.view == ViewId::Results) title += result_filter_title(app.result_filter);
    }
    // A tab strip means the narrow layout, where the list fills the body and the detail pane is
    // not on screen, hence the hint.
    if (layout.tab_strip_area && session_shown(app)) title += " · Tab detail";
    panel_block(title, !app.inspector_focus).render(buf, area);
    if (!session_shown(app)) return;
    const auto lines = collect_row_lines(app, offset, visible, inner.width);
    // The message needs an active filter. A view that simply has no rows shows an empty panel.
    if (lines.empty() && !app.filter.empty()) {
        buf.set_string(inner.x, inner.y, " No matches in this view. Esc clears search.", fg(MutedColour),
                       inner.width);
        return;
    }
    for (std::size_t i = 0; i < lines.size() && i < inner.height; ++i)
        buf.set_line(inner.x, static_cast<std::uint16_t>(inner.y + i), lines[i], inner.width);
    // The lower bound is tested before the subtraction, since an unsigned difference would wrap to
    // a huge row number.
    if (!app.rows.empty() && app.selected >= offset && app.selected - offset < visible && inner.height > 0)
        buf.set_style(Rect{inner.x, static_cast<std::uint16_t>(inner.y + (app.selected - offset)), inner.width, 1},
                      term::Style{}.bg_(SelectionBg));
}

// Raw evidence takes precedence over the view. Only Health and Results then look at the selected
// row's kind; without a selected row the id is empty.
std::string inspector_title(const TerminalApp& app) {
    if (!session_shown(app)) return {};
    if (app.raw_evidence) return "Raw evidence";
    const NavRow* row = selected_nav_row(app);
    const std::string_view id = row ? std::string_view(row->id()) : std::string_view();
    switch (app.view) {
        case ViewId::Playback:
        case ViewId::Capture: return std::string(view_name(app.view));
        case ViewId::Health: return is_row_kind(id, RowKind::Problem) ? "Problem · y copies the check" : "System at a glance";
        case ViewId::Results:
            if (is_row_kind(id, RowKind::Run)) return "Run";
            if (is_row_kind(id, RowKind::Check)) return "Stage";
            return "Inspector · PgUp/PgDn";
        case ViewId::Graph:
        case ViewId::Topics:
        case ViewId::Nodes:
        case ViewId::TF:
        case ViewId::Changes:
        case ViewId::Project: return "Inspector · PgUp/PgDn";
    }
    return {};  // every view is named above
}

void draw_inspector(Buffer& buf, const TerminalApp& app, Rect area) {
    // Playback and Capture have no list beside them, so their single pane is drawn as focused
    // whatever the focus flag says.
    const bool focused = app.inspector_focus || app.view == ViewId::Playback || app.view == ViewId::Capture;
    panel_block(inspector_title(app), focused).render(buf, area);
    if (!session_shown(app)) return;
    // Must live as long as `text` is in use, because the returned view may point into it.
    std::string scratch;
    const std::string_view text = inspector_text(app, scratch);
    const Rect inner = term::Block::inner(area);
    // Each line takes at least one row, wrapped or not: the lines past these cannot show.
    const std::size_t shown = std::size_t{app.inspector_scroll} + inner.height;
    term::Paragraph p;
    p.lines = app.raw_evidence ? styled_lines(text, Style{}, shown) : markup_text(text, shown);
    p.scroll_y = app.inspector_scroll;
    // The graph keeps its lines whole and scrolls sideways, because wrapping would break the
    // alignment between rows. The other views wrap and have no horizontal offset.
    if (app.view == ViewId::Graph) {
        p.scroll_x = app.inspector_offset;
    } else {
        p.wrap = true;
    }
    p.render(buf, inner);
}

// The search is case-sensitive, so the text has to be lower-cased before it is passed in with
// lower-case parts.
bool contains_any(const std::string& s, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return s.find(p) != std::string::npos; });
}

// The colour of a status text, tested on its lower-cased copy in this order.
term::Color status_text_colour(std::string_view text, bool runtime_error, bool filter_empty) {
    const std::string low = ascii_lowercase(text);
    // Comes first so that a successful export stays green even if the exported name contains
    // "failed" or "error". "Export failed for ..." does not start with "exported " and goes on to
    // the red test.
    if (low.starts_with("exported ")) return GoodColour;
    // With a runtime error and no filter, text of any other wording turns red, an ordinary notice
    // included.
    if (runtime_error && filter_empty) return BadColour;
    if (contains_any(low, {"failed", "error", "rejected", "refused", "cannot"})) return BadColour;
    if (contains_any(low, {"unavailable", "absent", "disappeared", "no retained", "must be", "before ", "no pending",
                           "no named", "unknown request", "attach --task"}))
        return WarnColour;
    if (low.starts_with("requested ")) return InfoColour;
    return MutedColour;
}

// One piece of the status line. When the line is too wide, the pieces give way in the order
// of `gives_way` (1 first), each cut at its end with "…" or dropped; 0 never gives way.
struct StatusPiece {
    std::string text;
    Style style;
    unsigned gives_way = 0;
};

// Shortens pieces in place until they fit. With a blank of 1, a text of 30 in order 1 and a fixed
// note of 20, the total is 51; at width 40 the text is 11 over and keeps 19 columns. Within one
// order the earlier piece gives way first. If the pieces of order 0 alone are too wide, the result
// stays too wide.
void fit_status(std::vector<StatusPiece>& pieces, std::size_t width) {
    std::size_t used = 0;
    unsigned last = 0;
    for (const StatusPiece& p : pieces) {
        used += display_width(p.text);
        last = std::max(last, p.gives_way);
    }
    for (unsigned order = 1; order <= last && used > width; ++order) {
        for (StatusPiece& p : pieces) {
            if (p.gives_way != order || used <= width) continue;
            const std::size_t w = display_width(p.text);
            const std::size_t over = used - width;
            // A piece no wider than the excess is dropped entirely, and the rest of the excess
            // falls to the next piece. The comparison also prevents an unsigned wrap.
            const std::size_t keep = w > over ? w - over : 0;
            p.text = keep == 0 ? std::string() : truncate_end(p.text, keep);
            // The shortened text is measured again, as it may take fewer columns than `keep`, for
            // example where a double-width character did not fit.
            used = used - w + display_width(p.text);
        }
    }
}

// Empty when nothing is loading, which draw_status takes as "no note". The views refer to
// constants and stay valid after the return.
std::string_view loading_note(const TerminalApp& app) {
    if (!app.session_loading) return {};
    // The keys answer against the capture on screen meanwhile.
    return session_shown(app) ? kReloadingNote : kFirstLoadNote;
}

// The text of the status line's third form, with its colour.
std::pair<std::string, term::Color> status_text(const TerminalApp& app) {
    if (!session_shown(app)) return {std::string(), MutedColour};
    const TerminalSession& s = app.model.session;
    const json& runtime = json_at(s, "runtime");
    // Only a string counts as an error here; the flag decides both the text chosen below and its
    // colour.
    const bool runtime_error = json_string_member(runtime, "error") != nullptr;
    std::string text;
    // A notice wins over the export outcome, which wins over the runtime error, which wins over
    // the session's own notice.
    if (!app.notice.empty()) {
        text = sanitize_display_text(app.notice);
    } else {
        const json& f = json_at(runtime, "export_feedback");
        switch (app.model.export_outcome) {
            case ExportOutcome::Failed:
                text = "Export failed for " + value_text(json_member(f, "entity_id")) + ": " +
                       value_text(json_member(f, "error"));
                break;
            case ExportOutcome::Succeeded:
                // The wording also selects the colour: status_text_colour looks for the leading
                // "exported " here and for "failed" in the other outcome, so rewording either text
                // can change its tone.
                text = "Exported " + value_text(json_member(f, "entity_id")) + " · press 9 Capture for full destination";
                break;
            case ExportOutcome::None:
                text = runtime_error ? value_text(json_member(runtime, "error")) : value_text(json_member(s, "notice"));
                break;
        }
    }
    // Computed before the return because the text is moved out there.
    const term::Color c = status_text_colour(text, runtime_error, app.filter.empty());
    return {std::move(text), c};
}

// Chooses one of three forms: the filter being typed, an applied filter, or the status text. A
// loading note may follow each of them. The pieces are collected first and drawn at the end, so
// that fit_status can see the whole line.
void draw_status(Buffer& buf, const TerminalApp& app, Rect area) {
    std::vector<StatusPiece> pieces;
    pieces.push_back({" ", {}});
    // Tells whether the note needs a separator in front. It turns false only when the third form
    // has no text, as before the first session.
    bool text_before_note = true;
    if (app.filter_editing) {
        pieces.push_back({"/", fg_bold(AccentStrongColour)});
        // The text gives way last, so that the loading note shows whatever its length.
        pieces.push_back({string_value_text(app.filter), fg_bold(BrightColour), 3});
        pieces.push_back({"▏", fg(AccentStrongColour)});
        pieces.push_back({"  This view only · " + context_key_hints(KeyContext::Filter), fg(MutedColour), 2});
        // What the line refused, or what a reload did to the selection while it was typed,
        // in the tone it has on the status line; it gives way before the hints do.
        if (!app.notice.empty() && !app.notice_sticky && app.notice_while_filter_typed) {
            const json& runtime = json_at(app.model.session, "runtime");
            const std::string notice = sanitize_display_text(app.notice);
            const term::Color c =
                status_text_colour(notice, json_string_member(runtime, "error") != nullptr, app.filter.empty());
            pieces.push_back({" · " + notice, fg(c), 1});
        }
    } else if (!app.filter.empty() && app.notice.empty()) {
        // Reached only without a notice: a notice takes over the line even while a filter is
        // applied. The hint gives way first, then the filter text.
        pieces.push_back({"Filter (this view):", fg_bold(AccentColour)});
        pieces.push_back({" ", {}});
        pieces.push_back({string_value_text(app.filter), fg_bold(BrightColour), 2});
        pieces.push_back({"  · Esc clear · switching views clears", fg(MutedColour), 1});
    } else {
        auto [text, colour] = status_text(app);
        // Has to be read before the text is moved into its piece below.
        text_before_note = !text.empty();
        // A long text (a rejected reload's error) gives way to the note.
        pieces.push_back({std::move(text), fg(colour), 1});
    }
    const std::string_view note = loading_note(app);
    // The note has order 0, so the other pieces shrink around it.
    if (!note.empty()) pieces.push_back({(text_before_note ? " · " : "") + std::string(note), fg(InfoColour)});
    // Without a note the last piece of the other lines runs off the edge as it stands.
    if (app.filter_editing || !note.empty()) fit_status(pieces, area.width);
    Line l;
    for (StatusPiece& p : pieces) push(l, std::move(p.text), p.style);
    buf.set_line(area.x, area.y, l, area.width);
}

// Hints are placed from left to right until one is refused, and nothing is added after that. The
// view's own keys come before the common ones, so the common keys are the first to disappear on a
// narrow terminal.
void draw_footer(Buffer& buf, const TerminalApp& app, Rect area) {
    const std::vector<KeyHint>& common = common_key_hints();
    buf.set_style(area, term::fg_bg(TextColour, BarBg));
    Line l;
    push(l, " ");
    std::size_t used = 1;
    // Returns false without drawing when the hint does not fit. The caller stores the result in
    // `go`, which stops the hints that would follow.
    auto add = [&](const KeyHint& h, bool first_common) {
        const std::size_t w = display_width(h.key) + display_width(h.label) + 4;
        if (used + w > area.width) return false;
        if (first_common) {
            push(l, "│ ", fg(BorderColour));
            used += 2;
        }
        push(l, " " + std::string(h.key) + " ", term::fg_bg(BrightColour, KeyCapBg).bold_());
        push(l, std::string(h.label) + " ", fg(MutedColour));
        used += w;
        return true;
    };
    bool go = true;
    if (!session_shown(app)) {
        // The keys that quit at once, and what becomes of the others.
        for (const auto& h : loading_key_hints(!app.q_types_ahead))
            if (go) go = add(h, false);
        // Follows the same flag that selected the hints above, so that the note and the listed
        // keys agree about q.
        const std::string_view kept = app.q_types_ahead ? kKeptWithQNote : kKeptNote;
        if (go && used + 2 + display_width(kept) <= area.width) {
            push(l, "│ ", fg(BorderColour));
            push(l, std::string(kept), fg(MutedColour));
        }
        buf.set_line(area.x, area.y, l, area.width);
        return;
    }
    for (const auto& h : view_key_hints(app.view))
        if (go) go = add(h, false);
    // Runs only if every view hint was placed. The bar that parts the two groups belongs to the
    // first common hint alone.
    for (std::size_t i = 0; i < common.size() && go; ++i) go = add(common[i], i == 0);
    buf.set_line(area.x, area.y, l, area.width);
}

}  // namespace

// Splits the title at each " · ". "Inspector · PgUp/PgDn" becomes a bold "Inspector", a faint dot
// and a plain "PgUp/PgDn"; the blanks around the dot are not kept. An empty title yields one empty
// part, which push drops, leaving no spans.
term::Block panel_block(std::string_view title, bool focused) {
    term::Block b;
    b.border_style = fg(focused ? AccentStrongColour : BorderColour);
    Line t;
    std::size_t pos = 0;
    bool first = true;
    for (;;) {
        std::size_t sep = title.find(" · ", pos);
        std::string_view part = title.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos);
        if (first) {
            push(t, std::string(part), fg_bold(focused ? AccentColour : MutedColour));
            first = false;
        } else {
            push(t, "·", fg(FaintColour));
            push(t, std::string(part), fg(focused ? MutedColour : FaintColour));
        }
        if (sep == std::string_view::npos) break;
        // Advances by the separator's length in bytes, 4 in UTF-8, and not by its three columns.
        pos = sep + std::string_view(" · ").size();
    }
    b.title = std::move(t);
    return b;
}

void render_frame(Buffer& buf, TerminalApp& app, const OverlayPainter& overlays) {
    const Rect area = buf.area();
    // The only change made to the app during the frame; the drawing functions and the overlays
    // receive it as const.
    app.screen.frame_width = area.width;
    app.screen.frame_height = area.height;
    // Has to come before the panes, as it styles every cell and would overwrite their colours.
    buf.set_style(area, term::fg_bg(TextColour, ScreenBg));
    const ScreenLayout layout = compute_layout(area, app.view, app.inspector_focus);
    // Counted once: the header and the Health badge show the same numbers.
    const ProblemCounts counts = count_problems_by_severity(app);
    draw_header(buf, app, layout.header_area, counts);
    if (layout.tab_strip_area) draw_tab_strip(buf, app, *layout.tab_strip_area);
    if (layout.rail_area) draw_rail(buf, app, *layout.rail_area, counts);
    if (layout.list_area) draw_navigator(buf, app, layout, *layout.list_area);
    // A width of 0 is how compute_layout marks the detail pane as hidden in the narrow layout.
    if (layout.inspector_area.width >= 1) draw_inspector(buf, app, layout.inspector_area);
    draw_status(buf, app, layout.status_area);
    draw_footer(buf, app, layout.footer_area);
    if (overlays) overlays(buf, app, layout);
    // Anything drawn after this step would keep its RGB colours on a terminal limited to the
    // palette.
    if (!app.truecolor) apply_256_colour_fallback(buf);
}

}  // namespace qv
