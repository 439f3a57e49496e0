// The text inputs of the panes and a label for service text that may hide characters.
// Inputs are bound two ways to the Workbench's plain TextInput state: typing writes the input
// at once (through PageContext::type_into), and apply() copies the input's text in only when
// the two differ.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <string>
#include <vector>

#include "core/theme.hpp"
#include "core/workbench.hpp"
#include "core/visible_text.hpp"
#include "views/section.hpp"

namespace lw {

class LineInput : public QLineEdit {
    Q_OBJECT
public:
    // `label`: the input's accessible name; `field`: the review input it edits.
    LineInput(QWidget* parent, const QString& id, const QString& label, const PageContext& context,
              TextInput ReviewWorkflow::*field);
    void apply();

private:
    const TextInput& input() const { return context_.workbench.workflow.*input_; }

    const PageContext& context_;
    TextInput ReviewWorkflow::*input_;
};

// The multi-line editor of the candidate's file. It gives the file back byte for byte:
// QPlainTextEdit::toPlainText() would turn CRLF into LF, U+00A0 into a space and U+2028 into
// a line feed, so the text is read raw and each paragraph break is mapped back to the line
// ending it came from. An unchanged document gives exactly the bytes it was given.
class SourceEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    SourceEditor(QWidget* parent, const QString& id, const QString& label, const PageContext& context,
                 TextInput ReviewWorkflow::*field);
    void apply();
    // The document's text in the file's own bytes.
    std::string source_text() const;

private:
    void show_source(const std::string& text);
    void edited();
    const TextInput& input() const { return context_.workbench.workflow.*input_; }

    const PageContext& context_;
    TextInput ReviewWorkflow::*input_;
    std::string original_;                  // the bytes last shown or edited
    QString shown_raw_;                     // the document's raw text right after showing them
    std::vector<std::string> terminators_;  // the original's line breaks, in order
    std::string known_;                     // what the input held when last synchronised
    bool setting_ = false;
};

// One line of shown text in one colour, its markers (the hidden characters the display step
// marked) drawn muted. text() answers what it shows, markers included. A line wider than
// the label ends in "…" and the whole line is the label's tooltip.
class SegmentLabel : public QWidget {
    Q_OBJECT
public:
    SegmentLabel(QWidget* parent, const QString& id);
    void apply(const Shown& text, Slot colour, int pixel_size, bool monospace = false);
    QString text() const { return shown_; }
    // The line as it is painted at the current width: whole, or cut with "…".
    QString shown_text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void update_tooltip();
    // The pieces painted at the current width, in order: the last one cut holds its "…".
    std::vector<TextSegment> painted() const;

    Shown given_;
    QString shown_;
    std::vector<TextSegment> segments_;
    Slot colour_ = Slot::Text;
    int pixel_size_ = 14;
    bool monospace_ = false;
    QString theme_key_;
};

}  // namespace lw
