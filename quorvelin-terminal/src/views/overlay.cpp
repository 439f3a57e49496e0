/*
 * Draws the open overlay on top of a screen that is already in the buffer, and builds the texts
 * the overlays show. `draw_overlays` dims the screen, then picks one drawing function by the type
 * held in `app.screen.overlay`. Each of those sizes a rectangle from the buffer area, clears it
 * with `clear_overlay` and draws only in the clipped rectangle it gets back. Their texts are built
 * afresh from the app on each draw, mostly as plain strings that `markup_text` then styles, so
 * separators such as ": " and " · " in them decide the colours. The app is only read here.
 */
#include "views/overlay.hpp"

#include <algorithm>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "model/summaries.hpp"
#include "model/value_text.hpp"
#include "term/width.hpp"
#include "term/widgets.hpp"
#include "texts/key_bindings.hpp"
#include "texts/text_util.hpp"
#include "views/colours.hpp"
#include "views/frame.hpp"
#include "views/markup.hpp"

namespace qv {

// The page in the session answers a particular request, so it counts as current only when its
// path, query, severity and context all match what the app asks for now. A missing or wrongly
// typed query, severity or context makes it stale. `launch_log_lines` relies on this to avoid
// showing the matches of one search under the words of another.
bool launch_log_page_current(const TerminalApp& app) {
    const json& page = json_at(app.model.session, {"runtime", "launch_log_page"});
    if (!json_equal(json_at(page, "path"), json_at(app.model.session, {"runtime", "launch", "log"}))) return false;
    const std::string* query = json_string_member(page, "query");
    const std::string* severity = json_string_member(page, "severity");
    const std::optional<std::uint64_t> context = json_unsigned(json_member(page, "context"));
    return query && *query == app.log_query && severity && log_severity_of_word(*severity) == app.log_severity &&
           context && *context == app.log_context;
}


using namespace ScreenColours;
using term::Buffer;
using term::fg;
using term::fg_bold;
using term::Line;
using term::Style;

namespace {

// Joins several lambdas into one visitor by inheriting from them and bringing all their call
// operators into one overload set, from which `std::visit` picks by alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// clang 14 (the fuzz build) deduces no aggregate's arguments without a guide.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The assistant's last key line, under its key hints.
constexpr std::string_view kAssistantNote =
    "ChatGPT explains reviewed text; native tools are disabled. No automatic sign-in, paid fallback or hardware access.";

const Style kPanelStyle = term::fg_bg(TextColour, OverlayBg);

// Saturates instead of wrapping: 70000 becomes 65535, where a bare cast would give 4464 and put a
// rectangle in the wrong place.
std::uint16_t narrow(std::uint32_t v) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 65535)); }

// Clears the overlay's rectangle and the one column left of it; a wide character that an
// edge cuts loses its outer half with it (clear_area), so none is left behind at either side.
Rect clear_overlay(Buffer& buf, Rect rect) {
    // The clipped rectangle is what callers must draw in; the one they asked for may reach past
    // the buffer.
    rect = rect.intersection(buf.area());
    term::clear_area(buf, rect);
    if (rect.empty()) return rect;
    // At column 0 there is nothing to the left, and subtracting 1 would wrap to 65535.
    if (rect.x > 0) term::clear_area(buf, Rect{static_cast<std::uint16_t>(rect.x - 1), rect.y, 1, rect.height});
    return rect;
}

term::Block overlay_block(std::string_view title, bool focused) {
    term::Block b = panel_block(title, focused);
    b.style = kPanelStyle;
    return b;
}

// The block goes first because it covers the whole rectangle; the paragraph is then laid inside
// its border. Callers that scroll sideways pass `wrap` as false, so that a long line stays on one
// row and `scroll_x` can move along it.
void draw_panel_text(Buffer& buf, Rect rect, std::string_view title, bool focused, std::vector<Line> lines,
                     bool wrap, std::uint16_t scroll_y = 0, std::uint16_t scroll_x = 0) {
    overlay_block(title, focused).render(buf, rect);
    term::Paragraph p;
    p.lines = std::move(lines);
    p.wrap = wrap;
    p.scroll_y = scroll_y;
    p.scroll_x = scroll_x;
    p.render(buf, term::Block::inner(rect));
}

