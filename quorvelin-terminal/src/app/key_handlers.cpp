/*
 * Carries out the action a key is bound to. run_key_action finds the action's row in kKeyHandlers
 * and calls its handler, which changes the app's state or sends a request and returns false when
 * the run is to end. Keys that edit text take a second step: the binding's context picks a row of
 * kInputLines, whose verbs change the filter, prompt, palette query, form answer or log search.
 * Compile-time checks tie both tables to their enums and to the key bindings. Handlers that change
 * the rows or the selection hand the resulting SelectionChange to tell_backend.
 */
#include "app/key_handlers.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <variant>

#include "app/actions.hpp"
#include "app/clipboard.hpp"
#include "app/key_map.hpp"
#include "app/request_channel.hpp"
#include "model/json_util.hpp"
#include "model/sanitize.hpp"
#include "model/session_model.hpp"
#include "term/enum_rows.hpp"
#include "term/width.hpp"
#include "views/layout.hpp"
#include "views/overlay.hpp"
#include "views/palette.hpp"

namespace qv {

namespace {

using term::KeyCode;
using term::KeyEvent;

// Limits of the typed texts. Those named Bytes are compared with the UTF-8 length, kFilterChars
// with a count of code points, so 256 two-byte letters fit in the filter.
constexpr std::size_t kPromptBytes = 8192;
constexpr std::size_t kFormInputBytes = 4096;
constexpr std::size_t kFormVariablesBytes = 16384;
constexpr std::size_t kFilterChars = 256;
constexpr std::size_t kLogSearchBytes = 128;

// The prompt and the form use this test alone, so a control character that arrives as a plain
// character is kept there; the other input lines ask is_printable.
bool is_char(const KeyEvent& key) { return key.code == KeyCode::Char && !key.ctrl(); }

// A typed character the input lines take: no Control, no C0 or C1 control.
bool is_printable(const KeyEvent& key) { return is_char(key) && !term::is_control_char(key.ch); }

// Removes the last character, a whole UTF-8 sequence.
void pop_char(std::string& text) {
    // An empty text has no last byte, and size() - 1 would wrap round to a huge index.
    if (text.empty()) return;
    // Steps back over continuation bytes, at most three, as a UTF-8 sequence has at most four
    // bytes. For 61 C3 A9 the start goes from 2 to 1, the sequence there is 2 bytes long and ends
    // at the text's end (1 + 2 = 3), so both bytes go and 61 stays.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && text.size() - start < 4) --start;
    std::size_t len = 0;
    term::decode_char(text, start, len);
    // A stray continuation byte counts as a character of its own.
    text.erase(start + len == text.size() ? start : text.size() - 1);
}

// Index 7 in a list of 3 gives 2. An empty list gives 0, which is no valid position there, so
// run_entry tests for an empty list before it uses the result.
std::size_t clamp_index(std::size_t index, std::size_t count) { return std::min(index, std::max<std::size_t>(count, 1) - 1); }

// An overlay's keys are bound only while it is open, so its handlers are never reached without
// it; should one be, it does nothing.
template <class OverlayState, class Act>
void with_overlay(TerminalApp& app, Act&& act) {
    if (OverlayState* overlay = std::get_if<OverlayState>(&app.screen.overlay)) act(*overlay);
}

// ---- the input lines: what a typed character, Backspace, Enter and leaving do to each text ----

void type_palette(TerminalApp& app, const KeyEvent& key) {
    with_overlay<CommandPalette>(app, [&](CommandPalette& palette) {
        if (!is_printable(key)) return;
        // At the limit the character is dropped and the query stays as it is.
        if (utf8_char_count(palette.query) < kPaletteQueryChars) palette.query += utf8_encode(key.ch);
        // Another query gives another list, in which the old position would point at an unrelated
        // entry.
        palette.selected = 0;
    });
}

void erase_palette(TerminalApp& app) {
    with_overlay<CommandPalette>(app, [](CommandPalette& palette) {
        pop_char(palette.query);
        palette.selected = 0;
    });
}

void type_filter(TerminalApp& app, const KeyEvent& key) {
    if (!is_printable(key)) return;
    // A reordering control would make the line show another text than it holds; the other
    // hidden characters are taken, so that a pasted name finds itself.
    if (term::is_bidi_control(key.ch)) {
        // The character is refused and the rows stay as they are; the notice tells the user why
        // the key seemed to do nothing.
        app.notice = std::string(kFilterRefusesBidiNotice);
        return;
    }
    if (utf8_char_count(app.filter) < kFilterChars) app.filter += utf8_encode(key.ch);
    // Rebuilt at each character, so the list narrows while the user types. rebuild_rows keeps the
    // selected row by its id; if that ends in another result, the backend is told.
    tell_backend(app, rebuild_rows(app));
}

void erase_filter(TerminalApp& app) {
    pop_char(app.filter);
    tell_backend(app, rebuild_rows(app));
}

// Only leaves the input line. The rows already match the filter, because type_filter and
// erase_filter rebuild them at each change.
void apply_filter(TerminalApp& app) { app.filter_editing = false; }

// Esc on the filter line clears the filter as it leaves.
void clear_filter(TerminalApp& app) {
    app.filter_editing = false;
    app.filter.clear();
    // Comes after the filter is emptied, since the rows are built from the filter as it stands.
    tell_backend(app, rebuild_rows(app));
}

void type_form(TerminalApp& app, const KeyEvent& key) {
    with_overlay<ExperimentFormOverlay>(app, [&](ExperimentFormOverlay& form) {
        if (!is_char(key)) return;
        // A plan takes 5 answers. With 4 already given, the text being typed is the fifth, and it
        // gets the larger limit of 16384 bytes instead of 4096.
        const bool variables = form.kind == FormKind::PlanExperiment && form.form_answers.size() == 4;
        if (form.form_input.size() < (variables ? kFormVariablesBytes : kFormInputBytes)) form.form_input += utf8_encode(key.ch);
    });
}

void erase_form(TerminalApp& app) {
    with_overlay<ExperimentFormOverlay>(app, [](ExperimentFormOverlay& form) { pop_char(form.form_input); });
}

void type_prompt(TerminalApp& app, const KeyEvent& key) {
    if (!is_char(key)) return;
    // The new character's own bytes count too, so the prompt stays within 8192: at 8190 bytes a
    // two-byte character still fits, while a three-byte one is dropped whole and no sequence is
    // cut.
    if (const std::string c = utf8_encode(key.ch); app.prompt.size() + c.size() <= kPromptBytes) app.prompt += c;
}

void erase_prompt(TerminalApp& app) { pop_char(app.prompt); }

void submit_prompt(TerminalApp& app) {
    with_overlay<AssistantOverlay>(app, [&](AssistantOverlay& assistant) {
        // A prompt of nothing but white space is not sent, and the input line stays open.
        if (trim_white_space(app.prompt).empty()) return;
        // Trimming serves only the test above; the prompt goes out as typed.
        send_request(app, RequestKind::AiSend, json{{"prompt", app.prompt}});
        assistant.prompt_editing = false;
        assistant.assistant_scroll = 0;
    });
}

void end_prompt(TerminalApp& app) {
    // Leaves app.prompt alone. As edit_prompt does not clear it either, an unfinished prompt can
    // be taken up again.
    with_overlay<AssistantOverlay>(app, [](AssistantOverlay& assistant) { assistant.prompt_editing = false; });
}

void type_log_search(TerminalApp& app, const KeyEvent& key) {
    with_overlay<LaunchLogOverlay>(app, [&](LaunchLogOverlay& log) {
        if (is_printable(key) && log.log_search_input.size() < kLogSearchBytes) log.log_search_input += utf8_encode(key.ch);
    });
}

void erase_log_search(TerminalApp& app) {
    with_overlay<LaunchLogOverlay>(app, [](LaunchLogOverlay& log) { pop_char(log.log_search_input); });
}

void submit_log_search(TerminalApp& app) {
    with_overlay<LaunchLogOverlay>(app, [&](LaunchLogOverlay& log) {
        // The typed text takes effect only here. An empty input is accepted and sets an empty
        // query. This must come before the page is asked for, so that the request is made with the
        // new query in place.
        app.log_query = log.log_search_input;
        log.log_search_editing = false;
        // Starts from 0, as a position among the old query's pages need not fit the new one.
        open_launch_log_page(app, 0);
    });
}

void end_log_search(TerminalApp& app) {
    // app.log_query is not touched, so leaving the line drops the typed text and the search in
    // force stays.
    with_overlay<LaunchLogOverlay>(app, [](LaunchLogOverlay& log) { log.log_search_editing = false; });
}

// The text a context edits: TypeChar, DeleteChar, Submit and EndEditing run its verbs. A
// context without a verb binds no key to it (checked below).
struct InputLine {
    // The context the row stands for, by which the order check below can tell whether the row is
    // in its place.
    KeyContext value;
    // A null verb means that the context has no such edit. The handlers call the verbs without a
    // test, and input_keys_have_their_verbs is what makes that hold.
    void (*type)(TerminalApp&, const KeyEvent&) = nullptr;
    void (*erase)(TerminalApp&) = nullptr;
    void (*submit)(TerminalApp&) = nullptr;
    void (*end)(TerminalApp&) = nullptr;
};

using C = KeyContext;
// Contexts without a text have a row too, because the table must follow the whole enum for row_of
// to find the right one.
constexpr std::array kInputLines = {
    InputLine{C::Always},
    InputLine{C::Palette, type_palette, erase_palette},  // Enter runs the entry, Esc closes
    InputLine{C::Prompt, type_prompt, erase_prompt, submit_prompt, end_prompt},
    InputLine{C::Assistant},
    InputLine{C::ExperimentForm, type_form, erase_form, submit_experiment_form},  // Esc closes the form
    InputLine{C::Filter, type_filter, erase_filter, apply_filter, clear_filter},
    InputLine{C::Help},
    InputLine{C::LogSearch, type_log_search, erase_log_search, submit_log_search, end_log_search},
    InputLine{C::LaunchLog},
    InputLine{C::Main},
};
// A row out of place would send a key's text to another context's input line; this stops the build
// instead.
static_assert(term::rows_in_enum_order<KeyContext>(kInputLines));

// The binding's context picks the text to edit, not the app's state, so the key and the text it
// changes cannot disagree.
const InputLine& input_line(const KeyBinding& binding) { return term::row_of(kInputLines, binding.context); }

// ---- the handlers, in the order of KeyAction ----

// Every handler has this shape, so that one row can name it: the app, the binding that
// matched (its request, its keys) and the key pressed; false ends the run.
using KeyHandler = bool (*)(TerminalApp&, const KeyBinding&, const KeyEvent&);

// One handler for the keys that do no more than send a request without arguments. The binding must
// carry that request, since it is read without a test.
bool send_row_request(TerminalApp& app, const KeyBinding& binding, const KeyEvent&) {
    send_request(app, *binding.request);
    return true;
}

bool quit(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Sent before false ends the loop. save_view_state sends nothing when the view is the same as
    // the last one sent or restored.
    save_view_state(app);
    return false;
}

bool close_open_overlay(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    app.screen.close_overlay();
    return true;
}

bool type_char(TerminalApp& app, const KeyBinding& binding, const KeyEvent& key) {
    input_line(binding).type(app, key);
    return true;
}

bool delete_char(TerminalApp& app, const KeyBinding& binding, const KeyEvent&) {
    input_line(binding).erase(app);
    return true;
}

bool open_help(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // The overlay is a variant and holds one state at a time, so this assignment replaces whatever
    // was there.
    app.screen.overlay = HelpOverlay{};
    return true;
}

bool open_palette(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    app.screen.overlay = CommandPalette{};
    return true;
}

bool edit_filter(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    app.filter_editing = true;
    // Editing starts from an empty filter, not from the last one. The rebuild below then shows the
    // unfiltered rows before the first character is typed.
    app.filter.clear();
    tell_backend(app, rebuild_rows(app));
    return true;
}

bool select_view(TerminalApp& app, const KeyBinding&, const KeyEvent& key) {
    // The pressed key is compared with the digit of each view, so one handler serves them all; a
    // key that is no view's digit changes nothing.
    for (const ViewId v : kViewIds)
        if (view_key_digit(v) == static_cast<char>(key.ch)) tell_backend(app, switch_view(app, v));
    return true;
}

void switch_view_by(TerminalApp& app, std::size_t step) {
    // The remainder wraps round at the end: if there were 8 views, a step of 1 from index 7 would
    // give 8 % 8 = 0, the first view.
    tell_backend(app, switch_view(app, static_cast<ViewId>((view_index(app.view) + step) % kViewCount)));
}

bool next_view(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    switch_view_by(app, 1);
    return true;
}

bool previous_view(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // One step back, written as a step forward because the index is unsigned. With 8 views, index
    // 0 would give (0 + 7) % 8 = 7, the last view.
    switch_view_by(app, kViewCount - 1);
    return true;
}

bool toggle_focus(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    app.inspector_focus = !app.inspector_focus;
    app.inspector_scroll = 0;
    return true;
}

bool escape(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // On a screen narrower than kWideLayoutColumns, Esc first leaves the focused inspector and
    // keeps the filter; a second Esc clears the filter. On a wider screen the filter is cleared at
    // once and the focus stays.
    if (app.inspector_focus && app.screen.frame_width < kWideLayoutColumns) {
        app.inspector_focus = false;
    } else {
        app.filter.clear();
        tell_backend(app, rebuild_rows(app));
    }
    return true;
}

void move_vertically(TerminalApp& app, bool up) {
    // The same keys have three uses. In a focused inspector of a view with connections they step
    // through the selected entity's connections; in another focused inspector, or with no rows,
    // they scroll it; otherwise they move the selected row.
    if (app.inspector_focus && kConnectionViews.contains(app.view)) {
        const std::size_t n = entity_edges(app.model, app.selected_id).size();
        std::size_t& c = app.selected_connection;
        if (up) {
            c = c == 0 ? 0 : c - 1;
        } else if (c != kNoConnection) {
            ++c;
        }
        // Keeps the position inside the list after either key. With 3 connections, down at 2 gives
        // 3 and then 2 again; with none the position is 0.
        c = std::min(c, std::max<std::size_t>(n, 1) - 1);
        app.inspector_scroll = 0;
        return;
    }
    // The test for no rows also protects rows.size() - 1 further down, which would wrap round for
    // an empty list.
    if (app.inspector_focus || app.rows.empty()) {
        scroll_by(app.inspector_scroll, up ? -1 : 1);
        return;
    }
    if (up) {
        if (app.selected > 0) --app.selected;
    } else {
        app.selected = std::min(app.selected + 1, app.rows.size() - 1);
    }
    // Must follow the change of app.selected: it brings the selected id into step with the new row
    // and puts the connection pager back to the first connection.
    tell_backend(app, select_result_sync(app));
    app.inspector_scroll = 0;
}

bool move_up(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    move_vertically(app, true);
    return true;
}

bool move_down(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    move_vertically(app, false);
    return true;
}

bool scroll_page(TerminalApp& app, const KeyBinding& binding, const KeyEvent& key) {
    // The first key of the binding scrolls back, any other key scrolls on. The order of the keys
    // in the binding therefore sets the direction, here as in seek, pan, scroll_lines and pan_log;
    // swapping them there reverses the movement.
    scroll_by(app.inspector_scroll, is_first_key(binding, key) ? -kPageScrollLines : kPageScrollLines);
    return true;
}

bool seek_start(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    seek_playback(app, SeekKey::Home);
    return true;
}

void select_end(TerminalApp& app, bool first) {
    // With no rows both ends are 0, and size() - 1 is not worked out, as it would wrap round.
    app.selected = first || app.rows.empty() ? 0 : app.rows.size() - 1;
    app.inspector_scroll = 0;
    tell_backend(app, select_result_sync(app));
}

bool select_first(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    select_end(app, true);
    return true;
}

bool select_last(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    select_end(app, false);
    return true;
}

bool seek(TerminalApp& app, const KeyBinding& binding, const KeyEvent& key) {
    seek_playback(app, is_first_key(binding, key) ? SeekKey::Left : SeekKey::Right);
    return true;
}

bool pan(TerminalApp& app, const KeyBinding& binding, const KeyEvent& key) {
    scroll_by(app.inspector_offset, is_first_key(binding, key) ? -kPanColumns : kPanColumns);
    return true;
}

bool activate(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    activate_selection(app);
    return true;
}

bool back(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    navigate_back(app);
    return true;
}

bool pause_resume(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Only asks the backend and leaves playback_state as it is. Every state other than Paused
    // sends Pause.
    send_request(app, app.model.playback_state == PlaybackState::Paused ? RequestKind::Resume : RequestKind::Pause);
    return true;
}

bool toggle_side(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Back to the current capture is always there, even when the baseline viewed is gone.
    if (!app.model.baseline() && !has_baseline_capture(app.model)) {
        app.notice = "No baseline capture in this session; b switches sides only when one is supplied";
        return true;
    }
    // Comes before the rows are rebuilt and before the notice, as both depend on the side the
    // model is on now. The side is part of the model and not of the InspectorState that
    // run_event_work copies, so undo_failed_event builds the old side again if a later step
    // throws.
    build_baseline_model(app.model, !app.model.baseline());
    tell_backend(app, rebuild_rows(app));
    app.notice = std::string("Viewing ") + (app.model.baseline() ? "baseline" : "current") + " capture";
    return true;
}

bool cycle_status(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    app.result_filter = next_result_filter(app.result_filter);
    // The status filter helps decide which result rows there are, so the rows are made again at
    // once and the selection is kept by id where it can be.
    tell_backend(app, rebuild_rows(app));
    return true;
}

bool toggle_raw(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    app.raw_evidence = !app.raw_evidence;
    // Readable and raw detail differ in length, so the old scroll position would show an unrelated
    // place.
    app.inspector_scroll = 0;
    return true;
}

bool plan_experiment(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    open_experiment_form(app, FormKind::PlanExperiment);
    return true;
}

bool finish_experiment(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    open_experiment_form(app, FormKind::FinishExperiment);
    return true;
}

bool experiment_results(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // On a row of another kind there is no experiment to ask for; the key is used up and the view
    // stays.
    if (!is_row_kind(app.selected_id, RowKind::Experiment)) return true;
    // Sent before the view changes, because switch_view rebuilds the rows and syncs the selection,
    // after which selected_id may no longer name this experiment.
    send_request(app, RequestKind::ExperimentResults, json{{"experiment_id", row_id_name(app.selected_id, RowKind::Experiment)}});
    tell_backend(app, switch_view(app, ViewId::Results));
    return true;
}

bool attach_experiment(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // The index is the run's position in the root's "runs", not the number of the selected row.
    // When the row belongs to no run, nothing is sent.
    if (auto i = run_index_of_selection(app))
        send_request(app, RequestKind::AttachExperiment, json{{"result_index", static_cast<std::uint64_t>(*i)}});
    return true;
}

bool export_elsewhere(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Sends no request; the key only explains where export can be used.
    app.notice = "Export works from Graph, Topics, Nodes, TF or Changes; select an entity there first";
    return true;
}

bool copy_check(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // No writer is passed, so the sequence goes straight to standard output. Handlers run between
    // two draws, so it does not land inside a frame.
    copy_to_terminal_clipboard(app);
    return true;
}

bool open_log(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    open_launch_log(app);
    return true;
}

bool open_assistant(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    const json& connections = json_at(app.model.session, {"assistant", "connections"});
    // The overlay starts from the list position of the connection in use, so that next_connection
    // can go on from there. A missing list, or one that is not an array, is searched as an empty
    // one.
    app.screen.overlay = AssistantOverlay{position_of_id(connections.is_array() ? connections : json::array(),
                                                         json_at(app.model.session, {"assistant", "connection", "id"}))};
    return true;
}

bool run_entry(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    const CommandPalette* palette = app.screen.palette();
    if (!palette) return true;
    // Query and index are copied because the palette pointer must not be used once close_overlay
    // has run.
    const std::string query = palette->query;
    const std::size_t index = palette->selected;
    const std::vector<PaletteEntry> entries = palette_entries(app, query);
    // Closed before the target runs. Otherwise a replayed key would go to the palette again, and
    // an overlay that the target opens would be closed straight away.
    app.screen.close_overlay();
    if (entries.empty()) return true;
    // next_entry raises the index without looking at the list, so it may lie past the end; the
    // last entry is run then.
    const PaletteEntry& entry = entries[clamp_index(index, entries.size())];
    if (const ViewId* view = std::get_if<ViewId>(&entry.target)) {
        // The place being left is remembered before the switch, so that back returns to it.
        // follow_id does this itself, which is why the next branch has no such call.
        push_history(app);
        tell_backend(app, switch_view(app, *view));
    } else if (const std::string* id = std::get_if<std::string>(&entry.target)) {
        follow_id(app, *id);
    } else if (const PaletteKey* key = std::get_if<PaletteKey>(&entry.target)) {
        // An entry can stand for a key. It is replayed through handle_key as if pressed, and the
        // result is passed on, so an entry whose key quits ends the run as well.
        KeyEvent pressed;
        pressed.code = KeyCode::Char;
        pressed.ch = key->key;
        return handle_key(app, pressed);
    }
    return true;
}

bool previous_entry(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    with_overlay<CommandPalette>(app, [](CommandPalette& palette) {
        if (palette.selected > 0) --palette.selected;
    });
    return true;
}

bool next_entry(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Not limited here, where the number of entries is not known; clamp_palette_selection brings
    // the index back into the list.
    with_overlay<CommandPalette>(app, [](CommandPalette& palette) { ++palette.selected; });
    return true;
}

bool submit(TerminalApp& app, const KeyBinding& binding, const KeyEvent&) {
    input_line(binding).submit(app);
    return true;
}

bool end_editing(TerminalApp& app, const KeyBinding& binding, const KeyEvent&) {
    input_line(binding).end(app);
    return true;
}

bool scroll_up(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    with_overlay<AssistantOverlay>(app, [](AssistantOverlay& a) { scroll_by(a.assistant_scroll, -kAssistantScrollLines); });
    return true;
}

bool scroll_down(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    with_overlay<AssistantOverlay>(app, [](AssistantOverlay& a) { scroll_by(a.assistant_scroll, kAssistantScrollLines); });
    return true;
}

bool scroll_top(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    with_overlay<AssistantOverlay>(app, [](AssistantOverlay& a) { a.assistant_scroll = 0; });
    return true;
}

bool edit_prompt(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    with_overlay<AssistantOverlay>(app, [](AssistantOverlay& a) {
        a.prompt_editing = true;
        // Back to the start, as after sending a prompt, so that editing does not begin at an old
        // scroll position.
        a.assistant_scroll = 0;
    });
    return true;
}

bool answer_approval(TerminalApp& app, const KeyBinding& binding, const KeyEvent&) {
    // The id is read when the key is pressed, so the answer names the approval that the session
    // shows at that moment. Without one, nothing is sent.
    const std::string* id = json_string(json_path(app.model.session, {"assistant", "pending_approval", "id"}));
    if (!id) {
        app.notice = "No pending approval; no authority granted";
        return true;
    }
    // The request comes from the binding, so the same handler can send different answers depending
    // on the key.
    send_request(app, *binding.request, json{{"approval_id", *id}});
    return true;
}

bool next_connection(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    with_overlay<AssistantOverlay>(app, [&](AssistantOverlay& assistant) {
        const json& connections = json_at(app.model.session, {"assistant", "connections"});
        // An empty list must also stop here because the remainder below would divide by zero.
        if (!connections.is_array() || connections.empty()) {
            app.notice = "No named connections. Supply a user-private --ai-config file.";
            return;
        }
        std::optional<std::size_t>& chosen = assistant.assistant_connection;
        // Goes round the list: with 3 connections, 2 gives (2 + 1) % 3 = 0. With none chosen it
        // starts at the first. The remainder also holds when the list has become shorter than the
        // remembered position.
        const std::size_t next = chosen ? (*chosen + 1) % connections.size() : 0;
        // Remembered at once, so a second press moves on without waiting for the session to show
        // the first change.
        chosen = next;
        send_request(app, RequestKind::AiConnection, json{{"connection_id", json_at(connections[next], "id")}});
    });
    return true;
}

bool toggle_ai_mode(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Any mode other than AiAssisted asks to enable. The mode itself is not changed here.
    send_request(app, app.model.product_mode == ProductMode::AiAssisted ? RequestKind::AiDisable : RequestKind::AiEnable);
    return true;
}

bool attach_selection(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    send_ai_context(app);
    return true;
}

bool show_evidence(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    app.screen.close_overlay();
    // Set, not toggled, so the key leads to the raw evidence even when it was already on.
    app.raw_evidence = true;
    app.notice = "Selected canonical evidence · v returns to readable detail";
    return true;
}

bool toggle_assistant_raw(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // A flag apart from raw_evidence, so the assistant and the inspector can show different forms.
    app.assistant_raw = !app.assistant_raw;
    return true;
}

// The run ends so that the caller can run the masked AI setup.
bool connect_ai(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Quitting returns false too; this flag is how the caller tells the two apart.
    app.exit_for_connect = true;
    return false;
}

// The start of a page named by a member of the current page, else the first page.
std::uint64_t page_member(const TerminalApp& app, std::string_view member) {
    // The positions of a page that is not current are not used. A member that is missing or not an
    // unsigned number gives 0 as well.
    if (!launch_log_page_current(app)) return 0;
    return json_unsigned(json_path(app.model.session, {"runtime", "launch_log_page", member})).value_or(0);
}

bool previous_page(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // When the current page names no previous start, this asks for the first page again.
    open_launch_log_page(app, page_member(app, "previous_start"));
    return true;
}

bool next_page(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // On the last page the key does nothing. Without this test a page with no "next_start" would
    // give 0 and jump back to the beginning.
    if (launch_log_page_current(app) &&
        json_bool(json_path(app.model.session, {"runtime", "launch_log_page", "at_end"})) == true)
        return true;
    open_launch_log_page(app, page_member(app, "next_start"));
    return true;
}

bool reload_page(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Asks for the page from its own start, so the reader keeps the place in the log.
    open_launch_log_page(app, page_member(app, "start"));
    return true;
}

bool scroll_lines(TerminalApp& app, const KeyBinding& binding, const KeyEvent& key) {
    with_overlay<LaunchLogOverlay>(app, [&](LaunchLogOverlay& log) {
        scroll_by(log.log_scroll, is_first_key(binding, key) ? -1 : 1);
    });
    return true;
}

bool pan_log(TerminalApp& app, const KeyBinding& binding, const KeyEvent& key) {
    with_overlay<LaunchLogOverlay>(app, [&](LaunchLogOverlay& log) {
        scroll_by(log.log_offset, is_first_key(binding, key) ? -kPanColumns : kPanColumns);
    });
    return true;
}

bool edit_search(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    with_overlay<LaunchLogOverlay>(app, [&](LaunchLogOverlay& log) {
        log.log_search_editing = true;
        // Begins with the query in force, so it can be changed instead of typed again. This is a
        // copy: app.log_query changes only when submit_log_search takes the text over.
        log.log_search_input = app.log_query;
    });
    return true;
}

bool set_severity(TerminalApp& app, const KeyBinding&, const KeyEvent& key) {
    // A key that stands for no severity keeps the old one; the first page is asked for in either
    // case.
    if (const auto severity = log_severity_of_key(key.ch)) app.log_severity = *severity;
    open_launch_log_page(app, 0);
    return true;
}

bool toggle_context(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Any value other than 0 goes back to 0, so the key switches between 0 and 2.
    app.log_context = app.log_context == 0 ? 2 : 0;
    open_launch_log_page(app, 0);
    return true;
}

bool full_log(TerminalApp& app, const KeyBinding&, const KeyEvent&) {
    // Query, severity and context are all put back before the request, so that the page asked for
    // is no longer narrowed by any of them. The sideways offset goes back to 0 too.
    app.log_query.clear();
    app.log_severity = LogSeverity::All;
    app.log_context = 0;
    with_overlay<LaunchLogOverlay>(app, [](LaunchLogOverlay& log) { log.log_offset = 0; });
    open_launch_log_page(app, 0);
    return true;
}

struct KeyHandlerRow {
    KeyAction value;
    // Called without a null test, so each row has to name a handler.
    KeyHandler run;
    // What the handler may open in its own context (in some view, for some selection): an
    // overlay or an input line that takes the keys after it, q among them, or nothing. Every
    // row says which, so that a new handler's row cannot leave it out.
    Opens opens = Opens::Unsaid;
};

using A = KeyAction;
// A new action needs its row at the same place as in KeyAction. Activate and RunEntry count as
// opening something because of where they can lead: run_entry, for one, may replay a key that
// opens an overlay.
constexpr std::array kKeyHandlers = {
    KeyHandlerRow{A::Send, send_row_request, Opens::Nothing},
    KeyHandlerRow{A::Quit, quit, Opens::Nothing},
    KeyHandlerRow{A::Close, close_open_overlay, Opens::Nothing},
    KeyHandlerRow{A::TypeChar, type_char, Opens::Nothing},
    KeyHandlerRow{A::DeleteChar, delete_char, Opens::Nothing},
    KeyHandlerRow{A::OpenHelp, open_help, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::OpenPalette, open_palette, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::EditFilter, edit_filter, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::SelectView, select_view, Opens::Nothing},
    KeyHandlerRow{A::NextView, next_view, Opens::Nothing},
    KeyHandlerRow{A::PreviousView, previous_view, Opens::Nothing},
    KeyHandlerRow{A::ToggleFocus, toggle_focus, Opens::Nothing},
    KeyHandlerRow{A::Escape, escape, Opens::Nothing},
    KeyHandlerRow{A::MoveUp, move_up, Opens::Nothing},
    KeyHandlerRow{A::MoveDown, move_down, Opens::Nothing},
    KeyHandlerRow{A::ScrollPage, scroll_page, Opens::Nothing},
    KeyHandlerRow{A::SeekStart, seek_start, Opens::Nothing},
    KeyHandlerRow{A::SelectFirst, select_first, Opens::Nothing},
    KeyHandlerRow{A::SelectLast, select_last, Opens::Nothing},
    KeyHandlerRow{A::Seek, seek, Opens::Nothing},
    KeyHandlerRow{A::Pan, pan, Opens::Nothing},
    KeyHandlerRow{A::Activate, activate, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::Back, back, Opens::Nothing},
    KeyHandlerRow{A::PauseResume, pause_resume, Opens::Nothing},
    KeyHandlerRow{A::ToggleSide, toggle_side, Opens::Nothing},
    KeyHandlerRow{A::CycleStatus, cycle_status, Opens::Nothing},
    KeyHandlerRow{A::ToggleRaw, toggle_raw, Opens::Nothing},
    KeyHandlerRow{A::PlanExperiment, plan_experiment, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::FinishExperiment, finish_experiment, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::ExperimentResults, experiment_results, Opens::Nothing},
    KeyHandlerRow{A::AttachExperiment, attach_experiment, Opens::Nothing},
    KeyHandlerRow{A::ExportElsewhere, export_elsewhere, Opens::Nothing},
    KeyHandlerRow{A::CopyCheck, copy_check, Opens::Nothing},
    KeyHandlerRow{A::OpenLaunchLog, open_log, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::OpenAssistant, open_assistant, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::RunEntry, run_entry, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::PreviousEntry, previous_entry, Opens::Nothing},
    KeyHandlerRow{A::NextEntry, next_entry, Opens::Nothing},
    KeyHandlerRow{A::Submit, submit, Opens::Nothing},
    KeyHandlerRow{A::EndEditing, end_editing, Opens::Nothing},
    KeyHandlerRow{A::ScrollUp, scroll_up, Opens::Nothing},
    KeyHandlerRow{A::ScrollDown, scroll_down, Opens::Nothing},
    KeyHandlerRow{A::ScrollTop, scroll_top, Opens::Nothing},
    KeyHandlerRow{A::EditPrompt, edit_prompt, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::AnswerApproval, answer_approval, Opens::Nothing},
    KeyHandlerRow{A::NextConnection, next_connection, Opens::Nothing},
    KeyHandlerRow{A::ToggleAiMode, toggle_ai_mode, Opens::Nothing},
    KeyHandlerRow{A::AttachSelection, attach_selection, Opens::Nothing},
    KeyHandlerRow{A::ShowEvidence, show_evidence, Opens::Nothing},
    KeyHandlerRow{A::ToggleAssistantRaw, toggle_assistant_raw, Opens::Nothing},
    KeyHandlerRow{A::Connect, connect_ai, Opens::Nothing},
    KeyHandlerRow{A::PreviousPage, previous_page, Opens::Nothing},
    KeyHandlerRow{A::NextPage, next_page, Opens::Nothing},
    KeyHandlerRow{A::ReloadPage, reload_page, Opens::Nothing},
    KeyHandlerRow{A::ScrollLines, scroll_lines, Opens::Nothing},
    KeyHandlerRow{A::PanLog, pan_log, Opens::Nothing},
    KeyHandlerRow{A::EditSearch, edit_search, Opens::OverlayOrInputLine},
    KeyHandlerRow{A::SetSeverity, set_severity, Opens::Nothing},
    KeyHandlerRow{A::ToggleContext, toggle_context, Opens::Nothing},
    KeyHandlerRow{A::FullLog, full_log, Opens::Nothing},
};
static_assert(term::rows_in_enum_order<KeyAction>(kKeyHandlers), "every KeyAction has its handler row");
// A row that leaves out its last value keeps Opens::Unsaid, and the build stops here.
static_assert(each_handler_says_what_it_opens(kKeyHandlers));

// A key that edits a text is bound only in a context whose input line has that verb.
constexpr bool input_keys_have_their_verbs() {
    // Goes through the whole binding table at compile time. Binding Enter as Submit in the
    // palette, for example, would fail, because that row of kInputLines has no submit verb.
    for (const KeyBinding& b : key_bindings()) {
        const InputLine& line = term::row_of(kInputLines, b.context);
        if ((b.action == A::TypeChar && !line.type) || (b.action == A::DeleteChar && !line.erase) ||
            (b.action == A::Submit && !line.submit) || (b.action == A::EndEditing && !line.end))
            return false;
    }
    return true;
}
static_assert(input_keys_have_their_verbs(), "TypeChar, DeleteChar, Submit and EndEditing are bound only where "
                                             "the context's input line has that verb");

}  // namespace

// Expects the binding that was matched for this key; neither the key nor the context is checked
// again here. The handler's false is passed on to end the run.
bool run_key_action(TerminalApp& app, const KeyBinding& binding, const KeyEvent& key) {
    return term::row_of(kKeyHandlers, binding.action).run(app, binding, key);
}

Opens handler_opens(KeyAction action) { return term::row_of(kKeyHandlers, action).opens; }

// The same key can be bound differently from view to view, so one view in which it may open an
// overlay or input line is enough for true. It looks only at the main context and runs no handler.
bool may_open_input(const KeyEvent& key) {
    for (const ViewId v : kViewIds) {
        const KeyBinding* b = find_key_binding(key, KeyContext::Main, v);
        // A view in which the key is not bound gives null and is passed over.
        if (b && handler_opens(b->action) == Opens::OverlayOrInputLine) return true;
    }
    return false;
}

void clamp_palette_selection(TerminalApp& app) {
    with_overlay<CommandPalette>(app, [&](CommandPalette& palette) {
        // Counts the entries of the query as it is now: index 5 with 2 entries becomes 1, and with
        // none it becomes 0.
        palette.selected = clamp_index(palette.selected, palette_entries(app, palette.query).size());
    });
}

}  // namespace qv
