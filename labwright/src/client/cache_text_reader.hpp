// Reads a cache record straight from the file's JSON text, by the same member, presence and
// message rules as every record reader, with the fault's position appended
// (" at line {} column {}"). Syntax faults carry the JSON reader's own texts. The members the
// record reads nest no deeper than the JSON reader's depth limit; a member of another name is
// skipped whatever its value, when well-formed and nested at most max_skipped_json_depth deep,
// which no record of ours comes near. Skipping walks the text without recursion, so no file
// can exhaust the stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/error.hpp"
#include "records/mapping.hpp"

namespace lw {

// The deepest a value inside a skipped member may lie (the member itself lies at depth 1, in
// the record's object).
inline constexpr int max_skipped_json_depth = 10000;
inline constexpr const char* skipped_depth_text = "JSON depth exceeds 10000";

// A Source over JSON text: one value, optionally surrounded by space, tab, LF and CR.
class CacheTextSource final : public mapping::Source {
public:
    explicit CacheTextSource(std::string_view text) : text_(text) {}

    bool peek(mapping::ValueKind& kind) override;
    bool boolean() override;
    std::uint64_t unsigned_integer() override;
    std::int64_t negative_integer() override;
    double floating() override;
    std::string_view big_integer() override;
    std::string_view string() override;
    void advance() override;
    std::string take_string() override;
    bool take_any(mapping::Json& out) override;
    bool skip() override;
    void begin_array() override;
    bool next_element(bool& more) override;
    // Elements beyond the record's members: "trailing characters" (or "trailing comma").
    bool end_array() override;
    void begin_object() override;
    bool next_member(bool& more, std::string_view& name) override;

    // After the value: only whitespace may follow, else "trailing characters".
    bool finish();

protected:
    std::string decorate(std::string message) override;

private:
    struct Frame {
        bool array;
        bool first;
    };

    void skip_ws();
    // Consumes the ':' of the member whose name was handed out last, if still due.
    bool value_start();
    bool fail_at(const char* message, std::size_t offset);
    bool fail_positioned(std::string message);  // a message that carries its position already
    bool fail_eof(const char* message) { return fail_at(message, text_.size()); }
    void close_container();
    // Steps over a ',' that must be followed by another element or member.
    bool past_comma(char close);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t mark_ = 0;  // where a mapping fault is reported
    int depth_ = 0;
    bool colon_due_ = false;
    bool positioned_ = false;
    bool peeked_ = false;  // scalar_ holds the scalar at pos_, ending at scalar_end_
    mapping::Json scalar_;
    std::size_t scalar_end_ = 0;
    std::string name_;
    std::vector<Frame> frames_;
};

// Reads one whole text as T (a mapped record); a fault is invalid_data with its position.
template <class T>
Result<T> read_cache_text_as(std::string_view text) {
    CacheTextSource source(text);
    T out{};
    if (!mapping::read_value(source, out) || !source.finish()) return invalid_data(source.take_fault());
    return out;
}

}  // namespace lw