// Changes only the style of the cells, so the text below stays readable in faint colour, with bold
// taken off. The header rows keep their look. This has to run before an overlay is drawn, or the
// overlay would be dimmed too.
void dim_screen(Buffer& buf, const ScreenLayout& layout) {
    Style dim = term::fg_bg(FaintColour, ScreenBg);
    dim.not_bold = true;
    const Rect area = buf.area();
    const Rect& header = layout.header_area;
    for (std::uint16_t y = area.y; y < area.bottom(); ++y) {
        if (header.height > 0 && y >= header.y && y < header.bottom()) continue;
        buf.set_style(Rect{area.x, y, area.width, 1}, dim);
    }
}

// An eighth of the screen stays free on each side: 80 by 24 gives a 60 by 18 panel at column 10,
// row 3.
void draw_help(Buffer& buf, Rect area) {
    Rect rect{narrow(area.x + area.width / 8u), narrow(area.y + area.height / 8u), narrow(area.width * 3u / 4u),
              narrow(area.height * 3u / 4u)};
    rect = clear_overlay(buf, rect);
    draw_panel_text(buf, rect, " Help ", true, markup_text(help_text()), true);
}

// Leaves two cells free on each side, so 80 by 24 gives 76 by 20. At four cells or fewer the size
// becomes 0, since the unsigned subtraction would otherwise wrap to a huge value.
void draw_launch_log(Buffer& buf, const TerminalApp& app, const LaunchLogOverlay& log, Rect area) {
    Rect rect{narrow(area.x + 2u), narrow(area.y + 2u), area.width > 4 ? narrow(area.width - 4u) : std::uint16_t{0},
              area.height > 4 ? narrow(area.height - 4u) : std::uint16_t{0}};
    rect = clear_overlay(buf, rect);
    draw_panel_text(buf, rect, " Owned ROS launch log ", true, launch_log_lines(app), false, log.log_scroll,
                    log.log_offset);
}

// On an 80 by 24 screen this is 64 by 12 at column 8, row 6.
void draw_experiment_form(Buffer& buf, const TerminalApp& app, Rect area) {
    Rect rect{narrow(area.x + area.width / 10u), narrow(area.y + area.height / 4u), narrow(area.width * 4u / 5u),
              narrow(area.height / 2u)};
    rect = clear_overlay(buf, rect);
    draw_panel_text(buf, rect, " Experiment ", true, markup_text(experiment_form_text(app)), true);
}

void draw_assistant(Buffer& buf, const TerminalApp& app, const AssistantOverlay& assistant, Rect area) {
    Rect rect{narrow(area.x + 2u), narrow(area.y + 2u), area.width > 4 ? narrow(area.width - 4u) : std::uint16_t{0},
              area.height > 4 ? narrow(area.height - 4u) : std::uint16_t{0}};
    rect = clear_overlay(buf, rect);
    // The key hints at the bottom are a bare paragraph without a block, so their background has to
    // come from here.
    buf.set_style(rect, kPanelStyle);
    // The prompt asks for four rows and the key hints for eight; the conversation takes what
    // remains and asks for at least three.
    const auto parts = term::split(rect, term::Direction::Vertical, {term::Min(3), term::Length(4), term::Length(8)});
    std::vector<Line> conversation;
    // The raw view shows the session's assistant data without markup, so nothing in it is restyled
    // as a heading or a status.
    if (app.assistant_raw) {
        conversation = styled_lines(raw_view_text(json_at(app.model.session, "assistant")), Style{});
    } else {
        conversation = markup_text(assistant_text(app));
    }
    draw_panel_text(buf, parts[0], " Assistant · claims are separate from canonical results ", true,
                    std::move(conversation), true, assistant.assistant_scroll);
    // The prompt goes through `styled_lines` so that brackets or capitals typed by the user are
    // not taken for markup. The panel counts as focused only while the prompt is being edited.
    draw_panel_text(buf, parts[1], " Prompt · no send before approval ", assistant.prompt_editing,
                    styled_lines(assistant_prompt_text(app), Style{}), false);
    std::vector<Line> keys;
    for (std::size_t i = 0; i < context_hint_line_count(KeyContext::Assistant); ++i)
        keys.emplace_back(context_key_hints(KeyContext::Assistant, " · ", static_cast<std::uint8_t>(i)), fg(MutedColour));
    keys.emplace_back(std::string(kAssistantNote), fg(MutedColour));
    term::Paragraph p;
    p.lines = std::move(keys);
    p.render(buf, parts[2]);
}

