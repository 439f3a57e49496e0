/*
 * Works as a pull reader over a text view: the caller asks what comes next, then takes, enters or
 * steps over it. pos_ is the reading position, mark_ the place a later mapping fault will name,
 * and frames_ holds one entry per entered container. peek classifies a value without consuming it;
 * a scalar waits in scalar_ until advance, take_string, take_any or skip uses it up, while a
 * container is entered with begin_array or begin_object. next_member leaves the ':' unread, and
 * peek, take_any and skip all consume it first through value_start. finish comes last, once the
 * value has been consumed.
 */
#include "client/cache_text_reader.hpp"

#include <unordered_set>
#include <utility>
#include <vector>

#include "protocol/json_reader.hpp"

namespace lw {

using mapping::Json;
using mapping::ValueKind;

void CacheTextSource::skip_ws() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++pos_;
    }
}

// positioned_ is good for one message: it is cleared here, so the next fault gets a position from
// mark_ again. Without the flag, a text from read_strict_json would end with two positions.
std::string CacheTextSource::decorate(std::string message) {
    if (positioned_) {
        positioned_ = false;
        return message;
    }
    return message + json_position_suffix(text_, mark_);
}

// Callers pass pos_ + 1 to point just past the offending character. The clamp keeps the offset
// inside the text: with 4 characters, an offset of 5 becomes 4.
bool CacheTextSource::fail_at(const char* message, std::size_t offset) {
    mark_ = offset > text_.size() ? text_.size() : offset;
    return fail(message);
}

bool CacheTextSource::fail_positioned(std::string message) {
    positioned_ = true;
    return fail(std::move(message));
}

// Does nothing unless next_member has just handed out a name, so peek can be called again on the
// same value. The flag is cleared before the checks, and a ':' is therefore looked for once per
// member.
bool CacheTextSource::value_start() {
    if (!colon_due_) return true;
    colon_due_ = false;
    skip_ws();
    if (pos_ == text_.size()) return fail_eof("EOF while parsing an object");
    if (text_[pos_] != ':') return fail_at("expected `:`", pos_ + 1);
    ++pos_;
    return true;
}

// Repeatable: only the ':' and whitespace are consumed, and a scalar already parsed is served from
// scalar_. The depth test applies to a container about to be entered, with depth_ counting those
// already open.
bool CacheTextSource::peek(ValueKind& kind) {
    if (!value_start()) return false;
    skip_ws();
    if (pos_ < text_.size() && (text_[pos_] == '[' || text_[pos_] == '{')) {
        // Containers are not read ahead: their contents are read by the record rules, or
        // described as "sequence" / "map" without being looked at.
        if (depth_ > max_json_depth) return fail_at("JSON depth exceeds 24", pos_);
        kind = text_[pos_] == '[' ? ValueKind::array : ValueKind::object;
        // A container of the wrong kind for the record is reported just after its opening bracket,
        // a scalar just after its last character.
        mark_ = pos_ + 1;
        return true;
    }
    if (!peeked_) {
        // The parse runs on a copy of the position, so pos_ stays at the start of the scalar until
        // advance moves it to scalar_end_.
        std::size_t end = pos_;
        auto value = read_strict_json(text_, end, depth_);
        if (!value) return fail_positioned(std::move(value).error().text);
        scalar_ = std::move(value).value();
        scalar_end_ = end;
        peeked_ = true;
    }
    mark_ = scalar_end_;
    switch (scalar_.type()) {
        case Json::value_t::null: kind = ValueKind::null; break;
        case Json::value_t::boolean: kind = ValueKind::boolean; break;
        case Json::value_t::number_unsigned: kind = ValueKind::unsigned_integer; break;
        case Json::value_t::number_integer: kind = ValueKind::negative_integer; break;
        case Json::value_t::number_float: kind = ValueKind::floating; break;
        case Json::value_t::binary: kind = ValueKind::big_integer; break;  // the only binary the reader makes
        default: kind = ValueKind::string; break;
    }
    return true;
}

