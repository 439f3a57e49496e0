#include "app/overlay_keys.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include <utf8proc.h>

#include "app/actions.hpp"
#include "model/sanitize.hpp"
#include "views/overlay.hpp"
#include "app/key_map.hpp"
#include "app/request_channel.hpp"
#include "model/json_util.hpp"
#include "term/width.hpp"
#include "views/palette.hpp"

namespace qv {

namespace {

using term::KeyCode;
using term::KeyEvent;

constexpr std::size_t kPromptBytes = 8192;
constexpr std::size_t kFormInputBytes = 4096;
constexpr std::size_t kFormVariablesBytes = 16384;
constexpr std::size_t kFilterChars = 256;
constexpr std::size_t kLogSearchBytes = 128;

bool is_char(const KeyEvent& key) { return key.code == KeyCode::Char && !key.ctrl(); }

// A typed character the input lines take: no Control, no C0 or C1 control.
bool is_printable(const KeyEvent& key) { return is_char(key) && !term::is_control_char(key.ch); }

// The UTF-8 form of a typed character (keys carry valid code points only).
std::string utf8(char32_t c) {
    utf8proc_uint8_t bytes[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// Removes the last character, a whole UTF-8 sequence.
void pop_char(std::string& text) {
    if (text.empty()) return;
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
    const json before = view_state_snapshot(app);
    auto result = edit();
    if (!json_equal(before, view_state_snapshot(app))) save_view_state(app);
    return result;
}

std::size_t clamp_index(std::size_t index, std::size_t count) { return std::min(index, std::max<std::size_t>(count, 1) - 1); }

bool run_palette_entry(TerminalApp& app) {
    const std::string query = app.screen.palette()->query;
    const std::size_t index = app.screen.palette()->selected;
    const std::vector<PaletteEntry> entries = palette_entries(app, query);
    app.screen.close_overlay();
    if (entries.empty()) return true;
    const PaletteEntry& entry = entries[clamp_index(index, entries.size())];
    if (const ViewId* view = std::get_if<ViewId>(&entry.target)) {
        push_history(app);
        switch_view(app, *view);
    } else if (const std::string* id = std::get_if<std::string>(&entry.target)) {
        follow_id(app, *id);
    } else if (const PaletteKey* key = std::get_if<PaletteKey>(&entry.target)) {
        KeyEvent pressed;
        pressed.code = KeyCode::Char;
        pressed.ch = static_cast<unsigned char>(key->key);
        return handle_key(app, pressed);
    }
    return true;
}

bool palette_key(TerminalApp& app, const KeyEvent& key) {
    return saving_view_state(app, [&] {
        CommandPalette& palette = *app.screen.palette();
        switch (key.code) {
            case KeyCode::Esc: app.screen.close_overlay(); return true;
            case KeyCode::Enter: return run_palette_entry(app);
            case KeyCode::Up:
                if (palette.selected > 0) --palette.selected;
                break;
            case KeyCode::Down: ++palette.selected; break;
            case KeyCode::Backspace:
                pop_char(palette.query);
                palette.selected = 0;
                break;
            default:
                if (!is_printable(key)) break;
                if (utf8_char_count(palette.query) < kPaletteQueryChars) palette.query += utf8(key.ch);
                palette.selected = 0;
                break;
        }
        palette.selected = clamp_index(palette.selected, palette_entries(app, palette.query).size());
        return true;
    });
}

void prompt_key(TerminalApp& app, const KeyEvent& key) {
    switch (key.code) {
        case KeyCode::Esc: app.prompt_editing = false; break;
        case KeyCode::Enter:
            if (trim_white_space(app.prompt).empty()) break;
            send_request(app, "ai_send", json{{"prompt", app.prompt}});
            app.prompt_editing = false;
            app.assistant_scroll = 0;
            break;
        case KeyCode::Backspace: pop_char(app.prompt); break;
        default:
            if (!is_char(key)) break;
            if (const std::string c = utf8(key.ch); app.prompt.size() + c.size() <= kPromptBytes) app.prompt += c;
            break;
    }
}

void approval_key(TerminalApp& app, std::string_view action) {
    const std::string* id = json_string(json_path(app.model.session, {"assistant", "pending_approval", "id"}));
    if (!id) {
        app.notice = "No pending approval; no authority granted";
        return;
    }
    send_request(app, action, json{{"approval_id", *id}});
}

void next_connection(TerminalApp& app) {
    const json& connections = json_at(app.model.session, {"assistant", "connections"});
    if (!connections.is_array() || connections.empty()) {
        app.notice = "No named connections. Supply a user-private --ai-config file.";
        return;
    }
    const std::size_t next = app.assistant_connection ? (*app.assistant_connection + 1) % connections.size() : 0;
    app.assistant_connection = next;
    send_request(app, "ai_connection", json{{"connection_id", json_at(connections[next], "id")}});
}

// The assistant's request keys that carry no parameters.
std::string_view assistant_action(char32_t c) {
    switch (c) {
        case U'c': return "ai_cancel";
        case U'd': return "ai_models";
        case U'r': return "ai_resume";
        case U't': return "ai_probe";
        case U'l': return "ai_login";
        case U'u': return "ai_account";
        case U'K': return "ai_checkpoint";
        case U'w': return "ai_worker_acquire";
        case U'S': return "ai_setup_subscription";
        default: return {};
    }
}

void assistant_char(TerminalApp& app, char32_t c) {
    switch (c) {
        case U'A':
        case U'q': app.screen.close_overlay(); return;
        case U'k': scroll_by(app.assistant_scroll, -8); return;
        case U'j': scroll_by(app.assistant_scroll, 8); return;
        case U'i':
            app.prompt_editing = true;
            app.assistant_scroll = 0;
            return;
        case U'y': approval_key(app, "ai_approve"); return;
        case U'n': approval_key(app, "ai_deny"); return;
        case U'p': next_connection(app); return;
        case U'm': {
            const std::string* mode = json_string_member(app.model.session, "product_mode");
            send_request(app, mode && *mode == "ai-assisted" ? "ai_disable" : "ai_enable");
            return;
        }
        case U's': send_ai_context(app); return;
        case U'e':
            app.screen.close_overlay();
            app.raw_evidence = true;
            app.notice = "Selected canonical evidence · v returns to readable detail";
            return;
        case U'v': app.assistant_raw = !app.assistant_raw; return;
        case U'C': app.exit_for_connect = true; return;
        default:
            if (const std::string_view action = assistant_action(c); !action.empty()) send_request(app, action);
            return;
    }
}

bool assistant_key(TerminalApp& app, const KeyEvent& key) {
    if (app.prompt_editing) {
        prompt_key(app, key);
    } else {
        switch (key.code) {
            case KeyCode::Esc: app.screen.close_overlay(); break;
            case KeyCode::Up:
            case KeyCode::PageUp: scroll_by(app.assistant_scroll, -8); break;
            case KeyCode::Down:
            case KeyCode::PageDown: scroll_by(app.assistant_scroll, 8); break;
            case KeyCode::Home: app.assistant_scroll = 0; break;
            case KeyCode::Char: assistant_char(app, key.ch); break;
            default: break;
        }
    }
    return !app.exit_for_connect;
}

void form_key(TerminalApp& app, const KeyEvent& key) {
    switch (key.code) {
        case KeyCode::Esc:
            app.screen.close_overlay();
            app.form_answers.clear();
            app.form_input.clear();
            break;
        case KeyCode::Enter: submit_experiment_form(app); break;
        case KeyCode::Backspace: pop_char(app.form_input); break;
        default: {
            if (!is_char(key)) break;
            const bool variables = *app.screen.form_kind() == FormKind::PlanExperiment && app.form_answers.size() == 4;
            if (app.form_input.size() < (variables ? kFormVariablesBytes : kFormInputBytes)) app.form_input += utf8(key.ch);
            break;
        }
    }
}

void filter_key(TerminalApp& app, const KeyEvent& key) {
    saving_view_state(app, [&] {
        switch (key.code) {
            case KeyCode::Esc:
                app.filter_editing = false;
                app.filter.clear();
                rebuild_rows(app);
                break;
            case KeyCode::Enter: app.filter_editing = false; break;
            case KeyCode::Backspace:
                pop_char(app.filter);
                rebuild_rows(app);
                break;
            default:
                if (!is_printable(key) || term::is_refused_char(key.ch)) break;
                if (utf8_char_count(app.filter) < kFilterChars) app.filter += utf8(key.ch);
                rebuild_rows(app);
                break;
        }
        return true;
    });
}

// The start of a page named by a member of the current page, else the first page.
std::uint64_t page_member(const TerminalApp& app, bool current, std::string_view member) {
    if (!current) return 0;
    return json_unsigned(json_path(app.model.session, {"runtime", "launch_log_page", member})).value_or(0);
}

void log_search_key(TerminalApp& app, const KeyEvent& key) {
    switch (key.code) {
        case KeyCode::Esc: app.log_search_editing = false; break;
        case KeyCode::Enter:
            app.log_query = app.log_search_input;
            app.log_search_editing = false;
            open_launch_log_page(app, 0);
            break;
        case KeyCode::Backspace: pop_char(app.log_search_input); break;
        default:
            if (is_printable(key) && app.log_search_input.size() < kLogSearchBytes) app.log_search_input += utf8(key.ch);
            break;
    }
}

void log_char(TerminalApp& app, char32_t c, bool current) {
    switch (c) {
        case U'L': app.screen.close_overlay(); return;
        case U'r': open_launch_log_page(app, page_member(app, current, "start")); return;
        case U'j': scroll_by(app.log_scroll, 1); return;
        case U'k': scroll_by(app.log_scroll, -1); return;
        case U'/':
            app.log_search_editing = true;
            app.log_search_input = app.log_query;
            return;
        case U'a':
        case U'e':
        case U'w':
            app.log_severity = c == U'a' ? "all" : c == U'e' ? "error" : "warning";
            open_launch_log_page(app, 0);
            return;
        case U'c':
            app.log_context = app.log_context == 0 ? 2 : 0;
            open_launch_log_page(app, 0);
            return;
        case U'f':
            app.log_query.clear();
            app.log_severity = "all";
            app.log_context = 0;
            app.log_offset = 0;
            open_launch_log_page(app, 0);
            return;
        default: return;
    }
}

}  // namespace

std::optional<bool> handle_input_overlay_key(TerminalApp& app, const KeyEvent& key) {
    if (app.screen.palette()) return palette_key(app, key);
    if (app.screen.assistant_open()) return assistant_key(app, key);
    if (app.screen.form_kind()) {
        form_key(app, key);
        return true;
    }
    if (app.filter_editing) {
        filter_key(app, key);
        return true;
    }
    return std::nullopt;
}

bool handle_log_viewer_key(TerminalApp& app, const KeyEvent& key) {
    if (!app.screen.log_open()) return false;
    if (app.log_search_editing) {
        log_search_key(app, key);
        return true;
    }
    const bool current = launch_log_page_current(app);
    switch (key.code) {
        case KeyCode::Esc: app.screen.close_overlay(); break;
        case KeyCode::Up:
        case KeyCode::PageUp: open_launch_log_page(app, page_member(app, current, "previous_start")); break;
        case KeyCode::Down:
        case KeyCode::PageDown:
            if (current && json_bool(json_path(app.model.session, {"runtime", "launch_log_page", "at_end"})) == true) break;
            open_launch_log_page(app, page_member(app, current, "next_start"));
            break;
        case KeyCode::Right: scroll_by(app.log_offset, 8); break;
        case KeyCode::Left: scroll_by(app.log_offset, -8); break;
        case KeyCode::Char: log_char(app, key.ch, current); break;
        default: break;
    }
    return true;
}

}  // namespace qv
