// The ownership of the window's current job as it holds it: the words of its own steps before
// and around a service report, the service's "owned", or any other word the service reports,
// kept as it came to be shown as it is. The service's word is read once where it enters (a
// job answer); whether the job is owned is decided on the value, never on the text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/enum_rows.hpp"

namespace lw {

enum class Ownership : std::uint8_t {
    Unknown,
    Unreported,
    AwaitingAcknowledgment,
    CheckingService,
    Uncertain,
    Owned,
};

struct OwnershipRow {
    Ownership value;
    std::string_view name;
};

inline constexpr std::array ownership_rows{
    OwnershipRow{Ownership::Unknown, "unknown"},
    OwnershipRow{Ownership::Unreported, "unreported"},
    OwnershipRow{Ownership::AwaitingAcknowledgment, "awaiting service acknowledgment"},
    OwnershipRow{Ownership::CheckingService, "checking service ownership"},
    OwnershipRow{Ownership::Uncertain, "uncertain"},
    OwnershipRow{Ownership::Owned, "owned"},
};
static_assert(rows_in_enum_order<Ownership>(ownership_rows));

class JobOwnership {
public:
    constexpr JobOwnership(Ownership known = Ownership::Unknown) : known_(known) {}

    // The ownership of exactly that word (byte for byte); any other word is kept as reported.
    static JobOwnership parse(std::string_view word) {
        JobOwnership o;
        o.known_ = value_named<Ownership>(ownership_rows, word);
        if (!o.known_) o.reported_ = word;
        return o;
    }

    bool is(Ownership known) const { return known_ == known; }
    // The word as it is shown and was reported.
    std::string_view text() const { return known_ ? row_of(ownership_rows, *known_).name : reported_; }

    bool operator==(const JobOwnership&) const = default;

private:
    std::optional<Ownership> known_;
    std::string reported_;  // the service's word when it is none of ours
};

}  // namespace lw
