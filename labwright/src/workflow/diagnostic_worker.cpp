#include "workflow/diagnostic_worker.hpp"

#include "client/evidence_operations.hpp"
#include "protocol/display_text.hpp"
#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace {

// A word as its pieces (byte slices of the text): a character, or a marker taken whole, with
// the characters each takes, so that it can be measured and cut between pieces.
struct Piece {
    std::size_t at = 0;
    std::size_t length = 0;
    std::size_t chars = 1;
};
using Word = std::vector<Piece>;
// A wrapped row as the pieces it takes, in order; a piece at `space` is the one space between
// two words.
constexpr std::size_t space = std::string_view::npos;
using Row = std::vector<Piece>;

std::size_t width_of(const Word& word, std::size_t from = 0) {
    std::size_t chars = 0;
    for (std::size_t k = from; k < word.size(); ++k) chars += word[k].chars;
    return chars;
}

std::vector<Word> words_of(std::string_view text) {
    std::vector<Word> words;
    Word current;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(text, i, c, length);
        if (valid && utf8::is_white_space(c)) {
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
        } else if (const std::size_t marker = valid ? marker_length(text, i) : 0) {
            current.push_back({i, marker, utf8::char_count(text.substr(i, marker))});
            length = marker;
        } else {
            current.push_back({i, length});
        }
        i += length;
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

void append_pieces(Row& out, const Word& word, std::size_t from, std::size_t to) {
    out.insert(out.end(), word.begin() + static_cast<std::ptrdiff_t>(from), word.begin() + static_cast<std::ptrdiff_t>(to));
}

std::vector<Row> wrap_rows(std::string_view text, std::size_t width) {
    const std::size_t w = width == 0 ? 1 : width;
    std::vector<Row> rows;
    Row line;
    std::size_t line_chars = 0;
    for (const Word& word : words_of(text)) {
        const std::size_t chars = width_of(word);
        if (line_chars != 0 && line_chars + 1 + chars <= w) {
            line.push_back({space, 1, 1});
            append_pieces(line, word, 0, word.size());
            line_chars += 1 + chars;
            continue;
        }
        if (line_chars != 0) {
            rows.push_back(std::move(line));
            line.clear();
            line_chars = 0;
        }
        // A word wider than the line is cut between pieces; a marker wider than the line
        // has a row of its own.
        std::size_t start = 0;
        while (width_of(word, start) > w) {
            std::size_t end = start, taken = 0;
            while (end < word.size() && (end == start || taken + word[end].chars <= w)) taken += word[end++].chars;
            Row piece;
            append_pieces(piece, word, start, end);
            rows.push_back(std::move(piece));
            start = end;
        }
        append_pieces(line, word, start, word.size());
        line_chars = width_of(word, start);
    }
    if (line_chars != 0) rows.push_back(std::move(line));
    return rows;
}

void push_listed(std::vector<Shown>& lines, const Shown& label, const std::vector<std::string>& entries) {
    if (entries.empty()) lines.push_back(label + ": none declared");
    for (const std::string& e : entries) lines.push_back(label + ": " + display_value(e));
}

}  // namespace

std::vector<std::string> wrap_text(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    for (const Row& row : wrap_rows(text, width)) {
        std::string line;
        for (const Piece& p : row) line += p.at == space ? std::string_view(" ") : text.substr(p.at, p.length);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<Shown> wrap_shown(const Shown& text, std::size_t width) {
    std::vector<Shown> lines;
    for (const Row& row : wrap_rows(text.str(), width)) {
        Shown line;
        for (const Piece& p : row) line += p.at == space ? Shown(" ") : text.piece(p.at, p.length);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<Shown> retained_diagnostic_lines(const DiagnosticSummary& s) {
    std::vector<Shown> raw;
    raw.emplace_back("RETAINED OFFLINE DIAGNOSTIC · incomplete · not a current job or repair proof");
    raw.push_back("Observation: " + display_value(s.observation));
    raw.push_back("Expected: " + display_value(s.expected));
    raw.push_back("Actual: " + display_value(s.actual));
    push_listed(raw, "MISSING", s.missing_evidence);
    push_listed(raw, "CAPPED", s.capped_evidence);
    push_listed(raw, "UNVERIFIED", s.unverified_evidence);
    raw.push_back("Next safe action: " + display_value(s.next_safe_action));
    // The service's own release-acceptance value is never shown: this is not a release proof.
    raw.push_back("Reference " + display_value(s.diagnostic_ref) + " · " + shown_uint(s.manifest_file_count) + " files / " +
                  shown_uint(s.manifest_total_bytes) + " bytes · release acceptance false");
    raw.push_back("Manifest SHA-256 " + display_value(s.manifest_sha256));
    raw.push_back("Summary SHA-256 " + display_value(s.summary_sha256));
    raw.push_back("Context " + display_value(s.context_id) + " · source " + display_value(s.source_hash) + " · environment " +
                  display_value(s.environment_hash));
    std::vector<Shown> lines;
    for (const Shown& line : raw) {
        std::vector<Shown> rows = wrap_shown(line, 112);
        close_isolates_per_row(rows);
        for (Shown& row : rows) lines.push_back(std::move(row));
    }
    return lines;
}

void diagnostic_worker(DiagnosticInputs in) {
    std::vector<Shown> lines;
    Result<ServiceClient> client = in.link.client();
    Result<DiagnosticSummary> summary =
        client ? get_diagnostic_summary(client.value(), in.workspace) : Result<DiagnosticSummary>(client.error());
    if (summary) lines = retained_diagnostic_lines(summary.value());
    else lines = {"Pinned retained diagnostic unavailable: " + error_text(summary.error())};
    in.link.post(msg::DiagnosticLoaded{in.workspace.context_id, in.workspace.source_hash,
                                       in.workspace.environment_hash, std::move(lines), in.request_generation});
}

}  // namespace lw
