#include "views/kit/virtual_list.hpp"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "views/kit/kit.hpp"
#include "core/visible_text.hpp"
#include "views/kit/scroll_area.hpp"

namespace lw {
namespace {

constexpr int text_inset_px = 8;
// The rows whose placed pieces a list keeps: more than a tall view shows.
constexpr qsizetype placed_rows_kept = 256;

double fixed_advance() { return QFontMetricsF(VirtualList::row_font()).horizontalAdvance(QLatin1Char('M')); }

constexpr char32_t pop_isolate_mark = 0x2069;
// The rows a list measures in pixels for its content width, the widest by their cells.
constexpr std::size_t measured_rows = 8;

// Whether a row can be drawn as one run: nothing but the Latin letters the row font draws one
// cell each, so Qt's own placing of the run is the grid's.
bool one_cell_each(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x250; });
}

}  // namespace

std::vector<RowPiece> row_pieces(const QString& text) {
    std::vector<RowPiece> pieces;
    RowPiece word;
    bool gap = false, leading = false;
    qsizetype cell = 0;
    int depth = 0;
    const auto flush = [&] {
        if (word.text.isEmpty()) return;
        word.after_gap = gap && !pieces.empty();
        pieces.push_back(std::move(word));
        word = RowPiece{};
        gap = false;
    };
    for (qsizetype i = 0; i < text.size();) {
        char32_t cp = text[i].unicode();
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        const QStringView units(text.constData() + i, length);
        i += length;
        const bool counts = !is_isolate_mark(cp) && !is_stacking_mark(cp);
        if (depth == 0) {
            if (cp == U' ') {
                flush();
                gap = true;
                ++cell;
                continue;
            }
            if (is_isolate_mark(cp) && cp != pop_isolate_mark) {
                // An isolate is one piece, spaces and all: its text is laid out as a whole.
                flush();
                depth = 1;
                leading = true;
                word.cell = cell;
                word.text += units;
                continue;
            }
            if (word.text.isEmpty()) word.cell = cell;
            word.text += units;
            cell += counts ? 1 : 0;
            continue;
        }
        if (leading && cp == U' ') {
            // The spaces an isolate starts with are its indentation: cells, not text, which
            // Qt would draw in the font of the script after them.
            ++cell;
            ++word.cell;
            continue;
        }
        leading = leading && is_isolate_mark(cp) && cp != pop_isolate_mark;
        word.text += units;
        if (is_isolate_mark(cp)) depth += cp == pop_isolate_mark ? -1 : 1;
        else cell += counts ? 1 : 0;
        if (depth == 0) flush();
    }
    flush();
    return pieces;
}

namespace {

// A piece longer than this many UTF-16 units is placed as runs of about `run_units` each, cut
// between graphemes, so that a paint draws only the runs in view: drawn whole, a word of
// thousands of characters is laid out again on every paint. A piece with right-to-left text or
// an isolate stays whole, since its runs read in an order of their own.
constexpr qsizetype long_piece_units = 256, run_units = 64;

bool reads_in_its_own_order(const QString& text) {
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL || is_isolate_mark(c.unicode())) return true;
    }
    return false;
}

void add_placed(std::vector<PlacedPiece>& placed, QString text, double x, const QFontMetricsF& metrics) {
    if (text.size() <= long_piece_units || reads_in_its_own_order(text)) {
        const double width = metrics.horizontalAdvance(text);
        placed.push_back({std::move(text), x, width});
        return;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        graphemes.setPosition(std::min(text.size(), start + run_units));
        const qsizetype end = graphemes.isAtBoundary() ? graphemes.position() : std::max(graphemes.toNextBoundary(), start + 1);
        QString run = text.sliced(start, (end < 0 ? text.size() : end) - start);
        const double width = metrics.horizontalAdvance(run);
        placed.push_back({std::move(run), x, width});
        x += width;
        start = end < 0 ? text.size() : end;
    }
}

}  // namespace

