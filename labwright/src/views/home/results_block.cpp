/*
 * Builds four text labels above one chip, once; after that apply() only refreshes their texts,
 * colours and the chip's state from the model, and a click on the chip goes out through the page
 * context.
 */
#include "views/home/results_block.hpp"
#include "views/model/fixed_controls.hpp"

#include <QPushButton>

namespace lw {

ResultsBlock::ResultsBlock(QWidget* parent, PageContext& context) : QWidget(parent) {
    setObjectName(QStringLiteral("home-results"));
    setFixedWidth(300);  // the dock narrows it where its task buttons need the room
    QVBoxLayout* column = kit::vbox(this, 4);
    heading_ = new kit::TextLabel(this, QStringLiteral("home-results-heading"));
    headline_ = new kit::TextLabel(this, QStringLiteral("home-result-headline"), true);
    detail_ = new kit::TextLabel(this, QStringLiteral("home-result-line"), true);
    assurance_ = new kit::TextLabel(this, QStringLiteral("home-result-assurance"), true);
    detail_chip_ = new kit::Chip(this, QString::fromLatin1(control_id(FixedControl::ResultDetail)));
    detail_chip_->set_elide(true);
    // The lambda holds the context by reference, so the context must outlive this block; with the
    // block as receiver, the connection ends when it is destroyed.
    QObject::connect(detail_chip_, &QPushButton::clicked, this, [&context] { context.click(control_id(FixedControl::ResultDetail)); });
    column->addWidget(heading_);
    column->addWidget(headline_);
    column->addWidget(detail_);
    column->addWidget(assurance_);
    // Takes the spare height, which keeps the texts at the top and the chip at the bottom.
    column->addStretch(1);
    column->addWidget(detail_chip_, 0, Qt::AlignLeft);
}

void ResultsBlock::apply(const home::ResultsModel& m) {
    heading_->apply(m.heading, Slot::SecondaryText, kit::small_px);
    headline_->apply(m.headline, Slot::Text, kit::normal_px, 600);
    detail_->apply(m.detail, Slot::DescriptionText);
    assurance_->apply(m.assurance, Slot::SecondaryText);
    detail_chip_->apply(m.detail_chip.label, m.detail_chip.active, m.detail_chip.muted);
}

}  // namespace lw
