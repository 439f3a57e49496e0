#include "views/kit/virtual_list.hpp"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "views/kit/kit.hpp"
#include "core/visible_text.hpp"
#include "views/kit/scroll_area.hpp"

namespace lw {
namespace {

constexpr int text_inset_px = 8;
// Lines longer than this many UTF-16 units are drawn only where they are in view, placed by
// the font's fixed advance: laying out a line of thousands of characters on every paint would
// cost more than the frame. Their width is the same advance times their length.
constexpr qsizetype long_line_units = 512;

double fixed_advance() { return QFontMetricsF(VirtualList::row_font()).horizontalAdvance(QLatin1Char('M')); }

constexpr char16_t left_to_right_isolate = 0x2066;
constexpr char16_t first_strong_isolate = 0x2068;
constexpr char16_t pop_isolate = 0x2069;

bool opens_isolate(char16_t u) { return u == left_to_right_isolate || u == first_strong_isolate; }

// The spaces a row or piece starts with (after the marks of isolates it opens), taken out of
// it: they are placed by the fixed advance instead. Drawn as text, they take the font of the
// script after them, so a row led by right-to-left text, which the row font lacks, would have
// them narrower and start left of its siblings.
qsizetype take_indent(QString& text) {
    qsizetype at = 0;
    while (at < text.size() && opens_isolate(text[at].unicode())) ++at;
    qsizetype spaces = 0;
    while (at + spaces < text.size() && text[at + spaces] == QLatin1Char(' ')) ++spaces;
    text.remove(at, spaces);
    return spaces;
}

// A shown line split at its outermost isolates: each piece and the character cell it starts
// in (the isolate marks take no cell).
struct GridPiece {
    QString text;
    qsizetype cell;
};
std::vector<GridPiece> grid_pieces(const QString& text) {
    std::vector<GridPiece> pieces;
    qsizetype start = 0, cell = 0, start_cell = 0;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (opens_isolate(u) && depth++ == 0 && i > start) {
            pieces.push_back({text.mid(start, i - start), start_cell});
            start = i;
            start_cell = cell;
        } else if (u == pop_isolate && depth > 0 && --depth == 0) {
            pieces.push_back({text.mid(start, i + 1 - start), start_cell});
            start = i + 1;
            start_cell = cell;
        } else if (!opens_isolate(u) && u != pop_isolate && !text[i].isLowSurrogate()) {
            ++cell;
        }
    }
    if (start < text.size()) pieces.push_back({text.mid(start), start_cell});
    return pieces;
}

}  // namespace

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
    case Qt::SizeHintRole: return row_size_;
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
    : QAbstractScrollArea(parent), model_(new LineListModel(this, kind)), show_hidden_(show_hidden) {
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

QSize VirtualList::row_size_for(const Shown& widest) const {
    const QString shown = shown_text(widest);
    const double width = shown.size() > long_line_units ? fixed_advance() * static_cast<double>(shown.size())
                                                         : QFontMetricsF(row_font()).horizontalAdvance(shown);
    return QSize(static_cast<int>(std::ceil(width)) + 2 * text_inset_px, row_height(model_->kind()));
}

void VirtualList::set_lines(const std::vector<Shown>& lines, std::size_t width_row) {
    // The content width is measured on the width row alone.
    const Shown widest = width_row < lines.size() ? lines[width_row] : Shown();
    model_->set_lines(lines, width_row, row_size_for(widest));
    apply_theme();
}

void VirtualList::set_lines(const std::vector<Shown>& lines) {
    if (model_->holds(lines)) {
        apply_theme();
        return;
    }
    set_lines(lines, widest_line_index(lines));
}

void VirtualList::set_generated(std::size_t count, int key, LineListModel::Generator generator) {
    const Shown widest = count > 0 ? generator(0) : Shown();
    model_->set_generated(count, key, std::move(generator), row_size_for(widest));
    apply_theme();
}

QString VirtualList::row_text(int row) const { return shown_text(model_->line(static_cast<std::size_t>(row))); }

QString VirtualList::row_element_id(int row) const {
    return model_->data(model_->index(row), element_id_role).toString();
}

int VirtualList::first_row() const { return verticalScrollBar()->value(); }

QModelIndex VirtualList::indexAt(const QPoint& point) const {
    if (point.y() < 0) return {};
    const int row = first_row() + point.y() / row_height(model_->kind());
    return row < model_->rowCount() ? model_->index(row) : QModelIndex();
}

void VirtualList::scrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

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
    update_scroll_ranges();
}

void VirtualList::scrollContentsBy(int, int) { viewport()->update(); }

void VirtualList::paint_row(QPainter& painter, const QRect& rect, int row) const {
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
        return;
    }
    const QString text = shown_text(line);
    painter.setPen(kit::colour(Slot::Text));
    if (text.size() <= long_line_units &&
        (text.contains(QChar(first_strong_isolate)) || text.contains(QChar(left_to_right_isolate)))) {
        // A row composed around isolated values is a grid of fixed-width cells: each piece is
        // placed at its cell, so a value drawn in another font or another direction moves no
        // column after it.
        const double advance = fixed_advance();
        for (GridPiece& piece : grid_pieces(text)) {
            const qsizetype indent = take_indent(piece.text);
            const double x = area.left() + advance * static_cast<double>(piece.cell + indent);
            if (x > view_width) break;
            painter.drawText(QRectF(x, area.top(), view_width - x + advance, area.height()), flags, piece.text);
        }
        return;
    }
    if (text.size() <= long_line_units) {
        painter.drawText(area, flags, text);
        return;
    }
    const double advance = fixed_advance();
    qsizetype first = std::max<qsizetype>(0, static_cast<qsizetype>(std::floor(-area.left() / advance)) - 2);
    qsizetype last = std::min<qsizetype>(text.size(),
                                         static_cast<qsizetype>(std::ceil((view_width - area.left()) / advance)) + 2);
    if (first >= last) return;
    if (first > 0 && text[first].isLowSurrogate()) --first;
    if (last < text.size() && text[last].isLowSurrogate()) ++last;
    const double x = area.left() + advance * static_cast<double>(first);
    painter.drawText(QRectF(x, area.top(), advance * static_cast<double>(last - first + 1), area.height()), flags,
                     text.mid(first, last - first));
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
    for (int i = top; i <= bottom && first + i < count; ++i) {
        // A row's ink stays in its row: stacked marks or a tall glyph draw nothing on the rows around.
        painter.save();
        painter.setClipRect(QRect(0, i * height, viewport()->width(), height));
        paint_row(painter, QRect(x, i * height, width, height), first + i);
        painter.restore();
    }
}

}  // namespace lw
