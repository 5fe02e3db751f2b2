/*
 * Feeds keysyms, modifier bits and key rows straight into the X11 key code and compares what comes
 * back, with no X server involved. Most tests walk a table of cases through one function. Those on
 * KeyRules go through the helpers press and release, which return just the events of that one
 * call, while the rules object carries state from call to call, such as whether an Alt press is
 * still a possible tap. For that reason separate cases there build a new object. KeyHistory is
 * filled first, in order of time, and then asked which row held at a given moment.
 */
#include "tavrinel-platform/x11/keys.h"

#include "tavrinel-platform/x11/keymap_watch.h"
#include "tavrinel-platform/x11/keysym_text.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace tp = tavrinel_platform;
namespace x = tavrinel_platform::x11;

namespace TAVRINEL_FILE_LOCAL {

TEST(X11Keys, ShortcutCodeTakesTheFirstLatinGroupElseTheUsPosition) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> groups;
        unsigned keycode;
        std::uint32_t expected;
    };
    // Each entry of groups is the keysym of one layout group, in order. With Cyrillic es then c,
    // the first group is passed over and c is taken; with Cyrillic es alone, key code 54 decides,
    // which is c on a US keyboard. The sharp s must give 0 and not fall back to the US character
    // of its key, because a Latin group was found.
    const Case cases[] = {
        {"us c", {'c'}, 54, 'c'},
        {"capital keysym lowered", {'C'}, 54, 'c'},
        {"us,ru takes group 0", {'c', XK_Cyrillic_es}, 54, 'c'},
        {"ru,us takes the Latin group", {XK_Cyrillic_es, 'c'}, 54, 'c'},
        {"ru alone falls back to the US position", {XK_Cyrillic_es}, 54, 'c'},
        {"de z where us has y", {'z'}, 29, 'z'},
        {"de sharp s is Latin and not a shortcut", {XK_ssharp}, 20, 0},
        {"Greek digit row keeps its digits", {'1'}, 10, '1'},
        {"no symbols at a main-row key", {}, 21, '='},
        {"no symbols off the main block", {}, 66, 0},
        {"the space bar", {XK_space}, 65, ' '},
        {"the space bar of ru,us", {XK_space, XK_space}, 65, ' '},
        {"the space bar with no symbols", {}, 65, ' '},
    };
    for (const Case& c : cases) EXPECT_EQ(x::shortcut_code(c.groups, c.keycode), c.expected) << c.what;
}

TEST(X11Keys, NamedKeysIncludeKeypadForms) {
    struct Case {
        std::uint32_t keysym;
        std::uint32_t expected;
    };
    // Keypad keysyms count as named keys only in their navigation forms: KP_Prior is PageUp, but
    // KP_8 types a digit and stays Other, like keys without a name here.
    const Case cases[] = {
        {XK_Return, tp::key::Enter},
        {XK_KP_Enter, tp::key::Enter},
        {XK_ISO_Left_Tab, tp::key::Tab},
        {XK_KP_Up, tp::key::Up},
        {XK_F1, tp::key::F1},
        {XK_F12, tp::key::F12},
        {XK_KP_Prior, tp::key::PageUp},
        {XK_KP_End, tp::key::End},
        {XK_F13, tp::key::Other},
        {XK_KP_8, tp::key::Other},
        {XK_space, tp::key::Other},
        {XK_Insert, tp::key::Other},
        {XK_Shift_L, tp::key::Other},
        {XK_KP_Delete, tp::key::Delete},
    };
    for (const Case& c : cases) EXPECT_EQ(x::named_key(c.keysym), c.expected) << std::hex << c.keysym;
}

// Gives one press to the rules and returns only the events it caused. Note that state comes before
// text and shortcut here, while the initializer follows the order of the struct's fields, as C++
// requires.
std::vector<tp::Event> press(x::KeyRules& rules, std::uint32_t keysym, unsigned state, std::string text = "",
                             std::uint32_t shortcut = 0, bool repeat = false) {
    std::vector<tp::Event> out;
    rules.press({.keysym = keysym, .shortcut = shortcut, .state = state, .repeat = repeat, .text = std::move(text)},
                out);
    return out;
}

std::vector<tp::Event> release(x::KeyRules& rules, std::uint32_t keysym) {
    std::vector<tp::Event> out;
    rules.release(keysym, out);
    return out;
}

tp::event::Key key_at(const std::vector<tp::Event>& events, std::size_t i) {
    // Both calls throw on a wrong index or another kind of event, so a mistaken expectation fails
    // the test instead of reading garbage.
    return std::get<tp::event::Key>(events.at(i));
}

