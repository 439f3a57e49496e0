// A key press as the action table binds it: the modifiers held and the key, both typed, so the
// table holds only keys the window's key router can produce and a lookup compares values. The
// binding syntax ("j", "shift-left", "ctrl-k", "space", "[") is read while the table compiles,
// where a text that names no key press stops the compile, and by the tests' text parse.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/enum_rows.hpp"

namespace lw {

// The keys of the binding syntax: the letters, the digits and the keys with a name of their own.
// The router names a key press with one of these or not at all.
enum class KeyName : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Down, Up, Left, Right, Space, Escape, BracketLeft, BracketRight, Enter, Tab,
};

struct KeyNameRow {
    KeyName value;
    std::string_view name;  // as written in a binding and shown in a hint
};

inline constexpr std::array key_name_rows{
    KeyNameRow{KeyName::A, "a"}, KeyNameRow{KeyName::B, "b"}, KeyNameRow{KeyName::C, "c"},
    KeyNameRow{KeyName::D, "d"}, KeyNameRow{KeyName::E, "e"}, KeyNameRow{KeyName::F, "f"},
    KeyNameRow{KeyName::G, "g"}, KeyNameRow{KeyName::H, "h"}, KeyNameRow{KeyName::I, "i"},
    KeyNameRow{KeyName::J, "j"}, KeyNameRow{KeyName::K, "k"}, KeyNameRow{KeyName::L, "l"},
    KeyNameRow{KeyName::M, "m"}, KeyNameRow{KeyName::N, "n"}, KeyNameRow{KeyName::O, "o"},
    KeyNameRow{KeyName::P, "p"}, KeyNameRow{KeyName::Q, "q"}, KeyNameRow{KeyName::R, "r"},
    KeyNameRow{KeyName::S, "s"}, KeyNameRow{KeyName::T, "t"}, KeyNameRow{KeyName::U, "u"},
    KeyNameRow{KeyName::V, "v"}, KeyNameRow{KeyName::W, "w"}, KeyNameRow{KeyName::X, "x"},
    KeyNameRow{KeyName::Y, "y"}, KeyNameRow{KeyName::Z, "z"},
    KeyNameRow{KeyName::Digit0, "0"}, KeyNameRow{KeyName::Digit1, "1"}, KeyNameRow{KeyName::Digit2, "2"},
    KeyNameRow{KeyName::Digit3, "3"}, KeyNameRow{KeyName::Digit4, "4"}, KeyNameRow{KeyName::Digit5, "5"},
    KeyNameRow{KeyName::Digit6, "6"}, KeyNameRow{KeyName::Digit7, "7"}, KeyNameRow{KeyName::Digit8, "8"},
    KeyNameRow{KeyName::Digit9, "9"},
    KeyNameRow{KeyName::Down, "down"}, KeyNameRow{KeyName::Up, "up"}, KeyNameRow{KeyName::Left, "left"},
    KeyNameRow{KeyName::Right, "right"}, KeyNameRow{KeyName::Space, "space"}, KeyNameRow{KeyName::Escape, "escape"},
    KeyNameRow{KeyName::BracketLeft, "["}, KeyNameRow{KeyName::BracketRight, "]"}, KeyNameRow{KeyName::Enter, "enter"},
    KeyNameRow{KeyName::Tab, "tab"},
};
static_assert(rows_in_enum_order<KeyName>(key_name_rows), "key_name_rows holds one row per key, in key order");

constexpr std::string_view key_name_text(KeyName key) { return row_of(key_name_rows, key).name; }

// The router counts letters from A and digits from 0, as the key codes run; the rows say they
// run in the same order here.
constexpr KeyName letter_key(int index) { return static_cast<KeyName>(static_cast<int>(KeyName::A) + index); }
constexpr KeyName digit_key(int digit) { return static_cast<KeyName>(static_cast<int>(KeyName::Digit0) + digit); }

consteval bool letters_and_digits_in_order() {
    for (int i = 0; i < 26; ++i)
        if (key_name_text(letter_key(i)) != std::string_view(&"abcdefghijklmnopqrstuvwxyz"[i], 1)) return false;
    for (int i = 0; i < 10; ++i)
        if (key_name_text(digit_key(i)) != std::string_view(&"0123456789"[i], 1)) return false;
    return true;
}
static_assert(letters_and_digits_in_order(), "the letters run a-z from KeyName::A, the digits 0-9 from Digit0");

// The modifiers, in the order a binding writes them ("ctrl-shift-k") and a hint shows them.
enum class Modifier : std::uint8_t { Ctrl, Alt, Shift, Cmd };

struct ModifierRow {
    Modifier value;
    std::string_view prefix;  // in a binding
    std::string_view hint;    // in a hint, before a space
};

inline constexpr std::array modifier_rows{
    ModifierRow{Modifier::Ctrl, "ctrl-", "Ctrl"},
    ModifierRow{Modifier::Alt, "alt-", "Alt"},
    ModifierRow{Modifier::Shift, "shift-", "Shift"},
    ModifierRow{Modifier::Cmd, "cmd-", "Cmd"},
};
static_assert(rows_in_enum_order<Modifier>(modifier_rows), "modifier_rows holds one row per modifier, in order");

// The set of modifiers held.
class Modifiers {
public:
    constexpr Modifiers() = default;
    constexpr Modifiers(Modifier modifier) : bits_(bit(modifier)) {}
    constexpr Modifiers with(Modifier modifier) const {
        Modifiers out = *this;
        out.bits_ |= bit(modifier);
        return out;
    }
    constexpr bool has(Modifier modifier) const { return (bits_ & bit(modifier)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const Modifiers&) const = default;

private:
    static constexpr std::uint8_t bit(Modifier modifier) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(modifier));
    }
    std::uint8_t bits_ = 0;
};

struct Keystroke;
constexpr std::optional<Keystroke> parse_keystroke(std::string_view text);

// Not constexpr, so a binding text that names no key press stops the compile here.
namespace keystroke_fault {
void no_key_press_is_named_so();
}

struct Keystroke {
    Modifiers mods;
    KeyName key;

    constexpr Keystroke(KeyName key) : key(key) {}
    constexpr Keystroke(Modifiers mods, KeyName key) : mods(mods), key(key) {}
    // A binding text, read as the code compiles: "ctrl-k", "shift-left", "[".
    consteval Keystroke(const char* text);

    constexpr bool operator==(const Keystroke&) const = default;
};

// The keystroke a binding text names: modifiers in order, each once, then a key's name; none
// for any other text ("M", "pagedown", "alt-ctrl-k").
constexpr std::optional<Keystroke> parse_keystroke(std::string_view text) {
    Modifiers mods;
    for (const ModifierRow& row : modifier_rows)
        if (text.starts_with(row.prefix)) {
            mods = mods.with(row.value);
            text.remove_prefix(row.prefix.size());
        }
    for (const KeyNameRow& row : key_name_rows)
        if (text == row.name) return Keystroke{mods, row.value};
    return std::nullopt;
}

consteval Keystroke keystroke_named(const char* text) {
    const std::optional<Keystroke> parsed = parse_keystroke(text);
    if (!parsed) keystroke_fault::no_key_press_is_named_so();
    return *parsed;
}

consteval Keystroke::Keystroke(const char* text) : Keystroke(keystroke_named(text)) {}

}  // namespace lw