void draw_palette(Buffer& buf, const TerminalApp& app, const CommandPalette& palette, Rect area) {
    const std::vector<PaletteEntry> entries = palette_entries(app, palette.query);
    const std::size_t n = entries.size();
    const std::uint16_t width = palette_width(area.width);
    // Six rows are fixed: two borders, the query, the rule, the search note and the key hints.
    // Each entry adds one, and an empty list needs one for "No matches", hence 7. Ten entries want
    // 16 rows, which fit the 22 that a 24-row screen offers.
    const std::uint32_t wanted = n == 0 ? 7 : n + 6;
    const std::uint32_t room = area.height > 2 ? area.height - 2u : 0;
    // `palette_width` never returns more than the screen width, so the subtraction that centres
    // the panel cannot wrap.
    Rect rect{narrow(area.x + (area.width - width) / 2u), narrow(area.y + 2u), width,
              narrow(std::min(room, wanted))};
    rect = clear_overlay(buf, rect);
    // The width between the side borders; the rule and the entry lines are made exactly this wide
    // so that the selection bar reaches both edges.
    const std::size_t inner = width > 2 ? width - 2u : 0;
    std::vector<Line> lines;
    Line query;
    query.push(": ", fg_bold(AccentStrongColour));
    query.push(sanitize_display_text(palette.query), fg_bold(BrightColour));
    query.push("▏", fg(AccentStrongColour));
    lines.push_back(std::move(query));
    std::string rule;
    for (std::size_t i = 0; i < inner; ++i) rule += "─";
    lines.emplace_back(std::move(rule), fg(BorderColour));
    for (std::size_t i = 0; i < n; ++i) lines.push_back(palette_entry_line(entries[i], i == palette.selected, inner));
    if (n == 0) lines.emplace_back(std::string("No matches. Esc closes."), fg(MutedColour));
    // A side searched without its index says so on the line above the hints.
    lines.emplace_back(std::string(palette_search_note(app)), fg(MutedColour));
    lines.emplace_back(context_key_hints(KeyContext::Palette) + " · views, problems, topics, nodes, frames, actions",
                       fg(FaintColour));
    draw_panel_text(buf, rect, "Command", true, std::move(lines), false);
}

// Stands in for a figure that belongs to another request, so an old count is not read as the
// answer to the new search.
std::string page_value(const json& page, bool current, std::string_view key) {
    return current ? value_text(json_member(page, key)) : std::string("pending");
}

}  // namespace



