/*
 * Builds the runs sheet's widgets once in the constructor and afterwards only restyles and refills
 * them from a model. apply derives that model from the workbench and the wall clock; apply_model
 * returns early when neither the model nor the theme has changed, and otherwise syncs the row pool
 * to the job ids and fills the rows by position. Clicks run the other way: a row or the close chip
 * hands its id to the page context, which dispatches it.
 */
#include "views/runs_sheet.hpp"

#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace lw {

namespace {

constexpr int row_height = 36;  // 0.5 rem above and below a 0.875 rem line, and the border

}  // namespace

// One job: six fixed-width cells; a click on it runs the row's listener.
class RunsRowWidget : public QWidget {
public:
    // The key serves as the object name, which the style sheet in apply selects by, and as the id
    // sent on a click, so a row widget stands for one job id for its whole life.
    RunsRowWidget(QWidget* parent, PageContext& context, const std::string& key) : QWidget(parent), context_(context), id_(key) {
        setObjectName(QString::fromStdString(key));
        // A QWidget subclass does not paint a style sheet background without this attribute, and
        // the hover attribute below has it repainted as the pointer enters and leaves.
        setAttribute(Qt::WA_StyledBackground);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(row_height);
        // The bottom margin is 1 px larger than the top one to make room for the border line: 36 -
        // 8 - 9 leaves 19 px for the text.
        QHBoxLayout* row = kit::hbox(this, 8, QMargins(16, 8, 16, 9));
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            cells_[i] = new kit::TextLabel(this, objectName() + QStringLiteral("-%1").arg(i));
            cells_[i]->setFixedWidth(home::runs_columns[i].width_px);
            row->addWidget(cells_[i]);
        }
        row->addStretch(1);
    }
    void apply(const home::RunsRow& r) {
        // The id selector keeps the background and the border off the cell labels, which would
        // otherwise inherit a bare declaration.
        kit::set_style(this, QStringLiteral("#%1 { background: %2; border: none; border-bottom: 1px solid %3; }"
                                            " #%1:hover { background: %4; }")
                                 .arg(objectName(), r.current ? kit::css(Slot::ActiveChipBackground) : QStringLiteral("transparent"),
                                      kit::css(Slot::Border), kit::css(Slot::ChipBackground)));
        kit::set_slots(this, r.current ? static_cast<int>(Slot::ActiveChipBackground) : -1, -1);
        for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i]->apply(r.cells[i].text, r.cells[i].slot);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The click counts on release and only inside the row, so a user can cancel a press by
        // dragging off before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) context_.click(id_);
        QWidget::mouseReleaseEvent(event);
    }
    // QWidget ignores a press by default, which would pass it on to the parent; accepting it makes
    // this row the one that receives the release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    PageContext& context_;
    std::string id_;
    std::array<kit::TextLabel*, 6> cells_{};
};

