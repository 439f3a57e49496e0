// The one display step for text from the service or a cache file, and the check a widget makes
// of the lines the program composed from it. A reviewer approves exact bytes: bidirectional
// controls, zero-width and other format or control characters would make a shown line read
// differently from what the bytes do, so each shows as a marker such as "⟨U+202E⟩" of its own
// code point, at its own place. Display only: the bytes kept, compared and sent back are never
// these. It lives this low because the scene's own status lines are composed below the core.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "protocol/utf8.hpp"

namespace lw {

// Calls `visit(at, code_point, length, valid)` for each character of the text that is not
// printable ASCII (those are passed over at once); it answers where the walk goes on.
template <class Visit>
void walk_special_characters(std::string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(text, i, cp, length);
        i = visit(i, cp, length, valid);
    }
}

// Whether a code point opens (U+2066 to U+2068) or closes (U+2069) an isolate.
inline bool is_isolate_mark(char32_t cp) { return cp >= 0x2066 && cp <= 0x2069; }

// Whether a code point is drawn as a marker wherever it is: C0 and C1 controls (except the
// tab), DEL, the bidirectional embeddings, overrides, isolates and marks, zero-width and other
// format characters, the line and paragraph separators and the interlinear annotation controls.
// Service text marks the tab too (display_value, display_text).
bool is_hidden_character(char32_t code_point);

// Whether a code point is a combining mark that stacks on the character before it (general
// category Mn or Me).
bool is_stacking_mark(char32_t code_point);

// The most combining marks one character carries; each mark past them shows as its marker, so
// a stack cannot reach the rows around its own.
inline constexpr std::size_t max_stacked_marks = 8;

// "⟨U+202E⟩" for a code point, "⟨0xFF⟩" for a byte that is no UTF-8.
std::string code_point_marker(char32_t code_point);
std::string byte_marker(unsigned char byte);

// The length in bytes of the marker that starts at `at` of a shown text ("⟨U+202E⟩" or
// "⟨0xFF⟩"), or 0 when none starts there: a cut or a wrap takes a marker whole or not at all.
std::size_t marker_length(std::string_view shown, std::size_t at);

// Where a text is shown. A one-line place (a label, chip, title, status line, table cell or
// list row) shows a line feed, a carriage return and a tab as their markers; a multi-line body
// breaks its lines at each line feed (a carriage return just before one belongs to the break),
// shows a lone carriage return and a tab as their markers, and each line is isolated on its own.
enum class TextShape : std::uint8_t { OneLine, Paragraph };

// What the compile says when a text is given to the screen without the display step, or to
// the step again.
namespace display_fault {
template <class T>
inline constexpr bool service_text_is_not_displayed = false;
template <class T>
inline constexpr bool text_is_displayed_already = false;
template <class T>
inline constexpr bool shown_text_is_not_a_plain_string = false;
}  // namespace display_fault

// What a widget's setter, or a shown text member, does with a plain string: it does not build,
// and the compile says why.
template <class T>
void refuse_raw_text() {
    static_assert(display_fault::service_text_is_not_displayed<T>,
                  "text reaches a widget only as Shown: through display_value or display_text, or the program's words");
}

// The program's own words: a string literal, or a constant made of one (an entry of a table
// of words), never a string made at run time. Its constructors run at compile time only, so a
// service's or a cache file's string cannot become one.
class Words {
public:
    template <std::size_t N>
    consteval Words(const char (&literal)[N]) : text_(literal, N - 1) {}  // NOLINT: the program's words
    consteval explicit Words(std::string_view constant) : text_(constant) {}
    constexpr std::string_view view() const { return text_; }
    friend constexpr bool operator==(Words a, std::string_view b) { return a.text_ == b; }

private:
    std::string_view text_;
};

