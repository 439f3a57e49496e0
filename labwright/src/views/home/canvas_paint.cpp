/*
 * Turns a plan of rectangles, lines, circles and labels into QPainter calls. The two entry points
 * for the scene and the timeline compute a fresh plan from their inputs and bounds, then hand it
 * to paint_plan, which resolves palette slots to colours and passes lines, circles and labels to
 * the primitives. Those primitives set the painter's pen, brush or font and leave them changed;
 * paint_plan brackets the whole run with save and restore, so a direct caller has to do the same
 * if its own state matters.
 */
#include "views/home/canvas_paint.hpp"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include "scene/timeline_geometry.hpp"
#include "core/visible_text.hpp"
#include "views/kit/look.hpp"

namespace lw::views {
namespace {

QPointF qpoint(ScreenPoint p) { return {p.x, p.y}; }

// A dash of 4 px on and 3 px off at width 2 becomes the pattern {2, 1.5}. A width of zero stays
// solid, since the division has no meaning there. Flat caps keep the dashes at their stated
// length; square or round ones would grow into the gaps.
QPen stroke_pen(const QColor& colour, qreal width, bool dashed, qreal on, qreal off) {
    QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures dash patterns in pen widths.
    if (dashed && width > 0) pen.setDashPattern({on / width, off / width});
    return pen;
}

}  // namespace

QColor slot_colour(const Palette& palette, SlotColour colour) {
    const Rgb rgb = palette[colour.slot];
    // The slot packs red, green and blue from the high byte down: 0x3366cc gives 51, 102, 204.
    QColor c((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    c.setAlphaF(colour.alpha);
    return c;
}

PixelRect pixel_rect(const QRectF& r) {
    return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
            static_cast<float>(r.height())};
}

void paint_polyline(QPainter& painter, const QColor& colour, bool dashed, QPointF from, QPointF to, qreal width,
                    qreal dash) {
    painter.setPen(stroke_pen(colour, width, dashed, dash, dash));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(from, to);
}

void paint_circle(QPainter& painter, QPointF centre, qreal radius, std::optional<QColor> fill,
                  std::optional<QColor> stroke, bool dashed) {
    const auto points = circle_polygon({static_cast<float>(centre.x()), static_cast<float>(centre.y())},
                                       static_cast<float>(radius));
    QPolygonF polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (ScreenPoint p : points) polygon << qpoint(p);
    // Fill and stroke are separate passes, the stroke last, so that the inner half of its width
    // lies over the fill. NoPen keeps a pen left by an earlier item from outlining the fill.
    if (fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*fill);
        painter.drawPolygon(polygon);
    }
    if (stroke) {
        painter.setPen(stroke_pen(*stroke, circle_stroke_width, dashed, circle_dash_on, circle_dash_off));
        painter.setBrush(Qt::NoBrush);
        // drawPolygon joins the last point to the first, so the outline closes without a repeated
        // point.
        painter.drawPolygon(polygon);
    }
}

void paint_canvas_label(QPainter& painter, const QFont& base, const Shown& label, const QColor& colour, QPointF at,
                        qreal size) {
    // What a widget draws of a shown text: the check the kit's labels make too.
    const QString text = kit::checked_qstr(label);
    QFont font(base);
    // Qt accepts only pixel sizes above zero; a size of 0.4 rounds to 0 and is raised to 1.
    font.setPixelSize(std::max(1, qRound(size)));
    painter.setFont(font);
    painter.setPen(colour);
    // The line is as wide as the whole text, so it starts at `at` whatever its direction; the
    // canvas's clip cuts what runs past the panel's edge.
    const QRectF line(at.x(), at.y(), QFontMetricsF(font).horizontalAdvance(text), 1.4 * size);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void paint_plan(QPainter& painter, const QFont& base, const Palette& palette, const CanvasPlan& plan) {
    if (plan.items.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(QRectF(plan.clip.x, plan.clip.y, plan.clip.width, plan.clip.height), Qt::IntersectClip);
    // Plan order is stacking order: a later item covers an earlier one where they overlap.
    for (const PlanItem& item : plan.items) {
        if (const auto* r = std::get_if<PlanRect>(&item)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(slot_colour(palette, r->colour));
            const QRectF rect(r->rect.x, r->rect.y, r->rect.width, r->rect.height);
            if (r->radius > 0.0f) {
                painter.drawRoundedRect(rect, r->radius, r->radius);
            } else {
                painter.drawRect(rect);
            }
        } else if (const auto* l = std::get_if<PlanLine>(&item)) {
            // The dash length doubles as the switch: zero means a solid line.
            paint_polyline(painter, slot_colour(palette, l->colour), l->dash > 0.0f, qpoint(l->from), qpoint(l->to),
                           l->width, l->dash);
        } else if (const auto* c = std::get_if<PlanCircle>(&item)) {
            // A colour missing from the plan stays empty here, and paint_circle then skips that
            // pass.
            std::optional<QColor> fill, stroke;
            if (c->fill) fill = slot_colour(palette, *c->fill);
            if (c->stroke) stroke = slot_colour(palette, *c->stroke);
            paint_circle(painter, qpoint(c->centre), c->radius, fill, stroke, c->dashed);
        } else if (const auto* t = std::get_if<PlanLabel>(&item)) {
            paint_canvas_label(painter, base, t->text, slot_colour(palette, t->colour), qpoint(t->at), t->size);
        }
    }
    painter.restore();
}

void paint_scene_view(QPainter& painter, const QFont& base, const Palette& palette, bool light,
                      const std::optional<SceneFrame>& frame, float zoom, bool show_rays, const QRectF& bounds) {
    paint_plan(painter, base, palette, scene_canvas_plan(frame, zoom, show_rays, light, pixel_rect(bounds)));
}

void paint_timeline_lanes(QPainter& painter, const QFont& base, const Palette& palette,
                          const std::vector<SceneLane>& lanes, double span_s, double cursor_s, const QRectF& bounds) {
    paint_plan(painter, base, palette, timeline_canvas_plan(lanes, span_s, cursor_s, pixel_rect(bounds)));
}

}  // namespace lw::views
