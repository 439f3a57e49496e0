// A word of the service kept as it came beside the value of ours it names, read once where it
// enters: code decides on the value, screens show the text, so a word that is not ours still
// shows as it came.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "protocol/enum_rows.hpp"

namespace lw {

// A row of a word table that says no more than a value's name on the wire.
template <class E>
struct WordRow {
    E value;
    std::string_view name;
};

// Which checked table names the values of E: specialise with `static constexpr const auto& rows`.
template <class E>
struct WordRows;

template <class E>
class ServiceWord {
public:
    ServiceWord() = default;
    // From its text, as the reader holds it: a record or a fixture spells a word as it came
    // (and assigns one the same way).
    template <class T>
        requires std::constructible_from<std::string, T&&>
    ServiceWord(T&& text)
        : text_(std::forward<T>(text)), value_(value_named<E>(WordRows<E>::rows, text_)) {}

    const std::string& text() const { return text_; }
    // None for a word that is not one of ours.
    std::optional<E> value() const { return value_; }

    bool operator==(const ServiceWord&) const = default;
    // Against a text, byte for byte (a template, so a literal or a std::string needs no conversion
    // that would tie with the word's own comparison).
    template <class T>
        requires std::convertible_to<const T&, std::string_view>
    friend bool operator==(const ServiceWord& word, const T& text) {
        return word.text_ == std::string_view(text);
    }

private:
    std::string text_;
    std::optional<E> value_;
};

template <class T>
struct is_service_word : std::false_type {};
template <class E>
struct is_service_word<ServiceWord<E>> : std::true_type {};

}  // namespace lw
