/*
 * Builds the task dock: a bar of tab and lane chips above a body with the lane card, a divider and
 * the results block. apply() derives the model and apply_model() writes it, first the bar, then
 * the body if the model has one. Tab and task chips report a click by id, lane chips by the lane
 * they were built for. fit_body() divides the body's width and runs after each full pass and each
 * resize, since both the buttons and the dock's width enter the sum.
 */
#include "views/home/task_dock.hpp"

#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

#include "views/kit/scroll_area.hpp"

#include "protocol/number_text.hpp"
#include "views/home/results_block.hpp"
#include "workflow/element_ids.hpp"

namespace lw {

// Serves the tabs and the pooled task buttons. The id is copied into the lambda, so a pooled chip
// keeps sending the key it was created with.
kit::Chip* TaskDockSection::make_chip(QWidget* parent, const std::string& id) {
    auto* chip = new kit::Chip(parent, QString::fromStdString(id));
    QObject::connect(chip, &QPushButton::clicked, chip, [this, id] { context_.click(id); });
    return chip;
}

TaskDockSection::TaskDockSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("home-task-dock"));
    set_panel(Slot::PanelBackground, Slot::Border, 0);
    // The 1 px margins keep the children off the panel's border; fit_body() subtracts them as its
    // 2.
    QVBoxLayout* column = kit::vbox(this, 0, QMargins(1, 1, 1, 1));

    tab_bar_ = new QWidget(this);
    tab_bar_->setObjectName(QStringLiteral("home-dock-tabs"));
    tab_bar_->setAttribute(Qt::WA_StyledBackground);
    tab_bar_->setFixedHeight(40);
    // Tabs and lanes stay whole: in a dock narrower than they are, they scroll sideways.
    auto* tab_row = new QWidget(tab_bar_);
    tab_row->setObjectName(QStringLiteral("home-dock-tab-row"));
    QHBoxLayout* tabs = kit::hbox(tab_row, 8, QMargins(12, 0, 12, 0));
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i] = make_chip(tab_row, home::dock_tab_rows[i].id);
        tabs->addWidget(tabs_[i]);
    }
    // The stretch stands between tabs and lanes, so spare width in the row separates the two
    // groups.
    tabs->addStretch(1);
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        // Named "home-task-" and the lane's place; a click shows that lane.
        lanes_[i] = new kit::Chip(tab_row, QString::fromStdString("home-task-" + num::uint_text(i)));
        // The lane is worked out now and stored by value in the lambda, so each chip keeps its own
        // lane after the loop has moved on.
        QObject::connect(lanes_[i], &QPushButton::clicked, lanes_[i], [this, lane = dock_lane_at(i)] { context_.show_lane(lane); });
        tabs->addWidget(lanes_[i]);
    }
    // The bottom margin of 1 leaves room for the line that apply_model() draws under the bar.
    QHBoxLayout* bar = kit::hbox(tab_bar_, 0, QMargins(0, 0, 0, 1));
    bar->addWidget(sideways_scroll_area(tab_bar_, tab_row, QStringLiteral("home-dock-tab-scroll")), 1, Qt::AlignVCenter);
    column->addWidget(tab_bar_);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("home-dock-body"));
    QHBoxLayout* body = kit::hbox(body_, 16, QMargins(12, 12, 12, 12));
    auto* card = new QWidget(body_);
    card->setObjectName(QStringLiteral("home-lane-card"));
    card->setMinimumWidth(0);
    QVBoxLayout* card_column = kit::vbox(card, 4);
    lane_title_ = new kit::TextLabel(card, QStringLiteral("home-lane-title"), true);
    lane_description_ = new kit::TextLabel(card, QStringLiteral("home-lane-description"), true);
    lane_line_ = new kit::TextLabel(card, QStringLiteral("home-lane-line"), true);
    buttons_row_ = new QWidget(card);
    buttons_row_->setObjectName(QStringLiteral("home-lane-buttons"));
    QHBoxLayout* buttons = kit::hbox(buttons_row_, 8);
    buttons->addStretch(1);
    // The task buttons stay whole; in a narrow dock the results block gives way to them.
    buttons_ = std::make_unique<kit::RowPool<kit::Chip>>(
        buttons, [this](const std::string& key) { return make_chip(buttons_row_, key); }, 0);
    card_column->addWidget(lane_title_);
    card_column->addWidget(lane_description_);
    card_column->addWidget(lane_line_);
    // Pushes the button row to the bottom of the card, whatever the height of the texts.
    card_column->addStretch(1);
    card_column->addWidget(buttons_row_);
    divider_ = new QWidget(body_);
    divider_->setAttribute(Qt::WA_StyledBackground);
    divider_->setFixedWidth(1);
    results_ = new ResultsBlock(body_, context_);
    // The card has the stretch and takes the spare width; the divider and results block have
    // widths set in code.
    body->addWidget(card, 1);
    body->addWidget(divider_);
    body->addWidget(results_);
    column->addWidget(body_, 1);
}

