#include "protocol/json_writer.hpp"

namespace lw {

Result<void> append_json_string(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
    return {};
}

Result<void> append_compact_json(std::string& out, const Json& value) {
    out += value.dump();
    return {};
}

Result<std::string> write_compact_json(const Json& value) {
    std::string out;
    auto r = append_compact_json(out, value);
    if (!r) return std::move(r).error();
    return out;
}

Result<void> append_indented_json(std::string& out, const Json& value, std::size_t level) {
    (void)level;
    out += value.dump(2);
    return {};
}

Result<std::string> write_indented_json(const Json& value) {
    std::string out;
    auto r = append_indented_json(out, value, 0);
    if (!r) return std::move(r).error();
    return out;
}

}  // namespace lw
