// The Paired arm inspector pane: the attempt controls, the artifact buttons and the
// inspection list.

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <vector>

#include "views/kit/scroll_area.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/model/overlay/panes/paired_arm.hpp"
#include "views/overlay/pane_body.hpp"
#include "views/model/fixed_controls.hpp"

// Lets the user step between attempts, ask for an attempt's artifacts and read the resulting
// lines. The constructor lays out two rows of buttons in one sideways scroll area above the list.
// Each apply() derives a fresh model from the job and pane state and copies it into the widgets,
// so no attempt position is kept here.
class QScrollArea;

namespace lw {

class PairedArmBody : public PaneBody {
    Q_OBJECT
public:
    PairedArmBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    QPushButton* previous_;
    kit::TextLabel* position_;
    QPushButton* next_;
    // Held in the order the constructor pushes them: proof, verdict, log, next chunk. apply()
    // matches them to the model by index alone.
    std::vector<QPushButton*> artifacts_;
    QScrollArea* controls_;
    VirtualList* list_;
};

PairedArmBody::PairedArmBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    // The two control rows scroll sideways together, their buttons whole, in a pane narrower
    // than they are.
    auto* controls = new QWidget(this);
    QVBoxLayout* rows = kit::vbox(controls, pane::gap_05);
    auto* first = new QHBoxLayout;
    first->setSpacing(pane::gap_05);
    previous_ = button(QString::fromLatin1(control_id(FixedControl::ArmPrevious)), Fit::Whole);
    // Created under the pane, but it moves into the controls widget once its row is added to the
    // rows layout, so it scrolls with the buttons.
    position_ = pane::label(this, "arm-position", false);
    next_ = button(QString::fromLatin1(control_id(FixedControl::ArmNext)), Fit::Whole);
    first->addWidget(previous_);
    first->addWidget(position_);
    first->addWidget(next_);
    first->addStretch(1);
    auto* second = new QHBoxLayout;
    second->setSpacing(pane::gap_05);
    for (const FixedControl control : {FixedControl::ArmProof, FixedControl::ArmVerdict, FixedControl::ArmLog, FixedControl::ArmNextChunk}) {
        QPushButton* b = button(QString::fromLatin1(control_id(control)), Fit::Whole);
        artifacts_.push_back(b);
        second->addWidget(b);
    }
    second->addStretch(1);
    rows->addLayout(first);
    rows->addLayout(second);
    controls_ = sideways_scroll_area(this, controls, QStringLiteral("arm-controls"));
    layout->addWidget(controls_);
    list_ = new VirtualList(this, QStringLiteral("inspection-detail"), RowKind::Inspection);
    layout->addWidget(list_, 1);
}

void PairedArmBody::apply(const Workbench& wb) {
    const PairedArmModel m = paired_arm_model(wb.job, wb.panes);
    auto set = [](QPushButton* b, const ArmButton& model) {
        kit::set_button_text(b, model.label);
        kit::set_enabled(b, model.enabled);
        kit::set_style(b, pane::button_style());
    };
    set(previous_, m.previous);
    set(next_, m.next);
    position_->apply(m.position, Slot::Text, kit::normal_px);
    // The model's artifacts must follow the constructor's button order and hold at least as many
    // entries, since the index is not checked against them.
    for (std::size_t i = 0; i < artifacts_.size(); ++i) set(artifacts_[i], m.artifacts[i]);
    list_->set_lines(m.lines, WrappedLines{m.evidence_from, m.evidence_to});
}

PaneBody* make_paired_arm_body(QWidget* parent, PageContext& context, Pane) {
    return new PairedArmBody(parent, context);
}

}  // namespace lw

#include "paired_arm_body.moc"
