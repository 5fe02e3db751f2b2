// The chrome under a real window manager (openbox): each step acts on the
// window and waits for the state the manager must leave it in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x11_session.h"

namespace TAVRINEL_FILE_LOCAL {

bool have_openbox() {
    return std::system("command -v openbox >/dev/null 2>&1") == 0;
}

struct Step {
    const char* what;
    const char* action;  // $win is the window
    const char* state;   // what wm_state must come to print (grep -E)
    int maximized;       // what is_maximized says then, or -1
    int minimized;       // what is_minimized says then, or -1
};

// In order: each step starts where the one before left the window.
const Step steps[] = {
    {"mapped without decorations", "true", "^state Normal 0, 0, 0, 0$", 0, 0},
    {"maximised", "xdotool key F5", "^geometry 3840x2160\\+0\\+0$", 1, -1},
    {"restored", "xdotool key F5", "^geometry 400x300\\+", 0, -1},
    // The manager follows the pointer from its own grab, which motions sent
    // before it took it miss: the last ones go where the window must end.
    {"a drag moves the window with the pointer",
     "eval $(xdotool getwindowgeometry --shell $win); x0=$X; y0=$Y\n"
     "xdotool mousemove $((x0 + 200)) $((y0 + 150)) mousedown 1\n"
     "for d in 100 200 299 300; do sleep 0.3; xdotool mousemove $((x0 + 200 + d)) $((y0 + 150 + 200)); done\n"
     "xdotool mouseup 1",
     "^geometry 400x300\\+$((x0 + 300))\\+$((y0 + 200))$", 0, -1},
    {"the top band resizes by the top edge",
     "eval $(xdotool getwindowgeometry --shell $win); x0=$X; y0=$Y\n"
     "xdotool mousemove $((x0 + 200)) $((y0 + 1)) mousedown 1\n"
     "for d in 50 99 100; do sleep 0.3; xdotool mousemove $((x0 + 200 + d % 2)) $((y0 + 1 - 100)); done\n"
     "xdotool mouseup 1",
     "^geometry 400x400\\+", 0, -1},
    {"minimised", "xdotool key F6", "^state Iconic", -1, 1},
    {"raised", "xdotool key --window $win F7", "^state Normal", -1, 0},
    {"minimised by another program", "xdotool windowminimize $win", "^state Iconic", -1, 1},
    {"raised again", "xdotool key --window $win F7", "^state Normal", -1, 0},
};

TEST(X11WindowManager, ChromeActsThroughIt) {
    REQUIRE_X11_TOOLS();
    TAVRINEL_REQUIRE_REFERENCE(have_openbox(), "openbox");
    // A step that never comes ends the run: the steps after it start from
    // the wrong state and would each wait out their minute.
    // The id the window gives is the one the tools find by its title.
    std::string script =
        "start_openbox\nstart_probe chrome\nawait '^window id' 1\n"
        "[ \"$(grep '^window id' \"$work/out.txt\" | cut -d' ' -f3)\" = \"$(xdotool search --name '^Проба' | head "
        "-1)\" ] "
        "&& echo 'id found' || echo \"id differs from $(xdotool search --name Проба)\"\n";
    int asked = 0, asked_minimized = 0;
    for (const Step& s : steps) {
        script += std::string("echo 'step ") + s.what + "'\n" + s.action + "\nawait_state \"" + s.state +
                  "\" || { stop_probe; exit 0; }\n";
        if (s.maximized >= 0) {
            ++asked;
            script += "xdotool key F11\nawait '^maximized' " + std::to_string(asked) +
                      "\ngrep '^maximized' \"$work/out.txt\" | tail -1\n";
        }
        if (s.minimized >= 0) {
            ++asked_minimized;
            // The key goes to the window itself: an iconic window has no focus.
            script += "xdotool key --window $win F12\nawait '^minimized' " + std::to_string(asked_minimized) +
                      "\ngrep '^minimized' \"$work/out.txt\" | tail -1\n";
        }
    }
    script += "stop_probe\n";
    const auto r = x11_session::run(script);
    const std::string text = r.text;
    EXPECT_EQ(text.find("timeout"), std::string::npos) << text;
    EXPECT_NE(text.find("id found"), std::string::npos) << text;
    // Each step's answer follows its name.
    for (const Step& s : steps) {
        const std::size_t at = text.find(std::string("step ") + s.what);
        ASSERT_NE(at, std::string::npos) << s.what << "\n" << text;
        if (s.maximized >= 0) {
            const std::size_t answer = text.find("maximized ", at);
            ASSERT_NE(answer, std::string::npos) << s.what << "\n" << text;
            EXPECT_EQ(text.substr(answer, 11), "maximized " + std::to_string(s.maximized)) << s.what << "\n" << text;
        }
        if (s.minimized >= 0) {
            const std::size_t answer = text.find("\nminimized ", at);
            ASSERT_NE(answer, std::string::npos) << s.what << "\n" << text;
            EXPECT_EQ(text.substr(answer + 1, 11), "minimized " + std::to_string(s.minimized)) << s.what << "\n"
                                                                                               << text;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
