#include "views/palette.hpp"

#include <algorithm>

#include "model/sanitize.hpp"
#include "model/value_text.hpp"
#include "term/width.hpp"
#include "texts/problems.hpp"
#include "texts/session_facts.hpp"

namespace qv {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Keeps only the candidates that match, numbering every candidate offered.
class Matcher {
public:
    explicit Matcher(std::string_view query) : query_(query) {}

    // Offers one candidate by its label's match form; `make` builds the entry only when it
    // matches.
    template <class Make>
    void offer_form(std::string_view form, Make&& make) {
        const std::size_t position = next_++;
        if (const auto level = palette_form_match_level(form, query_))
            matches_.push_back(PaletteMatch{*level, position, make()});
    }
    void offer(PaletteEntry entry) {
        const std::string form = match_form(entry.label);
        offer_form(form, [&] { return std::move(entry); });
    }
    std::vector<PaletteMatch> take() { return std::move(matches_); }

private:
    std::string_view query_;
    std::size_t next_ = 0;
    std::vector<PaletteMatch> matches_;
};

// The session's candidates' labels and match forms, made once per model.
const std::vector<PaletteLabel>& palette_labels(const TerminalApp& app) {
    std::optional<std::vector<PaletteLabel>>& labels = session_facts(app.model).palette_labels;
    if (labels) return *labels;
    std::vector<PaletteLabel> out;
    auto add = [&](std::string label) {
        std::string form = match_form(label);
        out.push_back({std::move(label), std::move(form)});
    };
    for (const Problem* problem : problem_refs(app)) add(problem_palette_entry(*problem).label);
    for (std::size_t i = 0; i < app.model.entities.size(); ++i)
        if (app.model.entity_kinds[i] != EntityKind::Other) add(value_text(json_member(app.model.entities[i], "name")));
    for (const NavRow& row : app.model.tf_tree) add(string_value_text(row_id_name(row.id(), RowKind::Frame)));
    labels = std::move(out);
    return *labels;
}

}  // namespace

PaletteEntry view_palette_entry(ViewId view) {
    return PaletteEntry{std::string(view_name(view)) + " view", std::string(1, view_key_digit(view)), view, "view"};
}

PaletteEntry action_palette_entry(const PaletteAction& action) {
    return PaletteEntry{std::string(action.label), utf8_encode(action.key), PaletteKey{action.key}, "action"};
}

PaletteEntry problem_palette_entry(const json& problem) {
    const std::string* title = json_string_member(problem, "title");
    return PaletteEntry{title ? sanitize_display_text(*title) : std::string("problem"), std::string(),
                        id_text(json_member(problem, "id")), "problem"};
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t len = 0;
        if (!is_white_space(term::decode_char(text, begin, len))) break;
        begin += len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t len = 0;
        const char32_t c = term::decode_char(text, start, len);
        if (start + len != end || !is_white_space(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string palette_query(std::string_view query) { return match_form(trim_white_space(query)); }

void sort_palette_matches(std::vector<PaletteMatch>& matches, std::string_view query) {
    const bool by_length = !query.empty();
    std::stable_sort(matches.begin(), matches.end(), [by_length](const PaletteMatch& a, const PaletteMatch& b) {
        if (a.level != b.level) return a.level < b.level;
        if (by_length && a.entry.label.size() != b.entry.label.size())
            return a.entry.label.size() < b.entry.label.size();
        return a.position < b.position;
    });
}

std::vector<PaletteEntry> palette_entries(const TerminalApp& app, std::string_view raw_query) {
    const std::string query = palette_query(raw_query);
    Matcher matcher(query);
    for (const ViewId v : kViewIds) matcher.offer(view_palette_entry(v));
    for (const PaletteAction& action : kPaletteActions) matcher.offer(action_palette_entry(action));
    if (!query.empty()) {
        const std::vector<PaletteLabel>& labels = palette_labels(app);
        std::size_t at = 0;
        for (const Problem* problem : problem_refs(app)) {
            const PaletteLabel& l = labels[at++];
            matcher.offer_form(l.form, [&] {
                return PaletteEntry{l.label, std::string(), id_text(json_member(*problem, "id")), "problem"};
            });
        }
        for (std::size_t i = 0; i < app.model.entities.size(); ++i) {
            const EntityKind kind = app.model.entity_kinds[i];
            if (kind == EntityKind::Other) continue;
            const PaletteLabel& l = labels[at++];
            matcher.offer_form(l.form, [&] {
                const json* id_value = json_member(app.model.entities[i], "id");
                return PaletteEntry{l.label, value_text(id_value), id_text(id_value), entity_kind_word(kind)};
            });
        }
        for (const NavRow& row : app.model.tf_tree) {
            const PaletteLabel& l = labels[at++];
            matcher.offer_form(l.form, [&] { return PaletteEntry{l.label, string_value_text(row.id()), row.id(), "frame"}; });
        }
    }
    std::vector<PaletteMatch> matches = matcher.take();
    sort_palette_matches(matches, query);
    std::vector<PaletteEntry> entries;
    entries.reserve(std::min(matches.size(), kPaletteEntryLimit));
    for (std::size_t i = 0; i < matches.size() && i < kPaletteEntryLimit; ++i)
        entries.push_back(std::move(matches[i].entry));
    return entries;
}

}  // namespace qv
