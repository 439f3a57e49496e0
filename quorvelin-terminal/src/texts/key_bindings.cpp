/*
 * Answers key lookups and writes the footer, inspector and help texts from the one table that
 * key_bindings() returns, so what is shown and what a key does come from the same entries. Each
 * function filters that table by context, view or the presence of a hint, and keeps its order
 * unless noted. Lists that do not depend on arguments are built once and kept in static storage.
 */
#include "texts/key_bindings.hpp"

#include <algorithm>

namespace qv {

namespace {

bool in_main_footer(const KeyBinding& b) { return b.context == KeyContext::Main && b.hint; }

std::vector<KeyHint> footer_hints_where(auto&& shown) {
    std::vector<KeyHint> out;
    for (const KeyBinding& b : key_bindings())
        if (in_main_footer(b) && shown(b.hint_views)) out.push_back(*b.hint);
    return out;
}

// The words of a help line without the backquotes that mark its keys.
std::string shown_words(std::string_view words) {
    std::string out;
    for (const char c : words)
        if (c != '`') out += c;
    return out;
}

}  // namespace

const KeyBinding* find_key_binding(const term::KeyEvent& key, KeyContext context, ViewId view) {
    // Bindings of the Always context are tried first and so win over the same key in the given
    // context; within a context the earliest entry wins. The result points into the table, or is
    // null when nothing matches.
    for (const KeyContext c : {KeyContext::Always, context})
        for (const KeyBinding& b : key_bindings())
            if (b.context == c && b.views.contains(view) && b.matches(key)) return &b;
    return nullptr;
}

bool is_first_key(const KeyBinding& binding, const term::KeyEvent& key) {
    // Needs a binding with at least one key, since front() of an empty list is undefined.
    return binding.keys.keys().front().matches(key);
}

const std::vector<KeyHint>& view_key_hints(ViewId view) {
    static const auto hints = [] {
        std::array<std::vector<KeyHint>, kViewCount> out;
        for (const ViewId v : kViewIds)
            out[view_index(v)] = footer_hints_where([v](ViewSet s) { return s != kAllViews && s.contains(v); });
        return out;
    }();
    return hints[view_index(view)];
}

const std::vector<KeyHint>& common_key_hints() {
    static const std::vector<KeyHint> hints = footer_hints_where([](ViewSet s) { return s == kAllViews; });
    return hints;
}

std::vector<KeyHint> loading_key_hints(bool q_quits) {
    std::vector<KeyHint> out;
    // The main map's quit key (q) before Ctrl+C, as the key a user reaches for first.
    for (const KeyContext context : {KeyContext::Main, KeyContext::Always}) {
        if (context == KeyContext::Main && !q_quits) continue;
        for (const KeyBinding& b : key_bindings())
            if (b.context == context && b.action == KeyAction::Quit && b.hint) out.push_back(*b.hint);
    }
    return out;
}

std::string context_key_hints(KeyContext context, std::string_view separator, std::uint8_t line) {
    std::string out;
    for (const KeyBinding& b : key_bindings()) {
        if (b.context != context || !b.hint || b.hint_line != line) continue;
        if (!out.empty()) out += separator;
        out += b.hint->key;
        out += ' ';
        out += b.hint->label;
    }
    return out;
}

std::size_t context_hint_line_count(KeyContext context) {
    std::size_t lines = 0;
    for (const KeyBinding& b : key_bindings())
        if (b.context == context && b.hint) lines = std::max<std::size_t>(lines, b.hint_line + 1u);
    return lines;
}

std::string inspector_key_rows(ViewId view) {
    std::string out;
    for (const KeyBinding& b : key_bindings()) {
        // inspector_row_keys uses the same conditions without the view, so it covers each key
        // printed here; change the two together.
        if (b.context != KeyContext::Main || !b.views.contains(view) || b.panel_words.empty() || !b.hint) continue;
        out += b.hint->key;
        out += "  ";
        out += b.panel_words;
        out += '\n';
    }
    return out;
}

const std::vector<std::string_view>& inspector_row_keys() {
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> out;
        for (const KeyBinding& b : key_bindings())
            if (b.context == KeyContext::Main && !b.panel_words.empty() && b.hint) out.push_back(b.hint->key);
        return out;
    }();
    return keys;
}

const std::string& help_text() {
    static const std::string text = [] {
        std::string t = "WORKSPACE CONTROLS\n\n";
        // The outer loop sets the order by help line, and the table order decides only within one
        // line. Comparing with first() prints a binding that belongs to several lines once, at its
        // first.
        for (std::size_t i = 0; i < kHelpLineCount; ++i)
            for (const KeyBinding& b : key_bindings())
                if (!b.help_words.empty() && b.help.first() == static_cast<HelpLine>(i)) {
                    t += shown_words(b.help_words);
                    t += '\n';
                }
        t += "\nSaved sessions remain point-in-time evidence. Live refresh is\n"
             "backend-driven; the terminal does not subscribe to all payloads.\n"
             "\n"
             "Any key closes help.";
        return t;
    }();
    return text;
}

}  // namespace qv
