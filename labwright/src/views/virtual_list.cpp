/*
 * Shows long line lists by producing text only for the rows the view asks about. VirtualList
 * measures one row, passes that size and the lines or generator to LineListModel, and LineDelegate
 * paints rows from the model. The model has two modes, held lines and generated lines, and
 * switching between them resets it. Text is converted for display on the way out, so the model
 * keeps the raw lines.
 */
#include "views/virtual_list.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include "views/kit.hpp"
#include "views/model/visible_text.hpp"

namespace lw {

const char* row_id_prefix(RowKind kind) {
    switch (kind) {
    case RowKind::Evidence:
    case RowKind::Demo: return "evidence-row-";
    case RowKind::Diff: return "diff-row-";
    case RowKind::Plan: return "";
    case RowKind::Inspection: return "inspection-row-";
    }
    return "";
}

int row_height(RowKind kind) { return kind == RowKind::Inspection ? 24 : 22; }

LineListModel::LineListModel(QObject* parent, RowKind kind) : QAbstractListModel(parent), kind_(kind) {}

void LineListModel::set_lines(const std::vector<std::string>& lines, std::size_t width_row, QSize row_size) {
    if (!generator_ && lines == lines_ && width_row == width_row_ && row_size == row_size_) return;
    // Appending counts only if the held lines are an exact prefix of the new ones and the row size
    // is unchanged; a wider width row changes the size for all rows and takes the reset below.
    const bool append_only = !generator_ && row_size == row_size_ && lines.size() > lines_.size() &&
                             std::equal(lines_.begin(), lines_.end(), lines.begin());
    if (append_only) {
        // Qt wants the first and last new row, both inclusive: going from 3 held lines to 5
        // announces rows 3 to 4.
        beginInsertRows(QModelIndex(), static_cast<int>(lines_.size()), static_cast<int>(lines.size()) - 1);
        lines_.insert(lines_.end(), lines.begin() + static_cast<std::ptrdiff_t>(lines_.size()), lines.end());
        count_ = lines_.size();
        width_row_ = width_row;
        endInsertRows();
        return;
    }
    beginResetModel();
    // line() prefers a generator when there is one, so it must go before held lines can show.
    generator_ = nullptr;
    generator_key_ = -1;
    lines_ = lines;
    count_ = lines_.size();
    width_row_ = width_row;
    row_size_ = row_size;
    endResetModel();
}

void LineListModel::set_generated(std::size_t count, int key, Generator generator, QSize row_size) {
    // Two std::function values cannot be compared, so the key stands for the generator: one that
    // yields different text under the same key, count and row size is ignored.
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
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(count_);
}

std::string LineListModel::line(std::size_t row) const {
    if (row >= count_) return {};
    return generator_ ? generator_(row) : lines_[row];
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= count_) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        ++rows_asked_;
        return kit::qstr(display_text(line(row)));
    }
    case Qt::SizeHintRole: return row_size_;
    case element_id_role: {
        const char* prefix = row_id_prefix(kind_);
        // Rows with an empty prefix answer with an invalid QVariant, which row_element_id() turns
        // into an empty string.
        if (*prefix == '\0') return {};
        return QString::fromLatin1(prefix) + QString::number(static_cast<qulonglong>(row));
    }
    default: return {};
    }
}

LineDelegate::LineDelegate(QObject* parent, RowKind kind, bool show_hidden)
    : QStyledItemDelegate(parent), kind_(kind), show_hidden_(show_hidden) {}

QSize LineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QSize size = index.data(Qt::SizeHintRole).toSize();
    // The fallback serves an index whose model gives no valid size; only the height matters there.
    return size.isValid() ? size : QSize(1, row_height(kind_));
}

void LineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked, so this delegate works only on a view whose model is a LineListModel
    // itself, not a proxy over one.
    const auto* model = static_cast<const LineListModel*>(index.model());
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setFont(VirtualList::row_font());
    const QRect area = option.rect.adjusted(8, 0, 0, 0);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The raw line is fetched only when markers may be needed; otherwise a generator would run a
    // second time for each painted row.
    const std::string raw = show_hidden_ ? model->line(static_cast<std::size_t>(index.row())) : std::string();
    if (show_hidden_ && has_hidden_characters(raw)) {
        // Each piece is drawn left to right in its own run, so no bidirectional control can
        // reorder what the reviewer reads.
        int x = area.left();
        const QFontMetrics metrics(painter->font());
        for (const TextSegment& segment : visible_segments(raw)) {
            const QString piece = kit::qstr(segment.text);
            painter->setPen(kit::colour(segment.marker ? Slot::MutedText : Slot::Text));
            const int width = metrics.horizontalAdvance(piece);
            // The rectangle has one pixel of slack, but x advances by the measured width, so the
            // slack adds no gap between pieces.
            painter->drawText(QRect(x, area.top(), width + 1, area.height()), flags, piece);
            x += width;
        }
    } else {
        painter->setPen(kit::colour(Slot::Text));
        painter->drawText(area, flags, text);
    }
    painter->restore();
}

QFont VirtualList::row_font() {
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(kit::normal_px);
    return font;
}

VirtualList::VirtualList(QWidget* parent, const QString& id, RowKind kind, bool show_hidden)
    : QListView(parent), model_(new LineListModel(this, kind)), show_hidden_(show_hidden) {
    setObjectName(id);
    // The view may take one row's size for all of them, which holds because the model answers the
    // size role with the same row_size_ for each row.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setFont(row_font());
    // A view does not take ownership of its delegate; the parent given here deletes it.
    setItemDelegate(new LineDelegate(this, kind, show_hidden));
    setModel(model_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(0);
    apply_theme();
}

void VirtualList::apply_theme() {
    const QString key = kit::css(Slot::BarBackground) + kit::css(Slot::Text);
    // Runs after every change of lines, so it stops early while both colours are the same and the
    // style sheet is not set again.
    if (key == theme_key_) return;
    theme_key_ = key;
    kit::set_style(this, QStringLiteral("QListView { background: %1; color: %2; border: none; }")
                             .arg(kit::css(Slot::BarBackground), kit::css(Slot::Text)));
    kit::set_slots(this, static_cast<int>(Slot::BarBackground), static_cast<int>(Slot::Text));
    viewport()->update();
}

QSize VirtualList::row_size_for(const std::string& widest) const {
    const QString shown = kit::qstr(show_hidden_ ? visible_text(widest) : display_text(widest));
    // The 16 covers the 8 pixel left inset used in paint() and 8 more on the right: text 200
    // pixels wide gives a row of 216.
    const int width = QFontMetrics(row_font()).horizontalAdvance(shown) + 16;
    return QSize(width, row_height(model_->kind()));
}

void VirtualList::set_lines(const std::vector<std::string>& lines, std::size_t width_row) {
    // The content width is measured on the width row alone.
    const std::string widest = width_row < lines.size() ? lines[width_row] : std::string();
    // A width row past the end, as with an empty list, measures an empty string and leaves just
    // the 16 pixels of padding.
    model_->set_lines(lines, width_row, row_size_for(widest));
    apply_theme();
}

void VirtualList::set_generated(std::size_t count, int key, LineListModel::Generator generator) {
    // Row 0 serves as the width row, and it must be generated before the generator is moved into
    // the model below.
    const std::string widest = count > 0 ? generator(0) : std::string();
    model_->set_generated(count, key, std::move(generator), row_size_for(widest));
    apply_theme();
}

QString VirtualList::row_text(int row) const {
    // Reads the line directly rather than through data(), so rows_asked() is not raised. A
    // negative row becomes a huge index and gives empty text.
    const std::string line = model_->line(static_cast<std::size_t>(row));
    return kit::qstr(show_hidden_ ? visible_text(line) : display_text(line));
}

QString VirtualList::row_element_id(int row) const {
    return model_->data(model_->index(row), element_id_role).toString();
}

}  // namespace lw
