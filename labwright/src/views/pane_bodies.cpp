/*
 * Implements the overlay's pane bodies and the factory that picks one for a pane. A body builds
 * its widgets once in its constructor; apply then derives a display model from the Workbench and
 * pushes texts, visibility and rows into them, so it can run again on each render. Rows go either
 * to a VirtualList or to a RowPool that is synced by key and then filled by index. Button clicks
 * leave through PageContext::click with the button's element id. The helpers at the top supply
 * shared labels, scroll areas, button styling and distinct row keys.
 */
#include "views/pane_bodies.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <map>

#include "views/model/demo_lines.hpp"
#include "views/model/diagnostic_pane.hpp"
#include "views/model/evidence_gaps.hpp"
#include "views/model/paired_arm.hpp"
#include "views/model/recovery_lines.hpp"
#include "views/model/review_panes.hpp"
#include "views/model/service_logs.hpp"
#include "views/model/service_result.hpp"
#include "views/model/status_lines.hpp"

namespace lw {
namespace {

constexpr int gap_075 = 12;  // 0.75 rem
constexpr int gap_05 = 8;    // 0.5 rem
constexpr int gap_025 = 4;   // 0.25 rem

// Builds the style from the slot colours at the time of the call, so callers set it again on each
// apply instead of once in a constructor. A disabled button differs only in its text colour.
QString button_style() {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 5px; padding: 3px 10px; }"
               "QPushButton:disabled { color: %4; }")
        .arg(kit::css(Slot::ChipBackground), kit::css(Slot::ChipText), kit::css(Slot::Border), kit::css(Slot::MutedText));
}

// The id becomes the label's object name. Wrapping is on unless the caller turns it off, as the
// arm position does to stay on one line beside its buttons.
kit::TextLabel* label(QWidget* parent, const char* id, bool wrap = true) {
    auto* l = new kit::TextLabel(parent, QString::fromLatin1(id));
    l->setWordWrap(wrap);
    return l;
}

// Wraps content in a frameless, transparent area that scrolls vertically only. The area takes
// ownership of content, so callers may create it without a parent, but its layout must be set
// before this call. A null id leaves the area unnamed.
QScrollArea* scroll_area(QWidget* parent, QWidget* content, const char* id) {
    auto* area = new QScrollArea(parent);
    if (id) area->setObjectName(QString::fromLatin1(id));
    area->setWidget(content);
    // The content follows the width of the viewport, so wrapped labels break at the visible edge
    // instead of running under the hidden horizontal bar.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns on the content's automatic background fill; set
    // earlier, it would be undone and the content would hide the pane's colour.
    content->setAutoFillBackground(false);
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    return area;
}

// Row keys that stay distinct when two rows have the same element id.
std::vector<std::string> distinct_keys(const std::vector<std::string>& ids) {
    // Counts how often each id has come up; a new id starts at 0. The ids "a", "b", "a" give the
    // keys "a", "b", "a\n1". Order and count stay the same, so row i still belongs to ids[i].
    std::map<std::string, std::size_t> seen;
    std::vector<std::string> keys;
    keys.reserve(ids.size());
    for (const std::string& id : ids) {
        const std::size_t n = seen[id]++;
        keys.push_back(n == 0 ? id : id + "\n" + std::to_string(n));
    }
    return keys;
}

// Undoes the suffix of distinct_keys. Without a newline, find gives npos and substr returns the
// whole key.
std::string id_of_key(const std::string& key) { return key.substr(0, key.find('\n')); }

}  // namespace

// Expands both ways so that the body fills the space the pane column leaves for it.
PaneBody::PaneBody(QWidget* parent, PageContext& context) : QWidget(parent), context_(context) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Makes a button that reports its id on a click. It starts as a child of the body; a layout of an
// inner widget moves it there when it is added.
QPushButton* PaneBody::button(const QString& id) {
    auto* b = new QPushButton(this);
    b->setObjectName(id);
    // Keeps keyboard focus where it is when the button is clicked, for instance in a text input.
    b->setFocusPolicy(Qt::NoFocus);
    const std::string element_id = id.toStdString();
    connect(b, &QPushButton::clicked, this, [this, element_id] { context_.click(element_id); });
    return b;
}

// ---------------------------------------------------------------- pane 1

