// Input methods under a real server: ibus's XIM front end with the m17n
// "latn-post" engine, where a' composes á and space commits it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "x11_session.h"

namespace TAVRINEL_FILE_LOCAL {

using Lines = std::vector<std::string>;

bool have_ibus() {
    // The engine's own data file is checked as well, since ibus without it could not compose with
    // latn-post.
    return std::system(
               "command -v ibus-daemon ibus dbus-daemon >/dev/null 2>&1 && "
               "test -e /usr/share/m17n/latn-post.mim") == 0;
}

// The probe's lines after the mark, keys and compositions only.
Lines typed(const x11_session::Result& r) {
    Lines got;
    // Nothing counts until the marker the script echoes just before since_mark, so output of the
    // setup steps stays out. Timeout lines are kept, so a wait that failed shows among the events.
    bool in = false;
    for (const std::string& l : r.lines) {
        if (l == "--- events") in = true;
        if (in && (l.starts_with("ImePreedit") || l.starts_with("Key Other \"") || l.starts_with("timeout")))
            got.push_back(l);
    }
    return got;
}

// Index of the first line equal to the given one, or -1. As -1 is also less than any real index, a
// caller testing for "before" must check for it separately.
std::ptrdiff_t find(const Lines& lines, const std::string& line) {
    const auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : at - lines.begin();
}

struct ImeCase {
    const char* what;
    const char* before;  // run before the probe starts
    const char* after;   // run after it, before the mark
};

// In the second case XMODIFIERS is exported first, so the probe inherits the method's name
// although no such server runs yet; it has to pick the method up later.
const ImeCase ime_cases[] = {
    {"a method running when the window opens", "start_ibus m17n:t:latn-post", ""},
    {"a method started after the window", "export XMODIFIERS=@im=ibus", "start_ibus m17n:t:latn-post"},
};

class Ime : public testing::TestWithParam<ImeCase> {};

TEST_P(Ime, ComposesThenCommits) {
    REQUIRE_X11_TOOLS();
    TAVRINEL_REQUIRE_REFERENCE(have_ibus(), "ibus ibus-m17n m17n-db dbus-daemon");
    const ImeCase& c = GetParam();
    // The mark is set after the method has been started in both cases, so only events from the
    // typed keys are read.
    const auto r = x11_session::run(std::string(c.before) + "\nstart_probe events\n" + c.after +
                                    "\nmark\nxdotool key a apostrophe\nsettle\nxdotool key space\nsettle\n"
                                    "echo '--- events'\nsince_mark\nstop_probe\n");
    const Lines got = typed(r);
    // The engine may hide its composition between steps; what counts is
    // that "á" showed, and that the commit came after its end.
    const auto commit =
        std::find_if(got.begin(), got.end(), [](const std::string& l) { return l.starts_with("Key Other \"á"); }) -
        got.begin();
    ASSERT_LT(commit, static_cast<std::ptrdiff_t>(got.size())) << c.what << "\n" << r.text;
    // At least two lines must precede the commit: the composition and the empty preedit that ends
    // it. With preedits "a", "á" and "" followed by the key "á", commit is 3, the end is at 2 and
    // composing is 1.
    ASSERT_GE(commit, 2) << c.what << "\n" << r.text;
    EXPECT_EQ(got[commit - 1], "ImePreedit \"\"") << c.what << "\n" << r.text;
    const auto composing = find(got, "ImePreedit \"á\"");
    EXPECT_GE(composing, 0) << c.what << "\n" << r.text;
    EXPECT_LT(composing, commit - 1) << c.what << "\n" << r.text;
    for (auto i = commit + 1; i < static_cast<std::ptrdiff_t>(got.size()); ++i)
        EXPECT_FALSE(got[i].starts_with("ImePreedit")) << "nothing composes after the commit: " << c.what << "\n"
                                                       << r.text;
}

INSTANTIATE_TEST_SUITE_P(X11, Ime, testing::ValuesIn(ime_cases),
                         [](const auto& info) { return x11_session::case_name(info.param.what); });

TEST(X11Ime, AMethodThatDiesEndsTheCompositionAndTypingGoesOn) {
    REQUIRE_X11_TOOLS();
    TAVRINEL_REQUIRE_REFERENCE(have_ibus(), "ibus ibus-m17n m17n-db dbus-daemon");
    // engage_ime runs before the mark, so preedits it causes are not mistaken for the composition
    // under test.
    const auto r = x11_session::run(
        "start_ibus m17n:t:latn-post\nstart_probe events\nengage_ime\nmark\n"
        "compose_a\nkill_xim\nsettle\nxdotool key b\nsettle\n"
        "echo '--- events'\nsince_mark\nstop_probe\n");
    const Lines got = typed(r);
    const auto composing =
        std::find_if(got.begin(), got.end(), [](const std::string& l) { return l.starts_with("ImePreedit \"a"); }) -
        got.begin();
    // This is the first empty preedit of all, so one that came before the composition would fail
    // the check below, as would none at all (-1).
    const auto ended = find(got, "ImePreedit \"\"");
    ASSERT_LT(composing, static_cast<std::ptrdiff_t>(got.size())) << r.text;
    EXPECT_GT(ended, composing) << r.text;
    EXPECT_GT(find(got, "Key Other \"b\""), ended) << r.text;
}

}  // namespace TAVRINEL_FILE_LOCAL