std::vector<PlacedPiece> place_row(const QString& text, const QFontMetricsF& metrics, double cell_px) {
    std::vector<PlacedPiece> placed;
    if (text.isEmpty()) return placed;
    if (one_cell_each(text)) {
        add_placed(placed, text, 0, metrics);
        return placed;
    }
    double end = 0;
    for (RowPiece& piece : row_pieces(text)) {
        double x = cell_px * static_cast<double>(piece.cell);
        if (!placed.empty()) x = std::max(x, end + (piece.after_gap ? cell_px : 0));
        add_placed(placed, std::move(piece.text), x, metrics);
        end = placed.back().x + placed.back().width;
    }
    return placed;
}

double placed_width(const QString& text, const QFontMetricsF& metrics, double cell_px) {
    const std::vector<PlacedPiece> placed = place_row(text, metrics, cell_px);
    return placed.empty() ? 0 : placed.back().x + placed.back().width;
}

namespace {

// What of a line's bytes [from, to) paints, as place_row measures it: its isolate marks left
// out (the row's own are closed once it is cut).
double painted_width(std::string_view text, std::size_t from, std::size_t to, const QFontMetricsF& metrics, double cell_px) {
    std::string piece;
    piece.reserve(to - from);
    for (std::size_t i = from; i < to;) {
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(text, i, cp, length);
        if (!valid || !is_isolate_mark(cp)) piece.append(text.substr(i, length));
        i += length;
    }
    return placed_width(kit::qid(screen_text(piece)), metrics, cell_px);
}

// The most pieces a row of `width` can hold: each character that is no combining mark, and each
// marker, paints at least half a cell (an isolate mark and a combining mark paint none).
std::size_t most_pieces(double width, double cell_px) { return static_cast<std::size_t>(width / std::max(1.0, cell_px * 0.5)) + 2; }

// The ends of the pieces of [start, word_end) in order, at most `most` of them: each a character
// with the combining marks that stack on it and the isolates it closes, or a marker whole. A mark
// that opens an isolate joins the piece after it.
std::vector<std::size_t> piece_ends(std::string_view text, std::size_t start, std::size_t word_end, std::size_t most) {
    std::vector<std::size_t> ends;
    for (std::size_t i = start; i < word_end && ends.size() < most;) {
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(text, i, cp, length);
        if (const std::size_t marker = valid ? marker_length(text, i) : 0) length = marker;
        i += length;
        if (valid && is_isolate_mark(cp)) continue;
        while (i < word_end) {
            char32_t next = 0;
            std::size_t next_length = 1;
            if (!utf8::decode(text, i, next, next_length) || !(is_stacking_mark(next) || next == pop_isolate_mark)) break;
            i += next_length;
        }
        ends.push_back(i);
    }
    return ends;
}

// Where a row that starts inside a word wider than a row ends: the furthest break that fits,
// between characters but not inside a marker or before a combining mark, nor inside a number
// that a row could hold; at least one piece (a character with its marks, or a marker whole).
// Only as many pieces as a row could hold are looked at, so a word of any length costs each
// of its rows the same.
// The advance of each piece alone, kept over a line's rows: a long word repeats its pieces.
using PieceAdvances = std::unordered_map<std::string_view, double>;

std::size_t break_inside_word(std::string_view text, std::size_t start, std::size_t word_end, const QFontMetricsF& metrics,
                              double cell_px, double width, PieceAdvances& advances) {
    const std::vector<std::size_t> breaks = piece_ends(text, start, word_end, most_pieces(width, cell_px));
    if (breaks.empty()) return word_end;
    const auto fits = [&](std::size_t k) { return painted_width(text, start, breaks[k - 1], metrics, cell_px) <= width; };
    // The pieces' own advances, added, say about where the row ends; a measure of the row as it
    // paints there (kerning and joining differ a little) decides, and the answer is sought out
    // from that guess, so a row is measured a few times rather than once per halving.
    std::size_t guess = 0;
    double sum = 0;
    for (std::size_t from = start; guess < breaks.size(); from = breaks[guess++]) {
        const std::string_view piece = text.substr(from, breaks[guess] - from);
        auto known = advances.find(piece);
        if (known == advances.end())
            known = advances.emplace(piece, metrics.horizontalAdvance(QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())))).first;
        if (sum + known->second > width) break;
        sum += known->second;
    }
    std::size_t low = 0, high = breaks.size() + 1;  // fits(low) or low is 0; high does not fit or is past the end
    if (guess > 0 && fits(guess)) {
        low = guess;
        for (std::size_t step = 1; low + step <= breaks.size(); step *= 2) {
            if (!fits(low + step)) {
                high = low + step;
                break;
            }
            low += step;
        }
    } else if (guess > 0) {
        high = guess;
        for (std::size_t step = 1; high > step; step *= 2) {
            if (fits(high - step)) {
                low = high - step;
                break;
            }
            high -= step;
        }
    }
    while (low + 1 < high) {
        const std::size_t mid = (low + high) / 2;
        if (fits(mid)) low = mid;
        else high = mid;
    }
    if (low == 0) return breaks.front();
    const std::size_t end = breaks[low - 1];
    // A number goes whole to the next row, unless it starts this row.
    const std::size_t whole = whole_cut(text, end);
    return whole > start ? whole : end;
}

}  // namespace