ServiceLogsBody::ServiceLogsBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, gap_075);
    description_ = label(this, "service-log-description");
    layout->addWidget(description_);
    // Has no parent yet; scroll_area hands it to the scroll area at the end of the constructor.
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("service-log-scroll"));
    QVBoxLayout* rows = kit::vbox(column_, gap_075);
    empty_ = label(column_, "service-log-empty");
    empty_->setText(QStringLiteral("No retained service events are available for this job."));
    rows->addWidget(empty_);
    // Keeps a few short rows at the top instead of spreading them over the height of the area.
    rows->addStretch(1);
    // The final 1 matches the one widget, empty_, that stands before the pooled rows in this
    // layout.
    rows_ = std::make_unique<kit::RowPool<kit::TextLabel>>(
        rows,
        [this](const std::string& key) {
            auto* row = new kit::TextLabel(column_, kit::qstr(key));
            row->setWordWrap(true);
            // Lets the user select a log line with the mouse and copy it.
            row->setTextInteractionFlags(Qt::TextSelectableByMouse);
            return row;
        },
        1);
    layout->addWidget(scroll_area(this, column_, "service-log-scroll-area"), 1);
}

void ServiceLogsBody::apply(const Workbench& wb) {
    const ServiceLogsModel m = service_logs_model(wb);
    description_->apply(m.description, Slot::Text, kit::normal_px);
    kit::set_style(column_, QStringLiteral("#service-log-scroll { background: transparent; }"));
    empty_->apply("No retained service events are available for this job.", Slot::Text, kit::normal_px);
    kit::set_visible(empty_, m.lines.empty());
    std::vector<std::string> keys;
    keys.reserve(m.lines.size());
    for (std::size_t i = 0; i < m.lines.size(); ++i) keys.push_back("service-event-" + std::to_string(i));
    const auto& rows = rows_->sync(keys);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->apply(m.lines[i], Slot::Text, kit::normal_px);
        // The font is set only when the family is not yet monospace, which spares a row that
        // already has it. The check comes after the row's own apply.
        if (rows[i]->font().family() != QStringLiteral("monospace")) {
            QFont f = rows[i]->font();
            f.setFamily(QStringLiteral("monospace"));
            // Asks for a fixed-width substitute where the system has no family of that name.
            f.setStyleHint(QFont::Monospace);
            rows[i]->setFont(f);
        }
    }
}

// ---------------------------------------------------------------- pane 11

ArtifactsBody::ArtifactsBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, gap_05);
    heading_ = label(this, "artifact-heading");
    layout->addWidget(heading_);
    // Buttons sit between the heading and the metadata, hence the 1 for the heading before them.
    // Their ids are made from the key without its suffix, so two equal references give two buttons
    // that click the same "artifact-" id.
    buttons_ = std::make_unique<kit::RowPool<QPushButton>>(
        layout,
        [this](const std::string& key) {
            QPushButton* b = button(kit::qstr("artifact-" + id_of_key(key)));
            // The button is no wider than its text needs, although the column is wider.
            b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            return b;
        },
        1);
    metadata_ = label(this, "artifact-metadata");
    layout->addWidget(metadata_);
    catalog_heading_ = label(this, "artifact-catalog-heading");
    layout->addWidget(catalog_heading_);
    list_ = new VirtualList(this, QStringLiteral("inspection-detail"), RowKind::Inspection);
    layout->addWidget(list_, 1);
}

void ArtifactsBody::apply(const Workbench& wb) {
    const ArtifactsModel m = artifacts_model(wb);
    heading_->apply(m.heading, Slot::Text, kit::normal_px);
    // A reference may occur twice, so the keys are made distinct; the button text still comes from
    // m.references, so the suffix is not shown.
    const auto& rows = buttons_->sync(distinct_keys(m.references));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        kit::set_button_text(rows[i], m.references[i]);
        kit::set_style(rows[i], button_style());
    }
    metadata_->apply(m.metadata_text, Slot::Text, kit::normal_px);
    catalog_heading_->apply(m.catalog_heading, Slot::Text, kit::normal_px);
    list_->set_lines(m.lines, widest_line_index(m.lines));
}

// ---------------------------------------------------------------- panes 3 and 4

DemoBody::DemoBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this);
    list_ = new VirtualList(this, QStringLiteral("virtual-evidence"), RowKind::Demo);
    layout->addWidget(list_, 1);
}

void DemoBody::apply(const Workbench& wb) {
    // The list captures the pane number: it tells which generator makes the rows.
    if (wb.pane == Pane::DemoDiff) {
        // Rows are made from their number when asked for, so no vector of lines is built here. Any
        // pane other than DemoDiff gets the log rows.
        list_->set_generated(demo_diff_rows, 4, [](std::uint64_t n) { return sample_qos_line(n); });
    } else {
        list_->set_generated(demo_log_rows, 3, [](std::uint64_t n) { return sample_log_line(n); });
    }
}

