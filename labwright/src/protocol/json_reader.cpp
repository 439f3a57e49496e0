/*
 * Parses JSON text strictly by recursive descent and offers small typed lookups on the result.
 * read_json_body starts read_strict_json at depth 0, which runs a Parser over the body and turns
 * its thrown Failure into an invalid_data error with line and column; what follows the value may
 * only be whitespace. Inside the Parser, value() picks the method for the next byte, and
 * containers call value() again one level deeper, collecting children on stacks they share.
 * Integers beyond 64 bits are kept as text in a tagged binary value, which the number helpers at
 * the end recognise.
 */
#include "protocol/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "protocol/json_bytes.hpp"
#include "protocol/number_text.hpp"

namespace lw {

namespace {

// Thrown inside the parser only; turned into the error result at the top.
struct Failure {
    // Points to a string literal, so it stays valid while the exception travels.
    const char* message;
    std::size_t offset;
};

// Small objects are checked for repeated names by a linear scan, larger ones by a hash table.
constexpr std::size_t linear_member_limit = 12;

// Gives -1 for a byte that is no hex digit, which hex4 tests for.
inline int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline std::uint64_t hash_bytes(const std::string& s) {
    // FNV-1a: names are short, and this keeps the table independent of the library's hash.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// One pass over one body. It keeps pointers into the body, which must outlive it, and p_ moves
// only forward from the start position to end_. A failure leaves by exception with the stacks half
// filled, so a Parser is not used again after one.
class Parser {
public:
    Parser(std::string_view body, std::size_t pos)
        : begin_(reinterpret_cast<const unsigned char*>(body.data())),
          end_(begin_ + body.size()),
          p_(begin_ + std::min(pos, body.size())) {}

    Json value(int depth);
    std::size_t position() const { return static_cast<std::size_t>(p_ - begin_); }

private:
    [[noreturn]] void fail_at(const char* message, const unsigned char* at) const {
        // The offset counts from the start of the whole body, not from where parsing began, as
        // json_position_suffix needs.
        throw Failure{message, static_cast<std::size_t>(std::min(at, end_) - begin_)};
    }
    // The grammar's errors point just past the byte that was examined.
    [[noreturn]] void fail_past(const char* message, const unsigned char* examined) const {
        fail_at(message, examined + 1);
    }
    [[noreturn]] void fail_eof(const char* message) const { fail_at(message, end_); }

    void skip_ws() {
        while (p_ < end_) {
            const unsigned char c = *p_;
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++p_;
            } else {
                break;
            }
        }
    }

    Json array(int depth);
    Json object(int depth);
    std::string string();
    void escape(std::string& out);
    std::uint32_t hex4();
    Json number();
    Json float_from(const unsigned char* start);
    void literal(const char* word, std::size_t len);
    bool repeated_name(std::size_t base, int depth, const std::string& name);

    // Unsigned, so that bytes from 0x80 up can index the string byte table directly.
    const unsigned char* begin_;
    const unsigned char* end_;
    const unsigned char* p_;

    // Shared stacks: a container collects its children above its base index and takes them
    // off again when it closes, so each container is allocated once at its final size.
    std::vector<Json> elements_;
    std::vector<std::pair<std::string, Json>> members_;
    // Open-addressing index (slot = member index + 1, 0 empty) of an object that grows beyond
    // the linear limit, one per depth: only one object per depth is open at a time.
    struct Index {
        std::vector<std::uint32_t> slots;
        std::vector<std::uint64_t> hashes;
    };
    std::vector<Index> indexes_;
};

Json Parser::value(int depth) {
    skip_ws();
    // Scalars count as a level too: a number inside ten nested arrays is at depth 10. Checking
    // before descending also bounds the recursion and with it the use of the call stack.
    if (depth > max_json_depth) fail_at("JSON depth exceeds 24", p_);
    if (p_ == end_) fail_eof("EOF while parsing a value");
    switch (*p_) {
        case '[':
            return array(depth);
        case '{':
            return object(depth);
        case '"':
            return Json(string());
        case 't':
            literal("true", 4);
            return Json(true);
        case 'f':
            literal("false", 5);
            return Json(false);
        case 'n':
            literal("null", 4);
            return Json(nullptr);
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return number();
        default:
            fail_past("expected value", p_);
    }
}

// The byte after the word is not looked at: in "truex" the x is left for the caller, which refuses
// it as a missing comma or as trailing characters.
void Parser::literal(const char* word, std::size_t len) {
    ++p_;  // the first letter chose the word
    for (std::size_t i = 1; i < len; ++i, ++p_) {
        if (p_ == end_) fail_eof("EOF while parsing a value");
        if (*p_ != static_cast<unsigned char>(word[i])) fail_past("expected ident", p_);
    }
}

Json Parser::array(int depth) {
    ++p_;  // [
    skip_ws();
    if (p_ == end_) fail_eof("EOF while parsing a list");
    // The empty list is settled here because the loop below demands a value on each round.
    if (*p_ == ']') {
        ++p_;
        return Json(Json::value_t::array);
    }
    // In [1,[2,3]] the outer base is 0 and 1 lies at index 0. The inner array starts at base 1,
    // puts 2 and 3 at indexes 1 and 2, moves them out and cuts the stack back to 1, so the
    // finished inner array lands at index 1.
    const std::size_t base = elements_.size();
    for (;;) {
        elements_.push_back(value(depth + 1));
        skip_ws();
        if (p_ == end_) fail_eof("EOF while parsing a list");
        const unsigned char c = *p_;
        if (c == ',') {
            ++p_;
            skip_ws();
            if (p_ == end_) fail_eof("EOF while parsing a value");
            if (*p_ == ']') fail_past("trailing comma", p_);
            continue;
        }
        if (c == ']') {
            ++p_;
            break;
        }
        fail_past("expected `,` or `]`", p_);
    }
    Json::array_t arr;
    arr.reserve(elements_.size() - base);
    for (std::size_t i = base; i < elements_.size(); ++i) arr.push_back(std::move(elements_[i]));
    elements_.resize(base);
    return Json(std::move(arr));
}

// Tells whether the open object already has this name. When it returns false for a large object it
// has also recorded the name under the index it is about to get, so the caller must append it
// before asking again.
bool Parser::repeated_name(std::size_t base, int depth, const std::string& name) {
    const std::size_t count = members_.size() - base;  // members already read
    if (count < linear_member_limit) {
        for (std::size_t i = base; i < members_.size(); ++i) {
            const std::string& k = members_[i].first;
            if (k.size() == name.size() && std::memcmp(k.data(), name.data(), k.size()) == 0) return true;
        }
        return false;
    }
    // the object's depth selects its index; the member stack above base belongs to it
    if (indexes_.size() <= static_cast<std::size_t>(depth)) indexes_.resize(static_cast<std::size_t>(depth) + 1);
    // Taken after the resize, which may move the indexes, and not kept between calls, since a
    // nested object may resize them again.
    Index& ix = indexes_[static_cast<std::size_t>(depth)];
    // Members are added one at a time, so each object that grows large passes this count exactly
    // once. It is the one moment to drop the old table; later calls must keep it.
    if (count == linear_member_limit) {
        ix.slots.clear();  // left over from an earlier object at this depth
        ix.hashes.clear();
    }
    // Linear probing: a taken slot sends the entry to the next one, wrapping at the end. It needs
    // a power-of-two size for the mask and at least one free slot to stop at.
    auto insert = [&](std::uint64_t h, std::uint32_t slot_value) {
        const std::size_t mask = ix.slots.size() - 1;
        std::size_t at = h & mask;
        while (ix.slots[at] != 0) at = (at + 1) & mask;
        ix.slots[at] = slot_value;
    };
    if (ix.slots.empty()) {
        ix.slots.assign(64, 0);
        ix.hashes.clear();
        // The first twelve names were compared without hashes, so they are entered now.
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t h = hash_bytes(members_[base + i].first);
            ix.hashes.push_back(h);
            insert(h, static_cast<std::uint32_t>(i + 1));
        }
    }
    const std::uint64_t h = hash_bytes(name);
    {
        const std::size_t mask = ix.slots.size() - 1;
        std::size_t at = h & mask;
        while (ix.slots[at] != 0) {
            const std::size_t i = ix.slots[at] - 1;
            // Different names can share a hash, so equal hashes are confirmed by comparing the
            // names themselves.
            if (ix.hashes[i] == h && members_[base + i].first == name) return true;
            at = (at + 1) & mask;
        }
    }
    // the caller appends the name next; keep the load at most one half
    ix.hashes.push_back(h);
    // With 64 slots, the 32nd name still fits (64 is not over 64); the 33rd makes 66, so the table
    // doubles to 128 and is refilled from the stored hashes. The new name's hash was pushed just
    // above and goes in with the others.
    if ((count + 1) * 2 > ix.slots.size()) {
        ix.slots.assign(ix.slots.size() * 2, 0);
        for (std::size_t i = 0; i < ix.hashes.size(); ++i) insert(ix.hashes[i], static_cast<std::uint32_t>(i + 1));
    } else {
        insert(h, static_cast<std::uint32_t>(count + 1));
    }
    return false;
}

Json Parser::object(int depth) {
    ++p_;  // {
    skip_ws();
    if (p_ == end_) fail_eof("EOF while parsing an object");
    if (*p_ == '}') {
        ++p_;
        return Json(Json::value_t::object);
    }
    const std::size_t base = members_.size();
    for (;;) {
        // Reading p_ is allowed here: both the entry to the loop and the comma branch have ruled
        // out the end of the body.
        if (*p_ != '"') fail_past("key must be a string", p_);
        std::string name = string();
        skip_ws();
        // Asked before the colon is looked for, so a repeated name is reported even when the text
        // breaks off right after it.
        if (repeated_name(base, depth, name)) fail_at("duplicate JSON key", p_);
        if (p_ == end_) fail_eof("EOF while parsing an object");
        if (*p_ != ':') fail_past("expected `:`", p_);
        ++p_;
        // The name goes on the stack before its value is read, because repeated_name counts on its
        // index; nested objects then build above it.
        members_.emplace_back(std::move(name), Json());
        // An index rather than a reference: reading the value may grow members_ and move its
        // elements.
        const std::size_t slot = members_.size() - 1;
        Json v = value(depth + 1);
        members_[slot].second = std::move(v);
        skip_ws();
        if (p_ == end_) fail_eof("EOF while parsing an object");
        const unsigned char c = *p_;
        if (c == ',') {
            ++p_;
            skip_ws();
            if (p_ == end_) fail_eof("EOF while parsing a value");
            if (*p_ == '}') fail_past("trailing comma", p_);
            continue;
        }
        if (c == '}') {
            ++p_;
            break;
        }
        fail_past("expected `,` or `}`", p_);
    }
    Json result(Json::value_t::object);
    auto& obj = *result.get_ptr<Json::object_t*>();
    // Names are known to be unique: append without the map's own linear search.
    auto& vec = static_cast<Json::object_t::Container&>(obj);
    vec.reserve(members_.size() - base);
    // Members keep the order in which they were read.
    for (std::size_t i = base; i < members_.size(); ++i) {
        vec.emplace_back(std::move(members_[i].first), std::move(members_[i].second));
    }
    members_.resize(base);
    return result;
}

// Starts on the first digit and ends just past the fourth: "00e9" gives 0xE9.
std::uint32_t Parser::hex4() {
    std::uint32_t unit = 0;
    for (int i = 0; i < 4; ++i, ++p_) {
        if (p_ == end_) fail_eof("EOF while parsing a string");
        const int h = hex_value(*p_);
        if (h < 0) fail_past("invalid escape", p_);
        unit = (unit << 4) | static_cast<std::uint32_t>(h);
    }
    return unit;
}

// p_ is on the byte after the backslash.
void Parser::escape(std::string& out) {
    if (p_ == end_) fail_eof("EOF while parsing a string");
    const unsigned char c = *p_;
    ++p_;
    switch (c) {
        case '"': out += '"'; return;
        case '\\': out += '\\'; return;
        case '/': out += '/'; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        default: fail_past("invalid escape", p_ - 1);
    }
    const std::uint32_t unit = hex4();
    if (unit >= 0xDC00 && unit <= 0xDFFF) fail_at("lone leading surrogate in hex escape", p_);
    // A unit outside the surrogate range is a whole character; a high surrogate needs a second
    // escape right behind it.
    if (unit < 0xD800 || unit > 0xDBFF) {
        utf8::append(out, unit);
        return;
    }
    if (p_ == end_) fail_eof("EOF while parsing a string");
    if (*p_ != '\\') fail_past("unexpected end of hex escape", p_);
    ++p_;
    if (p_ == end_) fail_eof("EOF while parsing a string");
    if (*p_ != 'u') fail_past("unexpected end of hex escape", p_);
    ++p_;
    const std::uint32_t low = hex4();
    if (low < 0xDC00 || low > 0xDFFF) fail_at("lone leading surrogate in hex escape", p_);
    utf8::append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
}

// p_ is on the opening quotation mark. Bad UTF-8 is reported when the closing mark is
// reached, so an earlier control character, bad escape or end of body takes precedence.
std::string Parser::string() {
    ++p_;
    const unsigned char* run = p_;
    // Fast path: a plain ASCII string with no escapes is copied in one piece.
    while (p_ < end_ && !json_string_bytes.special[*p_]) ++p_;
    if (p_ < end_ && *p_ == '"') {
        std::string s(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
        ++p_;
        return s;
    }
    // The slow path goes on from where the fast one stopped. run still marks the first byte not
    // yet copied, so the plain prefix is not lost.
    std::string out;
    bool bad_utf8 = false;
    for (;;) {
        while (p_ < end_ && !json_string_bytes.special[*p_]) ++p_;
        if (p_ == end_) fail_eof("EOF while parsing a string");
        const unsigned char c = *p_;
        if (c == '"') {
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
            ++p_;
            if (bad_utf8) fail_at("invalid unicode code point", p_);
            return out;
        }
        if (c == '\\') {
            // The pending bytes must be copied before the escape adds its own. In ab\ncd, ab is
            // copied, the newline appended, and run restarts at c.
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
            ++p_;
            escape(out);
            run = p_;
            continue;
        }
        if (c < 0x20) fail_past("control character (\\u0000-\\u001F) found while parsing a string", p_);
        const std::size_t n = utf8::sequence_length(p_, end_);
        if (n == 0) {
            // Only noted, one byte at a time, so the scan can reach the closing mark. Valid
            // sequences stay in the run and are copied with it.
            bad_utf8 = true;
            ++p_;
        } else {
            p_ += n;
        }
    }
}

Json Parser::number() {
    const unsigned char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) {
        ++p_;
        if (p_ == end_) fail_eof("EOF while parsing a value");
    }
    std::uint64_t magnitude = 0;
    bool overflow = false;
    if (*p_ == '0') {
        // A zero may not be followed by another digit, so 01 is refused while 0.1 and 0e1 go on.
        ++p_;
        if (p_ < end_ && *p_ >= '0' && *p_ <= '9') fail_past("invalid number", p_);
    } else if (*p_ >= '1' && *p_ <= '9') {
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
            const unsigned digit = *p_ - '0';
            // Tests before multiplying. After 1844674407370955161 a digit 5 still gives the
            // largest 64-bit value, while a 6 sets the flag. The magnitude may wrap after that,
            // but the flag keeps it from being used as the value.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
            magnitude = magnitude * 10 + digit;
            ++p_;
        }
    } else {
        fail_past("invalid number", p_);
    }
    // The spelling decides the type: 1.0 and 1e2 become floats although their values are whole.
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
        integral = false;
        ++p_;
        if (p_ == end_) fail_eof("EOF while parsing a value");
        if (*p_ < '0' || *p_ > '9') fail_past("invalid number", p_);
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        integral = false;
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ == end_) fail_eof("EOF while parsing a value");
        if (*p_ < '0' || *p_ > '9') fail_past("invalid number", p_);
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (integral && !overflow) {
        if (!negative) return Json(static_cast<std::uint64_t>(magnitude));
        // The limit is 2^63, one more than the largest positive signed value, so
        // -9223372036854775808 still fits. Subtracting from zero in unsigned arithmetic avoids
        // negating a value that has no positive signed form.
        if (magnitude != 0 && magnitude <= (std::uint64_t{1} << 63)) {
            return Json(static_cast<std::int64_t>(0 - magnitude));
        }
    }
    Json value = float_from(start);  // refuses a number beyond the float range
    // "-0" is the float negative zero; any other integer past 64 bits keeps its text.
    if (integral && (overflow || magnitude != 0)) {
        // 18446744073709551616, one past the unsigned range, is kept as these digits instead of
        // being rounded to a float.
        return big_integer_json(std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start)));
    }
    return value;
}