// This and the next five accessors read scalar_ without checking its type, so peek must have
// reported the matching kind first.
bool CacheTextSource::boolean() { return scalar_.get<bool>(); }
std::uint64_t CacheTextSource::unsigned_integer() { return scalar_.get<std::uint64_t>(); }
std::int64_t CacheTextSource::negative_integer() { return scalar_.get<std::int64_t>(); }
double CacheTextSource::floating() { return scalar_.get<double>(); }
std::string_view CacheTextSource::big_integer() { return json_big_integer(scalar_).value_or(std::string_view()); }
// The view points into scalar_ and is good only until that scalar is taken or replaced by the next
// one; take_string moves the text out instead.
std::string_view CacheTextSource::string() { return scalar_.get_ref<const Json::string_t&>(); }

void CacheTextSource::advance() {
    if (!peeked_) return;
    pos_ = scalar_end_;
    peeked_ = false;
}

// Clearing peeked_ through advance matters here: scalar_ has been moved from and must not be
// served again.
std::string CacheTextSource::take_string() {
    std::string s = std::move(scalar_.get_ref<Json::string_t&>());
    advance();
    return s;
}

// peeked_ is set for scalars only, so a container that was peeked at is still unread at pos_ and
// goes through the full parse below, at the current depth.
bool CacheTextSource::take_any(Json& out) {
    if (!value_start()) return false;
    if (peeked_) {
        out = std::move(scalar_);
        advance();
        return true;
    }
    auto value = read_strict_json(text_, pos_, depth_);
    if (!value) return fail_positioned(std::move(value).error().text);
    out = std::move(value).value();
    mark_ = pos_;
    return true;
}

bool CacheTextSource::skip() {
    // The value of a member of another name: well-formed by the JSON reader's rules (its
    // scalars are read by it), nested up to max_skipped_json_depth. The containers are walked
    // with a stack of our own, so however deep the text nests, the call stack does not.
    if (!value_start()) return false;
    if (peeked_) {
        advance();
        mark_ = pos_;
        return true;
    }
    struct Open {
        bool array;
        std::unordered_set<std::string> names;  // an object's names so far: none may repeat
    };
    std::vector<Open> open;
    // Depth the next value would have. In a record's object depth_ is 1, so for a member's value
    // [[7]] the outer list lies at 1, the inner at 2 and the 7 at 3.
    const auto depth_of_next = [&] { return depth_ + static_cast<int>(open.size()); };

    // Reads an object's member name and its ':', leaving pos_ at the value.
    const auto member_name = [&](Open& object) -> bool {
        // Indexing is in range because both callers have skipped whitespace and ruled out the end
        // of the text.
        if (text_[pos_] != '"') return fail_at("key must be a string", pos_ + 1);
        auto name = read_strict_json(text_, pos_, 0);
        if (!name) return fail_positioned(std::move(name).error().text);
        skip_ws();
        // The repeated name is tested before the ':' is looked for, the same order of faults that
        // next_member arranges.
        if (!object.names.insert(std::move(name->get_ref<Json::string_t&>())).second)
            return fail_at("duplicate JSON key", pos_);
        if (pos_ == text_.size()) return fail_eof("EOF while parsing an object");
        if (text_[pos_] != ':') return fail_at("expected `:`", pos_ + 1);
        ++pos_;
        return true;
    };

    // Each turn reads a scalar or an empty container, or opens a container and starts again on its
    // first child. For {"a":[1,2]} the object and list are pushed, 1 ends and the comma leads to
    // 2, then ']' and '}' pop both and the skip is done.
    for (;;) {
        // One value starts here.
        skip_ws();
        if (depth_of_next() > max_skipped_json_depth) return fail_at(skipped_depth_text, pos_);
        if (pos_ < text_.size() && (text_[pos_] == '[' || text_[pos_] == '{')) {
            const bool array = text_[pos_] == '[';
            ++pos_;
            skip_ws();
            if (pos_ == text_.size()) return fail_eof(array ? "EOF while parsing a list" : "EOF while parsing an object");
            if (text_[pos_] == (array ? ']' : '}')) {
                ++pos_;  // empty: the value ends here
            } else {
                // Only containers with content are pushed, so whatever is on the stack already has
                // a first element or member under way.
                open.push_back(Open{array, {}});
                if (!array && !member_name(open.back())) return false;
                continue;
            }
        } else {
            auto scalar = read_strict_json(text_, pos_, 0);
            if (!scalar) return fail_positioned(std::move(scalar).error().text);
        }
        // A value has ended: close what it ends, or step to the next element or member.
        for (;;) {
            if (open.empty()) {
                mark_ = pos_;
                return true;
            }
            Open& inner = open.back();
            const char close = inner.array ? ']' : '}';
            skip_ws();
            if (pos_ == text_.size()) return fail_eof(inner.array ? "EOF while parsing a list" : "EOF while parsing an object");
            if (text_[pos_] == close) {
                ++pos_;
                open.pop_back();
                // Closing a container ends a value in its parent, so the loop goes round again and
                // fetches inner afresh; the old reference died with pop_back.
                continue;
            }
            if (text_[pos_] != ',') return fail_at(inner.array ? "expected `,` or `]`" : "expected `,` or `}`", pos_ + 1);
            if (!past_comma(close)) return false;
            if (!inner.array && !member_name(inner)) return false;
            break;
        }
    }
}