std::vector<Shown> break_row(const Shown& line, const QFontMetricsF& metrics, double cell_px, double width) {
    const std::string& text = line.str();
    const std::size_t most = most_pieces(width, cell_px);
    if (text.empty()) return {line};
    // A line of more pieces than a row holds is not measured whole.
    if (piece_ends(text, 0, text.size(), most + 1).size() <= most && painted_width(text, 0, text.size(), metrics, cell_px) <= width)
        return {line};
    std::vector<Shown> rows;
    PieceAdvances advances;
    std::size_t start = 0;
    while (start < text.size()) {
        // After the last space where the row still fits; the spaces where it breaks are the
        // break (painted inside an isolate, they would take room past the row's last word). The
        // words that could fit by their count of pieces are measured, the furthest that fits found
        // by halves, so a row costs what it holds whatever follows it.
        const std::vector<std::size_t> pieces = piece_ends(text, start, text.size(), most + 1);
        const std::size_t reach = pieces.size() <= most ? text.size() : pieces.back();
        // Spaces are sought only as far as the row could reach: past that, a word that has none
        // would be searched to its end on each of its rows.
        const std::string_view reachable = std::string_view(text).substr(0, reach == text.size() ? reach : reach + 1);
        std::vector<std::size_t> word_ends;  // where a word ends before a space, or the line's end
        for (std::size_t at = start;;) {
            const std::size_t space = reachable.find(' ', at);
            const std::size_t word_end = space == std::string::npos ? text.size() : space;
            if (word_end > reach) break;
            if (word_end > start) word_ends.push_back(word_end);
            at = space == std::string::npos ? space : text.find_first_not_of(' ', space);
            if (at == std::string::npos) break;
        }
        std::size_t low = 0, high = word_ends.size() + 1;
        while (low + 1 < high) {
            const std::size_t mid = (low + high) / 2;
            if (painted_width(text, start, word_ends[mid - 1], metrics, cell_px) <= width) low = mid;
            else high = mid;
        }
        std::size_t end = 0, row_end = 0;
        if (low > 0) {
            row_end = word_ends[low - 1];
            const std::size_t after = text.find_first_not_of(' ', row_end);
            end = after == std::string::npos ? text.size() : after;
        } else {
            // The word runs on to the next space, or past all the row could hold.
            const std::size_t word_end = word_ends.empty() ? reach : word_ends.front();
            end = row_end = break_inside_word(text, start, word_end, metrics, cell_px, width, advances);
        }
        rows.push_back(line.piece(start, row_end - start));
        start = end;
    }
    close_isolates_per_row(rows);
    return rows;
}

