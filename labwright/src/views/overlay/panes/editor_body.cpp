// The Editor pane: the file line, the source editor and its notes.

#include <QVBoxLayout>

#include "views/kit/scroll_area.hpp"
#include "views/model/overlay/panes/review_panes.hpp"
#include "views/overlay/pane_body.hpp"
#include "views/overlay/pane_inputs.hpp"

namespace lw {

// Shows one source file for editing, with a line about the file above it and one or two notes
// below. The constructor builds the widgets once and ties the editor to the workflow's
// editor_input, and each apply() refreshes them from the Workbench. Typing reaches that input
// through the editor itself, so nothing here reads the text back.
class EditorBody : public PaneBody {
    Q_OBJECT
public:
    EditorBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    SegmentLabel* file_line_;
    SourceEditor* editor_;
    kit::TextLabel* hidden_notice_;
    kit::TextLabel* note_;
};

EditorBody::EditorBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    file_line_ = new SegmentLabel(this, QStringLiteral("editor-file-line"));
    layout->addWidget(file_line_);
    // The editor keeps a reference to context, which must therefore outlive it. Its stretch of 1
    // gives it the height the other rows leave.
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
    // Without a notice the label is only hidden: its text is not touched.
    kit::set_visible(hidden_notice_, m.hidden_notice.has_value());
    if (m.hidden_notice) hidden_notice_->apply(*m.hidden_notice, Slot::Warning, kit::normal_px);
    note_->apply(m.note, Slot::Text, kit::normal_px);
}

PaneBody* make_editor_body(QWidget* parent, PageContext& context, Pane) {
    return new EditorBody(parent, context);
}

}  // namespace lw

#include "editor_body.moc"
