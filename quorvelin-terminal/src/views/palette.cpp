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

// The palette's fixed entries that match, numbered in the order offered.
class Matcher {
public:
    explicit Matcher(std::string_view query) : query_(query) {}
    void offer(PaletteEntry entry) {
        const std::size_t position = next_++;
        if (const auto level = palette_form_match_level(match_form(entry.label), query_))
            matches_.push_back(PaletteMatch{*level, position, std::move(entry)});
    }
    std::size_t offered() const { return next_; }
    std::vector<PaletteMatch> take() { return std::move(matches_); }

private:
    std::string_view query_;
    std::size_t next_ = 0;
    std::vector<PaletteMatch> matches_;
};

// The entities the palette offers (nodes and topics), by their place in the model.
std::vector<std::size_t> palette_entities(const SessionModel& model) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < model.entities.size(); ++i)
        if (model.entity_kinds[i] != EntityKind::Other) out.push_back(i);
    return out;
}

// The entry of the session's candidate at `candidate`: problems first, then the entities,
// then the frames, as palette_index lists their labels.
PaletteEntry candidate_entry(const TerminalApp& app, const PaletteLabel& l, std::size_t candidate) {
    const std::vector<const Problem*>& problems = problem_refs(app);
    if (candidate < problems.size())
        return PaletteEntry{l.label, std::string(), id_text(json_member(*problems[candidate], "id")), "problem"};
    candidate -= problems.size();
    const std::vector<std::size_t>& entities = session_facts(app.model).palette_entities;
    if (candidate < entities.size()) {
        const std::size_t i = entities[candidate];
        const json* id_value = json_member(app.model.entities[i], "id");
        return PaletteEntry{l.label, value_text(id_value), id_text(id_value), entity_kind_word(app.model.entity_kinds[i])};
    }
    const NavRow& row = app.model.tf_tree[candidate - entities.size()];
    return PaletteEntry{l.label, string_value_text(row.id()), row.id(), "frame"};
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

const PaletteIndex& palette_index(const TerminalApp& app) {
    SessionFacts& facts = session_facts(app.model);
    if (facts.palette_index) return *facts.palette_index;
    facts.palette_entities = palette_entities(app.model);
    std::vector<PaletteLabel> labels;
    auto add = [&](std::string label) {
        std::string form = match_form(label);
        labels.push_back({std::move(label), std::move(form)});
    };
    for (const Problem* problem : problem_refs(app)) add(problem_palette_entry(*problem).label);
    for (const std::size_t i : facts.palette_entities) add(value_text(json_member(app.model.entities[i], "name")));
    for (const NavRow& row : app.model.tf_tree) add(string_value_text(row_id_name(row.id(), RowKind::Frame)));
    facts.palette_index.emplace(std::move(labels));
    return *facts.palette_index;
}

std::vector<PaletteEntry> palette_entries(const TerminalApp& app, std::string_view raw_query) {
    const std::string query = palette_query(raw_query);
    Matcher matcher(query);
    for (const ViewId v : kViewIds) matcher.offer(view_palette_entry(v));
    for (const PaletteAction& action : kPaletteActions) matcher.offer(action_palette_entry(action));
    std::vector<PaletteMatch> matches = matcher.take();
    if (!query.empty()) {
        // Only the session's best can be among the entries shown: the index finds those.
        const PaletteIndex& index = palette_index(app);
        for (const PaletteHit& hit : index.best(query, kPaletteEntryLimit))
            matches.push_back(PaletteMatch{hit.level, matcher.offered() + hit.candidate,
                                           candidate_entry(app, index.labels()[hit.candidate], hit.candidate)});
    }
    sort_palette_matches(matches, query);
    std::vector<PaletteEntry> entries;
    entries.reserve(std::min(matches.size(), kPaletteEntryLimit));
    for (std::size_t i = 0; i < matches.size() && i < kPaletteEntryLimit; ++i)
        entries.push_back(std::move(matches[i].entry));
    return entries;
}

}  // namespace qv
