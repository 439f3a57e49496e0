#include "views/home/runs_sheet.hpp"

#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

#include "views/kit/scroll_area.hpp"
#include "views/kit/text_width.hpp"
#include "views/model/fixed_controls.hpp"

namespace lw {

namespace {

constexpr int row_height = 36;  // 0.5 rem above and below a 0.875 rem line, and the border
constexpr int columns_height = 33;
constexpr int side_margin = 16;
constexpr int column_gap = 8;
constexpr int panel_width = 860;
constexpr int panel_inset = 16;  // the panel keeps this much of the page on either side

constexpr int shown_rows = 12;  // the list's height at most; more rows scroll

// What a row takes besides its cells: the margin at its left and the gaps between the cells.
constexpr int row_frame_width() { return side_margin + column_gap * static_cast<int>(home::runs_column_count - 1); }

// The width the columns need, from the row's left edge to the end of the last one. A
// narrower list scrolls sideways.
int columns_width(const RunsColumnWidths& widths) {
    int width = row_frame_width();
    for (const int w : widths) width += w;
    return width;
}

// Where a column sits in a row or in the header, `left` being the row's left edge: the same
// offsets for both, so that a cell is under its header. The last column is cut at `right`.
QRect column_rect(const RunsColumnWidths& widths, std::size_t column, int left, int right, int top, int height) {
    int x = left + side_margin;
    for (std::size_t i = 0; i < column; ++i) x += widths[i] + column_gap;
    const int width = std::min(widths[column], right - x);
    return QRect(x, top, std::max(0, width), height);
}

// Narrower than the columns' widths, each column gives way in proportion to what it can give,
// down to its least; below the sum of those the list scrolls sideways.
RunsColumnWidths give_way(const RunsColumnWidths& least, int room) {
    RunsColumnWidths widths{};
    int natural = 0, spare = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        widths[i] = home::runs_columns[i].width_px;
        natural += widths[i];
        spare += widths[i] - least[i];
    }
    const int give = std::clamp(natural - room, 0, spare);
    if (give == 0) return widths;
    int given = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int part = give * (widths[i] - least[i]) / spare;
        widths[i] -= part;
        given += part;
    }
    // What the rounding left, a pixel at a time from the columns that can still give.
    for (std::size_t i = 0; given < give; i = (i + 1) % widths.size())
        if (widths[i] > least[i]) {
            --widths[i];
            ++given;
        }
    return widths;
}

void draw_cell(QPainter& painter, const QRect& rect, const Shown& cell) {
    const QString shown = kit::cut_right(painter.fontMetrics(), kit::qstr(cell), rect.width());
    painter.drawText(rect, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), shown);
}

QFont pixel_font(QFont font, int pixel_size) {
    font.setPixelSize(pixel_size);
    return font;
}

void draw_bottom_border(QPainter& painter, const QRect& rect) {
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), kit::colour(Slot::Border));
}

// The header row: the column names at the rows' offsets.
class RunsColumnsHeader : public QWidget {
public:
    RunsColumnsHeader(QWidget* parent, QListView* list, const RunsColumnWidths& widths)
        : QWidget(parent), list_(list), widths_(widths) {
        setObjectName(QStringLiteral("runs-columns"));
        setFixedHeight(columns_height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        draw_bottom_border(painter, rect());
        painter.setFont(pixel_font(font(), kit::small_px));
        painter.setPen(kit::colour(Slot::SecondaryText));
        // The rows end where the list's viewport ends (left of its scroll bar), or past it, as
        // far as the list is scrolled sideways.
        const int shift = list_->horizontalScrollBar()->value();
        const int right = std::max(list_->viewport()->width(), columns_width(widths_)) - shift;
        for (std::size_t i = 0; i < home::runs_columns.size(); ++i)
            draw_cell(painter, column_rect(widths_, i, -shift, right, 0, height() - 1),
                      home::runs_columns[i].header);
    }

private:
    QListView* list_;
    const RunsColumnWidths& widths_;
};

// One job per row: its cells, the current run's background, the hover background.
class RunsRowDelegate : public QStyledItemDelegate {
public:
    RunsRowDelegate(QListView* list, const RunsListModel* model, const RunsColumnWidths& widths)
        : QStyledItemDelegate(list), list_(list), model_(model), widths_(widths) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect r = option.rect;
        // A stack of marks on a cell's text reaches no other row.
        painter->setClipRect(r);
        if (index.data(RunsListModel::current_role).toBool()) painter->fillRect(r, kit::colour(Slot::ActiveChipBackground));
        else if (option.state & QStyle::State_MouseOver) painter->fillRect(r, kit::colour(Slot::ChipBackground));
        draw_bottom_border(*painter, r);
        painter->setFont(pixel_font(option.font, kit::normal_px));
        for (std::size_t i = 0; i < home::runs_columns.size(); ++i) {
            const int column = static_cast<int>(i);
            painter->setPen(kit::colour(static_cast<Slot>(index.data(RunsListModel::cell_slot_role + column).toInt())));
            draw_cell(*painter, column_rect(widths_, i, r.left(), r.right(), r.top(), r.height() - 1),
                      model_->cell_text(index.row(), i));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // As wide as the rows' room (left of the vertical scroll bar), or as the columns.
        return QSize(std::max(list_->viewport()->width(), columns_width(widths_)), row_height);
    }

private:
    QListView* list_;
    const RunsListModel* model_;
    const RunsColumnWidths& widths_;
};

}  // namespace

int RunsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RunsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
    const home::RunsRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == current_role) return row.current;
    const int cells = static_cast<int>(row.cells.size());
    if (role >= cell_text_role && role < cell_text_role + cells)
        return kit::qstr(row.cells[static_cast<std::size_t>(role - cell_text_role)].text);
    if (role >= cell_slot_role && role < cell_slot_role + cells)
        return static_cast<int>(row.cells[static_cast<std::size_t>(role - cell_slot_role)].slot);
    return {};
}

const Shown& RunsListModel::cell_text(int row, std::size_t column) const {
    static const Shown none;
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || column >= home::runs_column_count) return none;
    return rows_[static_cast<std::size_t>(row)].cells[column].text;
}

void RunsListModel::set_rows(const std::vector<home::RunsRow>& rows) {
    const bool same_jobs = rows.size() == rows_.size() &&
                           std::equal(rows.begin(), rows.end(), rows_.begin(),
                                      [](const home::RunsRow& a, const home::RunsRow& b) { return a.run == b.run; });
    if (!same_jobs) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return;
    }
    // The same jobs (ages and states move on): the view keeps its scroll and hover.
    rows_ = rows;
    if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
}

const home::RunChoice* RunsListModel::run_at(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.size()) return nullptr;
    return &rows_[static_cast<std::size_t>(index.row())].run;
}

QModelIndex RunsListModel::find(std::string_view job_id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].run.job_id == job_id) return index(static_cast<int>(i));
    return {};
}

RunsSheetSection::RunsSheetSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("runs-sheet"));
    QVBoxLayout* outer = kit::vbox(this);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("runs-sheet-panel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setFixedWidth(panel_width);
    panel_->setMaximumHeight(560);
    outer->addWidget(panel_, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    QVBoxLayout* column = kit::vbox(panel_, 0, QMargins(1, 1, 1, 1));

    header_ = new QWidget(panel_);
    header_->setObjectName(QStringLiteral("runs-header"));
    header_->setAttribute(Qt::WA_StyledBackground);
    QHBoxLayout* head = kit::hbox(header_, 12, QMargins(16, 12, 16, 13));
    title_ = new kit::TextLabel(header_, QStringLiteral("runs-title"));
    subtitle_ = new kit::TextLabel(header_, QStringLiteral("runs-subtitle"), true);
    close_ = new kit::Chip(header_, QString::fromLatin1(control_id(FixedControl::RunsClose)));
    QObject::connect(close_, &QPushButton::clicked, close_, [this] { context_.click(control_id(FixedControl::RunsClose)); });
    head->addWidget(title_);
    head->addWidget(subtitle_, 1);
    head->addWidget(close_);
    column->addWidget(header_);

    list_ = new QListView(panel_);
    list_->setObjectName(QStringLiteral("runs-rows"));
    model_ = new RunsListModel(list_);
    list_->setModel(model_);
    for (std::size_t i = 0; i < widths_.size(); ++i) widths_[i] = least_[i] = home::runs_columns[i].width_px;
    list_->setItemDelegate(new RunsRowDelegate(list_, model_, widths_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    // A panel narrower than the columns scrolls them sideways, header and rows together.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    list_->viewport()->setAttribute(Qt::WA_Hover);
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    QObject::connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const home::RunChoice* run = model_->run_at(index)) context_.choose_run(*run);
    });

    columns_ = new RunsColumnsHeader(panel_, list_, widths_);
    QObject::connect(list_->horizontalScrollBar(), &QScrollBar::valueChanged, columns_, [this] { columns_->update(); });
    column->addWidget(columns_);
    // The empty text 1 rem in on every side, kept by a box around it (the label's own contents
    // margins did not hold: its text sat on the panel's border).
    empty_box_ = new QWidget(panel_);
    empty_box_->setObjectName(QStringLiteral("runs-empty-box"));
    empty_ = new kit::TextLabel(empty_box_, QStringLiteral("runs-empty"));
    kit::vbox(empty_box_, 0, QMargins(kit::rem_px, kit::rem_px, kit::rem_px, kit::rem_px))->addWidget(empty_);
    column->addWidget(empty_box_);
    column->addWidget(list_, 1);
}

