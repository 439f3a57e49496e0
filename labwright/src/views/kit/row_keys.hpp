// Keys for pooled rows whose element ids may repeat (a job listed twice, one reference
// declared twice): the second and later copies get "\n{n}" after the id, which no id holds.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lw {

inline std::vector<std::string> distinct_keys(const std::vector<std::string>& ids) {
    std::map<std::string, std::size_t> seen;
    std::vector<std::string> keys;
    keys.reserve(ids.size());
    for (const std::string& id : ids) {
        const std::size_t n = seen[id]++;
        keys.push_back(n == 0 ? id : id + "\n" + std::to_string(n));
    }
    return keys;
}

// The element id a key was made from.
inline std::string id_of_key(const std::string& key) { return key.substr(0, key.find('\n')); }

}  // namespace lw