const char* row_id_prefix(RowKind kind) {
    switch (kind) {
    case RowKind::Evidence:
    case RowKind::Demo: return "evidence-row-";
    case RowKind::Diff: return "diff-row-";
    case RowKind::Plan: return "";
    case RowKind::Inspection: return "inspection-row-";
    case RowKind::ServiceEvent: return "service-event-";
    }
    return "";
}

int row_height(RowKind kind) { return kind == RowKind::Inspection ? 24 : 22; }

LineListModel::LineListModel(QObject* parent, RowKind kind) : QAbstractListModel(parent), kind_(kind) {}

void LineListModel::set_lines(const std::vector<Shown>& lines, std::size_t width_row, QSize row_size) {
    if (!generator_ && lines == lines_ && width_row == width_row_ && row_size == row_size_) return;
    const bool append_only = !generator_ && row_size == row_size_ && lines.size() > lines_.size() &&
                             std::equal(lines_.begin(), lines_.end(), lines.begin());
    if (append_only) {
        beginInsertRows(QModelIndex(), static_cast<int>(lines_.size()), static_cast<int>(lines.size()) - 1);
        lines_.insert(lines_.end(), lines.begin() + static_cast<std::ptrdiff_t>(lines_.size()), lines.end());
        count_ = lines_.size();
        width_row_ = width_row;
        endInsertRows();
        return;
    }
    beginResetModel();
    painted_width_ = 0;
    generator_ = nullptr;
    generator_key_ = -1;
    lines_ = lines;
    count_ = lines_.size();
    width_row_ = width_row;
    row_size_ = row_size;
    endResetModel();
}

void LineListModel::set_generated(std::size_t count, int key, Generator generator, QSize row_size) {
    if (generator_ && key == generator_key_ && count == count_ && row_size == row_size_) return;
    beginResetModel();
    painted_width_ = 0;
    lines_.clear();
    generator_ = std::move(generator);
    generator_key_ = key;
    count_ = count;
    width_row_ = 0;
    row_size_ = row_size;
    endResetModel();
}

int LineListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(count_);
}

Shown LineListModel::line(std::size_t row) const {
    if (row >= count_) return {};
    return generator_ ? generator_(row) : lines_[row];
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= count_) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole: return kit::qid(screen_text(line(row).str()));
    case Qt::SizeHintRole: return row_size();
    case element_id_role: {
        const char* prefix = row_id_prefix(kind_);
        if (*prefix == '\0') return {};
        return QString::fromLatin1(prefix) + QString::number(static_cast<qulonglong>(row));
    }
    default: return {};
    }
}

QFont VirtualList::row_font() {
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(kit::normal_px);
    return font;
}

VirtualList::VirtualList(QWidget* parent, const QString& id, RowKind kind, bool show_hidden)
    : QAbstractScrollArea(parent), model_(new LineListModel(this, kind)), show_hidden_(show_hidden),
      placed_(placed_rows_kept) {
    setObjectName(id);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(0);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(row_font());
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(24);
    auto changed = [this] {
        update_scroll_ranges();
        viewport()->update();
    };
    connect(model_, &QAbstractItemModel::modelReset, this, changed);
    connect(model_, &QAbstractItemModel::rowsInserted, this, changed);
    apply_theme();
}

void VirtualList::apply_theme() {
    const QString key = kit::css(Slot::BarBackground) + kit::css(Slot::Text);
    if (key == theme_key_) return;
    theme_key_ = key;
    style_scroll_bars(this);
    viewport()->update();
}

QString VirtualList::shown_text(const Shown& line) const { return kit::qid(screen_text(line.str())); }

