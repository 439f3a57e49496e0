// The Service result pane: the explanation box above the result's "virtual-evidence" list.

#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "views/kit/scroll_area.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/model/overlay/panes/service_result.hpp"
#include "views/overlay/pane_body.hpp"

namespace lw {

class ExplanationBox;

class ServiceResultBody : public PaneBody {
    Q_OBJECT
public:
    ServiceResultBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    ExplanationBox* explanation_;
    std::vector<Shown> shown_;  // the explanation texts last applied
    kit::TextLabel* headline_;
    kit::TextLabel* summary_;
    std::unique_ptr<kit::RowPool<kit::TextLabel>> rows_;
    kit::TextLabel* note_;
    VirtualList* list_;
};

namespace {

constexpr int explanation_max_px = 220;

}  // namespace

// The explanation block takes the height its wrapped lines need at its width, up to 220 px;
// past that its column scrolls. It never shrinks below that height for the list's sake.
class ExplanationBox : public QWidget {
public:
    ExplanationBox(QWidget* parent, QWidget* column) : QWidget(parent), column_(column) {
        setObjectName(QStringLiteral("result-explanation"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // No layout of its own: a layout would answer the height for a width in its place.
        scroll_ = vertical_scroll_area(this, column, QStringLiteral("result-explanation-scroll"));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return std::min(explanation_max_px, column_->layout()->totalHeightForWidth(width));
    }
    QSize sizeHint() const override { return QSize(QWidget::sizeHint().width(), heightForWidth(width())); }
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(width())); }
    QScrollArea* scroll() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        scroll_->setGeometry(rect());
    }

private:
    QWidget* column_;
    QScrollArea* scroll_;
};

ServiceResultBody::ServiceResultBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    auto* column = new QWidget;
    QVBoxLayout* rows = kit::vbox(column, pane::gap_05);
    headline_ = pane::label(column, "result-headline");
    summary_ = pane::label(column, "result-summary");
    rows->addWidget(headline_);
    rows->addWidget(summary_);
    rows_ = std::make_unique<kit::RowPool<kit::TextLabel>>(
        rows, [column](const std::string& key) { return pane::label(column, key.c_str()); }, 2);
    explanation_ = new ExplanationBox(this, column);
    layout->addWidget(explanation_);
    note_ = pane::label(this, "result-note");
    layout->addWidget(note_);
    list_ = new VirtualList(this, QStringLiteral("virtual-evidence"), RowKind::Evidence);
    layout->addWidget(list_, 1);
}

void ServiceResultBody::apply(const Workbench& wb) {
    const ServiceResultModel m = service_result_model(wb.connection, wb.job, wb.runs, wb.workflow);
    headline_->apply(m.headline, Slot::Accent, kit::heading_px);
    summary_->apply(m.summary, Slot::Text, kit::normal_px);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < m.explanation.size(); ++i) keys.push_back("result-explanation-" + std::to_string(i));
    const auto& rows = rows_->sync(keys);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->apply(m.explanation[i], Slot::Text, kit::normal_px);
    std::vector<Shown> shown{m.headline, m.summary};
    shown.insert(shown.end(), m.explanation.begin(), m.explanation.end());
    if (shown != shown_) {
        // The column sits in a scroll area, whose layout does not pass its changes up.
        shown_ = std::move(shown);
        explanation_->updateGeometry();
    }
    note_->apply(m.note, Slot::SecondaryText, kit::normal_px);
    list_->set_lines(m.lines, m.width_row);
}

PaneBody* make_service_result_body(QWidget* parent, PageContext& context, Pane) {
    return new ServiceResultBody(parent, context);
}

}  // namespace lw

#include "service_result_body.moc"