// A text ready to be shown: what the display step below gives, the program's own words written
// in its source (a literal or Words, the only texts it is made from directly), the numbers the
// program formats, and the lines composed of them. Text from the service or a cache file is a
// plain string: it becomes shown text only through the step, once, and the step refuses a text
// that is shown already.
class Shown {
public:
    Shown() = default;
    template <std::size_t N>
    Shown(const char (&literal)[N]) : text_(literal, N - 1) {}  // NOLINT: the program's words
    template <std::size_t N>
    Shown(char (&)[N]) = delete;  // a buffer filled at run time is no literal
    Shown(Words words) : text_(words.view()) {}  // NOLINT: the program's words

    // Any other string (the service's, a cache file's) is made shown only by the step.
    template <class T>
        requires(std::convertible_to<const T&, std::string_view> && !std::is_array_v<T> &&
                 !std::same_as<T, Words>)
    explicit Shown(const T&) {
        static_assert(display_fault::service_text_is_not_displayed<T>,
                      "text from the service or a cache file is shown only through display_value or display_text");
    }

    template <class T>
        requires(std::convertible_to<const T&, std::string_view> && !std::is_array_v<T> &&
                 !std::same_as<T, Words>)
    Shown& operator=(const T&) {
        refuse_raw_text<T>();
        return *this;
    }

    // The bytes, for the few places that hand them on: Qt at the widgets' edge, a file written
    // for a person, a test's comparison. Nothing converts a Shown back to a plain string by itself.
    const std::string& str() const { return text_; }
    // A shown text made a plain string, where a string is asked for or written std::string(…),
    // does not build: it would go through the step again or join service text unchecked.
    template <class T>
        requires std::same_as<T, std::string>
    operator T() const {
        static_assert(display_fault::shown_text_is_not_a_plain_string<T>,
                      "shown text stays Shown: hand its bytes on with str() where Qt or a file takes them");
        return {};
    }
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }
    // A piece of a shown text (a wrapped row, a cut) is still shown text; a caller cuts between
    // whole markers and closes the isolates it cuts (cut_shown, close_isolates_per_row).
    Shown piece(std::size_t at, std::size_t length = std::string::npos) const { return Shown(text_.substr(at, length), 0); }

    Shown& operator+=(const Shown& more) {
        text_ += more.text_;
        return *this;
    }
    template <class T>
        requires(std::convertible_to<const T&, std::string_view> && !std::is_array_v<T> &&
                 !std::same_as<T, Words>)
    Shown& operator+=(const T&) {
        refuse_raw_text<T>();
        return *this;
    }
    friend Shown operator+(Shown a, const Shown& b) { return a += b; }
    template <std::size_t N>
    friend Shown operator+(Shown a, const char (&literal)[N]) { return a += Shown(literal); }
    template <std::size_t N>
    friend Shown operator+(const char (&literal)[N], const Shown& b) { return Shown(literal) += b; }
    // A shown text joins only shown text: a plain string on either side does not build, so a
    // line composed after the step is checked as a whole.
    template <class T>
        requires(std::convertible_to<const T&, std::string_view> && !std::is_array_v<T> &&
                 !std::same_as<T, Words>)
    friend Shown operator+(const Shown&, const T&) {
        static_assert(display_fault::service_text_is_not_displayed<T>,
                      "shown text joins only shown text: a plain string goes through display_value or display_text first");
        return {};
    }
    template <class T>
        requires(std::convertible_to<const T&, std::string_view> && !std::is_array_v<T> &&
                 !std::same_as<T, Words>)
    friend Shown operator+(const T&, const Shown&) {
        static_assert(display_fault::service_text_is_not_displayed<T>,
                      "shown text joins only shown text: a plain string goes through display_value or display_text first");
        return {};
    }

    friend bool operator==(const Shown& a, const Shown& b) = default;
    friend bool operator==(const Shown& a, std::string_view b) { return a.text_ == b; }
    template <std::size_t N>
    friend bool operator==(const Shown& a, const char (&literal)[N]) { return a.text_ == std::string_view(literal, N - 1); }
    friend auto operator<=>(const Shown& a, const Shown& b) { return a.text_ <=> b.text_; }
    // For test failures.
    friend std::ostream& operator<<(std::ostream& out, const Shown& text);

