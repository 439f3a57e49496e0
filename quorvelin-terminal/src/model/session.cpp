#include "model/session.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/number_text.hpp"

namespace qv {

namespace {

using json = nlohmann::json;

// The reader's own DOM builder, with a bound on how deep arrays and objects nest.
class DepthBoundedBuilder {
public:
    DepthBoundedBuilder(json& root, const LoadStop* stop) : dom_(root, true), stop_(stop) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool key(json::string_t& v) { return dom_.key(v); }
    bool end_object() { --depth_; return dom_.end_object(); }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_array() { --depth_; return dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t pos, const std::string& token, const Exception& ex) {
        return dom_.parse_error(pos, token, ex);  // throws the reader's error
    }

    bool too_deep() const { return too_deep_; }

private:
    bool enter() {
        if (load_stopped(stop_)) return false;
        if (++depth_ > kSessionDepthLimit) {
            too_deep_ = true;
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    const LoadStop* stop_;
    std::size_t depth_ = 0;
    bool too_deep_ = false;
};

// The reader reports "... at line L, column C: ..."; keep its text and take the numbers.
AppError reader_error(const json::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
        const auto close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    const auto at = what.find("at line ");
    if (at != std::string_view::npos) {
        const char* p = what.data() + at + 8;
        const char* end = what.data() + what.size();
        auto r = std::from_chars(p, end, line);
        const std::string_view col = ", column ";
        if (r.ec == std::errc() && std::string_view(r.ptr, static_cast<std::size_t>(end - r.ptr)).starts_with(col)) {
            std::from_chars(r.ptr + col.size(), end, column);
        }
    }
    if (line == 0) return AppError::other(std::string(what));
    return AppError::json(std::string(what), line, column);
}

// The same error form for the nesting bound, at the bracket that crosses it.
AppError depth_error(std::string_view bytes) {
    std::size_t depth = 0;
    std::uint64_t line = 1;
    std::uint64_t column = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : bytes) {
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
            continue;
        }
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kSessionDepthLimit) break;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    std::string message = "parse error at line ";
    append_uint(message, line);
    message += ", column ";
    append_uint(message, column);
    message += ": syntax error while parsing value - nesting depth exceeds ";
    append_uint(message, kSessionDepthLimit);
    return AppError::json(std::move(message), line, column);
}

// The whole file's bytes. Taken from an anonymous mapping rather than the heap: a
// multi-megabyte heap block right after a previous document was freed makes the
// allocator consolidate every freed node first, which costs more than the read. The
// mapping is kept for the next load (reloads come again and again): touching fresh
// pages costs more than the read itself.
class ReadBuffer {
public:
    ReadBuffer() = default;
    ~ReadBuffer() { release(); }
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;

    // Makes room for at least `capacity` bytes in all, keeping what was read.
    bool reserve(std::size_t capacity) {
        if (capacity <= capacity_) return true;
        void* p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) return false;
        if (used_ > 0) std::memcpy(p, data_, used_);
        release();
        data_ = static_cast<char*>(p);
        capacity_ = capacity;
        return true;
    }
    // Gives the mapping back when it is larger than `capacity` (what it held is dropped).
    void shrink_to(std::size_t capacity) {
        if (capacity_ > capacity) release();
    }
    void clear() { used_ = 0; }
    char* free_space() { return data_ + used_; }
    std::size_t free_size() const { return capacity_ - used_; }
    void commit(std::size_t n) { used_ += n; }
    std::string_view view() const { return data_ ? std::string_view(data_, used_) : std::string_view(); }

private:
    void release() {
        if (data_) ::munmap(data_, capacity_);
        data_ = nullptr;
        capacity_ = 0;
    }

    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

}  // namespace

void release_json(json& v) noexcept {
    if (v.is_array()) {
        auto& a = v.get_ref<json::array_t&>();
        while (!a.empty()) {
            release_json(a.back());
            a.pop_back();
        }
    } else if (v.is_object()) {
        auto& o = v.get_ref<json::object_t&>();
        for (auto it = o.begin(); it != o.end(); it = o.erase(it)) release_json(it->second);
    }
}

AppError load_exception_error(std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        return AppError::other(std::string(kOutOfMemoryMessage));
    } catch (const std::exception& e) {
        return AppError::other("Session could not be loaded: " + std::string(e.what()));
    } catch (...) {
        return AppError::other("Session could not be loaded");
    }
}

