// The paint steps of the scene canvas and the timeline lanes canvas, and the drawing
// primitives they share. They paint from copied inputs only (a frame, lanes, numbers and the
// palette), never from the Workbench; where things go is decided by the plain geometry in
// scene/scene_geometry.hpp and scene/timeline_geometry.hpp.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <concepts>
#include <optional>
#include <vector>

#include "core/theme.hpp"
#include "protocol/display_text.hpp"
#include "scene/scene_geometry.hpp"
#include "scene/scene_texts.hpp"

namespace lw::views {

// A palette slot with its alpha replaced.
QColor slot_colour(const Palette& palette, SlotColour colour);

// A straight stroke at `width` with flat caps; dashed: dashes and gaps of `dash` pixels.
void paint_polyline(QPainter& painter, const QColor& colour, bool dashed, QPointF from, QPointF to, qreal width,
                    qreal dash);

// The 32-gon of a circle, filled first when a fill is given, then stroked at width 2 when a
// stroke is given (dashed 4 px on, 3 px off).
void paint_circle(QPainter& painter, QPointF centre, qreal radius, std::optional<QColor> fill,
                  std::optional<QColor> stroke, bool dashed);

// One line of text in `base` at `size` pixels, top-left at `at`, in a line 1.4 × size high; the
// painter's clip (a plan's: the canvas bounds) cuts it where it runs past the panel's edge.
void paint_canvas_label(QPainter& painter, const QFont& base, const Shown& label, const QColor& colour, QPointF at,
                        qreal size);
// A plain string or a QString painted on the canvas does not build (refuse_raw_text).
template <class T>
    requires(!std::convertible_to<const T&, Shown>)
void paint_canvas_label(QPainter&, const QFont&, const T&, const QColor&, QPointF, qreal) {
    refuse_raw_text<T>();
}

// Every item of a plan, in order, inside the plan's clip (intersected with the current one).
void paint_plan(QPainter& painter, const QFont& base, const Palette& palette, const CanvasPlan& plan);

// The scene picture of one side in `bounds`. `light` picks the rays' alpha.
void paint_scene_view(QPainter& painter, const QFont& base, const Palette& palette, bool light,
                      const std::optional<SceneFrame>& frame, float zoom, bool show_rays, const QRectF& bounds);

// The lanes, ticks and cursor in `bounds`.
void paint_timeline_lanes(QPainter& painter, const QFont& base, const Palette& palette,
                          const std::vector<SceneLane>& lanes, double span_s, double cursor_s, const QRectF& bounds);

PixelRect pixel_rect(const QRectF& r);

}  // namespace lw::views