private:
    friend Shown shown_from_step(std::string text);
    explicit Shown(std::string text, int) : text_(std::move(text)) {}
    std::string text_;
};

// Numbers as the program writes them (locale-independent, number_text.hpp): shown as they are.
Shown shown_uint(std::uint64_t value);
Shown shown_fixed(double value, int decimals);

// The name a marker gives a code point or a byte, without its brackets: "U+202E", "0xFF".
Shown code_point_name(char32_t code_point);
Shown byte_name(unsigned char byte);

// A plain string (the service's, a cache file's, or one composed of them) where shown text is
// asked for: a widget's setters name the fault for such a text instead of taking it.
template <class T>
concept RawText = std::convertible_to<const T&, std::string_view> && !std::is_array_v<T> &&
                  !std::same_as<T, Shown> && !std::same_as<T, Words>;

// The step for a value the program places inside a line of its own words (a status line, a
// table cell): every hidden character, tab, line break and isolate of the value shows as its
// marker, and a value that holds right-to-left text is put in a first-strong isolate (U+2068
// ... U+2069), so it reads in its own direction and moves nothing around it. Applied once, to
// the service's text alone; the program's words go around what it returns.
Shown display_value(std::string_view value);

// The same step for a text shown on its own (a row of an excerpt, a label that is nothing but
// the value): the markers as above, and a line that holds right-to-left text is put in a
// left-to-right isolate (U+2066 ... U+2069), so it keeps a left-to-right base direction (an
// excerpt line starts at the left with its time stamp).
Shown display_text(std::string_view text, TextShape shape = TextShape::OneLine);

// The step for a line of JSON as our writers write it (a row of an indented document, or a
// whole compact one): each string, a key or a value, goes through display_value on its own
// between its quotes, so that a right-to-left key and value keep their places around the ":"
// and a number after a right-to-left key stays where it is written.
Shown display_json(std::string_view json);

// The step for a line of a file's text (a row of the review diff), which a reviewer reads for
// its exact bytes: each hidden character and each byte that is no UTF-8 shows as its marker,
// and so does a "⟨" (U+27E8) of the file, the markers' own bracket, so that each marker of the
// result stands for a character the file holds at its place (a file cannot write text that
// reads as one). A tab stays, the file's indentation; right-to-left text and stacks of marks
// are left to the widgets' check (screen_text), which every painted row goes through.
Shown display_file_line(std::string_view line);

// A shown text as its pieces in order, each plain text or one whole marker (marker_length),
// for a widget that draws the markers muted: `visit(piece, marker)` for each.
template <class Visit>
void walk_marker_pieces(std::string_view shown, Visit visit) {
    constexpr std::string_view open = "⟨";
    std::size_t plain = 0;  // where the plain text not yet visited starts
    for (std::size_t at = shown.find(open); at != std::string_view::npos; at = shown.find(open, at)) {
        const std::size_t length = marker_length(shown, at);
        if (length == 0) {
            at += open.size();
            continue;
        }
        if (at > plain) visit(shown.substr(plain, at - plain), false);
        visit(shown.substr(at, length), true);
        at += length;
        plain = at;
    }
    if (plain < shown.size()) visit(shown.substr(plain), false);
}

// A shown text given to the step again does not compile: its markers would be marked again,
// and the bytes the service sent would no longer be what is read.
template <class T>
    requires std::same_as<std::remove_cvref_t<T>, Shown>
Shown display_value(T&&) {
    static_assert(display_fault::text_is_displayed_already<T>, "this text went through the display step already");
    return {};
}
template <class T>
    requires std::same_as<std::remove_cvref_t<T>, Shown>
