// The window under a real X server: each test starts its own Xvfb, drives
// the probe with xdotool and the peer, and reads the probe's event lines.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "x11_session.h"

namespace TAVRINEL_FILE_LOCAL {

using Lines = std::vector<std::string>;

// One row of the table: what is done to the window and the complete list of events it must give.
// An empty list demands that nothing is reported.
struct InputCase {
    const char* what;
    // Pointer moves and layout changes go here, so the events they cause fall before the mark and
    // need not be listed.
    const char* setup;    // run before the mark
    // xdotool takes a number that names no keysym as a key code: 54 is the key of C and 24 that of
    // Q under any layout, 108 is the right Alt. "key 1" is still the digit.
    const char* actions;  // run after it; $win is the window
    // Order counts. While a modifier is held, a Modifiers line precedes each button or wheel
    // event; after its release a bare "Modifiers" comes once, before the next press, and the
    // button release that follows has none.
    Lines expected;
};

// Pointer positions are physical; at 96 dpi logical ones are the same.
const InputCase input_cases[] = {
    {"wheel forward and back, tilt left and right",
     "xdotool mousemove --window $win 20 20",
     "xdotool click 4 click 5 click 6 click 7",
     {"Wheel 0 -40", "Wheel 0 40", "Wheel -40 0", "Wheel 40 0"}},
    {"left click is down and up at the point",
     "xdotool mousemove --window $win 30 40",
     "xdotool click 1",
     {"MouseButton down 30 40", "MouseButton up 30 40"}},
    {"right click is a context menu at the release",
     "xdotool mousemove --window $win 300 150",
     "xdotool click 3",
     {"ContextMenu pointer 300 150"}},
    {"middle button is ignored", "xdotool mousemove --window $win 20 20", "xdotool click 2", {}},
    {"Ctrl+A is the letter with ctrl and no text", "", "xdotool key ctrl+a", {"Key Other", "Key U+0061+ctrl"}},
    {"Shift+A is the letter with shift, then its capital",
     "",
     "xdotool key shift+a",
     {"Key Other", "Key U+0061+shift", "Key Other+shift \"A\""}},
    {"Alt alone is one AltTap", "", "xdotool key alt", {"Key AltTap"}},
    {"Alt with a key between is no AltTap", "", "xdotool key alt+x", {"Key U+0078+alt"}},
    {"Alt with a click between is no AltTap",
     "xdotool mousemove --window $win 20 20",
     "xdotool keydown alt click 1 keyup alt",
     {"Modifiers+alt", "MouseButton down 20 20", "Modifiers+alt", "MouseButton up 20 20"}},
    {"a click and a wheel turn carry the modifiers held, and their release",
     "xdotool mousemove --window $win 20 20",
     "xdotool keydown ctrl click 1 click 4 keyup ctrl keydown shift click 1 keyup shift click 1",
     {"Key Other", "Modifiers+ctrl", "MouseButton down 20 20", "Modifiers+ctrl", "MouseButton up 20 20",
      "Modifiers+ctrl", "Wheel 0 -40", "Key Other", "Modifiers+shift", "MouseButton down 20 20", "Modifiers+shift",
      "MouseButton up 20 20", "Modifiers", "MouseButton down 20 20", "MouseButton up 20 20"}},
    {"a plain click after a shortcut says that nothing is held",
     "xdotool mousemove --window $win 20 20",
     "xdotool key ctrl+a click 1",
     {"Key Other", "Key U+0061+ctrl", "Modifiers", "MouseButton down 20 20", "MouseButton up 20 20"}},
    {"Alt held through its auto-repeat is one AltTap",
     "",
     "xdotool keydown alt; sleep 1.5; xdotool keyup alt",
     {"Key AltTap"}},
    {"F10 is AltTap and nothing else", "", "xdotool key F10", {"Key AltTap"}},
    {"Shift+F10 is the key, then a keyboard context menu",
     "",
     "xdotool key shift+F10",
     {"Key Other", "Key F10+shift", "ContextMenu keyboard 0 0"}},
    {"the Menu key is its key, then a keyboard context menu",
     "",
     "xdotool key Menu",
     {"Key Other", "ContextMenu keyboard 0 0"}},
    {"Alt+F4 no window manager took closes", "", "xdotool key alt+F4", {"Key F4+alt", "CloseRequested"}},
    {"named keys and their keypad forms",
     "",
     "xdotool key Return KP_Enter Escape BackSpace Delete Tab shift+Tab",
     {"Key named:0", "Key named:0", "Key named:1", "Key named:2", "Key named:3", "Key named:4", "Key Other",
      "Key named:4+shift"}},
    {"digits, '=' and '-' of the main row",
     "",
     "xdotool key 1 equal minus",
     {"Key U+0031", "Key Other \"1\"", "Key U+003D", "Key Other \"=\"", "Key U+002D", "Key Other \"-\""}},
    {"Ctrl+C on us", "setxkbmap us", "xdotool key ctrl+c", {"Key Other", "Key U+0063+ctrl"}},
    {"Ctrl+C on ru alone is the key's US position",
     "setxkbmap ru",
     "xdotool key ctrl+54",
     {"Key Other", "Key U+0063+ctrl"}},
    {"Ctrl+C on us,ru with ru active",
     "setxkbmap -layout us,ru -option grp:alt_shift_toggle; xdotool key alt+shift",
     "xdotool key ctrl+54",
     {"Key Other", "Key U+0063+ctrl"}},
    {"AltGr+q on de types @",
     "setxkbmap de",
     "xdotool keydown 108 key 24 keyup 108",
     {"Key Other", "Key U+0071", "Key Other \"@\""}},
    {"Compose without a method: Multi_key ' e is é",
     "setxkbmap -option compose:ralt",
     "xdotool key Multi_key apostrophe e",
     // The built-in method takes the three presses and commits the result.
     {"Key Other \"é\""}},
};

class Input : public testing::TestWithParam<InputCase> {};

TEST_P(Input, GivesItsEvents) {
    REQUIRE_X11_TOOLS();
    const InputCase& c = GetParam();
    // await_events waits for as many events as are expected, and settle then lets surplus ones
    // arrive, so an extra event fails the comparison instead of being missed.
    const auto r =
        x11_session::run(std::string("start_probe events\n") + c.setup + "\nmark\n" + c.actions + "\nawait_events " +
                         std::to_string(c.expected.size()) + "\nsettle\necho '--- events'\nsince_mark\nstop_probe\n");
    Lines got;
    bool in = false;
    // The marker is tested after the push, so it is not collected itself; whatever the session
    // printed before it is dropped.
    for (const std::string& l : x11_session::events(r)) {
        if (in) got.push_back(l);
        if (l == "--- events") in = true;
    }
    // Focus follows the pointer without a window manager; it is its own case.
    std::erase_if(got, [](const std::string& l) { return l.starts_with("Activate"); });
    EXPECT_EQ(got, c.expected) << c.what << "\n" << r.text;
}

// The description becomes the test's name. GoogleTest requires these names to be unique, so two
// rows must not reduce to the same one.
INSTANTIATE_TEST_SUITE_P(X11, Input, testing::ValuesIn(input_cases),
                         [](const auto& info) { return x11_session::case_name(info.param.what); });

TEST(X11Window, HighDpiScalesSizeAndPoints) {
    REQUIRE_X11_TOOLS();
    struct Case {
        const char* dpi;
        const char* size;
        const char* move;
        const char* expected_move;
    };
    // The logical size is 400x300. At 144 dpi the scale is 1.5: the window is 600x450, and the
    // physical point 300,150 is reported as 200,100. Unusable values count as 96. 100000 stops at
    // scale 8, where 300 × 8 = 2400 is cut to the screen's 2160, yet points are still divided by
    // 8.
    const Case cases[] = {
        {"96", "400x300", "300 150", "MouseMove 300 150"},      {"144", "600x450", "300 150", "MouseMove 200 100"},
        {"192", "800x600", "300 150", "MouseMove 150 75"},      {"-20", "400x300", "300 150", "MouseMove 300 150"},
        {"garbage", "400x300", "300 150", "MouseMove 300 150"}, {"100000", "3200x2160", "800 400", "MouseMove 100 50"},
    };
    for (const Case& c : cases) {
        // The resource is merged before the probe starts, so this tests the first reading; a
        // change while running has its own test.
        const auto r = x11_session::run(
            std::string("echo 'Xft.dpi: ") + c.dpi +
            "' | xrdb -merge\nstart_probe events\n"
            "xwininfo -id $win | awk '/Width:/{w=$2} /Height:/{h=$2} END{print \"geometry \" w \"x\" h}'\n"
            "mark\nxdotool mousemove --window $win " +
            c.move + "\nsettle\nsince_mark | grep MouseMove\nstop_probe\n");
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), std::string("geometry ") + c.size), r.lines.end())
            << c.dpi << "\n"
            << r.text;
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), c.expected_move), r.lines.end()) << c.dpi << "\n" << r.text;
    }
}

