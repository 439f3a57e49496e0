/*
 * Maps status words to the screen's fixed colours and turns 24-bit colours into xterm palette
 * indexes. The buffer fallback rewrites cells in place through rgb_to_ansi256 and leaves unset or
 * already indexed colours alone. Nothing is kept between calls except constant tables, so the
 * functions can be called in any order.
 */
#include "views/colours.hpp"

#include <array>
#include <cstdlib>
#include <string>

#include "model/sanitize.hpp"

namespace qv {

using namespace ScreenColours;

std::optional<Color> status_colour(std::string_view word) {
    constexpr std::string_view ws = " \t\n\r\v\f";
    auto b = word.find_first_not_of(ws);
    if (b == std::string_view::npos) return std::nullopt;
    word = word.substr(b, word.find_last_not_of(ws) - b + 1);
    while (!word.empty() && word.front() == '[') word.remove_prefix(1);
    while (!word.empty() && word.back() == ']') word.remove_suffix(1);
    // The table's longest word has 13 characters, so the limit drops long text before it is copied
    // and lower-cased. Blanks inside the brackets are not trimmed: "[ ok ]" becomes " ok " and
    // matches nothing.
    if (word.empty() || word.size() > 16) return std::nullopt;
    const std::string w = ascii_lowercase(word);
    struct Entry {
        std::string_view word;
        Color colour;
    };
    static constexpr auto table = std::to_array<Entry>({
        {"ok", GoodColour}, {"pass", GoodColour}, {"passed", GoodColour}, {"ready", GoodColour},
        {"added", GoodColour}, {"success", GoodColour}, {"finished", GoodColour}, {"succeeded", GoodColour},
        {"fail", BadColour}, {"failed", BadColour}, {"died", BadColour}, {"error", BadColour},
        {"abort", BadColour}, {"aborted", BadColour}, {"removed", BadColour}, {"timed_out", BadColour},
        {"blocked", WarnColour}, {"warning", WarnColour}, {"changed", WarnColour}, {"ambiguous", WarnColour},
        {"unmeasured", WarnColour}, {"unavailable", WarnColour},
        {"running", InfoColour}, {"measured", InfoColour}, {"observed", InfoColour},
        {"skip", NeutralColour}, {"skipped", NeutralColour}, {"canceled", NeutralColour},
        {"cancelled", NeutralColour}, {"not-requested", NeutralColour}, {"not_requested", NeutralColour},
    });
    for (const auto& e : table)
        if (e.word == w) return e.colour;
    return std::nullopt;
}

std::uint8_t rgb_to_ansi256(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    // The strict comparison keeps the lower level on a tie: 115 is 20 away from both 95 and 135
    // and gives index 1.
    auto nearest = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(levels[i] - v) < std::abs(levels[best] - v)) best = i;
        return best;
    };
    const int ri = nearest(r), gi = nearest(g), bi = nearest(b);
    const int avg = (int{r} + g + b) / 3;
    // The grey ramp has 24 steps, 8 to 238. An average of 255 gives 25 and is held at 23, or the
    // index would pass 255.
    int k = (avg < 3 ? 0 : avg - 3) / 10;
    if (k > 23) k = 23;
    const int grey = 8 + 10 * k;
    auto sq = [](int d) { return d * d; };
    const int grey_d = sq(grey - r) + sq(grey - g) + sq(grey - b);
    const int cube_d = sq(levels[ri] - r) + sq(levels[gi] - g) + sq(levels[bi] - b);
    // A tie goes to the cube. (10, 10, 11) is 17 from grey 8 and 321 from cube black, giving 232;
    // (242, 85, 90) is nearer to cube levels 5, 1, 1, giving 203.
    if (grey_d < cube_d) return static_cast<std::uint8_t>(232 + k);
    return static_cast<std::uint8_t>(16 + 36 * ri + 6 * gi + bi);
}

void apply_256_colour_fallback(term::Buffer& buf) {
    // Neighbouring cells mostly share colours: remember the last conversion, one for the
    // foregrounds and one for the backgrounds (they alternate from cell to cell).
    struct Last {
        // The first RGB colour has to compare unequal to this start value, or it would take index
        // 0 unconverted.
        Color in = Color::indexed(0);
        Color out = Color::indexed(0);
    };
    auto convert = [](std::optional<Color>& c, Last& last) {
        if (!c || !c->is_rgb()) return;
        if (*c != last.in) {
            last.in = *c;
            last.out = Color::indexed(rgb_to_ansi256(c->r, c->g, c->b));
        }
        c = last.out;
    };
    Last fg, bg;
    for (auto& cell : buf.cells()) {
        convert(cell.style.fg, fg);
        convert(cell.style.bg, bg);
    }
}

bool colorterm_is_truecolor(const char* value) {
    if (!value) return false;
    std::string v = ascii_lowercase(value);
    return v == "truecolor" || v == "24bit";
}

}  // namespace qv
