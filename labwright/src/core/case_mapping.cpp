/*
 * Splits the text into runs of valid UTF-8 and single invalid bytes, passes the runs through one
 * ICU mapping function and joins the pieces in input order. Both full mappings are this same walk
 * with a different function pointer, and upper_first uses the upper-case one on the first
 * character alone.
 */
#include "core/case_mapping.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include "protocol/utf8.hpp"

namespace lw {

namespace {

using MapFn = void (*)(const char*, uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*, UErrorCode&);

// ICU maps each run of valid UTF-8; a byte between runs is copied alone, so invalid input
// neither fails the call nor turns into U+FFFD.
std::string map_case(std::string_view text, MapFn map) {
    std::string out;
    out.reserve(text.size());
    icu::StringByteSink<std::string> sink(&out);
    std::size_t run = 0;
    // A run is mapped whole, not character by character, because the final sigma depends on the
    // letters around it.
    auto flush = [&](std::size_t end) {
        if (end == run) return;
        UErrorCode status = U_ZERO_ERROR;
        map("", 0, icu::StringPiece(text.data() + run, static_cast<int32_t>(end - run)), sink, nullptr, status);
        if (U_FAILURE(status)) out.append(text.substr(run, end - run));
    };
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t n = 1;
        if (utf8::decode(text, i, cp, n)) {
            i += n;
            continue;
        }
        // The run before the bad byte goes out first to keep the order: "ab\xFFc" maps "ab",
        // copies the byte at index 2 and starts the next run at 3.
        flush(i);
        out += text[i];
        run = ++i;
    }
    flush(text.size());
    return out;
}

}  // namespace

std::string upper_case_full(std::string_view text) { return map_case(text, &icu::CaseMap::utf8ToUpper); }

std::string lower_case_full(std::string_view text) { return map_case(text, &icu::CaseMap::utf8ToLower); }

std::string utf8::upper_first(std::string_view text) {
    if (text.empty()) return {};
    const std::size_t n = char_length(text, 0);
    std::string out = upper_case_full(text.substr(0, n));
    out.append(text.substr(n));
    return out;
}

}  // namespace lw