// ---------------------------------------------------------------- pane 5

EditorBody::EditorBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, gap_05);
    file_line_ = new SegmentLabel(this, QStringLiteral("editor-file-line"));
    layout->addWidget(file_line_);
    // The editor is tied to the Workbench's editor_input when it is built, which is why its apply
    // takes no text.
    editor_ = new SourceEditor(this, QStringLiteral("editor-input"), QStringLiteral("Single existing source file editor"),
                               context.workbench.editor_input);
    layout->addWidget(editor_, 1);
    hidden_notice_ = label(this, "editor-hidden-characters");
    layout->addWidget(hidden_notice_);
    note_ = label(this, "editor-note");
    layout->addWidget(note_);
}

void EditorBody::apply(const Workbench& wb) {
    editor_->apply();
    const EditorPaneModel m = editor_pane_model(wb);
    file_line_->apply(m.file_line, Slot::Text, kit::normal_px);
    // The notice takes up space only when the model has one; the optional must not be read
    // otherwise.
    kit::set_visible(hidden_notice_, m.hidden_notice.has_value());
    if (m.hidden_notice) hidden_notice_->apply(*m.hidden_notice, Slot::Warning, kit::normal_px);
    note_->apply(m.note, Slot::Text, kit::normal_px);
}

// ---------------------------------------------------------------- panes 2 and 6

ReviewBody::ReviewBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, gap_05);
    heading_ = new SegmentLabel(this, QStringLiteral("review-heading"));
    layout->addWidget(heading_);
    explanation_ = label(this, "focused-submission-explanation");
    layout->addWidget(explanation_);
    patch_ = new SegmentLabel(this, QStringLiteral("review-patch-sha"));
    layout->addWidget(patch_);
    bindings_chip_ = new kit::Chip(this, QStringLiteral("review-bindings"));
    connect(bindings_chip_, &QPushButton::clicked, this, [this] { context_.click("review-bindings"); });
    // The trailing stretch keeps the chip at its own width on the left; added straight to the
    // column it could be widened.
    auto* chip_row = new QHBoxLayout;
    chip_row->addWidget(bindings_chip_);
    chip_row->addStretch(1);
    layout->addLayout(chip_row);
    auto* bindings = new QWidget;
    bindings->setObjectName(QStringLiteral("review-binding-scroll"));
    QVBoxLayout* binding_layout = kit::vbox(bindings, gap_025);
    // Eight rows are made in advance and apply shows as many as there are binding lines. A ninth
    // line would have no row, so a longer list in the model needs a larger count here.
    for (int i = 0; i < 8; ++i) {
        auto* row = new SegmentLabel(bindings, QStringLiteral("review-binding-") + QString::number(i));
        binding_rows_.push_back(row);
        binding_layout->addWidget(row);
    }
    binding_layout->addStretch(1);
    bindings_scroll_ = scroll_area(this, bindings, "review-binding-scroll-area");
    // The fixed height keeps an open binding list from taking the diff's space; rows that do not
    // fit are reached by scrolling.
    bindings_scroll_->setFixedHeight(120);
    layout->addWidget(bindings_scroll_);
    diff_ = new VirtualList(this, QStringLiteral("candidate-review-diff"), RowKind::Diff, true);
    layout->addWidget(diff_, 1);
    // Both inputs share one parent, so apply can show or hide them with a single call.
    inputs_ = new QWidget(this);
    QHBoxLayout* inputs = kit::hbox(inputs_, gap_05);
    reviewer_ = new LineInput(inputs_, QStringLiteral("reviewer-input"), QStringLiteral("Reviewer identity"),
                              context.workbench.reviewer_input);
    reviewer_->setFixedWidth(230);
    rationale_ = new LineInput(inputs_, QStringLiteral("rationale-input"), QStringLiteral("Approval rationale"),
                               context.workbench.rationale_input);
    inputs->addWidget(reviewer_);
    inputs->addWidget(rationale_, 1);
    layout->addWidget(inputs_);
    note_ = label(this, "review-note");
    layout->addWidget(note_);
}

