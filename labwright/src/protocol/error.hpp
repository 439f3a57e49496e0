// The error value of every fallible labwright operation below the UI, and a small result type.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace lw {

// Our own conditions use the first five; the rest keep the operating system's classification.
enum class ErrorKind {
    not_found,
    permission_denied,
    invalid_input,
    invalid_data,
    other,
    connection_refused,
    connection_reset,
    broken_pipe,
    would_block,
    unexpected_eof,
    write_zero,
    timed_out,
    interrupted,
    already_exists,
    address_in_use,
    not_connected,
    unsupported,
    out_of_memory,
    uncategorized,
};

// The service's refusal of a request.
struct ServiceError {
    std::string code;
    std::string message;
    bool retryable = false;

    std::string display() const { return code + ": " + message; }
    bool operator==(const ServiceError&) const = default;
};

struct ClientError {
    ErrorKind kind = ErrorKind::other;
    std::string text;
    // Present only when the service refused; callers recognise refusals by this (is_refusal()),
    // never by text.
    std::optional<ServiceError> service;

    static ClientError make(ErrorKind k, std::string t) { return ClientError{k, std::move(t), std::nullopt}; }
    static ClientError refusal(ServiceError e) {
        std::string t = e.display();
        return ClientError{ErrorKind::other, std::move(t), std::move(e)};
    }
    const std::string& display() const { return text; }
    bool is_refusal() const { return service.has_value(); }
};

// Result<T>: a value or a ClientError. Result<void> carries only the error.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(ClientError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    ClientError& error() & { return std::get<1>(v_); }
    const ClientError& error() const& { return std::get<1>(v_); }
    ClientError&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, ClientError> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(ClientError error) : e_(std::move(error)) {}

    bool ok() const { return !e_.has_value(); }
    explicit operator bool() const { return ok(); }
    ClientError& error() & { return *e_; }
    const ClientError& error() const& { return *e_; }
    ClientError&& error() && { return std::move(*e_); }

private:
    std::optional<ClientError> e_;
};

inline ClientError invalid_data(std::string text) { return ClientError::make(ErrorKind::invalid_data, std::move(text)); }
inline ClientError invalid_input(std::string text) { return ClientError::make(ErrorKind::invalid_input, std::move(text)); }

}  // namespace lw