RunsSheetSection::RunsSheetSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("runs-sheet"));
    QVBoxLayout* outer = kit::vbox(this, 0, QMargins(0, 56, 0, 0));
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("runs-sheet-panel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setFixedWidth(860);
    panel_->setMaximumHeight(560);
    outer->addWidget(panel_, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    // The 1 px margins keep the header, the column line and the list from covering the panel's own
    // 1 px border.
    QVBoxLayout* column = kit::vbox(panel_, 0, QMargins(1, 1, 1, 1));

    header_ = new QWidget(panel_);
    header_->setObjectName(QStringLiteral("runs-header"));
    header_->setAttribute(Qt::WA_StyledBackground);
    QHBoxLayout* head = kit::hbox(header_, 12, QMargins(16, 12, 16, 13));
    title_ = new kit::TextLabel(header_, QStringLiteral("runs-title"));
    subtitle_ = new kit::TextLabel(header_, QStringLiteral("runs-subtitle"));
    close_ = new kit::Chip(header_, QStringLiteral("runs-close"));
    QObject::connect(close_, &QPushButton::clicked, close_, [this] { context_.click("runs-close"); });
    head->addWidget(title_);
    head->addWidget(subtitle_);
    head->addStretch(1);
    head->addWidget(close_);
    column->addWidget(header_);

    columns_ = new QWidget(panel_);
    columns_->setObjectName(QStringLiteral("runs-columns"));
    columns_->setAttribute(Qt::WA_StyledBackground);
    // Same gap, side margins and width table as in RunsRowWidget, so the headings stand above
    // their cells; a change to one needs the same change in the other.
    QHBoxLayout* cols = kit::hbox(columns_, 8, QMargins(16, 8, 16, 9));
    for (std::size_t i = 0; i < home::runs_columns.size(); ++i) {
        auto* label = new kit::TextLabel(columns_, QStringLiteral("runs-column-%1").arg(i));
        label->setFixedWidth(home::runs_columns[i].width_px);
        cols->addWidget(label);
        column_labels_.push_back(label);
    }
    cols->addStretch(1);
    column->addWidget(columns_);

    scroll_ = new QScrollArea(panel_);
    scroll_->setObjectName(QStringLiteral("runs-rows"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_box_ = new QWidget(scroll_);
    rows_box_->setObjectName(QStringLiteral("runs-rows-content"));
    rows_box_->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* rows = kit::vbox(rows_box_);
    empty_ = new kit::TextLabel(rows_box_, QStringLiteral("runs-empty"));
    empty_->setContentsMargins(16, 16, 16, 16);
    rows->addWidget(empty_);
    rows->addStretch(1);
    // The model's row ids reach this lambda as keys, which is how a job id becomes a row's object
    // name and click id.
    rows_ = std::make_unique<kit::RowPool<RunsRowWidget>>(
        rows, [this](const std::string& key) { return new RunsRowWidget(rows_box_, context_, key); }, 1);
    scroll_->setWidget(rows_box_);
    column->addWidget(scroll_, 1);
}

// The clock is read on every call, so ages can move on while the workbench stays the same; the
// frame itself is not used.
void RunsSheetSection::apply(const Workbench& wb, const frame::HomeFrame&) {
    apply_model(home::runs_sheet_model(wb, wall_clock_()));
}

void RunsSheetSection::apply_model(const home::RunsSheetModel& m) {
    // The theme is compared separately because the colours are looked up below and are not part of
    // this comparison of models; without it a theme switch would leave the old colours in place.
    // On the first call last_ is empty, so everything is set.
    if (last_ && *last_ == m && last_light_ == light_theme()) return;
    last_ = m;
    last_light_ = light_theme();
    kit::set_style(panel_, QStringLiteral("#runs-sheet-panel { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(kit::css(Slot::PanelBackground), kit::css(Slot::Border)));
    const QString bottom = QStringLiteral("background: transparent; border: none; border-bottom: 1px solid %1;").arg(kit::css(Slot::Border));
    kit::set_style(header_, QStringLiteral("#runs-header { %1 }").arg(bottom));
    kit::set_style(columns_, QStringLiteral("#runs-columns { %1 }").arg(bottom));
    kit::set_style(scroll_, QStringLiteral("QScrollArea#runs-rows { background: transparent; border: none; }"));
    kit::set_style(rows_box_, QStringLiteral("#runs-rows-content { background: %1; }").arg(kit::css(Slot::PanelBackground)));
    title_->apply(home::runs_sheet_title, Slot::Text, kit::normal_px + 2, 600);
    subtitle_->apply(home::runs_sheet_subtitle, Slot::SecondaryText);
    close_->apply("Close", false, false);
    for (std::size_t i = 0; i < column_labels_.size(); ++i)
        column_labels_[i]->apply(home::runs_columns[i].header, Slot::SecondaryText, kit::small_px);
    // The list shows every row up to the panel's 560 px; beyond that it scrolls.
    const int wanted = m.rows.empty() ? 56 : static_cast<int>(std::min<std::size_t>(m.rows.size(), 12)) * row_height + 2;
    // The minimum is 36 px per row plus 2, counting at most twelve rows: 3 rows give 110, 12 or 40
    // rows give 434, and an empty list gets 56 for its message.
    if (scroll_->minimumHeight() != wanted) scroll_->setMinimumHeight(wanted);
    kit::set_visible(empty_, m.rows.empty());
    empty_->apply(home::runs_sheet_empty, Slot::SecondaryText);
    // Keys are collected in model order because the loop below pairs the widgets sync returns with
    // m.rows by index; skipping or reordering a key here would put one job's text on another job's
    // row.
    std::vector<std::string> keys;
    keys.reserve(m.rows.size());
    for (const auto& r : m.rows) keys.push_back(r.id);
    const auto& rows = rows_->sync(keys);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->apply(m.rows[i]);
}

}  // namespace lw
