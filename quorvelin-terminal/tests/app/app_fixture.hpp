/*
 * Gives the app tests a scratch directory, small file helpers, key event builders and an app whose
 * requests go to a file. A test acts on ChannelApp's app and then reads the requests back with
 * lines().
 */
#pragma once
// An inspector state with a real request channel in a private temporary directory.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "texts/fixture.hpp"
#include "term/input.hpp"

namespace qv::testing {

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so the template needs a writable
        // buffer.
        std::string tmpl = (std::filesystem::temp_directory_path() / "qv-app-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file that does not exist reads as an empty string, which is how a test sees that no request
// was sent.
inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline term::KeyEvent key_char(char32_t c, std::uint8_t mods = term::ModNone) {
    term::KeyEvent k;
    k.code = term::KeyCode::Char;
    k.ch = c;
    k.modifiers = mods;
    return k;
}
inline term::KeyEvent key_code(term::KeyCode code) {
    term::KeyEvent k;
    k.code = code;
    return k;
}

// The app on `session` with its channel at dir/requests.jsonl, rows built, sending on.
struct ChannelApp {
    // Members are built in this order: the directory must exist before the channel path is made
    // from it, and it is removed last.
    TempDir dir;
    TerminalApp app;
    std::string channel;
    explicit ChannelApp(json session, ViewId view = ViewId::Health)
        : app(make_app(std::move(session), view)), channel(dir.file("requests.jsonl")) {
        app.requests_path = channel;
    }
    std::string lines() const { return read_text(channel); }
};

}  // namespace qv::testing
