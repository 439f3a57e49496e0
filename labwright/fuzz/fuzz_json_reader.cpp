// The strict reader on arbitrary bytes, and the writers' round trip of whatever it accepts:
// the compact and the indented text of a value read back to the very same value, number
// kinds included, and writing is stable.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"

namespace {

using lw::Json;

bool same(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Json::value_t::number_float: {
            const double x = a.get<double>(), y = b.get<double>();
            return x == y && std::signbit(x) == std::signbit(y);
        }
        case Json::value_t::array:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!same(a[i], b[i])) return false;
            }
            return true;
        case Json::value_t::object: {
            if (a.size() != b.size()) return false;
            auto ib = b.items().begin();
            for (const auto& [k, v] : a.items()) {
                if (k != ib.key() || !same(v, ib.value())) return false;
                ++ib;
            }
            return true;
        }
        default:
            return a == b;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    auto first = lw::read_strict_json(body, pos, 0);
    if (!first) {
        if (first.error().text.find(" at line ") == std::string::npos) std::abort();
        return 0;
    }
    if (pos > size) std::abort();

    auto compact = lw::write_compact_json(*first);
    if (!compact) std::abort();  // everything the reader accepts is writable
    auto again = lw::read_json_body(*compact);
    if (!again || !same(*first, *again)) std::abort();
    auto compact2 = lw::write_compact_json(*again);
    if (!compact2 || *compact2 != *compact) std::abort();

    auto indented = lw::write_indented_json(*first);
    if (!indented) std::abort();
    auto from_indented = lw::read_json_body(*indented);
    if (!from_indented || !same(*first, *from_indented)) std::abort();
    return 0;
}
