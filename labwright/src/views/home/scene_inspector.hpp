// The scene inspector "scene-inspector" (At cursor: side A's facts at the shared cursor) and
// the differences column "scene-differences" (Difference at cursor, in Compare with both
// sides ready), each a fixed-width box around a vertically scrolling body.
#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

#include "views/kit/kit.hpp"
#include "views/model/home/scene_inspector.hpp"
#include "views/section.hpp"

namespace lw::views {

// The inspector's width where the home screen has room for it; narrower where its columns give
// way to the stage.
inline constexpr int inspector_width = 292;

// A label column and a value column (label 96 px, SecondaryText; value Text, or Warning when
// flagged). The label keeps its 96 px while the inspector has its whole width; in a narrowed
// inspector it gives way (down to 48 px, cut with "…") as far as the value needs to read whole
// on its line.
class InspectorFactRowWidget : public QWidget {
    Q_OBJECT
public:
    InspectorFactRowWidget(QWidget* parent, int index);
    void apply(const home::InspectorFactRow& row);
    void set_narrowed(bool narrowed);
    kit::TextLabel* label() const { return label_; }
    kit::TextLabel* value() const { return value_; }

private:
    kit::TextLabel* label_;
    kit::TextLabel* value_;
    class FactRowLayout* layout_;
};

// Signal (grows), A text (84 px), B text (84 px), all in one slot.
class DifferenceRowWidget : public QWidget {
    Q_OBJECT
public:
    DifferenceRowWidget(QWidget* parent, int index);
    void apply(const home::DifferenceRow& row);
    kit::TextLabel* signal() const { return signal_; }
    kit::TextLabel* a_text() const { return a_; }
    kit::TextLabel* b_text() const { return b_; }
    // The width of the A and B columns.
    void set_column_width(int width);

private:
    kit::TextLabel* signal_;
    kit::TextLabel* a_;
    kit::TextLabel* b_;
};

class SceneInspector : public QFrame {
    Q_OBJECT
public:
    explicit SceneInspector(QWidget* parent);
    void apply(const home::SceneInspectorModel& model);

    kit::TextLabel* cursor_label() const { return cursor_; }
    kit::TonePill* badge() const { return badge_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    kit::PanelLook box_;
    QScrollArea* scroll_;
    QVBoxLayout* body_;
    kit::TextLabel* heading_;
    kit::TextLabel* cursor_;
    QWidget* badge_row_;
    kit::TonePill* badge_;
    kit::TextLabel* title_;
    kit::TextLabel* placeholder_;
    std::vector<InspectorFactRowWidget*> rows_;
    std::vector<kit::TextLabel*> notes_;
};

class SceneDifferences : public QFrame {
    Q_OBJECT
public:
    explicit SceneDifferences(QWidget* parent);
    void apply(const home::SceneDifferencesModel& model);

    const std::vector<DifferenceRowWidget*>& rows() const { return rows_; }
    const std::vector<kit::TextLabel*>& notes() const { return notes_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit_columns();
    kit::PanelLook box_;
    QScrollArea* scroll_;
    QVBoxLayout* body_;
    kit::TextLabel* heading_;
    QWidget* column_heads_;
    kit::TextLabel* head_signal_;
    kit::TextLabel* head_a_;
    kit::TextLabel* head_b_;
    QFrame* rule_;
    kit::TextLabel* recordings_;
    kit::TextLabel* footnote_;
    std::vector<DifferenceRowWidget*> rows_;
    std::vector<kit::TextLabel*> notes_;
};

}  // namespace lw::views

namespace lw {

// The home screen's sections around the inspector and the differences column.
class SceneInspectorSection : public Section {
    Q_OBJECT
public:
    SceneInspectorSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    views::SceneInspector* inspector() const { return inspector_; }

private:
    views::SceneInspector* inspector_;
};

class SceneDifferencesSection : public Section {
    Q_OBJECT
public:
    SceneDifferencesSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    views::SceneDifferences* differences() const { return differences_; }

private:
    views::SceneDifferences* differences_;
};

}  // namespace lw