QSize VirtualList::row_size_for(const std::vector<Shown>& rows) const {
    const QFontMetricsF metrics(row_font());
    const double cell = fixed_advance();
    double width = 0;
    for (const Shown& row : rows) {
        const QString shown = kit::qid(screen_text(row.str()));
        width = std::max(width, placed_width(shown, metrics, cell));
    }
    return QSize(static_cast<int>(std::ceil(width)) + 2 * text_inset_px, row_height(model_->kind()));
}

void VirtualList::set_lines(const std::vector<Shown>& lines, std::size_t width_row) {
    unwrapped_.clear();
    wrapped_ = {};
    hold(lines, width_row);
}

void VirtualList::hold(const std::vector<Shown>& lines, std::size_t width_row) {
    // The content width is measured in pixels on the widest few rows by their cells, and the
    // caller's width row.
    std::vector<Shown> measured;
    if (width_row < lines.size()) measured.push_back(lines[width_row]);
    for (const std::size_t i : widest_line_indices(lines, measured_rows))
        if (i != width_row) measured.push_back(lines[i]);
    model_->set_lines(lines, width_row, row_size_for(measured));
    apply_theme();
}

void VirtualList::set_lines(const std::vector<Shown>& lines) {
    unwrapped_.clear();
    wrapped_ = {};
    if (model_->holds(lines)) {
        apply_theme();
        return;
    }
    hold(lines, widest_line_index(lines));
}

void VirtualList::set_lines(const std::vector<Shown>& lines, WrappedLines wrapped) {
    wrapped.to = std::min(wrapped.to, lines.size());
    if (wrapped.from >= wrapped.to) {
        set_lines(lines);
        return;
    }
    if (lines == unwrapped_ && wrapped == wrapped_) {
        apply_theme();
        return;
    }
    unwrapped_ = lines;
    wrapped_ = wrapped;
    wrapped_width_ = -1;
    wrap_lines();
}

void VirtualList::wrap_lines() {
    // Broken for the list's width less its vertical scroll bar, whether that shows or not: the
    // rows it takes would otherwise hide or show the bar and break the lines again.
    const int width = this->width() - verticalScrollBar()->sizeHint().width() - 2 * text_inset_px;
    if (width == wrapped_width_) return;
    wrapped_width_ = width;
    const QFontMetricsF metrics(row_font());
    const double cell = fixed_advance();
    std::vector<Shown> rows;
    rows.reserve(unwrapped_.size());
    for (std::size_t i = 0; i < unwrapped_.size(); ++i) {
        if (i < wrapped_.from || i >= wrapped_.to) {
            rows.push_back(unwrapped_[i]);
            continue;
        }
        for (Shown& row : break_row(unwrapped_[i], metrics, cell, std::max(width, 1))) rows.push_back(std::move(row));
    }
    if (model_->holds(rows)) return;
    hold(rows, widest_line_index(rows));
}

void VirtualList::set_generated(std::size_t count, int key, LineListModel::Generator generator) {
    std::vector<Shown> first;
    if (count > 0) first.push_back(generator(0));
    model_->set_generated(count, key, std::move(generator), row_size_for(first));
    apply_theme();
}

QString VirtualList::row_text(int row) const { return shown_text(model_->line(static_cast<std::size_t>(row))); }

QString VirtualList::row_element_id(int row) const {
    return model_->data(model_->index(row), element_id_role).toString();
}

int VirtualList::first_row() const { return verticalScrollBar()->value(); }

void VirtualList::update_scroll_ranges() {
    const int height = row_height(model_->kind());
    const int full_rows = std::max(1, viewport()->height() / height);
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(full_rows);
    vertical->setRange(0, std::max(0, model_->rowCount() - full_rows));
    QScrollBar* horizontal = horizontalScrollBar();
    const int view_width = viewport()->width();
    horizontal->setPageStep(std::max(1, view_width));
    horizontal->setRange(0, std::max(0, model_->row_size().width() - view_width));
}

void VirtualList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (wrapped_.from < wrapped_.to) wrap_lines();
    update_scroll_ranges();
}