// The lines come in three parts: a summary of the launch and the search, the log page itself, and
// the declared readiness checks. The launch facts are shown at once, while counts and log lines
// wait until `launch_log_page_current` accepts the page.
std::vector<Line> launch_log_lines(const TerminalApp& app) {
    const json& runtime = json_at(app.model.session, "runtime");
    const json& launch = json_at(runtime, "launch");
    const json& page = json_at(runtime, "launch_log_page");
    const bool current = launch_log_page_current(app);
    std::vector<Line> lines;
    // Each summary line is styled on its own by `markup_line`, so the "label: value · label:
    // value" form is what gives these lines their colours.
    auto marked = [&](std::string text) { lines.push_back(markup_line(text)); };

    marked("Parent: " + value_text(json_member(launch, "state")) +
           " · checks: " + value_text(json_path(launch, {"readiness_checks", "status"})) +
           " · readiness: " + readiness_summary(launch));
    const std::string* first_error = json_string(json_path(launch, {"log_summary", "first_error", "text"}));
    marked("First error: " + (first_error ? sanitize_display_text(*first_error) : std::string("none identified")));
    const json* failures = json_path(launch, {"log_summary", "child_failures"});
    // Anything but an array counts as 0, and the note beside the figure says it rests on pattern
    // matching alone.
    marked("Child failures identified: " + uint_text(failures && failures->is_array() ? failures->size() : 0) +
           " · pattern summary only");
    const LaunchLogOverlay* log = app.screen.log();
    std::string search = "Search: ";
    // While the search is being edited the unfinished input is shown with a cursor mark; otherwise
    // it is the query in force. `log` is null unless the launch log is the open overlay, so it is
    // tested first.
    search += log && log->log_search_editing ? sanitize_display_text(log->log_search_input) + "▏"
                                             : sanitize_display_text(app.log_query);
    search += " · severity: " + sanitize_display_text(log_severity_name(app.log_severity));
    search += " · context: " + uint_text(app.log_context);
    search += " · matches: " + page_value(page, current, "matches");
    marked(std::move(search));
    if (current) {
        const json* page_lines = json_member(page, "lines");
        marked("Page start: " + value_text(json_member(page, "start")) +
               " · page lines: " + uint_text(page_lines && page_lines->is_array() ? page_lines->size() : 0) +
               " · filtered lines: " + value_text(json_member(page, "shown_lines")) +
               " · retained lines: " + value_text(json_member(page, "retained_lines")));
    } else {
        marked("Page start: pending · page lines: pending · filtered lines: pending · retained lines: pending");
    }
    marked("Coverage: " + page_value(page, current, "coverage"));
    marked("Source: " + value_text(json_member(launch, "log")));
    marked("SHA-256: " + value_text(json_member(page, "sha256")) + " · bytes: " + value_text(json_member(page, "bytes")));
    lines.emplace_back(context_key_hints(KeyContext::LaunchLog), fg(MutedColour));
    lines.emplace_back();

    const std::string* status = json_string_member(page, "status");
    const json* entries = json_member(page, "lines");
    // A failed read is tested before the entries, so its error is shown even if the page also
    // carries a `lines` array. A stale page, or a current one without such an array, falls through
    // to the loading message.
    if (current && status && *status == "unavailable") {
        lines.emplace_back("Retained log read failed: " + value_text(json_member(page, "error")), fg(BadColour));
    } else if (current && entries && entries->is_array()) {
        for (const json& entry : *entries) {
            const std::uint64_t number = json_unsigned(json_member(entry, "number")).value_or(0);
            const std::string* word = json_string_member(entry, "severity");
            // An absent or unknown severity word leaves this empty; an empty optional equals
            // neither Error nor Warning, so the line gets the normal text colour.
            const std::optional<LogSeverity> severity = word ? log_severity_of_word(*word) : std::nullopt;
            Style style = fg(severity == LogSeverity::Error     ? BadColour
                             : severity == LogSeverity::Warning ? WarnColour
                                                                : TextColour);
            // Bold marks the lines that match the search, setting them apart from the context
            // lines around them.
            if (json_bool(json_member(entry, "match")) == true) style.bold_();
            Line l;
            l.push(pad_left(uint_text(number), 6), fg(FaintColour));
            // The log text is pushed as one span instead of going through `markup_line`, so
            // capitals or brackets written by a node do not change its colours.
            l.push("  " + value_text(json_member(entry, "text")), style);
            lines.push_back(std::move(l));
        }
    } else {
        lines.emplace_back(std::string("Loading retained log page…"), fg(MutedColour));
    }
    // Held back for a stale page, whose end says nothing about the current search.
    if (current && json_bool(json_member(page, "at_end")) == true)
        lines.emplace_back(std::string("End of matching retained lines."), fg(MutedColour));

    lines.emplace_back();
    lines.push_back(markup_line("DECLARED READINESS CHECKS (observations; attribution unverified)"));
    const json& checks = json_at(launch, "readiness_checks");
    // The temporary string is gone once the loop starts, which is fine because the lines from
    // `markup_text` hold copies of their text.
    for (Line& l : markup_text(checks.is_object() ? json_to_text(checks)
                                                  : std::string("No declared readiness checks; readiness remains unknown.\n")))
        lines.push_back(std::move(l));
    return lines;
}

// The number of answers given so far selects the question. When planning, two answers lead to
// "Planned test (description only)", and `std::min` keeps the index on the last label once all are
// answered. Any other form asks for the outcome first and the conclusion after it; without a form
// the outcome label is returned.
std::string_view experiment_prompt_label(const TerminalApp& app) {
    static constexpr auto plan = std::to_array<std::string_view>({
        "Hypothesis", "Predicted observation", "Planned test (description only)", "Criteria identity",
        "Variables as a JSON object, e.g. {\"seed\":1}"});
    const ExperimentFormOverlay* form = app.screen.form();
    const std::size_t i = form ? form->form_answers.size() : 0;
    if (form && form->kind == FormKind::PlanExperiment) return plan[std::min(i, plan.size() - 1)];
    return i == 0 ? "Outcome: supported / refuted / inconclusive / failed / interrupted"
                  : "Conclusion (your interpretation; not behavioral proof)";
}

