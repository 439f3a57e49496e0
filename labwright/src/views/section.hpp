// What every page and section widget of a window is given: the window's Workbench and Host,
// and the one road from a click to the core. A section is built once per window and updated
// by apply() on every render of its page; it reads the Workbench there and never changes it.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string_view>

#include "core/theme.hpp"
#include "views/kit/kit.hpp"
#include "core/workbench.hpp"
#include "views/model/home/home_frame.hpp"
#include "workflow/host.hpp"

namespace lw {

struct PageContext {
    Workbench& workbench;  // lives as long as the window
    Host& host;
    // A click on the element `id`: runs its click listener (which changes the Workbench and
    // requests a render). Call it from a widget's signal; never apply inside it.
    void click(std::string_view id) const;
};

// One section of the home screen.
class Section : public QWidget {
    Q_OBJECT
public:
    Section(QWidget* parent, PageContext& context) : QWidget(parent), context_(context) {}
    // Called on every render of the home page while the section is shown; `frame` holds the
    // values shared by all sections (connected, compare active, now, ...).
    virtual void apply(const Workbench& wb, const frame::HomeFrame& frame) {
        (void)wb;
        (void)frame;
    }

protected:
    // The section paints its own panel from the palette slots (a style sheet on it would
    // re-polish every widget inside on a theme toggle). Call repaint_panel() when the theme
    // may have changed.
    using Edge = kit::PanelLook::Edge;
    void set_panel(Slot background, std::optional<Slot> border, int radius, Edge edge = Edge::All);
    void repaint_panel();
    void paintEvent(QPaintEvent* event) override;

    PageContext& context_;

private:
    std::optional<kit::PanelLook> panel_;
};

// The command palette's overlay section: the window asks it to open and to dismiss the
// palette (Host::open_palette and Host::dismiss_palette).
class PaletteSection : public Section {
    Q_OBJECT
public:
    using Section::Section;
    // Makes the palette fresh (empty query) and gives it the keyboard focus once it shows.
    virtual void open_palette() {}
    virtual void dismiss_palette() {}
    // The panel inside the overlay's layer: a press outside it closes the palette.
    virtual QWidget* panel() const { return nullptr; }
};

}  // namespace lw
