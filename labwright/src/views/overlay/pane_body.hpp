// What every overlay pane body shares: the base class, which is built once per window and
// updated from the Workbench by apply() on every render of its pane, and the small pieces
// the bodies are drawn with. Clicks go through the page context to the element id's
// listener; a body never changes the Workbench inside apply().
#pragma once

#include <functional>

#include <cstdint>

#include <QPushButton>
#include <QWidget>

#include "core/workbench.hpp"
#include "views/kit/kit.hpp"
#include "views/section.hpp"

namespace lw {

class PaneBody : public QWidget {
    Q_OBJECT
public:
    PaneBody(QWidget* parent, PageContext& context);
    virtual void apply(const Workbench& wb) = 0;

protected:
    // A button that takes no focus and calls the listener of its element id, or, for one that
    // picks a value, `click`. In a row narrower than its buttons it is cut with "…"; a whole one
    // keeps its label's width (its row scrolls sideways instead).
    enum class Fit : std::uint8_t { Cut, Whole };
    QPushButton* button(const QString& id, Fit fit = Fit::Cut);
    QPushButton* button(const QString& name, std::function<void()> click, Fit fit = Fit::Cut);
    PageContext& context_;
};

namespace pane {

inline constexpr int gap_075 = 12;  // 0.75 rem
inline constexpr int gap_05 = 8;    // 0.5 rem
inline constexpr int gap_025 = 4;   // 0.25 rem

// The style of a pane's plain buttons in the current palette.
QString button_style();
// A label of a pane: word-wrapped unless `wrap` is false.
kit::TextLabel* label(QWidget* parent, const char* id, bool wrap = true);

}  // namespace pane

}  // namespace lw