TEST(X11Keys, TextIsDroppedUnderCtrlOrAltAndForControls) {
    struct Case {
        const char* what;
        unsigned state;
        std::string text;
        bool has_text;
    };
    // Text is judged by character, not by byte: C2 85 is U+0085, a C1 control, and is dropped,
    // while C2 A0 is U+00A0, just past that range, and is kept.
    const Case cases[] = {
        {"plain letter", 0, "a", true},
        {"Ctrl", x::control_mask, "\x01", false},
        {"Ctrl with a printable lookup", x::control_mask, "a", false},
        {"Alt", x::mod1_mask, "a", false},
        {"AltGr is Mod5, not Alt", 1u << 7, "@", true},
        {"C0 control", 0, "\x1b", false},
        {"DEL", 0, "\x7f", false},
        {"C1 control", 0, "\xc2\x85", false},
        {"no-break space is text", 0, "\xc2\xa0", true},
        {"outside the basic plane, whole", 0, "\xf0\x9f\x98\x80", true},
        {"invalid UTF-8", 0, "\xff", false},
    };
    for (const Case& c : cases) {
        x::KeyRules rules;
        const auto out = press(rules, 'a', c.state, c.text, 'a');
        // The key event always comes first; a second one carrying the text follows only when the
        // text is accepted.
        ASSERT_EQ(out.size(), c.has_text ? 2u : 1u) << c.what;
        if (c.has_text) {
            EXPECT_EQ(key_at(out, 1).text, c.text) << c.what;
            EXPECT_FALSE(key_at(out, 1).mods.ctrl) << c.what;
        }
    }
}

TEST(X11Keys, AltTapOnlyWhenNothingCameBetween) {
    {
        x::KeyRules rules;
        EXPECT_TRUE(press(rules, XK_Alt_L, x::mod1_mask).empty());
        // Auto-repeat of Alt itself must not count as something in between, or holding the key a
        // little longer would lose the tap.
        for (int i = 0; i < 30; ++i) EXPECT_TRUE(press(rules, XK_Alt_L, x::mod1_mask, "", 0, true).empty());
        const auto out = release(rules, XK_Alt_L);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(key_at(out, 0).key, tp::key::AltTap);
        // The tap carries no modifiers, although Alt was set in the state of the presses.
        EXPECT_EQ(key_at(out, 0).mods, tp::Mods{});
        EXPECT_TRUE(release(rules, XK_Alt_L).empty()) << "a second release taps nothing";
    }
    {
        x::KeyRules rules;
        press(rules, XK_Alt_R, x::mod1_mask);
        press(rules, 'x', x::mod1_mask, "x", 'x');
        EXPECT_TRUE(release(rules, XK_Alt_R).empty());
    }
    {
        x::KeyRules rules;
        press(rules, XK_Alt_L, 0);
        // A mouse button between press and release cancels the tap just as another key does.
        rules.button();
        EXPECT_TRUE(release(rules, XK_Alt_L).empty());
    }
    {
        x::KeyRules rules;
        press(rules, XK_ISO_Level3_Shift, 0);
        EXPECT_TRUE(release(rules, XK_ISO_Level3_Shift).empty()) << "AltGr is not Alt";
    }
}

TEST(X11Keys, F10MenuAndAltF4) {
    x::KeyRules rules;
    // F10 alone is replaced by AltTap, so there is one event. The combinations below keep their
    // key event first and add the request after it.
    auto out = press(rules, XK_F10, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(key_at(out, 0).key, tp::key::AltTap);

    out = press(rules, XK_F10, x::shift_mask);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(key_at(out, 0).key, tp::key::function_key(10));
    EXPECT_TRUE(key_at(out, 0).mods.shift);
    EXPECT_TRUE(std::get<tp::event::ContextMenu>(out[1]).keyboard);

    out = press(rules, XK_Menu, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(key_at(out, 0).key, tp::key::Other);
    EXPECT_TRUE(std::holds_alternative<tp::event::ContextMenu>(out[1]));

    out = press(rules, XK_F4, x::mod1_mask);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<tp::event::CloseRequested>(out[1]));

    out = press(rules, XK_F4, x::mod1_mask | x::control_mask);
    EXPECT_EQ(out.size(), 1u) << "Ctrl+Alt+F4 is only its key";
}

TEST(X11Keys, ModsFromState) {
    // In X's state mask 0x1 is Shift, 0x4 Control, 0x8 Mod1 and 0x40 Mod4.
    EXPECT_EQ(x::mods_from_state(0x1 | 0x4 | 0x8 | 0x40), (tp::Mods{true, true, true, true}));
    EXPECT_EQ(x::mods_from_state(0x2 | 0x10 | 0x80), tp::Mods{}) << "Lock, NumLock and AltGr are none of the four";
}

TEST(X11Keys, KeysymsAsTheCharactersTheyType) {
    // Latin-1 keysyms equal their code points, older sets need a table (0x06c1 is U+0430), and
    // those from 0x01000000 hold the code point directly: 0x01000531 less that base is U+0531.
    // 0x0110ffff is the last valid one; 0x01110000 would be U+110000, beyond Unicode, and gives 0,
    // as do keys that type nothing.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {XK_a, 'a'},
        {XK_eacute, 0xe9},
        {0x05d1, 0x0631} /* Arabic_ra */,
        {0x06c1, 0x0430},
        {0x0ce0, 0x05d0},
        {0x0da1, 0x0e01} /* Thai_kokai */,
        {0x01000531, 0x0531},
        {0x010010d0, 0x10d0},
        {0x01000061, 'a'},
        {0x0110ffff, 0x10ffff},
        {0x01110000, 0},
        {XK_F1, 0},
        {XK_BackSpace, 0},
        {XK_dead_acute, 0},
        {0, 0},
    };
    for (auto [keysym, want] : cases) EXPECT_EQ(x::keysym_char(keysym), want) << std::hex << keysym;
}

