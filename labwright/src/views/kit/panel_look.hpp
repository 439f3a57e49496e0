// A region's own background and border, painted from the palette slots.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

#include "core/theme.hpp"

namespace lw::kit {

// A region's background and border painted from the palette slots by its own paintEvent.
// A style sheet on a region would re-polish every widget inside it on a theme toggle. It reads
// the slots where it paints, so the window's repaint on a toggle shows the new theme.
class PanelLook {
public:
    enum class Edge : std::uint8_t { All, Top, Bottom };  // where the border line runs
    PanelLook(Slot background, std::optional<Slot> border, int radius, Edge edge = Edge::All);
    void paint(QWidget* widget) const;

private:
    Slot background_;
    std::optional<Slot> border_;
    int radius_;
    Edge edge_;
};

}  // namespace lw::kit
