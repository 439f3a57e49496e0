#include "views/overlay/panes/editor_body.hpp"

#include <QVBoxLayout>

#include "views/model/overlay/panes/review_panes.hpp"
#include "views/kit/scroll_area.hpp"

namespace lw {

EditorBody::EditorBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    file_line_ = new SegmentLabel(this, QStringLiteral("editor-file-line"));
    layout->addWidget(file_line_);
    editor_ = new SourceEditor(this, QStringLiteral("editor-input"), QStringLiteral("Single existing source file editor"),
                               context, &ReviewWorkflow::editor_input);
    layout->addWidget(editor_, 1);
    hidden_notice_ = pane::label(this, "editor-hidden-characters");
    layout->addWidget(hidden_notice_);
    note_ = pane::label(this, "editor-note");
    layout->addWidget(note_);
}

void EditorBody::apply(const Workbench& wb) {
    editor_->apply();
    style_scroll_bars(editor_);
    const EditorPaneModel m = editor_pane_model(wb.workflow);
    file_line_->apply(m.file_line, Slot::Text, kit::normal_px);
    kit::set_visible(hidden_notice_, m.hidden_notice.has_value());
    if (m.hidden_notice) hidden_notice_->apply(*m.hidden_notice, Slot::Warning, kit::normal_px);
    note_->apply(m.note, Slot::Text, kit::normal_px);
}

}  // namespace lw