void VirtualList::scrollContentsBy(int, int) { viewport()->update(); }

int VirtualList::paint_row(QPainter& painter, const QRect& rect, int row) const {
    model_->count_asked();
    const Shown line = model_->line(static_cast<std::size_t>(row));
    const std::string& raw = line.str();
    const QRectF area = QRectF(rect).adjusted(text_inset_px, 0, 0, 0);
    // Every row reads left to right; right-to-left text inside it sits in its own isolate.
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextForceLeftToRight;
    const double view_width = viewport()->width();
    if (show_hidden_ && raw.find("⟨") != std::string::npos) {
        // The markers the step made (display_file_line) are drawn muted. Each piece is drawn
        // left to right in its own run, so no bidirectional control can reorder what the
        // reviewer reads.
        const QFontMetricsF metrics(painter.font());
        double x = area.left();
        walk_marker_pieces(raw, [&](std::string_view text, bool marker) {
            if (x > view_width) return;
            const QString piece = kit::qid(text);
            const double width = metrics.horizontalAdvance(piece);
            if (x + width >= 0) {
                painter.setPen(kit::colour(marker ? Slot::MutedText : Slot::Text));
                painter.drawText(QRectF(x, area.top(), width + 1, area.height()), flags, piece);
            }
            x += width;
        });
        return 0;
    }
    const QString text = shown_text(line);
    painter.setPen(kit::colour(Slot::Text));
    // Each piece (a word, or an isolated value whole) at its cell of the row's grid, or past the
    // piece before it where that one's measured width reaches further: a value in another font or
    // direction paints over nothing, and the columns after it stay in place while it fits its
    // own. Whatever the row's length and script, it is painted where it was measured, so its end
    // is where the sideways range ends; only the pieces in view are drawn.
    const double cell = fixed_advance();
    const std::vector<PlacedPiece>& pieces = placed(text);
    for (const PlacedPiece& piece : pieces) {
        const double x = area.left() + piece.x;
        if (x > view_width) break;
        if (x + piece.width < 0) continue;
        painter.drawText(QRectF(x, area.top(), piece.width + cell, area.height()), flags, piece.text);
    }
    return pieces.empty() ? 0 : static_cast<int>(std::ceil(pieces.back().x + pieces.back().width)) + 2 * text_inset_px;
}

const std::vector<PlacedPiece>& VirtualList::placed(const QString& text) const {
    if (const std::vector<PlacedPiece>* known = placed_.object(text)) return *known;
    auto* made = new std::vector<PlacedPiece>(place_row(text, QFontMetricsF(row_font()), fixed_advance()));
    placed_.insert(text, made);
    return *made;
}

void VirtualList::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kit::colour(Slot::BarBackground));
    painter.setFont(row_font());
    const int height = row_height(model_->kind());
    const int first = first_row();
    const int count = model_->rowCount();
    const int x = -horizontalScrollBar()->value();
    const int width = std::max(model_->row_size().width(), viewport()->width());
    // Only the rows the paint's rectangle meets.
    const int top = std::max(0, event->rect().top() / height);
    const int bottom = event->rect().bottom() / height;
    int painted = 0;
    for (int i = top; i <= bottom && first + i < count; ++i) {
        // A row's ink stays in its row: stacked marks or a tall glyph draw nothing on the rows around.
        painter.save();
        painter.setClipRect(QRect(0, i * height, viewport()->width(), height));
        painted = std::max(painted, paint_row(painter, QRect(x, i * height, width, height), first + i));
        painter.restore();
    }
    // The width is measured on a few rows only: a row that paints wider than they measured (a
    // character of one cell drawn three wide) widens the range, so that its end can be reached.
    if (model_->widen_rows(painted)) QMetaObject::invokeMethod(this, [this] { update_scroll_ranges(); }, Qt::QueuedConnection);
}

}  // namespace lw
