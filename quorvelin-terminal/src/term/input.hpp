#pragma once
// Terminal input events and the decoder that turns raw bytes into them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qv::term {

enum Modifier : std::uint8_t { ModNone = 0, ModShift = 1, ModAlt = 2, ModCtrl = 4 };

enum class KeyCode : std::uint8_t {
    Char,  // `ch` holds the character
    Enter,
    Tab,
    BackTab,
    Backspace,
    Esc,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F,  // function key `fn_number`
};

struct KeyEvent {
    KeyCode code = KeyCode::Char;
    char32_t ch = 0;
    std::uint8_t modifiers = ModNone;
    std::uint8_t fn_number = 0;

    bool ctrl() const { return modifiers & ModCtrl; }
    bool shift() const { return modifiers & ModShift; }
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

enum class MouseKind : std::uint8_t { Down, Up, Drag, Moved, ScrollUp, ScrollDown, ScrollLeft, ScrollRight };
enum class MouseButton : std::uint8_t { Left, Middle, Right, None };

struct MouseEvent {
    MouseKind kind = MouseKind::Down;
    MouseButton button = MouseButton::Left;
    std::uint16_t column = 0;  // 0-based
    std::uint16_t row = 0;     // 0-based
    std::uint8_t modifiers = ModNone;
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

struct ResizeEvent {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    friend bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};

struct FocusEvent {
    bool gained = true;
    friend bool operator==(const FocusEvent&, const FocusEvent&) = default;
};

struct PasteEvent {
    std::string text;
    friend bool operator==(const PasteEvent&, const PasteEvent&) = default;
};

using Event = std::variant<KeyEvent, MouseEvent, ResizeEvent, FocusEvent, PasteEvent>;

// Decodes keys (CSI and SS3 forms with modifiers, BackTab, Ctrl+letter, Alt+key, UTF-8
// characters), SGR mouse reports, focus reports and bracketed paste. Bytes come in with
// feed(); next() returns the next complete event. A lone ESC, or an unfinished sequence,
// is held back until flush_pending() is called after the input has been quiet for a
// short time, which turns a lone ESC into the Esc key. Unknown sequences are dropped.
class InputDecoder {
public:
    void feed(std::string_view bytes) { buf_.append(bytes); }
    std::optional<Event> next();
    // True while bytes wait that may be the start of a longer sequence.
    bool has_pending() const { return !buf_.empty(); }
    // Called after the quiet time: a waiting ESC becomes the Esc key (an ESC followed by
    // an unfinished sequence becomes Esc and the rest is decoded as plain keys).
    std::optional<Event> flush_pending();

private:
    // What the bytes at the front gave: an event, a wait for more bytes (done, no event),
    // or a dropped sequence (not done: decoding goes on with the bytes after it).
    struct Step {
        bool done = true;
        std::optional<Event> event;
    };
    static Step dropped() { return Step{false, std::nullopt}; }

    Step escape_sequence();
    Step csi_sequence();
    Step bracketed_paste();
    Step plain_key();
    // A lone ESC once the input is quiet, else a wait for the rest of the sequence.
    Step lone_escape();

    std::string buf_;
    bool flushing_ = false;
};

}  // namespace qv::term