// The first size shrinks to the desktop's work area, else to the screen,
// each side on its own; a size that fits stays as asked.
TEST(X11Window, FirstSizeFitsTheWorkArea) {
    REQUIRE_X11_TOOLS();
    struct Case {
        const char* screen;
        const char* work_area;  // _NET_WORKAREA on the root, or none
        const char* size;
        const char* geometry;
    };
    // In the third row the size already fits and only the position moves, to y = 32. The fourth
    // lists two desktops without naming the current one, so the first counts and 1440 becomes
    // 1200. The all-zero area in the last is no area, so the screen's 1920 limits the width.
    const Case cases[] = {
        {"1280x800x24", "", "1440 900", "geometry 1280x800+0+0"},
        {"1280x800x24", "0, 32, 1280, 736", "1440 900", "geometry 1280x736+0+32"},
        {"1280x800x24", "0, 32, 1280, 736", "800 600", "geometry 800x600+0+32"},
        {"1920x1200x24", "0, 0, 1200, 1000, 0, 0, 1920, 1200", "1440 900", "geometry 1200x900+0+0"},
        {"1920x1200x24", "0, 0, 0, 0", "2000 900", "geometry 1920x900+0+0"},
    };
    for (const Case& c : cases) {
        std::string script;
        // With an empty string the property is not set at all, which is the case of a desktop that
        // publishes no work area.
        if (*c.work_area != 0)
            script += std::string("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '") + c.work_area + "'\n";
        script += std::string("start_probe size ") + c.size +
                  "\nxwininfo -id $win | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} "
                  "/Width:/{w=$2} /Height:/{h=$2} END{print \"geometry \" w \"x\" h \"+\" x \"+\" y}'\nstop_probe\n";
        const auto r = x11_session::run(script, std::string("-screen 0 ") + c.screen);
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), c.geometry), r.lines.end())
            << c.screen << " " << c.work_area << " " << c.size << "\n"
            << r.text;
    }
}

