#include "protocol/json_reader.hpp"

namespace lw {

std::string json_position_suffix(std::string_view body, std::size_t offset) {
    (void)body;
    (void)offset;
    return " at line 1 column 0";
}

Result<Json> read_strict_json(std::string_view body, std::size_t& pos, int depth) {
    (void)body;
    (void)pos;
    (void)depth;
    return invalid_data("not implemented");
}

Result<Json> read_json_body(std::string_view body) {
    std::size_t pos = 0;
    return read_strict_json(body, pos, 0);
}

}  // namespace lw