// Relies on peek having just reported an array, which leaves pos_ exactly on the bracket;
// begin_object relies on the same for '{'.
void CacheTextSource::begin_array() {
    ++pos_;  // [
    ++depth_;
    frames_.push_back(Frame{true, true});
}

void CacheTextSource::begin_object() {
    ++pos_;  // {
    ++depth_;
    frames_.push_back(Frame{false, true});
}

// The popped frame invalidates a Frame reference held by the caller, which is why the callers
// return straight afterwards without touching f.
void CacheTextSource::close_container() {
    ++pos_;
    mark_ = pos_;
    --depth_;
    frames_.pop_back();
}

bool CacheTextSource::past_comma(char close) {
    ++pos_;  // ,
    skip_ws();
    if (pos_ == text_.size()) return fail_eof("EOF while parsing a value");
    if (text_[pos_] == close) return fail_at("trailing comma", pos_ + 1);
    return true;
}

// Leaves pos_ at the start of an element when more is true, and the caller must consume that
// element before asking again. first is what lets the opening element come without a comma.
bool CacheTextSource::next_element(bool& more) {
    Frame& f = frames_.back();
    skip_ws();
    if (pos_ == text_.size()) return fail_eof("EOF while parsing a list");
    if (f.first) {
        f.first = false;
        if (text_[pos_] == ']') {
            close_container();
            more = false;
            return true;
        }
        more = true;
        return true;
    }
    const char c = text_[pos_];
    if (c == ']') {
        close_container();
        more = false;
        return true;
    }
    if (c != ',') return fail_at("expected `,` or `]`", pos_ + 1);
    if (!past_comma(']')) return false;
    more = true;
    return true;
}

// For a caller that wants no more elements. With [1,2,3] and two elements read, the comma is
// passed and the fault points just after the 3; if nothing was read yet, no comma is expected
// before the surplus element.
bool CacheTextSource::end_array() {
    Frame& f = frames_.back();
    skip_ws();
    if (pos_ == text_.size()) return fail_eof("EOF while parsing a list");
    const char c = text_[pos_];
    if (c == ']') {
        close_container();
        return true;
    }
    if (!f.first) {
        if (c != ',') return fail_at("expected `,` or `]`", pos_ + 1);
        if (!past_comma(']')) return false;
    }
    return fail_at("trailing characters", pos_ + 1);
}

// name is a view of name_, which the next call overwrites, also one made for a nested object, so
// the caller must be done with it before reading on. Repeated names are not detected here.
bool CacheTextSource::next_member(bool& more, std::string_view& name) {
    Frame& f = frames_.back();
    skip_ws();
    if (pos_ == text_.size()) return fail_eof("EOF while parsing an object");
    const char c = text_[pos_];
    if (c == '}') {
        close_container();
        more = false;
        return true;
    }
    if (!f.first) {
        if (c != ',') return fail_at("expected `,` or `}`", pos_ + 1);
        if (!past_comma('}')) return false;
    }
    f.first = false;
    if (text_[pos_] != '"') return fail_at("key must be a string", pos_ + 1);
    auto key = read_strict_json(text_, pos_, depth_);
    if (!key) return fail_positioned(std::move(key).error().text);
    name_ = std::move(key->get_ref<Json::string_t&>());
    name = name_;
    mark_ = pos_;
    // The ':' is read with the value, so a repeated name is reported before a missing colon.
    colon_due_ = true;
    more = true;
    return true;
}

// A scalar that was peeked at but not advanced past still lies ahead of pos_ and would be reported
// as trailing characters.
bool CacheTextSource::finish() {
    skip_ws();
    if (pos_ < text_.size()) return fail_at("trailing characters", pos_ + 1);
    return true;
}

}  // namespace lw
