#pragma once
// Reading and validating one session file.
#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/error.hpp"

namespace qv {

// The loaded session document; objects keep their members sorted by name.
using TerminalSession = nlohmann::json;

inline constexpr std::string_view kSessionSchema = "quorvelin.terminal-session/1";
inline constexpr std::uint64_t kSessionSizeLimit = 33554432;  // 32 MiB, inclusive
// Far above any real session; deeper documents are refused so that copying, writing
// and comparing them cannot exhaust the stack.
inline constexpr std::size_t kSessionDepthLimit = 512;

inline constexpr std::string_view kNotRegularFileMessage =
    "Session must be a regular file smaller than 32 MiB";
inline constexpr std::string_view kUnsupportedSchemaMessage = "Unsupported session schema";

// Set from another thread to give up a load under way (the program quits meanwhile): the
// reader looks at it at every object it opens and between its steps, and a load given up
// fails with kLoadStoppedMessage (load_stopped_error). Null: the load runs to its end.
using LoadStop = std::atomic<bool>;
inline constexpr std::string_view kLoadStoppedMessage = "Session load stopped";
inline bool load_stopped(const LoadStop* stop) { return stop && stop->load(std::memory_order_relaxed); }
inline AppError load_stopped_error() { return AppError::other(std::string(kLoadStoppedMessage)); }

// Parses JSON text with the nesting bound; the reader's error (with line and column) on failure.
Result<nlohmann::json> parse_session_json(std::string_view bytes, const LoadStop* stop = nullptr);

// Parses bytes and checks the schema (everything load_session does after reading the file).
Result<TerminalSession> session_from_bytes(std::string_view bytes, const LoadStop* stop = nullptr);

// The bytes of an open file up to its end, `checked_size` being what its size check saw
// (the file may have grown since). A file that grows past `limit` bytes while read fails
// with kNotRegularFileMessage; no more than `limit` bytes are ever held. Valid until the
// next read on this thread.
Result<std::string_view> read_to_end(int fd, std::uint64_t checked_size, std::uint64_t limit = kSessionSizeLimit);

// Opens the path once (links followed, never blocking), then checks that very file (regular,
// at most 32 MiB), reads it whole within that bound, parses it and checks the schema. Never
// throws: running out of memory, or any other exception, is a refused load like a bad file.
Result<TerminalSession> load_session(const std::string& path, const LoadStop* stop = nullptr);

// The file-level checks of load_session alone (the path opens, as a regular file of at most
// 32 MiB): its error, or nullopt when the file passes them. Reads nothing of the file.
std::optional<AppError> session_file_refusal(const std::string& path);

// The refusal of a load that threw: kOutOfMemoryMessage for std::bad_alloc, else the
// exception's text after "Session could not be loaded: ".
AppError load_exception_error(std::exception_ptr thrown);
inline constexpr std::string_view kOutOfMemoryMessage = "Session must fit in the memory available";

// Frees a document without allocating: nlohmann's own destructor takes a heap stack as
// large as the biggest array, which is not there when a load has just run out of memory.
// The nesting bound keeps the recursion short.
void release_json(nlohmann::json& v) noexcept;

}  // namespace qv
