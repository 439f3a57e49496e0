/*
 * Looks up, reads and compares JSON values, reporting a missing member or a wrong type through the
 * return value. json_member is the base lookup: json_path chains it, and json_at replaces its null
 * pointer with a shared null value. The typed readers accept a null pointer, so a lookup can be
 * nested directly inside them. Pointers and references to found values point into the caller's
 * document and last only while that value stays in place.
 */
#include "model/json_util.hpp"

#include <limits>

namespace qv {

namespace {

// True for signed and unsigned storage alike, as the library counts both as integers.
bool is_integer(const json& v) { return v.is_number_integer(); }

}  // namespace

bool json_equal(const json& a, const json& b) {
    if (is_integer(a) && is_integer(b)) {
        const bool au = a.is_number_unsigned();
        const bool bu = b.is_number_unsigned();
        if (au == bu) {
            return au ? a.get<std::uint64_t>() == b.get<std::uint64_t>()
                      : a.get<std::int64_t>() == b.get<std::int64_t>();
        }
        // One signed, one unsigned: equal only when the signed one is non-negative.
        const std::int64_t s = au ? b.get<std::int64_t>() : a.get<std::int64_t>();
        const std::uint64_t u = au ? a.get<std::uint64_t>() : b.get<std::uint64_t>();
        // The sign test must come first: -1 cast to unsigned is 18446744073709551615 and would
        // equal that number.
        return s >= 0 && static_cast<std::uint64_t>(s) == u;
    }
    // Has to follow the integer branch, because signed and unsigned integers have different type
    // tags and would be rejected here.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case json::value_t::object: {
            const auto& ao = a.get_ref<const json::object_t&>();
            const auto& bo = b.get_ref<const json::object_t&>();
            if (ao.size() != bo.size()) return false;
            // Both objects iterate in sorted key order, so equal objects line up pair by pair. The
            // size check above keeps ib from running past its end.
            for (auto ia = ao.begin(), ib = bo.begin(); ia != ao.end(); ++ia, ++ib) {
                if (ia->first != ib->first || !json_equal(ia->second, ib->second)) return false;
            }
            return true;
        }
        case json::value_t::array: {
            const auto& aa = a.get_ref<const json::array_t&>();
            const auto& ba = b.get_ref<const json::array_t&>();
            if (aa.size() != ba.size()) return false;
            for (std::size_t i = 0; i < aa.size(); ++i) {
                if (!json_equal(aa[i], ba[i])) return false;
            }
            return true;
        }
        case json::value_t::number_float:
            // A NaN is unequal even to itself, so a value holding one never equals its own copy.
            return a.get<double>() == b.get<double>();
        default:
            // null, boolean, string, binary and discarded compare exactly with operator==.
            return a == b;
    }
}

const json& json_null() {
    static const json null_value;
    return null_value;
}

const json* json_member(const json& v, std::string_view key) {
    if (!v.is_object()) return nullptr;
    const auto& obj = v.get_ref<const json::object_t&>();
    auto it = obj.find(key);
    // An explicit null is treated as absent here, and the other lookups inherit that rule from
    // this line.
    if (it == obj.end() || it->second.is_null()) return nullptr;
    return &it->second;
}

const json* json_path(const json& v, std::initializer_list<std::string_view> keys) {
    // With no keys the result is v itself, even when v is null.
    const json* cur = &v;
    for (std::string_view k : keys) {
        cur = json_member(*cur, k);
        if (!cur) return nullptr;
    }
    return cur;
}

const json& json_at(const json& v, std::string_view key) {
    const json* m = json_member(v, key);
    return m ? *m : json_null();
}

const json& json_at(const json& v, std::initializer_list<std::string_view> keys) {
    const json* m = json_path(v, keys);
    return m ? *m : json_null();
}

const std::string* json_string(const json* v) {
    if (!v || !v->is_string()) return nullptr;
    return &v->get_ref<const std::string&>();
}

const std::string* json_string_member(const json& v, std::string_view key) {
    return json_string(json_member(v, key));
}

std::optional<double> json_number(const json* v) {
    if (!v) return std::nullopt;
    if (v->is_number_float()) return v->get<double>();
    // Unsigned is tested before the general integer check, which also accepts it; reading a large
    // unsigned value as signed would turn it negative. Above 2^53 the conversion may round:
    // 9007199254740993 becomes 9007199254740992.
    if (v->is_number_unsigned()) return static_cast<double>(v->get<std::uint64_t>());
    if (v->is_number_integer()) return static_cast<double>(v->get<std::int64_t>());
    return std::nullopt;
}

std::optional<std::uint64_t> json_unsigned(const json* v) {
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer()) {
        const auto s = v->get<std::int64_t>();
        if (s >= 0) return static_cast<std::uint64_t>(s);
    }
    return std::nullopt;
}

std::optional<std::int64_t> json_signed(const json* v) {
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        // Keeps the cast in range: 9223372036854775807 passes, and one more gives nullopt.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(u);
        }
        return std::nullopt;
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return std::nullopt;
}

std::optional<bool> json_bool(const json* v) {
    // Numbers are not converted, so 0 and 1 give nullopt.
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

}  // namespace qv