// The number text [start, p_) has been checked against the grammar.
Json Parser::float_from(const unsigned char* start) {
    const char* first = reinterpret_cast<const char*>(start);
    const char* last = reinterpret_cast<const char*>(p_);
    double v = 0;
    auto res = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars leaves v untouched and gives the same code for too large and too small, so the
    // text itself has to tell which it was.
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: decide by the decimal exponent of the first non-zero digit
        // (the value is about d.ddd * 10^e); the range ends near 1e308 and 1e-324.
        const char* c = first;
        if (*c == '-') ++c;
        // index counts digits on both sides of the point, leaving the point out; int_digits counts
        // those before it.
        long long int_digits = 0, index = 0, first_nonzero = -1;
        bool before_point = true;
        for (; c < last && *c != 'e' && *c != 'E'; ++c) {
            if (*c == '.') {
                before_point = false;
                continue;
            }
            if (before_point) ++int_digits;
            if (first_nonzero < 0 && *c != '0') first_nonzero = index;
            ++index;
        }
        long long exp = 0;
        if (c < last) {
            ++c;
            bool neg = false;
            if (*c == '+' || *c == '-') neg = *c++ == '-';
            for (; c < last; ++c) {
                // Stops growing once past a thousand million, so a very long exponent cannot
                // overflow; its sign and size still decide rightly.
                if (exp < 1000000000LL) exp = exp * 10 + (*c - '0');
            }
            if (neg) exp = -exp;
        }
        // 123e400 gives 3 - 1 - 0 + 400 = 402 and is refused. 0.001e-400 gives 1 - 1 - 3 - 400 =
        // -403 and becomes a zero that keeps its sign.
        if (first_nonzero >= 0 && int_digits - 1 - first_nonzero + exp > 0) fail_at("number out of range", p_);
        v = (*first == '-') ? -0.0 : 0.0;
    } else if (res.ec != std::errc()) {
        fail_at("invalid number", p_);
    }
    if (!std::isfinite(v)) fail_at("nonfinite JSON number", p_);
    return Json(v);
}

}  // namespace

