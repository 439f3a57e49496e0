/*
 * Feeds raw terminal bytes to the input decoder and compares the events that come out with the
 * expected key, mouse, paste and focus values. Most tests use a helper that feeds once, drains the
 * finished events and then flushes the unfinished tail. The Esc test drives the decoder by hand,
 * because it must look at the state between those steps.
 */
#include <gtest/gtest.h>

#include "term/input.hpp"

namespace qv::term {
namespace {

std::vector<Event> decode(std::string_view bytes, bool flush = true) {
    InputDecoder d;
    d.feed(bytes);
    std::vector<Event> out;
    while (auto e = d.next()) out.push_back(*e);
    if (flush)
        while (auto e = d.flush_pending()) out.push_back(*e);
    return out;
}

KeyEvent k(KeyCode c, std::uint8_t m = ModNone) {
    KeyEvent e;
    e.code = c;
    e.modifiers = m;
    return e;
}
KeyEvent ch(char32_t c, std::uint8_t m = ModNone) {
    KeyEvent e;
    e.ch = c;
    e.modifiers = m;
    return e;
}

TEST(InputDecoder, KeyForms) {
    struct Case {
        std::string bytes;
        KeyEvent want;
    };
    KeyEvent f5 = k(KeyCode::F);
    f5.fn_number = 5;
    KeyEvent f1 = k(KeyCode::F);
    f1.fn_number = 1;
    // In the forms with a semicolon the second parameter is one more than the modifier bits: 5
    // means Ctrl, 2 Shift and 3 Alt.
    const std::vector<Case> cases = {
        {"\x1b[A", k(KeyCode::Up)},
        {"\x1bOB", k(KeyCode::Down)},  // SS3 form
        {"\x1b[1;5C", k(KeyCode::Right, ModCtrl)},
        {"\x1b[1;2D", k(KeyCode::Left, ModShift)},
        {"\x1b[H", k(KeyCode::Home)},
        {"\x1b[4~", k(KeyCode::End)},
        {"\x1b[5~", k(KeyCode::PageUp)},
        {"\x1b[6;3~", k(KeyCode::PageDown, ModAlt)},
        {"\x1b[3~", k(KeyCode::Delete)},
        {"\x1b[Z", k(KeyCode::BackTab, ModShift)},
        {"\x1b[15~", f5},
        {"\x1bOP", f1},
        {"\r", k(KeyCode::Enter)},
        {"\t", k(KeyCode::Tab)},
        {"\x7f", k(KeyCode::Backspace)},
        {"\x03", ch(U'c', ModCtrl)},
        {"q", ch(U'q')},
        {"L", ch(U'L', ModShift)},
        {"\xC3\xA9", ch(U'\u00e9')},
        {"\x1bx", ch(U'x', ModAlt)},
    };
    for (const auto& c : cases) {
        auto ev = decode(c.bytes);
        // Exactly one event for each case also shows that no byte of a sequence leaks out as a key
        // of its own.
        ASSERT_EQ(ev.size(), 1u) << c.bytes;
        EXPECT_EQ(std::get<KeyEvent>(ev[0]), c.want) << c.bytes;
    }
}

TEST(InputDecoder, LoneEscWaitsForTheQuietTime) {
    InputDecoder d;
    d.feed("\x1b");
    // A lone ESC may be the start of a sequence, so next() holds it back and only the flush turns
    // it into a key.
    EXPECT_FALSE(d.next().has_value());
    EXPECT_TRUE(d.has_pending());
    auto e = d.flush_pending();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(std::get<KeyEvent>(*e), k(KeyCode::Esc));
    // A sequence split across reads is completed by the next read.
    d.feed("\x1b[");
    EXPECT_FALSE(d.next().has_value());
    d.feed("A");
    EXPECT_EQ(std::get<KeyEvent>(*d.next()), k(KeyCode::Up));
}

TEST(InputDecoder, SgrMouse) {
    // Positions on the wire count from 1, so 10;5 becomes column 9, row 4. A final M is a press or
    // motion and m a release; adding 32 marks motion, with button 0 as a drag and 35 as a move
    // with no button held.
    auto ev = decode("\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m\x1b[<64;1;1M\x1b[<65;2;3M\x1b[<35;4;4M");
    ASSERT_EQ(ev.size(), 6u);
    auto m = [&](std::size_t i) { return std::get<MouseEvent>(ev[i]); };
    EXPECT_EQ(m(0), (MouseEvent{MouseKind::Down, MouseButton::Left, 9, 4, ModNone}));
    EXPECT_EQ(m(1).kind, MouseKind::Drag);
    EXPECT_EQ(m(2).kind, MouseKind::Up);
    EXPECT_EQ(m(3).kind, MouseKind::ScrollUp);
    EXPECT_EQ(m(4).kind, MouseKind::ScrollDown);
    EXPECT_EQ(m(4).column, 1);
    EXPECT_EQ(m(4).row, 2);
    EXPECT_EQ(m(5).kind, MouseKind::Moved);
}

TEST(InputDecoder, PasteAndFocusAreToleratedAndUnknownSequencesDropped) {
    // The arrow sequence inside the paste must stay text. The unknown sequence is dropped whole,
    // and the q right after it still decodes.
    auto ev = decode("\x1b[I\x1b[200~pa\x1b[Aste\x1b[201~\x1b[O\x1b[99xq");
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(std::get<FocusEvent>(ev[0]), FocusEvent{true});
    EXPECT_EQ(std::get<PasteEvent>(ev[1]).text, "pa\x1b[Aste");
    EXPECT_EQ(std::get<FocusEvent>(ev[2]), FocusEvent{false});
    EXPECT_EQ(std::get<KeyEvent>(ev[3]), ch(U'q'));
}

}  // namespace
}  // namespace qv::term
