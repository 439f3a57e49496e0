// The kinds of an attempt's evidence that the paired arm inspector reads: each has its wire
// word, read once where it enters (an element id, a start-up setting, an answer) and written
// once where it leaves (a request or a text).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/enum_rows.hpp"
#include "records/row_words.hpp"

namespace lw {

enum class ArtifactKind : std::uint8_t { Proof, Verdict, Log };

struct ArtifactKindRow {
    ArtifactKind value;
    std::string_view name;
};

inline constexpr std::array artifact_kind_rows{
    ArtifactKindRow{ArtifactKind::Proof, "proof"},
    ArtifactKindRow{ArtifactKind::Verdict, "verdict"},
    ArtifactKindRow{ArtifactKind::Log, "log"},
};
static_assert(rows_in_enum_order<ArtifactKind>(artifact_kind_rows));

// "proof", "verdict" or "log".
constexpr std::string_view artifact_kind_name(ArtifactKind kind) {
    return row_of(artifact_kind_rows, kind).name;
}

// The same word as the program shows it.
constexpr Words artifact_kind_word(ArtifactKind kind) { return row_word<artifact_kind_rows, &ArtifactKindRow::name>(kind); }

// The kind of exactly that word (byte for byte), none for any other text.
constexpr std::optional<ArtifactKind> parse_artifact_kind(std::string_view word) {
    return value_named<ArtifactKind>(artifact_kind_rows, word);
}

}  // namespace lw