// The current question stands first, then the input with its cursor mark, the keys and the app's
// notice. The result passes through `markup_text`, so the typed answer is styled by the same rules
// as the rest.
std::string experiment_form_text(const TerminalApp& app) {
    std::string text(experiment_prompt_label(app));
    text += "\n\n";
    const ExperimentFormOverlay* form = app.screen.form();
    text += sanitize_display_text(form ? form->form_input : std::string());
    text += "▏\n\n" + context_key_hints(KeyContext::ExperimentForm) +
            "\nPlanning executes nothing. Conclusion uses the latest linked evidence.\n";
    text += sanitize_display_text(app.notice);
    return text;
}

// Builds one long text in a fixed order: settings and connection, setup and approval, context and
// models, then the messages and notices. Headings start with a line feed so that a blank line
// parts them from the block before. Claims come under their own heading, apart from the evidence
// references above them.
std::string assistant_text(const TerminalApp& app) {
    const TerminalSession& s = app.model.session;
    const json& assistant = json_at(s, "assistant");
    std::string evidence;
    // In Results the id is read from the selected row, because `sync_selected_row` keeps a
    // result's id in `last_result_id` and not in `selected_id`. The bounds test covers an empty or
    // shortened list, which falls back to `selected_id`.
    if (app.view == ViewId::Results && app.selected < app.rows.size()) {
        evidence = string_value_text(app.rows[app.selected].id());
    } else {
        evidence = string_value_text(app.selected_id);
    }
    if (evidence.empty()) evidence = "none";

    std::string t = "Project: " + value_text(json_path(s, {"project", "root"}));
    t += "\nTask: " + value_text(json_member(s, "task_path"));
    t += "\nProduct mode: ";
    t += app.model.product_mode == ProductMode::AiAssisted ? "AI-assisted" : "Standard";
    t += " · State: " + value_text(json_member(assistant, "state"));
    t += "\nPermissions: " + value_text(json_member(assistant, "permissions"));
    t += " · Hardware: blocked\nSet up ChatGPT subscription: S creates a private local connection; m enables AI; l requests "
         "login separately.\nChatGPT explains reviewed text; native tools are disabled.\n\nConnection / authentication / "
         "model\n";
    t += json_to_text(json_at(assistant, "connection"));
    t += "Usage (unknown is not zero)\n";
    t += json_to_text(json_at(assistant, "usage"));
    t += "Selected evidence: " + evidence + " [" + (app.model.baseline() ? "baseline" : "current") + "]\n";

    // Adds heading and content together or not at all, so no heading stands over nothing. With
    // `objects_only` the value must also be an object: a `pending_approval` of another type does
    // not bring up the approval heading and its y / n / c keys.
    auto section = [&](std::string_view key, std::string_view heading, bool objects_only) {
        const json* v = json_member(assistant, key);
        if (!v || (objects_only && !v->is_object())) return;
        t += heading;
        t += json_to_text(*v);
    };
    section("subscription_setup", "\nChatGPT subscription setup · local connection, authentication not checked\n", true);
    section("account", "\nManaged account status · result of explicit account request\n", false);
    section("pending_approval",
            "\nPENDING APPROVAL · y approve once · n deny · c cancel\nReview the exact destination, data and action below "
            "before approving.\n",
            true);
    if (const json* error = json_member(assistant, "error")) t += "\nAssistant error: " + value_text(*error) + "\n";
    t += "\nApproved / prepared context and evidence references\n";
    t += json_to_text(json_at(assistant, "context"));
    section("worker", "\nIsolated worker · focused checks do not replace the canonical gate\n", false);
    if (const json* connections = json_member(assistant, "connections");
        connections && connections->is_array() && !connections->empty()) {
        t += "\nNamed connections · p chooses next for review; d requests model discovery approval\n";
        t += json_to_text(*connections);
    }
    section("models", "\nUser-requested model discovery\n", false);
    t += "\nAssistant claims · never an authoritative verdict\n";
    // A message whose text is missing or not a string still shows its role, so a gap in the
    // conversation remains visible.
    if (const json* messages = json_member(assistant, "messages"); messages && messages->is_array()) {
        for (const json& m : *messages) {
            const std::string* text = json_string_member(m, "text");
            t += "\n" + value_text(json_member(m, "role")) + ": " + (text ? sanitize_display_text(*text) : std::string()) +
                 "\n";
        }
    }
    t += "\n" + value_text(json_member(assistant, "notice")) + "\n" + sanitize_display_text(app.notice);
    const json& runtime = json_at(s, "runtime");
    // Tested for being a string first, so the line appears only when there is an error message to
    // show.
    if (json_string_member(runtime, "error")) t += "\nRequest error: " + value_text(json_member(runtime, "error"));
    return t;
}