std::string json_position_suffix(std::string_view body, std::size_t offset) {
    if (offset > body.size()) offset = body.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    const char* data = body.data();
    for (const char* nl = static_cast<const char*>(std::memchr(data, '\n', offset)); nl != nullptr;
         nl = static_cast<const char*>(std::memchr(nl + 1, '\n', offset - static_cast<std::size_t>(nl + 1 - data)))) {
        ++line;
        line_start = static_cast<std::size_t>(nl - data) + 1;
        // A newline directly before the offset gives column 0 of the following line, and nothing
        // is left to search.
        if (line_start >= offset) break;
    }
    std::string s = " at line ";
    num::append_uint(s, line);
    s += " column ";
    num::append_uint(s, offset - line_start);
    return s;
}

// Reads one value from pos on and moves pos just past it, leaving what follows to the caller. On
// an error pos keeps its old value. A negative depth counts as 0.
Result<Json> read_strict_json(std::string_view body, std::size_t& pos, int depth) {
    Parser parser(body, pos);
    try {
        Json v = parser.value(depth < 0 ? 0 : depth);
        pos = parser.position();
        return v;
    } catch (const Failure& f) {
        return invalid_data(f.message + json_position_suffix(body, f.offset));
    }
}

Result<Json> read_json_body(std::string_view body) {
    std::size_t pos = 0;
    auto v = read_strict_json(body, pos, 0);
    if (!v) return v;
    for (; pos < body.size(); ++pos) {
        const char c = body[pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            // One past the offending byte, the same convention as fail_past.
            return invalid_data("trailing characters" + json_position_suffix(body, pos + 1));
        }
    }
    return v;
}