void ReviewBody::apply(const Workbench& wb) {
    const ReviewPaneModel m = review_pane_model(wb);
    heading_->apply(m.heading, Slot::Accent, kit::normal_px);
    kit::set_visible(explanation_, m.focused_explanation.has_value());
    if (m.focused_explanation) explanation_->apply(*m.focused_explanation, Slot::Warning, kit::normal_px);
    patch_->apply(m.patch_line, Slot::Text, kit::normal_px);
    bindings_chip_->apply(m.bindings_chip.label, m.bindings_chip.active, m.bindings_chip.muted);
    // Hides the whole scroll area, so that a closed list gives its 120 px back to the diff.
    kit::set_visible(bindings_scroll_, m.bindings_open);
    // With five binding lines, rows 0 to 4 are shown and rows 5 to 7 hidden. The text is read only
    // for shown rows, which keeps the index inside m.binding_lines.
    for (std::size_t i = 0; i < binding_rows_.size(); ++i) {
        const bool shown = i < m.binding_lines.size();
        kit::set_visible(binding_rows_[i], shown);
        if (shown) binding_rows_[i]->apply(m.binding_lines[i], Slot::Text, kit::normal_px);
    }
    diff_->set_lines(m.diff_lines, widest_line_index(m.diff_lines));
    kit::set_visible(inputs_, m.show_inputs);
    // The inputs are refreshed even while hidden, so they are up to date when the row is shown
    // again.
    reviewer_->apply();
    rationale_->apply();
    note_->apply(m.note, Slot::Text, kit::normal_px);
}

// ---------------------------------------------------------------- pane 7

ServiceResultBody::ServiceResultBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, gap_05);
    auto* explanation = new QWidget(this);
    explanation->setObjectName(QStringLiteral("result-explanation"));
    explanation->setMaximumHeight(220);
    explanation->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QWidget;
    column->setMaximumHeight(220);
    QVBoxLayout* rows = kit::vbox(column, gap_05);
    headline_ = label(column, "result-headline");
    summary_ = label(column, "result-summary");
    rows->addWidget(headline_);
    rows->addWidget(summary_);
    // The explanation rows follow the headline and the summary, hence the 2. The key's c_str()
    // need only last for the call, because label copies it into a QString.
    rows_ = std::make_unique<kit::RowPool<kit::TextLabel>>(
        rows, [column](const std::string& key) { return label(column, key.c_str()); }, 2);
    QVBoxLayout* frame = kit::vbox(explanation);
    frame->addWidget(scroll_area(explanation, column, "result-explanation-scroll"));
    layout->addWidget(explanation);
    note_ = label(this, "result-note");
    layout->addWidget(note_);
    list_ = new VirtualList(this, QStringLiteral("virtual-evidence"), RowKind::Evidence);
    layout->addWidget(list_, 1);
}

void ServiceResultBody::apply(const Workbench& wb) {
    const ServiceResultModel m = service_result_model(wb);
    headline_->apply(m.headline, Slot::Accent, kit::heading_px);
    summary_->apply(m.summary, Slot::Text, kit::normal_px);
    std::vector<std::string> keys;
    // One key for each explanation line, by position: two lines give "result-explanation-0" and
    // "result-explanation-1". The next loop counts on the pool returning its rows in this order.
    for (std::size_t i = 0; i < m.explanation.size(); ++i) keys.push_back("result-explanation-" + std::to_string(i));
    const auto& rows = rows_->sync(keys);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->apply(m.explanation[i], Slot::Text, kit::normal_px);
    note_->apply(m.note, Slot::SecondaryText, kit::normal_px);
    list_->set_lines(m.lines, m.width_row);
}

// ---------------------------------------------------------------- pane 8

SimulationPlanBody::SimulationPlanBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, gap_05);
    text_ = label(this, "simulation-plan-note");
    layout->addWidget(text_);
    list_ = new VirtualList(this, QStringLiteral("simulation-plan-detail"), RowKind::Plan);
    layout->addWidget(list_, 1);
    auto* inputs = new QWidget(this);
    QHBoxLayout* row = kit::hbox(inputs, gap_05);
    reviewer_ = new LineInput(inputs, QStringLiteral("simulation-reviewer-input"), QStringLiteral("Simulation plan reviewer"),
                              context.workbench.simulation_reviewer_input);
    reviewer_->setFixedWidth(230);
    // Stands in its own Workbench field, apart from the rationale of the review pane, so text
    // typed in one does not appear in the other.
    rationale_ = new LineInput(inputs, QStringLiteral("simulation-rationale-input"),
                               QStringLiteral("Simulation action rationale"), context.workbench.simulation_rationale_input);
    row->addWidget(reviewer_);
    row->addWidget(rationale_, 1);
    layout->addWidget(inputs);
}