// `draw_assistant` gives this panel four rows, two of them borders, so a one-line prompt leaves
// just one row for the hint below it. The hint changes with the mode: editing keys while typing,
// otherwise how to begin.
std::string assistant_prompt_text(const TerminalApp& app) {
    const std::string prompt = sanitize_display_text(app.prompt);
    const AssistantOverlay* assistant = app.screen.assistant();
    if (assistant && assistant->prompt_editing) return prompt + "▏\n" + context_key_hints(KeyContext::Prompt, "; ");
    return prompt + "\nPress i to edit. Attach selected evidence with s before preparing disclosure.";
}

// Six tenths of the screen, held between 40 and 84 columns, but never wider than the screen: 80
// gives 48, 60 gives 40 instead of 36, 200 gives 84 and 30 stays 30.
std::uint16_t palette_width(std::uint16_t screen_width) {
    const std::uint16_t a = narrow(screen_width * 6u / 10u);
    const std::uint16_t b = std::min<std::uint16_t>(screen_width, 40);
    return a < b ? b : std::min<std::uint16_t>(a, 84);
}

// Sets the label at the left and kind and detail at the right, measured in display columns because
// bytes would misplace wide characters. With a width of 40 and a right part of 10, the label may
// take 27; a label of 5 is followed by 24 blanks, and 29 + 10 + 1 closing blank make 40.
Line palette_entry_line(const PaletteEntry& entry, bool selected, std::size_t width) {
    std::string right(entry.kind);
    if (!entry.detail.empty()) right += "  " + entry.detail;
    const std::size_t right_width = term::display_width(right);
    // The 3 reserves one blank after the right part and at least two between the parts. When the
    // right part leaves no room, the label gets 0 columns instead of a wrapped value.
    const std::size_t room = width > right_width + 3 ? width - right_width - 3 : 0;
    std::string left = fit_to_width(entry.label, room);
    const std::size_t used = right_width + term::display_width(left) + 1;
    left.append(width > used ? width - used : 0, ' ');
    Line l;
    // The padding is part of the left span and the closing blank part of the right one, so the
    // selection background runs across the row without a gap.
    l.push(std::move(left), selected ? term::fg_bg(BrightColour, SelectionBg).bold_() : fg(TextColour));
    l.push(right + " ", selected ? term::fg_bg(AccentColour, SelectionBg) : fg(MutedColour));
    return l;
}

// With no overlay open it returns before dimming, leaving the screen untouched. The variant holds
// one overlay at a time, so they never stack. A new overlay type needs a lambda here, since
// `std::visit` does not compile while an alternative is unhandled.
void draw_overlays(Buffer& buf, const TerminalApp& app, const ScreenLayout& layout) {
    if (!app.screen.any_overlay_open()) return;
    dim_screen(buf, layout);
    const Rect area = buf.area();
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](HelpOverlay) { draw_help(buf, area); },
                   [&](const LaunchLogOverlay& log) { draw_launch_log(buf, app, log, area); },
                   [&](const ExperimentFormOverlay&) { draw_experiment_form(buf, app, area); },
                   [&](const AssistantOverlay& assistant) { draw_assistant(buf, app, assistant, area); },
                   [&](const CommandPalette& palette) { draw_palette(buf, app, palette, area); },
               },
               app.screen.overlay);
}

}  // namespace qv
