/*
 * Does the rectangle arithmetic for layouts in 16-bit cell coordinates: overlap, shrinking by a
 * margin, and division along one axis. split first settles a size for each constraint, then places
 * the rectangles end to end in the same order.
 */
#include "term/geometry.hpp"

#include <algorithm>

namespace qv::term {

Rect Rect::intersection(const Rect& other) const {
    std::uint16_t x1 = std::max(x, other.x);
    std::uint16_t y1 = std::max(y, other.y);
    std::uint16_t x2 = std::min(right(), other.right());
    std::uint16_t y2 = std::min(bottom(), other.bottom());
    // Tested before subtracting, as the unsigned sizes would wrap. Rectangles that merely touch
    // also count as empty.
    if (x2 <= x1 || y2 <= y1) return Rect{x1, y1, 0, 0};
    return Rect{x1, y1, static_cast<std::uint16_t>(x2 - x1), static_cast<std::uint16_t>(y2 - y1)};
}

Rect Rect::inner(std::uint16_t margin) const {
    // Computed in 32 bits, since a margin of 40000 doubled would wrap to 14464 in 16.
    std::uint32_t twice = std::uint32_t{margin} * 2;
    if (width < twice || height < twice) return Rect{x, y, 0, 0};
    return Rect{static_cast<std::uint16_t>(x + margin), static_cast<std::uint16_t>(y + margin),
                static_cast<std::uint16_t>(width - twice), static_cast<std::uint16_t>(height - twice)};
}

std::vector<Rect> split(const Rect& area, Direction direction, const std::vector<Constraint>& constraints) {
    const std::uint32_t total = direction == Direction::Vertical ? area.height : area.width;
    std::vector<std::uint32_t> sizes(constraints.size(), 0);
    std::uint32_t wanted = 0;
    for (const auto& c : constraints) wanted += c.value;
    if (wanted <= total) {
        bool extra_given = false;
        for (std::size_t i = 0; i < constraints.size(); ++i) {
            sizes[i] = constraints[i].value;
            // The first Min takes all the spare room: in 10 cells, Length 3 and Min 2 become 3 and
            // 7. Without a Min the spare cells stay uncovered at the end.
            if (!extra_given && constraints[i].kind == Constraint::Kind::Min) {
                sizes[i] += total - wanted;
                extra_given = true;
            }
        }
    } else {
        // When room is short, each Min is served in order before any Length: in 10 cells, Length 4
        // and Min 8 become 2 and 8. Later entries may get 0.
        std::uint32_t left = total;
        for (std::size_t i = 0; i < constraints.size(); ++i) {
            if (constraints[i].kind != Constraint::Kind::Min) continue;
            sizes[i] = std::min<std::uint32_t>(constraints[i].value, left);
            left -= sizes[i];
        }
        for (std::size_t i = 0; i < constraints.size(); ++i) {
            if (constraints[i].kind != Constraint::Kind::Length) continue;
            sizes[i] = std::min<std::uint32_t>(constraints[i].value, left);
            left -= sizes[i];
        }
    }
    std::vector<Rect> out;
    out.reserve(constraints.size());
    std::uint32_t pos = direction == Direction::Vertical ? area.y : area.x;
    // The sizes never add up to more than the total, so the rectangles stay within the area. Even
    // a size of 0 yields a rectangle, so results match constraints by index.
    for (std::uint32_t size : sizes) {
        auto p = static_cast<std::uint16_t>(pos);
        auto s = static_cast<std::uint16_t>(size);
        out.push_back(direction == Direction::Vertical ? Rect{area.x, p, area.width, s}
                                                       : Rect{p, area.y, s, area.height});
        pos += size;
    }
    return out;
}

}  // namespace qv::term
