#pragma once
// The one error value of the inspector: operating-system failures keep their errno,
// JSON-reader failures keep line and column, everything else is kind Other with a message.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qv {

enum class ErrorKind : std::uint8_t {
    Other,
    NotFound,
    PermissionDenied,
    Interrupted,
    InvalidInput,
    Os,  // any other errno
};

struct AppError {
    ErrorKind kind = ErrorKind::Other;
    std::string message;
    std::optional<int> os_code;       // errno, for operating-system errors
    std::optional<std::uint64_t> line;    // JSON-reader errors
    std::optional<std::uint64_t> column;  // JSON-reader errors

    static AppError other(std::string message);
    static AppError from_errno(int code);
    static AppError json(std::string message, std::uint64_t line, std::uint64_t column);

    // The form printed after "Error: " on standard error, e.g.
    //   Error { kind: Other, message: "Unknown argument: -x" }
    //   Error { kind: NotFound, code: 2, message: "No such file or directory" }
    //   Error { kind: Other, message: "syntax error ...", line: 1, column: 1 }
    std::string debug_text() const;
    // The short form shown inside the screen (reload notice).
    std::string display_text() const;
};

const char* error_kind_name(ErrorKind kind);

// A value or the error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(AppError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const AppError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, AppError> v_;
};

}  // namespace qv
