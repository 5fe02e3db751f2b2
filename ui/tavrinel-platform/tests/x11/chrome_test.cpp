// The chrome's requests to a window manager, read by the peer holding the
// root's redirection as one would (no manager runs).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "x11_session.h"

namespace TAVRINEL_FILE_LOCAL {

using Lines = std::vector<std::string>;

// One row of the table: the shell steps in actions must make the window send exactly the lines in
// expected, in that order.
struct ChromeCase {
    const char* what;
    const char* actions;  // $win is the window
    Lines expected;       // the messages, the window as WIN
};

const ChromeCase chrome_cases[] = {
    {"maximise asks for both maximised states",
     "xdotool key F5",
     {"message _NET_WM_STATE WIN 1 _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ 1 0"}},
    {"minimise asks for the iconic state", "xdotool key F6", {"message WM_CHANGE_STATE WIN 3 0 0 0 0"}},
    {"raise activates and asks for attention",
     "xdotool key F7",
     {"message _NET_ACTIVE_WINDOW WIN 1 0 0 0 0", "message _NET_WM_STATE WIN 1 _NET_WM_STATE_DEMANDS_ATTENTION 0 1 0"}},
    {"a drag moves from the pointer's last place",
     "xdotool mousemove --window $win 120 80 key F8",
     {"message _NET_WM_MOVERESIZE WIN 120 80 8 1 1"}},
    {"a press in the top band resizes by the top edge",
     "xdotool mousemove --window $win 50 1 click 1",
     {"message _NET_WM_MOVERESIZE WIN 50 1 1 1 1"}},
};

class Chrome : public testing::TestWithParam<ChromeCase> {};

TEST_P(Chrome, SendsItsRequests) {
    REQUIRE_X11_TOOLS();
    const ChromeCase& c = GetParam();
    // The listener must report that it is listening before the actions run, or a request sent at
    // once could go unrecorded. The loop then polls for up to a minute (600 tries of 0.1 s) and
    // ends as soon as enough messages are logged. The sed step puts WIN in place of the window's
    // hexadecimal id, which differs between runs.
    const auto r = x11_session::run(
        std::string("start_probe chrome\n/usr/bin/python3 \"$PEER\" root-listener >\"$work/root.txt\" &\n"
                    "listener=$!\nawait_file \"$work/root.txt\" listening\n") +
        c.actions + "\nfor _ in $(seq 600); do [ \"$(grep -c ^message \"$work/root.txt\")\" -ge " +
        std::to_string(c.expected.size()) +
        " ] && break; sleep 0.1; done\n"
        "sed \"s/$(printf '0x%x' \"$win\")/WIN/\" \"$work/root.txt\" | grep ^message\n"
        "kill $listener\nstop_probe\n");
    Lines got;
    for (const std::string& l : r.lines)
        if (l.starts_with("message")) got.push_back(l);
    // The whole list is compared, so a missing request, an extra one already logged or a changed
    // order fails the case.
    EXPECT_EQ(got, c.expected) << c.what << "\n" << r.text;
}

// The name is made from what, and googletest needs names to be unique within a suite, so two rows
// must not share a text.
INSTANTIATE_TEST_SUITE_P(X11, Chrome, testing::ValuesIn(chrome_cases),
                         [](const auto& info) { return x11_session::case_name(info.param.what); });

}  // namespace TAVRINEL_FILE_LOCAL
