// A word of the service kept as it came beside the value of ours it names, read once where it
// enters: code decides on the value, screens show the text, so a word that is not ours still
// shows as it came.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "protocol/enum_rows.hpp"

namespace lw {

// Which checked table names the values of E: specialise with `static constexpr const auto& rows`.
template <class E>
struct WordRows;

template <class E>
class ServiceWord {
public:
    ServiceWord() = default;
    explicit ServiceWord(std::string text) { *this = std::move(text); }

    ServiceWord& operator=(std::string text) {
        text_ = std::move(text);
        value_ = value_named<E>(WordRows<E>::rows, text_);
        return *this;
    }

    const std::string& text() const { return text_; }
    // None for a word that is not one of ours.
    std::optional<E> value() const { return value_; }

    bool operator==(const ServiceWord&) const = default;
    friend bool operator==(const ServiceWord& word, std::string_view text) { return word.text_ == text; }

private:
    std::string text_;
    std::optional<E> value_;
};

template <class T>
struct is_service_word : std::false_type {};
template <class E>
struct is_service_word<ServiceWord<E>> : std::true_type {};

}  // namespace lw
