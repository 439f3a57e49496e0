/*
 * Turns a typed query into the short ordered list the palette shows and runs. palette_entries
 * normalizes the query, returns the kept result when it fits, and otherwise matches the views and
 * actions, adds the session's best candidates, sorts everything and cuts it to the limit. Session
 * candidates come either from a prepared PaletteSideCandidates or from a walk over the model. Both
 * routes must number problems first, then nodes and topics, then frames, because positions break
 * ties and candidate_entry turns a number back into its source. PaletteSearches holds the state
 * shared between threads, behind one mutex and handed out by copy.
 */
#include "views/palette.hpp"

#include <algorithm>
#include <iterator>

#include "model/sanitize.hpp"
#include "model/session_model.hpp"
#include "model/tf_tree.hpp"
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
    // Keeps only a view of the query, so the string behind it must outlive the matcher, and it
    // must already be in match form because only the labels are converted here.
    explicit Matcher(std::string_view query) : query_(query) {}
    void offer(PaletteEntry entry) {
        // The number is taken before the match test, so an entry that fails still uses one up.
        // That makes offered() the same for every query and usable as the base for session
        // positions.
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

// The entry of a session candidate of the side viewed, as the side's candidates list them.
PaletteEntry candidate_entry(const TerminalApp& app, const PaletteSideCandidates& side, std::size_t candidate) {
    std::string label(side.candidates.label(candidate));
    // Candidate numbers run through three blocks, and each block's size is subtracted before the
    // next is tried. With 2 problems and 3 listed entities, candidate 6 becomes 4, which is past
    // the entities, and then frame 4 - 3 = 1 of the tree.
    if (candidate < side.problems)
        return PaletteEntry{std::move(label), std::string(), id_text(json_member(*problem_refs(app)[candidate], "id")),
                            "problem"};
    candidate -= side.problems;
    if (candidate < side.entities.size()) {
        const std::size_t i = side.entities[candidate];
        const json* id_value = json_member(app.model.entities[i], "id");
        return PaletteEntry{std::move(label), value_text(id_value), id_text(id_value),
                            entity_kind_word(app.model.entity_kinds[i])};
    }
    const NavRow& row = app.model.tf_tree[candidate - side.entities.size()];
    return PaletteEntry{std::move(label), string_value_text(row.id()), row.id(), "frame"};
}

// Each session candidate of the model in turn, with its position among them and what makes its
// entry, as the side's candidates would list them.
template <class Visit>
void visit_model_candidates(const TerminalApp& app, Visit&& visit) {
    std::size_t position = 0;
    // The visitor receives a maker instead of a finished entry, so a caller that only wants
    // certain positions pays for building just those.
    for (const Problem* problem : problem_refs(app)) visit(position++, [&] { return problem_palette_entry(*problem); });
    for (std::size_t i = 0; i < app.model.entities.size(); ++i) {
        const EntityKind kind = app.model.entity_kinds[i];
        // A skipped entity takes no position, exactly as in make_palette_candidates; counting it
        // here would shift everything after it and change how ties fall.
        if (kind == EntityKind::Other) continue;
        visit(position++, [&] {
            const json* id_value = json_member(app.model.entities[i], "id");
            return PaletteEntry{value_text(json_member(app.model.entities[i], "name")), value_text(id_value),
                                id_text(id_value), entity_kind_word(kind)};
        });
    }
    for (const NavRow& row : app.model.tf_tree)
        visit(position++, [&] {
            return PaletteEntry{string_value_text(row_id_name(row.id(), RowKind::Frame)), string_value_text(row.id()),
                                row.id(), "frame"};
        });
}

// The model's best session candidates for a query, candidate by candidate: what the palette
// searches when the side's candidates were not made (a model the loader did not make, or no
// memory for them). Only the entries that can be shown are kept, so it needs no more memory
// than they do, however many candidates match.
std::vector<PaletteMatch> best_model_candidates(const TerminalApp& app, std::string_view query, std::size_t first) {
    // The first pass builds each entry only to test it and keeps its level, label length and
    // position. The second pass walks the same order again and builds the winners for good.
    BestMatches best(kPaletteEntryLimit);
    visit_model_candidates(app, [&](std::size_t position, auto&& make) {
        const PaletteEntry entry = make();
        if (const auto level = palette_form_match_level(match_form(entry.label), query))
            best.offer(*level, entry.label.size(), position);
    });
    const std::vector<PaletteHit> hits = best.take();
    // Sized up front and filled by hit index, so the result keeps the order of the hits although
    // the walk meets them in candidate order.
    std::vector<PaletteMatch> found(hits.size());
    visit_model_candidates(app, [&](std::size_t position, auto&& make) {
        for (std::size_t k = 0; k < hits.size(); ++k)
            if (hits[k].candidate == position) found[k] = PaletteMatch{hits[k].level, first + position, make()};
    });
    return found;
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
        // Finds the start of the last character by stepping back over UTF-8 continuation bytes.
        // For the bytes 61 C2 A0, start moves from 2 to 1, the no-break space decodes with length
        // 2, and end becomes 1.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t len = 0;
        const char32_t c = term::decode_char(text, start, len);
        // The decoded character has to finish exactly at end. Stray bytes that do not form one
        // whole character there stop the trimming instead of being cut off.
        if (start + len != end || !is_white_space(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string palette_query(std::string_view query) { return match_form(trim_white_space(query)); }

void sort_palette_matches(std::vector<PaletteMatch>& matches, std::string_view query) {
    // Without a query, label length is ignored, so entries of equal level stay in the order they
    // were offered.
    const bool by_length = !query.empty();
    std::stable_sort(matches.begin(), matches.end(), [by_length](const PaletteMatch& a, const PaletteMatch& b) {
        if (a.level != b.level) return a.level < b.level;
        if (by_length && a.entry.label.size() != b.entry.label.size())
            return a.entry.label.size() < b.entry.label.size();
        return a.position < b.position;
    });
}

PaletteSide PaletteSearches::side(CaptureSide side) const {
    // The copy shares ownership of the candidates and index, so a search can go on using them
    // after the lock is released, even if set() replaces them meanwhile.
    std::lock_guard lock(mutex_);
    return sides_[side == CaptureSide::Baseline ? 1 : 0];
}

void PaletteSearches::set(CaptureSide side, PaletteSide search) {
    std::lock_guard lock(mutex_);
    sides_[side == CaptureSide::Baseline ? 1 : 0] = std::move(search);
}

std::string_view palette_search_note(const TerminalApp& app) {
    if (!app.model.palette || !app.model.palette->side(app.model.side).index_left_out) return {};
    return kPaletteWithoutIndexNote;
}

std::optional<std::vector<PaletteEntry>> PaletteSearches::entries(CaptureSide side, std::string_view query) const {
    std::lock_guard lock(mutex_);
    // Compared with the normalized query, which is also what palette_entries stores, so typing
    // extra blanks around a word still hits. There is one slot for both sides: another side or
    // query replaces it.
    if (!kept_ || kept_->side != side || kept_->query != query) return std::nullopt;
    return kept_->entries;
}

void PaletteSearches::keep_entries(CaptureSide side, std::string query, const std::vector<PaletteEntry>& entries) {
    // The entries are copied before the lock is taken, so a thread waiting on the mutex does not
    // wait for that copy.
    Kept kept{side, std::move(query), entries};
    std::lock_guard lock(mutex_);
    kept_ = std::move(kept);
}

PaletteSource palette_source(const SessionModel& model) {
    const json& doc = model.session;
    PaletteSource source;
    source.anchor = model.anchor;
    source.launch = &json_at(doc, {"runtime", "launch"});
    source.findings = &json_at(doc, {"problems", "findings"});
    // Current first, baseline second: the same numbering as `s` in make_palette_candidates and the
    // slots of PaletteSearches.
    source.entities = {&json_at(doc, "entities"), &json_at(doc, "baseline_entities")};
    source.captures = {&json_at(doc, "current"), &json_at(doc, "baseline")};
    return source;
}

PaletteSideCandidates make_palette_candidates(const PaletteSource& source, CaptureSide side) {
    const std::size_t s = side == CaptureSide::Baseline ? 1 : 0;
    PaletteSideCandidates out;
    // The baseline capture has no problems.
    if (side == CaptureSide::Current) {
        // Computed from the source's own parts and not from an app, since the loader's thread may
        // run this while the app is in use.
        const ProblemList problems = compute_problem_list(*source.launch, *source.findings, source.anchor);
        for (const Problem* problem : problems.objects()) out.candidates.add(problem_palette_entry(*problem).label);
        out.problems = out.candidates.size();
    }
    if (source.entities[s]->is_array()) {
        const auto& entities = source.entities[s]->get_ref<const json::array_t&>();
        for (std::size_t i = 0; i < entities.size(); ++i) {
            if (entity_kind_of(entities[i]) == EntityKind::Other) continue;
            // Stores the place in the side's array, not the candidate number, because skipped
            // entities make the two differ. Kinds node, other, topic give {0, 2}, so the second
            // entity candidate leads back to entity 2.
            out.entities.push_back(static_cast<std::uint32_t>(i));
            out.candidates.add(value_text(json_member(entities[i], "name")));
        }
    }
    // Frames come last and in tree order, since candidate_entry uses what remains of the number as
    // an index into the model's tree.
    for (const NavRow& row : build_tf_tree(json_at(*source.captures[s], "tf")))
        out.candidates.add(string_value_text(row_id_name(row.id(), RowKind::Frame)));
    return out;
}

std::vector<PaletteEntry> palette_entries(const TerminalApp& app, std::string_view raw_query) {
    const std::string query = palette_query(raw_query);
    if (app.model.palette)
        if (std::optional<std::vector<PaletteEntry>> kept = app.model.palette->entries(app.model.side, query))
            return std::move(*kept);
    Matcher matcher(query);
    for (const ViewId v : kViewIds) matcher.offer(view_palette_entry(v));
    for (const PaletteAction& action : kPaletteActions) matcher.offer(action_palette_entry(action));
    // Taken once as a copy, so the candidates and index stay a matching pair for the whole search
    // even if the loader publishes a newer one.
    const PaletteSide side = app.model.palette ? app.model.palette->side(app.model.side) : PaletteSide{};
    std::vector<PaletteMatch> found;
    // An empty query skips the session altogether and lists views and actions only. The index may
    // still be null here, in which case the candidates are scanned.
    if (!query.empty() && side.candidates) {
        // Only the session's best can be among the entries shown: the search finds those.
        for (const PaletteHit& hit : palette_best(side.candidates->candidates, side.index.get(), query, kPaletteEntryLimit))
            found.push_back(PaletteMatch{hit.level, matcher.offered() + hit.candidate,
                                         candidate_entry(app, *side.candidates, hit.candidate)});
    } else if (!query.empty()) {
        // Session positions start after the fixed entries. With ten views and eight actions
        // offered, the first session candidate gets position 18, so at equal level and length a
        // view or action comes first.
        found = best_model_candidates(app, query, matcher.offered());
    }
    std::vector<PaletteMatch> matches = matcher.take();
    matches.insert(matches.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    // Sorted as one list before the cut, so a session match with a better level can push a view or
    // action out of the 12 shown.
    sort_palette_matches(matches, query);
    std::vector<PaletteEntry> entries;
    entries.reserve(std::min(matches.size(), kPaletteEntryLimit));
    for (std::size_t i = 0; i < matches.size() && i < kPaletteEntryLimit; ++i)
        entries.push_back(std::move(matches[i].entry));
    if (app.model.palette) app.model.palette->keep_entries(app.model.side, query, entries);
    return entries;
}

}  // namespace qv