TEST(X11Keys, ARowGivesTheKeysymOfTheEventsGroupAndShift) {
    // The group number sits in bits 13 and 14 of the event state, so this value means the second
    // group.
    constexpr unsigned shift = 1, group2 = 1u << 13;
    // A row holds two levels for each group, so the index is twice the group plus one for shift:
    // the second group with shift is 2 + 1 = 3, the capital Ф.
    const std::vector<std::uint32_t> two_groups = {XK_a, XK_A, 0x06c6 /* ф */, 0x06e6 /* Ф */};
    const std::vector<std::uint32_t> bound = {0x05d1, 0x05d1};  // one character on both levels
    const std::vector<std::uint32_t> lower_only = {XK_x, 0};
    const std::vector<std::uint32_t> unbound = {0, 0};
    struct Case {
        const char* what;
        // Only a reference, so the rows must be declared before the table and outlive it.
        const std::vector<std::uint32_t>& row;
        unsigned state;
        std::uint32_t want;
    } cases[] = {
        {"first level", two_groups, 0, XK_a},
        {"shift", two_groups, shift, XK_A},
        {"second group", two_groups, group2, 0x06c6},
        {"second group with shift", two_groups, group2 | shift, 0x06e6},
        {"a bound character with or without shift", bound, shift, 0x05d1},
        {"a group the row lacks reads as the first", bound, group2, 0x05d1},
        {"shift without a second level keeps the first", lower_only, shift, XK_x},
        {"an unbound key has no keysym", unbound, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(x::row_keysym(c.row, c.state), c.want) << c.what;
}

// A press is read against the row in force at its own server time, however
// late the window reads it.
TEST(X11Keys, AKeyReadsTheRowInForceAtItsTime) {
    using Row = std::vector<std::uint32_t>;
    x::KeyHistory h;
    h.record(8, 1000, {0x05e3, 0x05e3});  // م bound
    h.record(8, 1030, {0, 0});            // unbound after its release
    h.record(8, 1030, {0x05d1, 0x05d1});  // ر bound in the same millisecond
    h.record(8, 1060, {});                // a new layout: Xlib's map again
    // Recorded 16 ms before the 32-bit server clock wraps. Time 5 is thus 21 ms later, though
    // smaller as a number, and a plain comparison would miss the row.
    h.record(9, 0xfffffff0, {XK_a, XK_A});
    struct Case {
        const char* what;
        unsigned keycode;
        Time time;
        // No value means that no copy was in force for the key at that time; an empty row is a
        // recorded answer of its own.
        std::optional<Row> want;
    } cases[] = {
        {"before any copy", 8, 999, std::nullopt},
        {"the first binding", 8, 1000, Row{0x05e3, 0x05e3}},
        {"still the first", 8, 1029, Row{0x05e3, 0x05e3}},
        {"the last change of one millisecond wins", 8, 1040, Row{0x05d1, 0x05d1}},
        {"back to Xlib", 8, 5000, Row{}},
        {"another key was never copied", 10, 5000, std::nullopt},
        {"past the wrap of server time", 9, 5, Row{XK_a, XK_A}},
        {"a key code out of range", 300, 5000, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(h.row_at(c.keycode, c.time), c.want) << c.what;
}

TEST(X11Keys, SplitScalarsKeepsEachCharacterWhole) {
    const std::vector<std::string> expected = {"a", "\xd0\xaf", "\xe6\x97\xa5", "\xf0\x9f\x98\x80"};
    EXPECT_EQ(x::split_scalars("a\xd0\xaf\xe6\x97\xa5\xf0\x9f\x98\x80"), expected);
    // Invalid bytes are dropped and the characters around them kept: a lone FF, an encoded
    // surrogate (ED A0 80) and a four-byte sequence cut after two. The literal is split because a
    // hex escape takes in every hex digit after it, so the a and b would otherwise become part of
    // the escapes.
    EXPECT_EQ(x::split_scalars("\xff"
                               "a\xed\xa0\x80"
                               "b\xf0\x9f"),
              (std::vector<std::string>{"a", "b"}));
}

}  // namespace TAVRINEL_FILE_LOCAL