void RunsSheetSection::resizeEvent(QResizeEvent* event) {
    Section::resizeEvent(event);
    // A page narrower than the sheet cuts its columns, never the page.
    const int width = std::max(0, std::min(panel_width, event->size().width() - 2 * panel_inset));
    if (panel_->width() != width || panel_->minimumWidth() != width) panel_->setFixedWidth(width);
    fit_columns();
    fit_list();
    // The rows follow the panel's width.
    list_->doItemsLayout();
}

// The least a column gives way to: its header's width and its widest cell's, at most its width.
void RunsSheetSection::measure_columns() {
    const QFontMetrics header(pixel_font(columns_->font(), kit::small_px));
    const QFontMetrics cell(pixel_font(list_->font(), kit::normal_px));
    for (std::size_t i = 0; i < least_.size(); ++i) {
        int least = header.horizontalAdvance(kit::qstr(home::runs_columns[i].header));
        for (const home::RunsRow& row : last_->rows) least = std::max(least, cell.horizontalAdvance(kit::qstr(row.cells[i].text)));
        least_[i] = std::min(least, home::runs_columns[i].width_px);
    }
}

// The rows' room: the panel's inside, less the vertical scroll bar when there is one.
int RunsSheetSection::rows_width() const {
    const std::size_t rows = last_ ? last_->rows.size() : 0;
    return panel_->minimumWidth() - 2 - (rows > shown_rows ? scroll_bar_px : 0);
}

void RunsSheetSection::fit_columns() {
    const RunsColumnWidths widths = give_way(least_, rows_width() - row_frame_width());
    if (widths == widths_) return;
    widths_ = widths;
    columns_->update();
    list_->viewport()->update();
    // The rows' width hint follows the columns.
    list_->doItemsLayout();
}

void RunsSheetSection::fit_list() {
    // The list shows every row up to the panel's 560 px; beyond that it scrolls. A sideways
    // scroll bar takes its own height below the rows.
    const std::size_t rows = last_ ? last_->rows.size() : 0;
    const int sideways = rows_width() < columns_width(widths_) ? scroll_bar_px : 0;
    const int wanted = static_cast<int>(std::min<std::size_t>(rows, shown_rows)) * row_height + 2 + sideways;
    if (list_->minimumHeight() != wanted || list_->maximumHeight() != wanted) list_->setFixedHeight(wanted);
    // The vertical scroll bar is there exactly when the rows are more than the list shows, so
    // the rows' width (rows_width()) is known before they are laid out.
    const Qt::ScrollBarPolicy down = rows > shown_rows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (list_->verticalScrollBarPolicy() != down) list_->setVerticalScrollBarPolicy(down);
}

void RunsSheetSection::apply(const Workbench& wb, const frame::HomeFrame&) {
    apply_model(home::runs_sheet_model(wb.scenes, wb.runs, home::unix_now_seconds()));
}

void RunsSheetSection::apply_model(const home::RunsSheetModel& m) {
    const bool theme_changed = theme_.renew();
    if (!theme_changed && last_ && *last_ == m) return;
    last_ = m;
    kit::set_style(panel_, QStringLiteral("#runs-sheet-panel { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(kit::css(Slot::PanelBackground), kit::css(Slot::Border)));
    kit::set_style(header_, QStringLiteral("#runs-header { background: transparent; border: none; border-bottom: 1px solid %1; }")
                                .arg(kit::css(Slot::Border)));
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, kit::colour(Slot::PanelBackground));
    palette.setColor(QPalette::Window, kit::colour(Slot::PanelBackground));
    if (palette != list_->palette()) list_->setPalette(palette);
    style_scroll_bars(list_);
    title_->apply(home::runs_sheet_title, Slot::Text, kit::normal_px + 2, 600);
    subtitle_->apply(home::runs_sheet_subtitle, Slot::SecondaryText);
    close_->apply("Close", false, false);
    measure_columns();
    fit_columns();
    fit_list();
    kit::set_visible(empty_box_, m.rows.empty());
    kit::set_visible(list_, !m.rows.empty());
    empty_->apply(home::runs_sheet_empty, Slot::SecondaryText);
    model_->set_rows(m.rows);
    if (theme_changed) {
        columns_->update();
        list_->viewport()->update();
    }
}

}  // namespace lw