// The model supplies the note, the lines and the width row together, so width_row always refers to
// the lines passed with it.
void SimulationPlanBody::apply(const Workbench& wb) {
    const SimulationPlanModel m = simulation_plan_model(wb);
    text_->apply(m.text, Slot::Text, kit::normal_px);
    list_->set_lines(m.lines, m.width_row);
    reviewer_->apply();
    rationale_->apply();
}

// ---------------------------------------------------------------- panes 9, 10, 12, 13

InspectionBody::InspectionBody(QWidget* parent, PageContext& context, Pane pane) : PaneBody(parent, context), pane_(pane) {
    QVBoxLayout* layout = kit::vbox(this, gap_05);
    if (pane == Pane::PairedArmInspector) {
        controls_ = new QWidget(this);
        QVBoxLayout* control_rows = kit::vbox(controls_, gap_05);
        auto* first = new QHBoxLayout;
        first->setSpacing(gap_05);
        previous_ = button(QStringLiteral("arm-prev"));
        position_ = label(controls_, "arm-position", false);
        next_ = button(QStringLiteral("arm-next"));
        first->addWidget(previous_);
        first->addWidget(position_);
        first->addWidget(next_);
        first->addStretch(1);
        auto* second = new QHBoxLayout;
        second->setSpacing(gap_05);
        // The order of the ids is a contract with the model: apply gives m.artifacts[0] to
        // "arm-proof" and m.artifacts[3] to "arm-next-chunk". Reordering one side alone would put
        // labels on the wrong buttons.
        for (const char* id : {"arm-proof", "arm-verdict", "arm-log", "arm-next-chunk"}) {
            QPushButton* b = button(QString::fromLatin1(id));
            artifacts_.push_back(b);
            second->addWidget(b);
        }
        second->addStretch(1);
        // Adding the row to a layout that belongs to controls_ also moves the buttons from the
        // body into controls_.
        control_rows->addLayout(first);
        control_rows->addLayout(second);
        layout->addWidget(controls_);
    }
    list_ = new VirtualList(this, QStringLiteral("inspection-detail"), RowKind::Inspection);
    layout->addWidget(list_, 1);
}

void InspectionBody::apply(const Workbench& wb) {
    std::vector<std::string> lines;
    // Switches on the pane given at construction, not on wb.pane. The control widgets may be
    // touched only in the first case, because the constructor makes them for that pane alone.
    switch (pane_) {
    case Pane::PairedArmInspector: {
        const PairedArmModel m = paired_arm_model(wb);
        auto set = [](QPushButton* b, const ArmButton& model) {
            kit::set_button_text(b, model.label);
            kit::set_enabled(b, model.enabled);
            kit::set_style(b, button_style());
        };
        set(previous_, m.previous);
        set(next_, m.next);
        position_->apply(m.position, Slot::Text, kit::normal_px);
        for (std::size_t i = 0; i < artifacts_.size(); ++i) set(artifacts_[i], m.artifacts[i]);
        lines = m.lines;
        break;
    }
    case Pane::Recovery: lines = recovery_lines(wb); break;
    case Pane::EvidenceGaps: lines = evidence_gap_lines(wb.selected_result); break;
    default: lines = diagnostic_pane_lines(wb); break;
    }
    // The cases above only gather lines, and this one call shows them, so a new pane kind needs
    // just its own case.
    list_->set_lines(lines, widest_line_index(lines));
}

// Makes a new body on each call, owned by parent; keeping and sharing instances is left to the
// caller. Pane pairs that share a class are listed together. Home has no body and gives nullptr. A
// pane not named here becomes an InspectionBody, which alone is told its pane.
PaneBody* make_pane_body(QWidget* parent, PageContext& context, Pane pane) {
    switch (pane) {
    case Pane::ServiceLogs: return new ServiceLogsBody(parent, context);
    case Pane::CandidateDiff:
    case Pane::Review: return new ReviewBody(parent, context);
    case Pane::DemoLog:
    case Pane::DemoDiff: return new DemoBody(parent, context);
    case Pane::Editor: return new EditorBody(parent, context);
    case Pane::ServiceResult: return new ServiceResultBody(parent, context);
    case Pane::SimulationPlan: return new SimulationPlanBody(parent, context);
    case Pane::ServiceArtifacts: return new ArtifactsBody(parent, context);
    case Pane::Home: return nullptr;
    default: return new InspectionBody(parent, context, pane);
    }
}

}  // namespace lw
