// The Review and Candidate diff panes: heading, patch line, bindings, the diff list
// and the reviewer's inputs.

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <vector>

#include "views/kit/scroll_area.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/model/overlay/panes/review_panes.hpp"
#include "views/overlay/pane_body.hpp"
#include "views/overlay/pane_inputs.hpp"
#include "views/model/fixed_controls.hpp"

namespace lw {

namespace {

// The least the diff list gives way to: six rows and its horizontal scroll bar, so a short
// patch reads whole and a long one shows a screenful of its lines.
int diff_floor_px() { return 6 * row_height(RowKind::Diff) + scroll_bar_px; }

// The diff list asks for its floor only, so the body is as tall as its blocks at their least
// and the list alone takes the height the pane has beyond that.
class DiffList : public VirtualList {
public:
    using VirtualList::VirtualList;
    QSize sizeHint() const override { return QSize(VirtualList::sizeHint().width(), diff_floor_px()); }
};

}  // namespace

class ReviewBody : public PaneBody {
    Q_OBJECT
public:
    ReviewBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    SegmentLabel* heading_;
    kit::TextLabel* explanation_;
    SegmentLabel* patch_;
    kit::Chip* bindings_chip_;
    QScrollArea* bindings_scroll_;
    std::vector<SegmentLabel*> binding_rows_;
    VirtualList* diff_;
    std::vector<std::string> diff_bytes_;  // the file's lines last shown
    std::vector<Shown> diff_rows_;         // the same through display_file_line
    QWidget* inputs_;
    LineInput* reviewer_;
    LineInput* rationale_;
    kit::TextLabel* note_;
};

ReviewBody::ReviewBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    // Where the blocks do not fit the pane's height the body scrolls, the diff list having
    // given way first down to its floor; where they do, the list takes the height left. The
    // heading and the patch's hash stand above the scroll, so the hash keeps the pane's whole
    // width, the scroll bar's too, and stays in view while the body scrolls.
    QVBoxLayout* outer = kit::vbox(this, pane::gap_05);
    heading_ = new SegmentLabel(this, QStringLiteral("review-heading"));
    outer->addWidget(heading_);
    patch_ = new SegmentLabel(this, QStringLiteral("review-patch-sha"));
    outer->addWidget(patch_);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("review-column"));
    outer->addWidget(vertical_scroll_area(this, column, QStringLiteral("review-scroll")), 1);
    QVBoxLayout* layout = kit::vbox(column, pane::gap_05);
    bindings_chip_ = new kit::Chip(column, QString::fromLatin1(control_id(FixedControl::ReviewBindings)));
    connect(bindings_chip_, &QPushButton::clicked, this, [this] { context_.click(control_id(FixedControl::ReviewBindings)); });
    // A focused check's refusal brings the explanation, and every later status changes it,
    // while the user may press the chip or type below: it sits beside the chip, one row as
    // high as the chip's, empty without a refusal, and a longer status is cut with "…" (its
    // tooltip and status line 2's two rows read it), so no answer moves a control and the diff
    // keeps its height.
    explanation_ = new kit::TextLabel(column, QStringLiteral("focused-submission-explanation"), true);
    explanation_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* chip_row = new QHBoxLayout;
    chip_row->setSpacing(pane::gap_075);
    chip_row->addWidget(bindings_chip_, 0, Qt::AlignTop);
    chip_row->addWidget(explanation_, 1, Qt::AlignVCenter);
    layout->addLayout(chip_row);
    auto* bindings = new QWidget;
    bindings->setObjectName(QStringLiteral("review-binding-scroll"));
    QVBoxLayout* binding_layout = kit::vbox(bindings, pane::gap_025);
    for (int i = 0; i < 8; ++i) {
        auto* row = new SegmentLabel(bindings, QStringLiteral("review-binding-") + QString::number(i));
        binding_rows_.push_back(row);
        binding_layout->addWidget(row);
    }
    binding_layout->addStretch(1);
    bindings_scroll_ = vertical_scroll_area(column, bindings, QStringLiteral("review-binding-scroll-area"));
    bindings_scroll_->setFixedHeight(120);
    layout->addWidget(bindings_scroll_);
    diff_ = new DiffList(column, QStringLiteral("candidate-review-diff"), RowKind::Diff, true);
    diff_->setMinimumHeight(diff_floor_px());
    layout->addWidget(diff_, 1);
    inputs_ = new QWidget(column);
    QHBoxLayout* inputs = kit::hbox(inputs_, pane::gap_05);
    reviewer_ = new LineInput(inputs_, QStringLiteral("reviewer-input"), QStringLiteral("Reviewer identity"),
                              context, &ReviewWorkflow::reviewer_input);
    reviewer_->setFixedWidth(230);
    rationale_ = new LineInput(inputs_, QStringLiteral("rationale-input"), QStringLiteral("Approval rationale"),
                               context, &ReviewWorkflow::rationale_input);
    inputs->addWidget(reviewer_);
    inputs->addWidget(rationale_, 1);
    layout->addWidget(inputs_);
    note_ = pane::label(column, "review-note");
    layout->addWidget(note_);
}

void ReviewBody::apply(const Workbench& wb) {
    const ReviewPaneModel m = review_pane_model(wb.connection, wb.job, wb.workflow);
    heading_->apply(m.heading, Slot::Accent, kit::normal_px);
    explanation_->apply(m.focused_explanation.value_or(Shown()), Slot::Warning, kit::normal_px);
    patch_->apply(m.patch_line, Slot::Text, kit::normal_px);
    bindings_chip_->apply(m.bindings_chip.label, m.bindings_chip.active, m.bindings_chip.muted);
    kit::set_visible(bindings_scroll_, m.bindings_open);
    for (std::size_t i = 0; i < binding_rows_.size(); ++i) {
        const bool shown = i < m.binding_lines.size();
        kit::set_visible(binding_rows_[i], shown);
        if (shown) binding_rows_[i]->apply(m.binding_lines[i], Slot::Text, kit::normal_px);
    }
    if (m.diff_lines != diff_bytes_) {
        diff_rows_.clear();
        diff_rows_.reserve(m.diff_lines.size());
        for (const std::string& line : m.diff_lines) diff_rows_.push_back(display_file_line(line));
        diff_bytes_ = m.diff_lines;
    }
    diff_->set_lines(diff_rows_);
    kit::set_visible(inputs_, m.show_inputs);
    reviewer_->apply();
    rationale_->apply();
    note_->apply(m.note, Slot::Text, kit::normal_px);
}

PaneBody* make_review_body(QWidget* parent, PageContext& context, Pane) {
    return new ReviewBody(parent, context);
}

}  // namespace lw

#include "review_body.moc"