Result<json> parse_session_json(std::string_view bytes, const LoadStop* stop) {
    json root;
    DepthBoundedBuilder builder(root, stop);
    try {
        const bool ok = json::sax_parse(bytes.begin(), bytes.end(), &builder, json::input_format_t::json, true);
        if (!ok) {
            if (builder.too_deep()) return depth_error(bytes);
            if (load_stopped(stop)) return load_stopped_error();
            return AppError::other("JSON reader stopped");
        }
    } catch (const json::exception& e) {
        // Syntax errors and number overflows alike.
        release_json(root);
        return reader_error(e);
    } catch (...) {
        // Out of memory most likely: what was built goes back before anything else is asked for.
        release_json(root);
        return load_exception_error(std::current_exception());
    }
    return root;
}

Result<TerminalSession> session_from_bytes(std::string_view bytes, const LoadStop* stop) {
    auto parsed = parse_session_json(bytes, stop);
    if (!parsed) return parsed.error();
    json& doc = parsed.value();
    const json* schema = nullptr;
    if (doc.is_object()) {
        auto it = doc.find("schema");
        if (it != doc.end()) schema = &*it;
    }
    if (!schema || !schema->is_string() || schema->get_ref<const std::string&>() != kSessionSchema) {
        return AppError::other(std::string(kUnsupportedSchemaMessage));
    }
    return std::move(doc);
}

namespace {

// A failure of the system while the file is opened or read: running out of memory there reads
// as it does anywhere else in a load.
AppError session_os_error(int code) {
    if (code == ENOMEM) return AppError::other(std::string(kOutOfMemoryMessage));
    return AppError::from_errno(code);
}

}  // namespace

Result<std::string_view> read_to_end(int fd, std::uint64_t checked_size, std::uint64_t limit) {
    static thread_local ReadBuffer bytes;
    bytes.clear();
    // The buffer never holds more than the bound: a file that keeps growing while it is read
    // is refused there instead of being read until memory runs out.
    const auto bound = static_cast<std::size_t>(limit);
    // One byte more than the size, so that the end of the file is seen without growing.
    const std::size_t first = checked_size < limit ? static_cast<std::size_t>(checked_size) + 1 : bound;
    bytes.shrink_to(bound);
    if (!bytes.reserve(first)) return session_os_error(ENOMEM);
    for (;;) {
        if (bytes.free_size() == 0) {
            if (bytes.view().size() >= bound) {
                // Full at the bound: one more byte means the file outgrew it while read.
                char probe = 0;
                ssize_t n;
                do n = ::read(fd, &probe, 1);
                while (n < 0 && errno == EINTR);
                if (n < 0) return session_os_error(errno);
                if (n == 0) return bytes.view();
                return AppError::other(std::string(kNotRegularFileMessage));
            }
            // The file grew since its size was taken: double what is held, up to the bound.
            if (!bytes.reserve(std::min(bytes.view().size() * 2, bound))) return session_os_error(ENOMEM);
        }
        const ssize_t n = ::read(fd, bytes.free_space(), bytes.free_size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return session_os_error(errno);
        }
        if (n == 0) return bytes.view();
        bytes.commit(static_cast<std::size_t>(n));
    }
}

namespace {

// The session file opened and checked: its descriptor (the caller closes it) and the size
// its check saw, or the refusal with nothing left open.
struct CheckedFile {
    int fd = -1;
    std::uint64_t size = 0;
};
Result<CheckedFile> open_checked(const std::string& path) {
    // One descriptor for the check and the read, so that the path cannot be swapped for
    // another file in between. Non-blocking, so that a pipe at the path cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return session_os_error(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return session_os_error(error);
    }
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kSessionSizeLimit) {
        ::close(fd);
        return AppError::other(std::string(kNotRegularFileMessage));
    }
    return CheckedFile{fd, static_cast<std::uint64_t>(st.st_size)};
}

Result<TerminalSession> load_session_unguarded(const std::string& path, const LoadStop* stop) {
    Result<CheckedFile> file = open_checked(path);
    if (!file) return file.error();
    Result<std::string_view> bytes = read_to_end(file.value().fd, file.value().size);
    ::close(file.value().fd);
    if (!bytes) return bytes.error();
    return session_from_bytes(bytes.value(), stop);
}

}  // namespace

std::optional<AppError> session_file_refusal(const std::string& path) {
    try {
        Result<CheckedFile> file = open_checked(path);
        if (!file) return file.error();
        ::close(file.value().fd);
        return std::nullopt;
    } catch (...) {
        return load_exception_error(std::current_exception());
    }
}

Result<TerminalSession> load_session(const std::string& path, const LoadStop* stop) {
    try {
        return load_session_unguarded(path, stop);
    } catch (...) {
        return load_exception_error(std::current_exception());
    }
}

}  // namespace qv