void TaskDockSection::apply(const Workbench& wb, const frame::HomeFrame&) { apply_model(home::task_dock_model(wb.connection, wb.scenes, wb.job, wb.workflow, wb.panes)); }

void TaskDockSection::apply_model(const home::TaskDockModel& m) {
    // Skips the pass when theme and model are unchanged. renew() comes first so that it is also
    // called when the model differs.
    if (!theme_.renew() && last_ && *last_ == m) return;
    last_ = m;
    kit::set_line(tab_bar_, Slot::Border, kit::Line::Bottom);
    // Bounded by both sizes: if the model has fewer entries than there are chips, the remaining
    // chips keep what they showed.
    for (std::size_t i = 0; i < tabs_.size() && i < m.tabs.size(); ++i)
        tabs_[i]->apply(m.tabs[i].label, m.tabs[i].active, m.tabs[i].muted);
    for (std::size_t i = 0; i < lanes_.size() && i < m.lanes.size(); ++i)
        lanes_[i]->apply(m.lanes[i].label, m.lanes[i].active, m.lanes[i].muted);
    kit::set_visible(body_, m.body_present);
    // The bar is up to date at this point. The widgets of a hidden body keep their old content
    // until a model with a body arrives.
    if (!m.body_present) return;
    lane_title_->apply(m.lane_title, Slot::Text, kit::heading_px, 600);
    lane_description_->apply(m.lane_description, Slot::DescriptionText);
    lane_line_->apply(m.lane_line, Slot::Accent);
    std::vector<std::string> keys;
    keys.reserve(m.buttons.size());
    for (const auto& b : m.buttons) keys.push_back(b.id);
    const auto& chips = buttons_->sync(keys);
    for (std::size_t i = 0; i < chips.size(); ++i) chips[i]->apply(m.buttons[i].label, m.buttons[i].active, m.buttons[i].muted);
    kit::set_line(divider_, Slot::Border, kit::Line::Fill);
    results_->apply(m.results);
    // Has to follow the sync and the labels, because the buttons' minimum width may just have
    // changed.
    fit_body();
}

void TaskDockSection::resizeEvent(QResizeEvent* event) {
    Section::resizeEvent(event);
    fit_body();
}

// The results block keeps 300 px while the lane card beside it holds its task buttons whole;
// in a narrower dock it gives way, down to 180 px.
void TaskDockSection::fit_body() {
    constexpr int results_width = 300, results_least = 180;
    const QMargins margins = body_->layout()->contentsMargins();
    // The width left for the card if the results block takes its full 300 px. The 2 is the outer
    // margins and the 1 the divider. With margins of 12 and spacing of 16, a dock 800 px wide
    // leaves 800 - 2 - 24 - 32 - 1 - 300 = 441.
    const int card = width() - 2 - margins.left() - margins.right() - 2 * body_->layout()->spacing() - 1 - results_width;
    const int short_by = buttons_row_->layout()->minimumSize().width() - card;
    // Buttons needing 500 px against a card of 441 are short by 59, so the block gets 241. A
    // shortage of 159 is clamped to 120 and gives 180, and a negative one counts as 0 and gives
    // 300.
    kit::set_fixed_width(results_, results_width - std::clamp(short_by, 0, results_width - results_least));
}

}  // namespace lw