// Null when value is no object or lacks the name; a member that holds JSON null still gives a
// pointer. The pointer leads into value and must not outlive it.
const Json* json_member(const Json& value, std::string_view name) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(name);
    return it == value.end() ? nullptr : &*it;
}

bool json_member_is(const Json& value, std::string_view name, std::string_view text) {
    const Json* v = json_member(value, name);
    // The type is tested first because get_ref throws on a value that is not a string.
    return v && v->is_string() && v->get_ref<const std::string&>() == text;
}

bool json_member_true(const Json& value, std::string_view name) {
    const Json* v = json_member(value, name);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<std::string_view> json_big_integer(const Json& value) {
    if (!value.is_binary()) return std::nullopt;
    const Json::binary_t& bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != big_integer_subtype) return std::nullopt;
    // The view shares value's own bytes, so it is valid only while value lives unchanged.
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Json big_integer_json(std::string_view text) {
    // The subtype is what tells these digits from other binary data when json_big_integer reads
    // them back.
    return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), big_integer_subtype);
}

// An integer kept as text is stored as binary, so the library's own test alone would miss it.
bool json_is_number(const Json& value) { return value.is_number() || json_big_integer(value).has_value(); }

std::optional<std::uint64_t> json_uint(const Json& value) {
    // Unsigned values are taken first, since those from 2^63 up would not survive the signed read
    // below. Floats, negatives and integers kept as text give nothing.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i >= 0) return static_cast<std::uint64_t>(i);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> json_u32(const Json& value) {
    const auto v = json_uint(value);
    // 4294967295 is the last value accepted; 4294967296 gives nothing instead of being cut to 0.
    if (!v || *v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

}  // namespace lw
