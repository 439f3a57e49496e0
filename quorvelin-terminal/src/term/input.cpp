/*
 * Turns raw terminal bytes into key, mouse, focus and paste events. next() looks at the first byte
 * waiting in buf_: an ESC goes to the sequence parsers, anything else to plain_key(), and they
 * remove from the front what they have used. An unfinished sequence stays in buf_ until feed()
 * adds more bytes or flush_pending() sets flushing_, which makes the parsers settle for what is
 * there.
 */
#include "term/input.hpp"

#include <charconv>
#include <vector>

#include "term/width.hpp"

namespace qv::term {

namespace {

enum class Parse { Done, Incomplete, Invalid };

// The parameter is one more than a bit set of Shift 1, Alt 2 and Ctrl 4: 6 gives 5, so Shift and
// Ctrl. 0 (left out) and 1 mean no modifier; higher bits are ignored.
std::uint8_t modifiers_from_param(unsigned p) {
    if (p < 2) return ModNone;
    unsigned bits = p - 1;
    std::uint8_t m = ModNone;
    if (bits & 1) m |= ModShift;
    if (bits & 2) m |= ModAlt;
    if (bits & 4) m |= ModCtrl;
    return m;
}

// Returns at least one number, even for an empty string, so callers may read p[0] unchecked. A
// field without leading digits, or too large for unsigned, stays 0: "1;;5" gives 1, 0, 5.
std::vector<unsigned> parse_params(std::string_view s) {
    std::vector<unsigned> out;
    std::size_t pos = 0;
    while (pos <= s.size()) {
        std::size_t end = s.find(';', pos);
        if (end == std::string_view::npos) end = s.size();
        unsigned v = 0;
        std::from_chars(s.data() + pos, s.data() + end, v);
        out.push_back(v);
        pos = end + 1;
    }
    return out;
}

KeyEvent key(KeyCode c, std::uint8_t mods = ModNone) {
    KeyEvent k;
    k.code = c;
    k.modifiers = mods;
    return k;
}

KeyEvent fkey(unsigned n, std::uint8_t mods) {
    KeyEvent k = key(KeyCode::F, mods);
    k.fn_number = static_cast<std::uint8_t>(n);
    return k;
}

std::optional<KeyEvent> letter_key(char final, std::uint8_t mods) {
    switch (final) {
        case 'A': return key(KeyCode::Up, mods);
        case 'B': return key(KeyCode::Down, mods);
        case 'C': return key(KeyCode::Right, mods);
        case 'D': return key(KeyCode::Left, mods);
        case 'H': return key(KeyCode::Home, mods);
        case 'F': return key(KeyCode::End, mods);
        case 'P': return fkey(1, mods);
        case 'Q': return fkey(2, mods);
        case 'R': return fkey(3, mods);
        case 'S': return fkey(4, mods);
        case 'Z': return key(KeyCode::BackTab, static_cast<std::uint8_t>(mods | ModShift));
        default: return std::nullopt;
    }
}

std::optional<KeyEvent> tilde_key(unsigned n, std::uint8_t mods) {
    switch (n) {
        case 1: case 7: return key(KeyCode::Home, mods);
        case 2: return key(KeyCode::Insert, mods);
        case 3: return key(KeyCode::Delete, mods);
        case 4: case 8: return key(KeyCode::End, mods);
        case 5: return key(KeyCode::PageUp, mods);
        case 6: return key(KeyCode::PageDown, mods);
        // The numbers skip 16 and 22, so the offset grows by one after each gap: 15 is F5, 17 is
        // F6, 21 is F10 and 23 is F11.
        case 11: case 12: case 13: case 14: case 15: return fkey(n - 10, mods);
        case 17: case 18: case 19: case 20: case 21: return fkey(n - 11, mods);
        case 23: case 24: return fkey(n - 12, mods);
        default: return std::nullopt;
    }
}

// Positions arrive 1-based, so a 0 is refused before the subtraction could wrap. For example
// "0;10;5" with M is a left press at column 9, row 4.
std::optional<MouseEvent> sgr_mouse(std::string_view params, char final) {
    auto p = parse_params(params);
    if (p.size() != 3 || p[1] == 0 || p[2] == 0) return std::nullopt;
    unsigned b = p[0];
    MouseEvent m;
    m.column = static_cast<std::uint16_t>(p[1] - 1);
    m.row = static_cast<std::uint16_t>(p[2] - 1);
    if (b & 4) m.modifiers |= ModShift;
    if (b & 8) m.modifiers |= ModAlt;
    if (b & 16) m.modifiers |= ModCtrl;
    unsigned low = b & 3;
    if (b & 64) {
        static constexpr MouseKind wheel[] = {MouseKind::ScrollUp, MouseKind::ScrollDown, MouseKind::ScrollLeft,
                                              MouseKind::ScrollRight};
        m.kind = wheel[low];
        m.button = MouseButton::None;
        return m;
    }
    // The cast relies on the order of MouseButton, where 3 is None; 35 (32 + 3) is thus a move
    // with no button held.
    m.button = static_cast<MouseButton>(low);
    if (b & 32) {
        m.kind = low == 3 ? MouseKind::Moved : MouseKind::Drag;
    } else {
        m.kind = final == 'M' ? MouseKind::Down : MouseKind::Up;
    }
    return m;
}

}  // namespace

// A step that is not done must have removed bytes, or this loop would not end. A wait for more
// bytes counts as done without an event, so it leaves the loop with buf_ still filled.
std::optional<Event> InputDecoder::next() {
    while (!buf_.empty()) {
        const Step step = static_cast<unsigned char>(buf_[0]) == 0x1B ? escape_sequence() : plain_key();
        if (step.done) return step.event;
    }
    return std::nullopt;
}

InputDecoder::Step InputDecoder::lone_escape() {
    if (!flushing_) return Step{};
    buf_.erase(0, 1);
    return Step{true, key(KeyCode::Esc)};
}

InputDecoder::Step InputDecoder::escape_sequence() {
    if (buf_.size() == 1) return lone_escape();
    const char b1 = buf_[1];
    if (b1 == '[') return csi_sequence();
    if (b1 == 'O') {
        if (buf_.size() < 3) return lone_escape();
        const char final = buf_[2];
        buf_.erase(0, 3);
        if (auto k = letter_key(final, ModNone)) return Step{true, *k};
        return dropped();
    }
    // ESC + key: the key with Alt.
    buf_.erase(0, 1);
    // Saved rather than simply cleared afterwards, because this may already run inside a flush or
    // an outer ESC.
    bool was_flushing = flushing_;
    flushing_ = true;  // the rest cannot be the start of a sequence of ours
    auto ev = next();
    flushing_ = was_flushing;
    if (ev) {
        if (auto* k = std::get_if<KeyEvent>(&*ev)) k->modifiers |= ModAlt;
    }
    return Step{true, std::move(ev)};
}

InputDecoder::Step InputDecoder::csi_sequence() {
    // CSI: parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, final 0x40-0x7E.
    std::size_t i = 2;
    while (i < buf_.size() && static_cast<unsigned char>(buf_[i]) >= 0x20 && static_cast<unsigned char>(buf_[i]) <= 0x3F)
        ++i;
    // No final byte yet. In a flush just the ESC is removed, so ESC [ 1 gives Esc and then the
    // keys [ and 1.
    if (i >= buf_.size()) return lone_escape();
    const char final = buf_[i];
    std::string params = buf_.substr(2, i - 2);
    buf_.erase(0, i + 1);
    if (static_cast<unsigned char>(final) < 0x40 || static_cast<unsigned char>(final) > 0x7E) return dropped();
    if (!params.empty() && params[0] == '<') {
        if (final != 'M' && final != 'm') return dropped();
        if (auto m = sgr_mouse(std::string_view(params).substr(1), final)) return Step{true, *m};
        return dropped();
    }
    if (params.empty() && final == 'I') return Step{true, FocusEvent{true}};
    if (params.empty() && final == 'O') return Step{true, FocusEvent{false}};
    auto p = parse_params(params);
    // The second parameter holds the modifiers: in ESC [ 1 ; 5 A the 5 means Ctrl, which gives
    // Ctrl+Up.
    auto mods = modifiers_from_param(p.size() > 1 ? p[1] : 0);
    if (final == '~') {
        if (p[0] == 200) return bracketed_paste();
        if (p[0] == 201) return dropped();
        if (auto k = tilde_key(p[0], mods)) return Step{true, *k};
        return dropped();
    }
    if (auto k = letter_key(final, mods)) return Step{true, *k};
    return dropped();
}

// Everything up to ESC [ 201 ~ is the pasted text.
InputDecoder::Step InputDecoder::bracketed_paste() {
    std::size_t end = buf_.find("\x1b[201~");
    if (end == std::string::npos) {
        if (!flushing_) {
            // csi_sequence() has already removed the opening mark; putting it back lets the next
            // call recognise the paste again once more bytes have come.
            buf_.insert(0, "\x1b[200~");
            return Step{};
        }
        PasteEvent paste{buf_};
        buf_.clear();
        return Step{true, std::move(paste)};
    }
    PasteEvent paste{buf_.substr(0, end)};
    buf_.erase(0, end + 6);
    return Step{true, std::move(paste)};
}

InputDecoder::Step InputDecoder::plain_key() {
    const auto b0 = static_cast<unsigned char>(buf_[0]);
    // Tested before the Ctrl range below, since all but 0x7F lie in it too and Enter would come
    // out as Ctrl+M.
    if (b0 == '\r' || b0 == '\n' || b0 == '\t' || b0 == 0x7F || b0 == 0x08) {
        buf_.erase(0, 1);
        return Step{true, key(b0 == '\t' ? KeyCode::Tab : b0 == 0x7F || b0 == 0x08 ? KeyCode::Backspace : KeyCode::Enter)};
    }
    if (b0 < 0x20) {
        buf_.erase(0, 1);
        KeyEvent k = key(KeyCode::Char, ModCtrl);
        // 0 is Ctrl+Space, 3 is 'a' + 2 = 'c', and 0x1F is '\' + 3 = '_'. ESC does not get here,
        // as next() sends it to escape_sequence().
        k.ch = b0 == 0 ? U' ' : b0 <= 0x1A ? static_cast<char32_t>('a' + b0 - 1) : static_cast<char32_t>('\\' + (b0 - 0x1C));
        return Step{true, k};
    }
    // A UTF-8 character; wait for the rest of an unfinished sequence.
    std::size_t need = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 1;
    if (buf_.size() < need && !flushing_) return Step{};
    std::size_t len = 0;
    char32_t c = decode_char(buf_, 0, len);
    buf_.erase(0, len);
    KeyEvent k = key(KeyCode::Char);
    k.ch = c;
    if (c >= 'A' && c <= 'Z') k.modifiers |= ModShift;
    return Step{true, k};
}

std::optional<Event> InputDecoder::flush_pending() {
    flushing_ = true;
    auto ev = next();
    flushing_ = false;
    return ev;
}

}  // namespace qv::term
