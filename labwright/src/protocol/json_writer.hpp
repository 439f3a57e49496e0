// Our JSON writers: the compact form (request bodies, cache files, one-line texts) and the
// indented form (two spaces per level). Numbers are written locale-independently, floats in
// their shortest round-trip form (see number_text.hpp); a non-finite float is written as null.
// A string that is not valid UTF-8 fails with invalid_data "invalid UTF-8 in JSON string".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "protocol/error.hpp"

namespace lw {

using Json = nlohmann::ordered_json;

// Compact: no whitespace outside strings, members in insertion order.
Result<std::string> write_compact_json(const Json& value);
Result<void> append_compact_json(std::string& out, const Json& value);

// Indented: each member or element on its own line, two spaces deeper than the line that
// opened its container; "name": value; empty containers as {} and []; lines separated by a
// single LF and no line break after the last one. level is the indentation level of the line
// on which the value starts (its nested lines are indented relative to it).
Result<std::string> write_indented_json(const Json& value);
Result<void> append_indented_json(std::string& out, const Json& value, std::size_t level = 0);

}  // namespace lw