TEST(X11Window, DpiChangeWhileRunningResizesByTheRatio) {
    REQUIRE_X11_TOOLS();
    // 144 / 96 = 1.5 turns 400x300 into 600x450. Frames of the old size may still be presented on
    // the way, so only the last one is taken.
    const auto r = x11_session::run(
        "start_probe events\nmark\necho 'Xft.dpi: 144' | xrdb -merge\nsettle\n"
        "xwininfo -id $win | awk '/Width:/{w=$2} /Height:/{h=$2} END{print \"geometry \" w \"x\" h}'\n"
        "since_mark | grep presented | tail -1\nstop_probe\n");
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "geometry 600x450"), r.lines.end()) << r.text;
    // The window can have the new size while its frames keep the old one, so both are checked.
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "presented 600 450"), r.lines.end()) << r.text;
}

TEST(X11Window, DeleteWindowAsksAndTheWindowStays) {
    REQUIRE_X11_TOOLS();
    // "still there" is printed only if the window can still be queried and the process is alive;
    // kill -0 tests for the process without sending it a signal. Closing is left to the program
    // that receives the request.
    const auto r = x11_session::run(
        "start_probe events\nmark\n/usr/bin/python3 \"$PEER\" delete $win\nsettle\nsince_mark\n"
        "xwininfo -id $win >/dev/null 2>&1 && kill -0 $probe_pid && echo 'still there'\nstop_probe\n");
    const auto events = x11_session::events(r);
    EXPECT_EQ(std::count(events.begin(), events.end(), "CloseRequested"), 1) << r.text;
    EXPECT_NE(std::find(events.begin(), events.end(), "still there"), events.end()) << r.text;
}

