#pragma once
// Small text helpers shared by the inspector's text builders.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/json_util.hpp"

namespace qv {

// Number of characters (UTF-8 scalar values; a stray continuation byte counts as none).
std::size_t char_count(std::string_view text);
// The text followed by spaces up to `width` characters; never cut.
std::string pad_right(std::string_view text, std::size_t width);
// Spaces up to `width` characters followed by the text; never cut.
std::string pad_left(std::string_view text, std::size_t width);
// The declared rate of one topic, C."rates"."expected".<topic>, in three wordings: both
// bounds, "{at_most}{max} Hz", "{at_least}{min} Hz"; empty when neither bound is a number.
struct ExpectedRateWords {
    std::string_view both;  // followed by "{min}–{max} Hz"
    std::string_view at_most;
    std::string_view at_least;
};
std::string expected_rate_text(const json& rates, std::string_view topic, const ExpectedRateWords& words);

std::string join_texts(const std::vector<std::string>& parts, std::string_view separator);
// The selected navigator row, or nullptr when `selected` is past the end.
template <class App>
const auto* selected_row(const App& app) {
    return app.selected < app.rows.size() ? &app.rows[app.selected] : nullptr;
}

// Shortens in the middle: a head, "…" and a tail of at most 24 columns.
std::string fit_to_width(std::string_view text, std::size_t max_width);
// Shortens at the end: the longest head that leaves room for "…", then "…".
std::string truncate_end(std::string_view text, std::size_t max_width);

// A run's "retained_id" string, or its index in decimal.
std::string run_retained_id(const json& run, std::size_t index);

}  // namespace qv
