/*
 * Fills records from one JSON value through a cursor and reports the first misfit as a message.
 * read_record picks the object or array form, and each member's reader then pulls its value from
 * the same source, nested records included. JsonSource is the cursor over a parsed tree: a current
 * node plus a stack of open containers. Readers peek before using a typed accessor, and a false
 * return means the fault is already recorded, so callers just pass it on.
 */
#include "records/mapping.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace lw::mapping {
namespace {

// The 64-bit float nearest to an integer's JSON text (the reader has checked its range).
double nearest_double(std::string_view text) {
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// JsonSource

bool JsonSource::peek(ValueKind& kind) {
    // The kind chosen here decides which accessor may follow, because get_ref throws when the
    // stored type differs from the one asked for.
    switch (cur_->type()) {
        case Json::value_t::null: kind = ValueKind::null; break;
        case Json::value_t::boolean: kind = ValueKind::boolean; break;
        case Json::value_t::number_unsigned: kind = ValueKind::unsigned_integer; break;
        case Json::value_t::number_integer:
            // A hand-built value may hold a non-negative signed integer; it is the same number.
            kind = cur_->get_ref<const Json::number_integer_t&>() < 0 ? ValueKind::negative_integer : ValueKind::unsigned_integer;
            break;
        case Json::value_t::number_float: kind = ValueKind::floating; break;
        case Json::value_t::string: kind = ValueKind::string; break;
        case Json::value_t::array: kind = ValueKind::array; break;
        case Json::value_t::object: kind = ValueKind::object; break;
        case Json::value_t::binary:
            // Integers beyond 64 bits are carried in a binary value that json_big_integer
            // recognises; any other binary is reported as an object.
            if (json_big_integer(*cur_)) {
                kind = ValueKind::big_integer;
                break;
            }
            kind = ValueKind::object;
            break;
        default: kind = ValueKind::object; break;  // discarded: never produced by a reader
    }
    return true;
}

bool JsonSource::boolean() { return cur_->get_ref<const Json::boolean_t&>(); }

// Covers both storages that peek() reports as unsigned. A Json built from the int 5 holds a signed
// integer, so asking it for the unsigned type would throw.
std::uint64_t JsonSource::unsigned_integer() {
    if (cur_->is_number_unsigned()) return cur_->get_ref<const Json::number_unsigned_t&>();
    return static_cast<std::uint64_t>(cur_->get_ref<const Json::number_integer_t&>());
}

std::int64_t JsonSource::negative_integer() { return cur_->get_ref<const Json::number_integer_t&>(); }

double JsonSource::floating() { return cur_->get_ref<const Json::number_float_t&>(); }

std::string_view JsonSource::big_integer() { return json_big_integer(*cur_).value_or(std::string_view()); }

std::string_view JsonSource::string() { return cur_->get_ref<const Json::string_t&>(); }

// Moves the text out of the tree, so the value can be taken only once. The cursor stays put; the
// enclosing frame's iterator is what leads to the next value.
std::string JsonSource::take_string() { return std::move(cur_->get_ref<Json::string_t&>()); }

// Leaves null in the tree where the value stood. The enclosing container keeps its size, so open
// iterators and later length messages still hold.
bool JsonSource::take_any(Json& out) {
    out = std::move(*cur_);
    return true;
}

// The frame remembers the container and its position, because cur_ moves on to the elements and to
// whatever is nested in them.
void JsonSource::begin_array() { stack_.push_back(Frame{cur_, cur_->begin()}); }

bool JsonSource::next_element(bool& more) {
    Frame& f = stack_.back();
    if (f.it == f.node->end()) {
        stack_.pop_back();
        more = false;
        return true;
    }
    // The iterator steps past the element before it is read, so the next call continues correctly
    // however deep the reader went into this one.
    cur_ = &*f.it;
    ++f.it;
    more = true;
    return true;
}

bool JsonSource::end_array() {
    Frame& f = stack_.back();
    // Gives the array's full length, not the number left over: a point read from [1, 2, 3] fails
    // with length 3.
    if (f.it != f.node->end()) return fail(invalid_length(f.node->size(), expected_fewer_elements));
    stack_.pop_back();
    return true;
}

void JsonSource::begin_object() { stack_.push_back(Frame{cur_, cur_->begin()}); }

bool JsonSource::next_member(bool& more, std::string_view& name) {
    Frame& f = stack_.back();
    if (f.it == f.node->end()) {
        stack_.pop_back();
        more = false;
        return true;
    }
    // A view of the key stored in the object itself, so no copy is made.
    name = f.it.key();
    cur_ = &f.it.value();
    ++f.it;
    more = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Value texts and member readers

std::string found_at(Source& source, ValueKind kind) {
    // The accessors do not consume, so the cursor still stands on the offending value. `kind` has
    // to be what peek() just gave, or the accessor would not match the stored type.
    switch (kind) {
        case ValueKind::null: return std::string(found_null);
        case ValueKind::boolean: return found_boolean(source.boolean());
        case ValueKind::unsigned_integer: return found_integer(source.unsigned_integer());
        case ValueKind::negative_integer: return found_integer(source.negative_integer());
        case ValueKind::floating: return found_float(source.floating());
        case ValueKind::big_integer: return found_integer_text(source.big_integer());
        case ValueKind::string: return found_string(source.string());
        case ValueKind::array: return std::string(found_sequence);
        case ValueKind::object: return std::string(found_map);
    }
    return std::string(found_map);
}

bool read_text(Source& source, std::string& out) {
    ValueKind kind;
    if (!source.peek(kind)) return false;
    if (kind != ValueKind::string) return source.fail(invalid_type(found_at(source, kind), expected_string));
    // Consumes the string as well, which is why no advance() follows as it does for the other
    // scalars.
    out = source.take_string();
    return true;
}

bool read_boolean(Source& source, bool& out) {
    ValueKind kind;
    if (!source.peek(kind)) return false;
    if (kind != ValueKind::boolean) return source.fail(invalid_type(found_at(source, kind), expected_boolean));
    out = source.boolean();
    source.advance();
    return true;
}

// Separates a wrong range from a wrong type. With a max of 255, 255 is read, while 256 and -1 are
// invalid values and 2.0 is an invalid type even though it is whole. `out` is written only on
// success.
bool read_unsigned(Source& source, std::uint64_t max, std::string_view expected, std::uint64_t& out) {
    ValueKind kind;
    if (!source.peek(kind)) return false;
    switch (kind) {
        case ValueKind::unsigned_integer: {
            std::uint64_t v = source.unsigned_integer();
            if (v > max) return source.fail(invalid_value(found_integer(v), expected));
            out = v;
            source.advance();
            return true;
        }
        case ValueKind::negative_integer:
            return source.fail(invalid_value(found_integer(source.negative_integer()), expected));
        case ValueKind::big_integer:
            // An integer, beyond the range `expected` names: said as the integer it is.
            return source.fail(invalid_value(found_integer_text(source.big_integer()), expected));
        default:
            return source.fail(invalid_type(found_at(source, kind), expected));
    }
}

// Accepts every kind of number. Integers above 2^53 may be rounded: 9007199254740993 becomes
// 9007199254740992.
bool read_f64(Source& source, double& out) {
    ValueKind kind;
    if (!source.peek(kind)) return false;
    switch (kind) {
        case ValueKind::unsigned_integer: out = static_cast<double>(source.unsigned_integer()); break;
        case ValueKind::negative_integer: out = static_cast<double>(source.negative_integer()); break;
        case ValueKind::floating: out = source.floating(); break;
        case ValueKind::big_integer: out = nearest_double(source.big_integer()); break;
        default: return source.fail(invalid_type(found_at(source, kind), expected_f64));
    }
    source.advance();
    return true;
}

// Takes exactly two numbers: [] fails with length 0 and [1] with length 1, and end_array() refuses
// a third element.
bool read_point(Source& source, Point& out) {
    ValueKind kind;
    if (!source.peek(kind)) return false;
    if (kind != ValueKind::array) return source.fail(invalid_type(found_at(source, kind), expected_point));
    source.begin_array();
    bool more = false;
    if (!source.next_element(more)) return false;
    if (!more) return source.fail(invalid_length(0, expected_point));
    if (!read_f64(source, out.x)) return false;
    if (!source.next_element(more)) return false;
    if (!more) return source.fail(invalid_length(1, expected_point));
    if (!read_f64(source, out.y)) return false;
    return source.end_array();
}

bool read_any(Source& source, Json& out) { return source.take_any(out); }

namespace {

bool same_bytes(std::string_view a, std::string_view b) {
    // The empty check keeps memcmp from being given the null pointer that an empty view may hold.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace

// Accepts a state either as its name or as an object whose single key is the name and whose value
// is null.
bool read_job_state(Source& source, JobState& out) {
    ValueKind kind;
    if (!source.peek(kind)) return false;
    if (kind == ValueKind::string) {
        auto index = find_job_state(source.string());
        // The name can be read again for the message because string() does not consume it;
        // advance() waits until the name is known.
        if (!index) return source.fail(unknown_job_state(source.string()));
        source.advance();
        out = static_cast<JobState>(*index);
        return true;
    }
    if (kind != ValueKind::object) return source.fail(invalid_type(found_at(source, kind), expected_string_or_map));
    // The one-member form is rare; its member count decides before its name, so take it whole.
    Json value;
    if (!source.take_any(value)) return false;
    // Faults are tried in a fixed order: member count, then name, then value. An unknown name with
    // a non-null value is therefore reported as an unknown state.
    if (value.size() != 1) return source.fail(invalid_value(found_map, expected_single_key_map));
    auto member = value.begin();
    auto index = find_job_state(member.key());
    if (!index) return source.fail(unknown_job_state(member.key()));
    if (!member.value().is_null()) return source.fail(invalid_type(found_value(member.value()), expected_unit));
    out = static_cast<JobState>(*index);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Records

int find_member(const RecordDesc& desc, std::string_view name) {
    for (std::size_t i = 0; i < desc.members.size(); ++i)
        if (same_bytes(desc.members[i].name, name)) return static_cast<int>(i);
    return -1;
}

namespace {

bool read_object_form(Source& source, const RecordDesc& desc, void* record) {
    source.begin_object();
    // One bit per member already read, member 3 being bit value 8. This is what limits a record to
    // 64 members, since a larger shift would be undefined.
    std::uint64_t met = 0;
    for (;;) {
        bool more = false;
        std::string_view name;
        if (!source.next_member(more, name)) return false;
        if (!more) break;
        int i = find_member(desc, name);
        if (i < 0) {
            if (desc.deny_unknown) {
                std::array<std::string_view, 64> names{};
                for (std::size_t k = 0; k < desc.members.size(); ++k) names[k] = desc.members[k].name;
                return source.fail(unknown_field(name, std::span(names.data(), desc.members.size())));
            }
            // A text source has to consume the unwanted value here. For JsonSource it does
            // nothing, as next_member() has already stepped past it.
            if (!source.skip()) return false;
            continue;
        }
        std::uint64_t bit = std::uint64_t{1} << i;
        // Checked before reading, so a repeated member is refused without its second value being
        // looked at.
        if (met & bit) return source.fail(duplicate_field(desc.members[i].name));
        if (!desc.members[i].read(source, record)) return false;
        met |= bit;
    }
    // Runs only after the whole object is read, so an unfit value is reported ahead of a missing
    // member. Absent members that are not required keep the value the record started with.
    for (std::size_t i = 0; i < desc.members.size(); ++i) {
        if (met & (std::uint64_t{1} << i)) continue;
        if (desc.members[i].presence == Presence::required) return source.fail(missing_field(desc.members[i].name));
    }
    return true;
}

bool read_array_form(Source& source, const RecordDesc& desc, void* record) {
    source.begin_array();
    // With five members and array_members 3, only the first three are read from an array, and a
    // fourth element is refused by end_array().
    const std::size_t count =
        desc.array_members == 0 ? desc.members.size() : std::min(desc.array_members, desc.members.size());
    for (std::size_t i = 0; i < count; ++i) {
        bool more = false;
        if (!source.next_element(more)) return false;
        if (!more) {
            // The array ended before member i. The first remaining member that is not defaulting
            // sets the length in the message: if member 1 is defaulting and member 2 is not, a
            // one-element array gives length 2.
            for (std::size_t k = i; k < count; ++k) {
                if (desc.members[k].presence != Presence::defaulting)
                    return source.fail(invalid_length(k, record_array_text(desc.name, count)));
            }
            // No end_array() here: next_element() closed the array when it found no more.
            return true;
        }
        if (!desc.members[i].read(source, record)) return false;
    }
    return source.end_array();
}

}  // namespace

// `record` must point to the type the descriptor was built for, because the member readers cast it
// back unchecked. Fields are filled in place, so a failed read can leave some already set.
bool read_record(Source& source, const RecordDesc& desc, void* record) {
    ValueKind kind;
    if (!source.peek(kind)) return false;
    if (kind == ValueKind::object) return read_object_form(source, desc, record);
    if (kind == ValueKind::array) return read_array_form(source, desc, record);
    return source.fail(invalid_type(found_at(source, kind), record_text(desc.name)));
}

}  // namespace lw::mapping