TEST(X11Window, FocusInAndOutActivate) {
    REQUIRE_X11_TOOLS();
    // Focus goes to the window and then to the root, whose id is the fourth word of xwininfo's
    // heading line.
    const auto r = x11_session::run(
        "start_probe events\nmark\nxdotool windowfocus --sync $win\nsettle\n"
        "xdotool windowfocus --sync $(xwininfo -root | awk '/Window id:/{print $4}')\nsettle\n"
        "echo '--- events'\nsince_mark | grep Activate\nstop_probe\n");
    const auto events = x11_session::events(r);
    const auto at = std::find(events.begin(), events.end(), "--- events");
    // Has to stop the test here: without the marker, at + 1 below would step past the end.
    ASSERT_NE(at, events.end()) << r.text;
    EXPECT_EQ(Lines(at + 1, events.end()), (Lines{"Activate 1", "Activate 0"})) << r.text;
}

TEST(X11Window, QueuedMotionsCostFewFrames) {
    REQUIRE_X11_TOOLS();
    // F9 makes the probe busy, and the script waits for its "busy" line so that all 10000 motions
    // queue up behind one long frame. Touching the hold file lets the probe go on and meet the
    // whole queue at once.
    const auto r = x11_session::run(
        "start_probe events\nmark\nxdotool key F9\n"
        "for _ in $(seq 100); do grep -q busy $work/out.txt && break; sleep 0.02; done\n"
        "/usr/bin/python3 \"$PEER\" motions 10000\ntouch \"$TAVRINEL_PROBE_HOLD\"\nsleep 0.5\nsettle\n"
        "echo \"paints $(since_mark | grep -c '^Paint$')\"\necho \"moves $(since_mark | grep -c '^MouseMove')\"\n"
        "stop_probe\n");
    // Starts below any real count, so a line missing from the output fails the lower bounds; the
    // upper bound alone would let -1 through.
    int paints = -1;
    int moves = -1;
    for (const std::string& l : r.lines) {
        if (l.starts_with("paints ")) paints = std::stoi(l.substr(7));
        if (l.starts_with("moves ")) moves = std::stoi(l.substr(6));
    }
    EXPECT_GE(paints, 1) << r.text;
    // Ten thousand queued motions have to be merged into a handful of paints, not answered one by
    // one.
    EXPECT_LT(paints, 5) << r.text;
    // Merging must not lose the movement altogether: at least one position still arrives.
    EXPECT_GE(moves, 1) << r.text;
}

// xdotool types a character the keyboard lacks by binding it to a spare key
// just before the press and unbinding it after; a window busy meanwhile (a
// long frame) reads each press after later bindings have replaced its own,
// yet every character arrives as typed, in order. Each binding lasts about
// half the delay: the keymap's watcher must read it within that time, which
// a loaded machine does not grant in a few milliseconds.
TEST(X11Window, TypedTextSurvivesRemappingsWhileTheWindowIsBusy) {
    REQUIRE_X11_TOOLS();
    // The last row mixes letters the keyboard has with one it lacks, so ordinary presses and
    // temporary bindings have to keep their order.
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"Arabic", "مرحبا بالعالم"},
        {"Armenian and Georgian", "Բարեւ გამარჯობა"},
        {"Latin on the keyboard between others", "aб c"},
    };
    for (const Case& c : cases) {
        // Typing happens entirely while the probe is held, and the hold file is touched only
        // afterwards. sed takes the quoted text out of each "Key Other" line and tr joins the
        // pieces, so one lost, doubled or swapped character changes the line.
        const auto r = x11_session::run(
            std::string("start_probe events\nmark\nxdotool key F9\n"
                        "for _ in $(seq 100); do grep -q busy $work/out.txt && break; sleep 0.02; done\n"
                        "xdotool type --delay 200 '") +
            c.text +
            "'\ntouch \"$TAVRINEL_PROBE_HOLD\"\nsettle\n"
            "echo \"--- typed $(since_mark | sed -n 's/^Key Other[^\\\"]* \\\"\\(.*\\)\\\"$/\\1/p' | tr -d '\\n')\"\n"
            "stop_probe\n");
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), std::string("--- typed ") + c.text), r.lines.end())
            << c.what << "\n"
            << r.text;
    }
}

