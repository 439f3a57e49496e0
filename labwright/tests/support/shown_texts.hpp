// Shown lines as their bytes, for comparing them with the expected texts of a test.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/display_text.hpp"

namespace lw::test {

inline std::vector<std::string> texts(const std::vector<Shown>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const Shown& line : lines) out.push_back(line.str());
    return out;
}

// The bytes of a text a test reads, shown or plain.
inline const std::string& bytes(const Shown& text) { return text.str(); }
inline const std::string& bytes(const std::string& text) { return text; }

// A case's reading of a line, shown or plain, as its bytes: a table of cases mixes both.
template <class Arg>
class BytesOf {
public:
    template <class F>
        requires std::invocable<const F&, const Arg&>
    BytesOf(F read)  // NOLINT: a case's lambda, as written in its table
        : read_([read = std::move(read)](const Arg& a) { return std::string(bytes(read(a))); }) {}
    std::string operator()(const Arg& a) const { return read_(a); }

private:
    std::function<std::string(const Arg&)> read_;
};

}  // namespace lw::test
