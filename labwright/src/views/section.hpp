// What every page and section widget of a window is given: the window's Workbench to read, its
// Host, and the roads from input to the core. A section is built once per window and updated
// by apply() on every render of its page; it reads the Workbench there and changes it only
// through the listeners below (all in workflow/), from a widget's signal, never inside apply.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/theme.hpp"
#include "views/kit/kit.hpp"
#include "core/workbench.hpp"
#include "views/model/home/home_frame.hpp"
#include "views/model/home/palette_items.hpp"
#include "workflow/actions.hpp"
#include "workflow/host.hpp"

namespace lw {

class PageContext {
public:
    PageContext(Workbench& workbench, Host& host) : workbench(workbench), host(host), state_(workbench) {}

    const Workbench& workbench;  // lives as long as the window
    Host& host;
    // A click on the element `id`: runs its click listener (which changes the Workbench and
    // requests a render).
    void click(std::string_view id) const;
    // The wheel over a side's scene view: zooms it and re-renders.
    void zoom_scene(ArmSide side, float delta_pixels) const;
    // A press, or a drag, on the timeline lanes at window x: re-renders when the cursor moved.
    void scrub_timeline(std::optional<double> span, float pointer_x) const;
    void drag_timeline(std::optional<double> span, float pointer_x, bool primary_held) const;
    // What the user typed into a review input, kept at once (no render).
    void type_into(TextInput ReviewWorkflow::*input, std::string text) const;
    // The pick of a row that picks a run (the sidebar's, the runs sheet's, the palette's, the
    // saved jobs') or an arm (the sidebar's, the palette's), the palette's command choice
    // (workflow/click_listeners.hpp), and the action of a command item, which the palette runs
    // after the current event.
    void choose_run(const RunChoice& run) const;
    void choose_arm(const ArmChoice& arm) const;
    // An artifact reference's button: reads the artifact's metadata.
    void choose_artifact(const std::string& reference) const;
    // A lane tab of the home dock ("home-task-1"): shows that lane's results.
    void show_lane(DockLane lane) const;
    // A demo fixture row of the overlay's history column, by its place in the demo list.
    void choose_demo_row(std::size_t row) const;
    void choose_palette_command() const;
    void run_action(Action action) const;
    // A press outside the open palette, or the palette's own close.
    void close_overlay() const;

private:
    Workbench& state_;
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
    // re-polish every widget inside on a theme toggle); the window's repaint on a toggle shows
    // the new theme.
    using Edge = kit::PanelLook::Edge;
    void set_panel(Slot background, std::optional<Slot> border, int radius, Edge edge = Edge::All);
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
    // The query, where the window reads the palette's own keys, and the step of such a key.
    virtual const QWidget* query_input() const { return nullptr; }
    virtual void run_step(PaletteStep) {}
};

}  // namespace lw
