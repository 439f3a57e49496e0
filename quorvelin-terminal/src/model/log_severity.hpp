#pragma once
// The launch-log viewer's severity filter: its key, and the word it is asked for by and that
// the answering page carries. The word is written only here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "term/enum_rows.hpp"

namespace qv {

enum class LogSeverity : std::uint8_t { All, Error, Warning };

struct LogSeverityRow {
    LogSeverity value;
    std::string_view name;
    char32_t key;
};

inline constexpr std::array log_severity_rows{
    LogSeverityRow{LogSeverity::All, "all", U'a'},
    LogSeverityRow{LogSeverity::Error, "error", U'e'},
    LogSeverityRow{LogSeverity::Warning, "warning", U'w'},
};

static_assert(term::rows_in_enum_order<LogSeverity>(log_severity_rows), "one row per severity, in the order of the enum");

// "all", "error" or "warning".
constexpr std::string_view log_severity_name(LogSeverity severity) {
    return term::row_of(log_severity_rows, severity).name;
}

// The severity a page or a log line names; none for any other word.
constexpr std::optional<LogSeverity> log_severity_of_word(std::string_view word) {
    return term::value_named<LogSeverity>(log_severity_rows, word);
}

// The severity its key chooses; none for any other key.
constexpr std::optional<LogSeverity> log_severity_of_key(char32_t key) {
    for (const LogSeverityRow& row : log_severity_rows)
        if (row.key == key) return row.value;
    return std::nullopt;
}

}  // namespace qv
