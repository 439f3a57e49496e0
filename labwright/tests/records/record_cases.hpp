// Table-driven record tests: each case is the JSON text as the service would send it (parsed
// by the strict reader, so numbers get the kinds real answers have) and either the record
// expected or the exact reading error.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/json_reader.hpp"
#include "records/records.hpp"

namespace lw::testing {

inline Json parse_json(const std::string& text) {
    auto parsed = read_json_body(text);
    EXPECT_TRUE(parsed.ok()) << "test input does not parse: " << text << ": " << (parsed.ok() ? "" : parsed.error().text);
    return parsed.ok() ? std::move(parsed).value() : Json();
}

// The JSON text of `base` with member `name` set to the value written in `value_json`
// (appended when absent), or with the named members removed.
inline std::string with(const std::string& base, const std::string& name, const std::string& value_json) {
    Json doc = parse_json(base);
    doc[name] = parse_json(value_json);
    return doc.dump();
}
inline std::string without(const std::string& base, std::initializer_list<std::string> names) {
    Json doc = parse_json(base);
    for (const auto& n : names) doc.erase(n);
    return doc.dump();
}

// Reads `text` with each word in turn as member `name` and checks the word the record keeps:
// its text as it came and the value it names, none for a word that is not ours.
template <class R, class E>
void expect_words(Result<R> (*read)(Json), const std::string& text, const char* name, ServiceWord<E> R::*field,
                  const std::vector<std::pair<const char*, std::optional<E>>>& cases) {
    for (const auto& [word, value] : cases) {
        SCOPED_TRACE(word);
        auto record = read(parse_json(with(text, name, Json(word).dump())));
        ASSERT_TRUE(record.ok()) << record.error().text;
        EXPECT_EQ((record.value().*field).text(), word);
        EXPECT_EQ((record.value().*field).value(), value);
    }
}

// A copy of `value` changed by `change`.
template <class R, class F>
R changed(R value, F change) {
    change(value);
    return value;
}

template <class R>
struct Case {
    std::string json;
    std::variant<R, std::string> expect;  // the record, or the exact error text
};

template <class R, class Entry>
void run_cases(Entry entry, const std::vector<Case<R>>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto read = entry(parse_json(c.json));
        if (const R* want = std::get_if<R>(&c.expect)) {
            ASSERT_TRUE(read.ok()) << read.error().text;
            EXPECT_TRUE(read.value() == *want);
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().kind, ErrorKind::invalid_data);
            EXPECT_EQ(read.error().text, std::get<std::string>(c.expect));
            EXPECT_FALSE(read.error().service.has_value());
        }
    }
}

inline const std::string job_states_expected =
    "one of `accepted`, `preparing`, `running`, `collecting`, `evaluating`, `succeeded`, `failed`, "
    "`invalid`, `canceled`, `interrupted`";

}  // namespace lw::testing
