/*
 * Carries out a key's action for the overlay or input line that takes it. run_overlay_key gets the
 * context and binding already resolved and passes them to that context's function, which edits the
 * overlay's or the app's state and sends requests or opens log pages. Those functions work on
 * references into the open overlay, so nothing may touch such a reference after close_overlay.
 * Palette and filter keys run inside saving_view_state, which compares the view state before and
 * after. A false result ends the run; it comes from a key pressed by a palette entry or from
 * exit_for_connect.
 */
#include "app/overlay_keys.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/actions.hpp"
#include "model/sanitize.hpp"
#include "app/key_map.hpp"
#include "app/request_channel.hpp"
#include "model/json_util.hpp"
#include "term/width.hpp"
#include "views/overlay.hpp"
#include "views/palette.hpp"

namespace qv {

namespace {

using term::KeyCode;
using term::KeyEvent;

// The limits named Bytes are compared with a string's size(), while kFilterChars is compared with
// a count of UTF-8 characters: 256 characters of three bytes each make a filter of 768 bytes.
constexpr std::size_t kPromptBytes = 8192;
constexpr std::size_t kFormInputBytes = 4096;
constexpr std::size_t kFormVariablesBytes = 16384;
constexpr std::size_t kFilterChars = 256;
constexpr std::size_t kLogSearchBytes = 128;

// Ctrl combinations are left out, so a Ctrl+letter that reaches a TypeChar action adds no text.
bool is_char(const KeyEvent& key) { return key.code == KeyCode::Char && !key.ctrl(); }

// A typed character the input lines take: no Control, no C0 or C1 control.
bool is_printable(const KeyEvent& key) { return is_char(key) && !term::is_control_char(key.ch); }

// Removes the last character, a whole UTF-8 sequence.
void pop_char(std::string& text) {
    if (text.empty()) return;
    // Steps back over continuation bytes (10xxxxxx), at most to the fourth byte from the end, then
    // decodes from there to see whether the sequence reaches exactly to the end. For C3 A9 it
    // starts at 0 with length 2, so both bytes go. For 61 80 the decoded 'a' has length 1 and
    // stops short of the end, so just the 80 is removed.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && text.size() - start < 4) --start;
    std::size_t len = 0;
    term::decode_char(text, start, len);
    // A stray continuation byte counts as a character of its own.
    text.erase(start + len == text.size() ? start : text.size() - 1);
}

// Runs `edit` and sends save_view when it changed the view state.
template <class Edit>
auto saving_view_state(TerminalApp& app, Edit&& edit) {
    // The snapshot has to be taken before the edit runs. The edit must return a value, because its
    // result is held while the second snapshot is compared.
    const ViewState before = view_state_snapshot(app);
    auto result = edit();
    if (view_state_snapshot(app) != before) save_view_state(app);
    return result;
}

// An empty list gives 0 rather than wrapping below zero, so a caller must still check for
// emptiness before indexing. With 3 entries an index of 5 becomes 2.
std::size_t clamp_index(std::size_t index, std::size_t count) { return std::min(index, std::max<std::size_t>(count, 1) - 1); }

// Query and index are copied and the entries built while the palette is still open, because
// closing it takes away the object they are read from. An empty list just closes the palette.
bool run_palette_entry(TerminalApp& app) {
    const std::string query = app.screen.palette()->query;
    const std::size_t index = app.screen.palette()->selected;
    const std::vector<PaletteEntry> entries = palette_entries(app, query);
    app.screen.close_overlay();
    if (entries.empty()) return true;
    const PaletteEntry& entry = entries[clamp_index(index, entries.size())];
    if (const ViewId* view = std::get_if<ViewId>(&entry.target)) {
        // History is pushed first, so that it records the place being left and not the view
        // switched to.
        push_history(app);
        tell_backend(app, switch_view(app, *view));
    } else if (const std::string* id = std::get_if<std::string>(&entry.target)) {
        follow_id(app, *id);
    } else if (const PaletteKey* key = std::get_if<PaletteKey>(&entry.target)) {
        // The entry stands for a typed key, so it is replayed through handle_key. The palette is
        // already closed by then; otherwise key_context would give the key back to the palette.
        // The result is passed on, so an entry whose key ends the run does end it.
        KeyEvent pressed;
        pressed.code = KeyCode::Char;
        pressed.ch = key->key;
        return handle_key(app, pressed);
    }
    return true;
}

// An unbound key changes nothing but still clamps the selection to the entries there are now.
bool palette_key(TerminalApp& app, const KeyBinding* binding, const KeyEvent& key) {
    // The wrapper encloses the running of an entry too, so a view change made by the chosen entry
    // is also compared and saved.
    return saving_view_state(app, [&] {
        CommandPalette& palette = *app.screen.palette();
        // Without a binding, Send stands in as an action that has no case here, so it reaches the
        // default branch and just the clamp below runs.
        switch (binding ? binding->action : KeyAction::Send) {
            // Close and RunEntry return at once: the palette reference no longer holds after
            // close_overlay, so they must not reach the clamp below.
            case KeyAction::Close: app.screen.close_overlay(); return true;
            case KeyAction::RunEntry: return run_palette_entry(app);
            case KeyAction::PreviousEntry:
                if (palette.selected > 0) --palette.selected;
                break;
            case KeyAction::NextEntry: ++palette.selected; break;
            case KeyAction::DeleteChar:
                pop_char(palette.query);
                // A changed query gives a different list, so the selection goes back to its first
                // entry.
                palette.selected = 0;
                break;
            case KeyAction::TypeChar:
                if (!is_printable(key)) break;
                if (utf8_char_count(palette.query) < kPaletteQueryChars) palette.query += utf8_encode(key.ch);
                palette.selected = 0;
                break;
            default: break;
        }
        // NextEntry increments without a check and depends on this line: on the last of 3 entries
        // the index goes from 2 to 3 and back to 2.
        palette.selected = clamp_index(palette.selected, palette_entries(app, palette.query).size());
        return true;
    });
}

void prompt_key(TerminalApp& app, AssistantOverlay& assistant, KeyAction action, const KeyEvent& key) {
    switch (action) {
        case KeyAction::EndEditing: assistant.prompt_editing = false; break;
        case KeyAction::Submit:
            // A prompt of nothing but white space is not sent and editing goes on. Otherwise the
            // text is sent untrimmed, and app.prompt keeps it afterwards.
            if (trim_white_space(app.prompt).empty()) break;
            send_request(app, RequestKind::AiSend, json{{"prompt", app.prompt}});
            assistant.prompt_editing = false;
            assistant.assistant_scroll = 0;
            break;
        case KeyAction::DeleteChar: pop_char(app.prompt); break;
        case KeyAction::TypeChar:
            if (!is_char(key)) break;
            // The encoded size is counted before adding, so a character is taken whole or not at
            // all: at 8190 bytes a three-byte character is refused, a two-byte one fits.
            if (const std::string c = utf8_encode(key.ch); app.prompt.size() + c.size() <= kPromptBytes) app.prompt += c;
            break;
        default: break;
    }
}

// The id is read from the session at the moment of the key, so the answer names the approval
// pending now. When there is none, a notice is shown and no request is sent.
void answer_approval(TerminalApp& app, RequestKind kind) {
    const std::string* id = json_string(json_path(app.model.session, {"assistant", "pending_approval", "id"}));
    if (!id) {
        app.notice = "No pending approval; no authority granted";
        return;
    }
    send_request(app, kind, json{{"approval_id", *id}});
}

void next_connection(TerminalApp& app, AssistantOverlay& assistant) {
    const json& connections = json_at(app.model.session, {"assistant", "connections"});
    if (!connections.is_array() || connections.empty()) {
        app.notice = "No named connections. Supply a user-private --ai-config file.";
        return;
    }
    std::optional<std::size_t>& chosen = assistant.assistant_connection;
    // The first press chooses index 0, later ones go round: 0, 1, 2, 0 for three connections. The
    // remainder also brings an old index into range when the list has shrunk: 4 with two
    // connections left gives 5 % 2 = 1. The check for an empty list above keeps the divisor from
    // being zero.
    const std::size_t next = chosen ? (*chosen + 1) % connections.size() : 0;
    chosen = next;
    send_request(app, RequestKind::AiConnection, json{{"connection_id", json_at(connections[next], "id")}});
}

void assistant_key(TerminalApp& app, AssistantOverlay& assistant, const KeyBinding& binding) {
    switch (binding.action) {
        case KeyAction::Close: app.screen.close_overlay(); break;
        case KeyAction::ScrollUp: scroll_by(assistant.assistant_scroll, -kAssistantScrollLines); break;
        case KeyAction::ScrollDown: scroll_by(assistant.assistant_scroll, kAssistantScrollLines); break;
        case KeyAction::ScrollTop: assistant.assistant_scroll = 0; break;
        case KeyAction::EditPrompt:
            assistant.prompt_editing = true;
            assistant.assistant_scroll = 0;
            break;
        // The binding's request tells which answer is sent, so each AnswerApproval binding must
        // have one set; it is dereferenced unchecked.
        case KeyAction::AnswerApproval: answer_approval(app, *binding.request); break;
        case KeyAction::NextConnection: next_connection(app, assistant); break;
        case KeyAction::ToggleAiMode: {
            // The direction follows the model's product mode, not a flag kept here, so the mode
            // shown changes when the model does.
            send_request(app, app.model.product_mode == ProductMode::AiAssisted ? RequestKind::AiDisable
                                                                                 : RequestKind::AiEnable);
            break;
        }
        case KeyAction::AttachSelection: send_ai_context(app); break;
        case KeyAction::ShowEvidence:
            app.screen.close_overlay();
            app.raw_evidence = true;
            app.notice = "Selected canonical evidence · v returns to readable detail";
            break;
        case KeyAction::ToggleAssistantRaw: app.assistant_raw = !app.assistant_raw; break;
        // Sets just the flag; run_overlay_key turns it into the false that ends the run.
        case KeyAction::Connect: app.exit_for_connect = true; break;
        default: break;
    }
}

void form_key(TerminalApp& app, ExperimentFormOverlay& form, KeyAction action, const KeyEvent& key) {
    switch (action) {
        case KeyAction::Close: app.screen.close_overlay(); break;
        case KeyAction::Submit: submit_experiment_form(app); break;
        case KeyAction::DeleteChar: pop_char(form.form_input); break;
        case KeyAction::TypeChar: {
            if (!is_char(key)) break;
            // With four answers already given, the plan form is on its fifth input, which has the
            // larger limit of 16384 bytes instead of 4096.
            const bool variables = form.kind == FormKind::PlanExperiment && form.form_answers.size() == 4;
            if (form.form_input.size() < (variables ? kFormVariablesBytes : kFormInputBytes)) form.form_input += utf8_encode(key.ch);
            break;
        }
        default: break;
    }
}

void filter_key(TerminalApp& app, KeyAction action, const KeyEvent& key) {
    saving_view_state(app, [&] {
        switch (action) {
            case KeyAction::Close:
                // Close drops the filter and rebuilds the full list, while Submit leaves the text
                // in force and just stops the editing.
                app.filter_editing = false;
                app.filter.clear();
                tell_backend(app, rebuild_rows(app));
                break;
            case KeyAction::Submit: app.filter_editing = false; break;
            case KeyAction::DeleteChar:
                pop_char(app.filter);
                tell_backend(app, rebuild_rows(app));
                break;
            case KeyAction::TypeChar:
                if (!is_printable(key)) break;
                // A reordering control would make the line show another text than it holds;
                // the other hidden characters are taken, so that a pasted name finds itself.
                if (term::is_bidi_control(key.ch)) {
                    app.notice = std::string(kFilterRefusesBidiNotice);
                    break;
                }
                if (utf8_char_count(app.filter) < kFilterChars) app.filter += utf8_encode(key.ch);
                tell_backend(app, rebuild_rows(app));
                break;
            default: break;
        }
        // The value has no meaning here; saving_view_state needs something to return and
        // filter_key ignores it.
        return true;
    });
}

// The start of a page named by a member of the current page, else the first page.
std::uint64_t page_member(const TerminalApp& app, bool current, std::string_view member) {
    // Members of a page that is no longer current would point into another result, so they are not
    // read. A missing or non-numeric member also gives 0.
    if (!current) return 0;
    return json_unsigned(json_path(app.model.session, {"runtime", "launch_log_page", member})).value_or(0);
}

void log_search_key(TerminalApp& app, LaunchLogOverlay& log, KeyAction action, const KeyEvent& key) {
    switch (action) {
        case KeyAction::EndEditing: log.log_search_editing = false; break;
        case KeyAction::Submit:
            // The typed text takes effect here. EndEditing leaves app.log_query alone, and the
            // next EditSearch overwrites the abandoned input with it.
            app.log_query = log.log_search_input;
            log.log_search_editing = false;
            open_launch_log_page(app, 0);
            break;
        case KeyAction::DeleteChar: pop_char(log.log_search_input); break;
        case KeyAction::TypeChar:
            if (is_printable(key) && log.log_search_input.size() < kLogSearchBytes) log.log_search_input += utf8_encode(key.ch);
            break;
        default: break;
    }
}

void log_key(TerminalApp& app, LaunchLogOverlay& log, const KeyBinding& binding, const KeyEvent& key) {
    const bool current = launch_log_page_current(app);
    // ScrollLines and Pan each serve two directions through one binding; the binding's first key
    // moves backwards, another one forwards.
    const bool first = is_first_key(binding, key);
    switch (binding.action) {
        case KeyAction::Close: app.screen.close_overlay(); break;
        case KeyAction::PreviousPage: open_launch_log_page(app, page_member(app, current, "previous_start")); break;
        case KeyAction::NextPage:
            // The end is believed only from a current page. If the page is out of date, the key
            // goes on and page_member gives 0, which opens the first page.
            if (current && json_bool(json_path(app.model.session, {"runtime", "launch_log_page", "at_end"})) == true) break;
            open_launch_log_page(app, page_member(app, current, "next_start"));
            break;
        case KeyAction::ReloadPage: open_launch_log_page(app, page_member(app, current, "start")); break;
        case KeyAction::ScrollLines: scroll_by(log.log_scroll, first ? -1 : 1); break;
        case KeyAction::Pan: scroll_by(log.log_offset, first ? -kPanColumns : kPanColumns); break;
        case KeyAction::EditSearch:
            log.log_search_editing = true;
            log.log_search_input = app.log_query;
            break;
        case KeyAction::SetSeverity:
            if (const auto severity = log_severity_of_key(key.ch)) app.log_severity = *severity;
            // Severity, context and query each decide which lines the log shows, so a change to
            // one of them opens from 0 instead of keeping the old page's start.
            open_launch_log_page(app, 0);
            break;
        case KeyAction::ToggleContext:
            // Switches between no context and 2; a value other than 0 goes back to 0.
            app.log_context = app.log_context == 0 ? 2 : 0;
            open_launch_log_page(app, 0);
            break;
        case KeyAction::FullLog:
            app.log_query.clear();
            app.log_severity = LogSeverity::All;
            app.log_context = 0;
            log.log_offset = 0;
            open_launch_log_page(app, 0);
            break;
        default: break;
    }
}

}  // namespace

// The context must match what is open, since the overlay pointers are dereferenced without a
// check. The palette is handled before the test for a missing binding because its unbound keys
// still clamp the selection; in the other contexts an unbound key changes nothing.
bool run_overlay_key(TerminalApp& app, KeyContext context, const KeyBinding* binding, const KeyEvent& key) {
    if (context == KeyContext::Palette) return palette_key(app, binding, key);
    if (!binding) return context == KeyContext::Prompt || context == KeyContext::Assistant ? !app.exit_for_connect : true;
    const KeyAction action = binding->action;
    switch (context) {
        case KeyContext::Prompt:
            prompt_key(app, *app.screen.assistant(), action, key);
            return !app.exit_for_connect;
        case KeyContext::Assistant:
            assistant_key(app, *app.screen.assistant(), *binding);
            return !app.exit_for_connect;
        case KeyContext::ExperimentForm:
            form_key(app, *app.screen.form(), action, key);
            return true;
        case KeyContext::Filter:
            filter_key(app, action, key);
            return true;
        case KeyContext::Help:
            if (action == KeyAction::Close) app.screen.close_overlay();
            return true;
        case KeyContext::LogSearch:
            log_search_key(app, *app.screen.log(), action, key);
            return true;
        case KeyContext::LaunchLog:
            log_key(app, *app.screen.log(), *binding, key);
            return true;
        case KeyContext::Palette:
        case KeyContext::Always:
        case KeyContext::Main: break;
    }
    return true;
}

}  // namespace qv
