/*
 * Lays out a service result as a height-limited explanation box, a note and a virtual list of
 * evidence lines. The constructor builds the widgets once; apply() computes the model from the
 * Workbench, syncs the pooled explanation rows to its line count and hands the evidence to the
 * list, which skips unchanged lines itself.
 */
#include "views/service_result_body.hpp"

#include <QVBoxLayout>

#include "views/model/service_result.hpp"
#include "views/scroll_area.hpp"

namespace lw {

ServiceResultBody::ServiceResultBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    auto* explanation = new QWidget(this);
    explanation->setObjectName(QStringLiteral("result-explanation"));
    // The cap keeps a long explanation from taking the evidence list's room.
    explanation->setMaximumHeight(220);
    explanation->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QWidget;
    column->setMaximumHeight(220);
    QVBoxLayout* rows = kit::vbox(column, pane::gap_05);
    headline_ = pane::label(column, "result-headline");
    summary_ = pane::label(column, "result-summary");
    rows->addWidget(headline_);
    rows->addWidget(summary_);
    // The factory outlives this constructor, since sync() in apply() uses it, so the local pointer
    // is captured by value. The 2 matches the headline and summary already in the layout.
    rows_ = std::make_unique<kit::RowPool<kit::TextLabel>>(
        rows, [column](const std::string& key) { return pane::label(column, key.c_str()); }, 2);
    QVBoxLayout* frame = kit::vbox(explanation);
    frame->addWidget(vertical_scroll_area(explanation, column, QStringLiteral("result-explanation-scroll")));
    layout->addWidget(explanation);
    note_ = pane::label(this, "result-note");
    layout->addWidget(note_);
    list_ = new VirtualList(this, QStringLiteral("virtual-evidence"), RowKind::Evidence);
    // Only the list has a stretch factor, so spare height goes to it.
    layout->addWidget(list_, 1);
}

void ServiceResultBody::apply(const Workbench& wb) {
    const ServiceResultModel m = service_result_model(wb);
    headline_->apply(m.headline, Slot::Accent, kit::heading_px);
    summary_->apply(m.summary, Slot::Text, kit::normal_px);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < m.explanation.size(); ++i) keys.push_back("result-explanation-" + std::to_string(i));
    const auto& rows = rows_->sync(keys);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->apply(m.explanation[i], Slot::Text, kit::normal_px);
    note_->apply(m.note, Slot::SecondaryText, kit::normal_px);
    list_->set_lines(m.lines, m.width_row);
}

}  // namespace lw