TEST(X11Window, WakesFromEightThreadsArriveOneEach) {
    REQUIRE_X11_TOOLS();
    // 10000 is the total over the eight threads. The exact count shows both a wake that was lost
    // and two that were merged into one.
    const auto r = x11_session::run(
        "start_probe wakes 10000 8\nsettle\necho \"wakes $(grep -c '^Wake$' \"$work/out.txt\")\"\nstop_probe\n");
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "wakes 10000"), r.lines.end()) << r.text;
}

TEST(X11Window, TestInputReplaysAsAnInputMethodWould) {
    REQUIRE_X11_TOOLS();
    struct Case {
        // Two bars split the input into composition, committed text and typed text. The committed
        // part arrives as one event after an empty preedit closes the composition; the typed part
        // gives one event per character, without control characters. "ab||" commits nothing, so
        // its preedit stays open.
        const char* input;
        Lines expected;
    };
    const Case cases[] = {
        {"a|b|c", {"ImePreedit \"a\"", "ImePreedit \"\"", "Key Other \"b\"", "Key Other \"c\""}},
        {"|日本|", {"ImePreedit \"\"", "Key Other \"日本\""}},
        {"||😀x", {"Key Other \"😀\"", "Key Other \"x\""}},
        {"ab||", {"ImePreedit \"ab\""}},
        {"||\t\x7f"
         "é",
         {"Key Other \"é\""}},
        {"||", {}},
    };
    for (const Case& c : cases) {
        const auto r = x11_session::run(std::string("start_probe text-input '") + c.input +
                                        "'\nsettle\ncat \"$work/out.txt\"\nstop_probe\n");
        Lines got = x11_session::events(r);
        // Focus may or may not reach the window during a run, so its events are not part of the
        // comparison.
        std::erase_if(got, [](const std::string& l) { return l.starts_with("Activate"); });
        EXPECT_EQ(got, c.expected) << c.input << "\n" << r.text;
    }
}

TEST(X11Window, TypedCharacterOutsideTheBasicPlaneArrivesWhole) {
    REQUIRE_X11_TOOLS();
    const auto r = x11_session::run(
        // xdotool maps a spare key code to the character only while it types: on a loaded machine the
        // probe may read the key after the mapping is undone, so the typing is tried again until it lands.
        "start_probe events\nmark\nfor _ in 1 2 3 4; do xdotool type --delay 50 '😀'; settle; "
        "since_mark | grep -q '😀' && break; done\nsince_mark | grep text\n"
        "since_mark | grep '\"'\nstop_probe\n");
    // The quotes must hold exactly this character, so one delivered in two halves does not match.
    // Repeats from further tries do no harm.
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "Key Other \"😀\""), r.lines.end()) << r.text;
}

TEST(X11Window, NoDisplayIsAnError) {
    // Runs the probe directly, without a session, so it needs none of the X11 tools. Stderr is
    // joined to stdout because popen reads only the latter.
    const std::string command =
        std::string("env -u DISPLAY DISPLAY=:9999 '") + TAVRINEL_PLATFORM_PROBE + "' --probe-window events 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[256] = {};
    std::string out;
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    // Comes after the pipe has been read to its end, so the probe cannot block on a full pipe
    // while pclose waits for it to exit.
    const int status = pclose(pipe);
    // Compared as a whole, so any further output, such as a message from Xlib, would fail too.
    EXPECT_EQ(out, "нет дисплея / cannot open the display: :9999\n");
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(X11Window, LostServerEndsTheLoopWithAnError) {
    REQUIRE_X11_TOOLS();
    // The server is killed under the probe; it must end with "XIO", not hang.
    const auto r = x11_session::run(
        "start_probe events\nkill -9 $(pgrep -P $PPID Xvfb)\n"
        "for _ in $(seq 50); do kill -0 $probe_pid 2>/dev/null || break; sleep 0.1; done\n"
        "wait $probe_pid; echo \"status $?\"; cat \"$work/err.txt\"\n");
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "status 1"), r.lines.end()) << r.text;
    // Xlib's own handler for a lost connection also exits with 1, but its message is longer. Only
    // a line that is exactly "XIO" shows that the probe ended through its own error path.
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "XIO"), r.lines.end()) << r.text;
}

}  // namespace TAVRINEL_FILE_LOCAL
