// The cache records' text reader on arbitrary bytes: it never crashes or runs out of stack,
// every fault is invalid_data with its position, and whatever it accepts is written back in
// compact form and read again to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/pending.hpp"
#include "client/workflow_cache.hpp"

namespace {

template <class Read, class Write>
void check(std::string_view text, Read read, Write write) {
    auto record = read(text);
    if (!record) {
        if (record.error().kind != lw::ErrorKind::invalid_data) std::abort();
        if (record.error().text.find(" at line ") == std::string::npos) std::abort();
        return;
    }
    auto written = write(*record);
    if (!written) std::abort();
    auto again = read(*written);
    if (!again || !(*again == *record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text, lw::read_pending_json, lw::write_pending_json);
    check(text, lw::read_workflow_cache_json, lw::write_workflow_cache_json);
    return 0;
}