Shown display_text(T&&, TextShape = TextShape::OneLine) {
    static_assert(display_fault::text_is_displayed_already<T>, "this text went through the display step already");
    return {};
}
template <class T>
    requires std::same_as<std::remove_cvref_t<T>, Shown>
Shown display_file_line(T&&) {
    static_assert(display_fault::text_is_displayed_already<T>, "this text went through the display step already");
    return {};
}
template <class T>
    requires std::same_as<std::remove_cvref_t<T>, Shown>
Shown display_json(T&&) {
    static_assert(display_fault::text_is_displayed_already<T>, "this text went through the display step already");
    return {};
}

// What a widget draws of a text a view model gave it, which is composed of the program's words
// and values that went through the step above: the isolates the step made (a left-to-right,
// right-to-left or first-strong isolate with its pop on the same line) are kept and nothing else changes. Any
// other hidden character, invalid byte or isolate becomes its marker, a stack of marks is
// bounded, and right-to-left text outside an isolate puts the line in a left-to-right one, so
// that no control reaches a widget whatever a caller forgot. A tab is kept: the editor and the
// diff panes show a file's text, whose tabs are its indentation.
std::string screen_text(std::string_view text, TextShape shape = TextShape::OneLine);

// A shown text (the program's words around values that went through the step) cut to at most
// `max_chars` characters, the isolate marks not counted, and "…": between whole words, except in
// the word that starts a value, which keeps its head (word_cut); the "…" stands inside each
// isolate still open where it is cut, at the end of the value it cuts in that value's own
// direction, and the isolates are closed after it (close_cut), so that a cut makes no marker
// appear and leaves no isolate open. A text that fits is returned whole.
std::string cut_shown(std::string_view shown, std::size_t max_chars);
Shown cut_shown(const Shown& shown, std::size_t max_chars);

// Where a cut of a shown text at byte `at` falls instead so that it splits no marker and no
// number ("123", "0.40", "1,024"): the start of the one it lies inside, else `at`.
std::size_t whole_cut(std::string_view shown, std::size_t at);

// Where a cut of a shown text at byte `at` falls instead so that it splits no word: the last
// place at or before `at` where a line may break (after a space, between two ideographs or
// Hangul syllables, around a marker), with the spaces and " · " before it left off, so the head
// keeps something besides them. The word the cut lies in is cut inside instead where it starts a
// value (the text's first word, the first of an isolate, the first after a label's ": " or a
// " · "), so that no value is left with nothing of it: between two characters as they are
// drawn, keeping its head (a hash's or an id's first characters, a name's start, a number
// name's leading digits), never inside a marker. A quantity (a number with a fraction, a
// grouping, an exponent or a unit: "0.40", "1.7976931348623157e+308", "12ms") is never cut
// inside: it stays whole or goes whole.
std::size_t word_cut(std::string_view shown, std::size_t at);

// The head of a cut text with its "…": inside the isolates the head leaves open, which close
// after it. With the whole text, the head being its first `at` bytes, a first-strong isolate
// left open takes its whole value's direction (reads_right_to_left), so that the "…" stands at
// the value's own end even where the head holds no letter that says it.
std::string close_cut(std::string_view head);
std::string close_cut(std::string_view text, std::size_t at);

// Whether a text reads right to left: its first strong character (what nested isolates hold
// passed over) is a right-to-left one. A text without any reads left to right.
bool reads_right_to_left(std::string_view text);

// Rows that a shown line was wrapped into: each row closes the isolates still open at its end
// and opens them again at the start of the next, so a value wrapped across rows stays isolated
// in each and no row leaves an isolate open. A first-strong isolate that a row break cuts takes
// its whole value's direction (reads_right_to_left), decided once: it opens as a left-to-right or
// right-to-left isolate on every row it reaches, so every row of a value reads in one order.
void close_isolates_per_row(std::vector<std::string>& rows);
// The same for rows cut from shown text (Shown::piece).
void close_isolates_per_row(std::vector<Shown>& rows);

}  // namespace lw
