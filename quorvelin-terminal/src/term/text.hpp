/*
 * Holds text as lines made of styled spans, where a line adds a style of its own beneath its spans
 * and an alignment.
 */
#pragma once
// Styled text: spans of one style, lines of spans.
#include <string>
#include <utility>
#include <vector>

#include "term/style.hpp"

namespace qv::term {

struct Span {
    std::string text;
    Style style;

    Span() = default;
    Span(std::string t, Style s = {}) : text(std::move(t)), style(s) {}
    friend bool operator==(const Span&, const Span&) = default;
};

enum class Alignment : std::uint8_t { Left, Right };

struct Line {
    std::vector<Span> spans;
    Style style;  // laid under every span
    Alignment alignment = Alignment::Left;

    Line() = default;
    Line(std::vector<Span> s, Style st = {}) : spans(std::move(s)), style(st) {}
    // The style goes to the single span and the line's own style stays unset, unlike the
    // constructor above.
    explicit Line(std::string text, Style st = {}) { spans.emplace_back(std::move(text), st); }

    // Returns the line itself, so that calls can be chained to build it from left to right.
    Line& push(std::string text, Style s = {}) {
        spans.emplace_back(std::move(text), s);
        return *this;
    }
    std::size_t width() const;
    std::string plain() const;  // the spans' texts joined
    friend bool operator==(const Line&, const Line&) = default;
};

using Text = std::vector<Line>;

}  // namespace qv::term
