// The host loop in a real window under a virtual X server: the same steps
// as the headless table, given with xdotool, end in the same summaries; the
// window's capture equals the headless driver's frame; and what a window
// adds (moves queued by the thousand, wakes from threads, a close, a server
// that goes away, a real input method) is taken as the loop means to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/loop_cases.h"
#include "support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using host::Pixmap;

bool have_tools() {
    return std::system("command -v xvfb-run xdotool xrdb xclip import cmp setxkbmap >/dev/null 2>&1") == 0;
}
#define REQUIRE_TOOLS() \
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "xvfb xdotool x11-xserver-utils x11-xkb-utils xclip imagemagick")

const std::string platform_data = std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-platform/tests/data";

// The shell helpers of the platform's window tests (ibus, the peer), and the
// loop's own: a step waits for the frame it causes, a summary for its line.
const char* helpers = R"sh(
start_host() {
  "$HOST" --loop-window "$1" >"$out" 2>"$work/err.txt" &
  host_pid=$!
  for _ in $(seq 1200); do grep -q '^presented' "$out" 2>/dev/null && break; sleep 0.1; done
  win=$(xdotool search --class TavrinelWindow | head -1)
}
frames() { grep -c '^presented' "$out"; }
step() {
  local n; n=$(frames)
  eval "$1"
  for _ in $(seq 100); do [ "$(frames)" -gt "$n" ] && return; sleep 0.05; done
}
await_out() {
  for _ in $(seq 1200); do [ "$(grep -cE "$1" "$out")" -ge "$2" ] && return 0; sleep 0.1; done
  echo "timeout waiting for $2 × $1"
  return 1
}
summary() {
  local n; n=$(grep -c '^summary' "$out")
  xdotool key F12
  await_out '^summary' $((n + 1))
}
stop_host() { kill "$host_pid" 2>/dev/null; wait "$host_pid" 2>/dev/null; }
)sh";

struct Session {
    std::vector<std::string> lines;
    std::string text;
};

Session run_session(const std::string& script, int dpi = 96) {
    char dir_template[] = "/tmp/tavrinel-ui-loop-XXXXXX";
    const std::string dir = ::mkdtemp(dir_template);
    const std::string file = dir + "/script.sh";
    std::ofstream(file) << "set -u\nHOST='" << self_path() << "'\nPROBE=/bin/false\nPEER='" << platform_data
                        << "/x11_peer.py'\n. '" << platform_data << "/session.sh'\nout=\"$work/loop.txt\"\n"
                        << "echo 'Xft.dpi: " << dpi << "' | xrdb -merge\n"
                        << helpers << script << "\nstop_host\n";
    const std::string command =
        "timeout 600 xvfb-run -a -s '-screen 0 3840x2160x24 -nolisten tcp -noreset' bash '" + file + "' 2>&1";
    Session out;
    out.text = command_output(command);
    std::istringstream in(out.text);
    for (std::string line; std::getline(in, line);) out.lines.push_back(line);
    std::system(("rm -rf '" + dir + "'").c_str());
    return out;
}

std::vector<std::string> starting(const Session& s, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : s.lines)
        if (l.starts_with(prefix) || l.starts_with("timeout")) out.push_back(l);
    return out;
}

TEST(HostLoopWindow, EveryEventKindGivesTheHeadlessSummary) {
    REQUIRE_TOOLS();
    std::string script =
        "xdotool mousemove 3800 2100\nstart_host events\nstep 'xdotool mousemove --window $win 300 250'\n";
    std::vector<std::string> want;
    const std::vector<LoopCase> cases = loop_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LoopCase& c = cases[i];
        const auto play = [&](const Step& s) {
            std::string quoted;
            for (char ch : s.x11) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
            script += (s.draws ? "step '" : "eval '") + quoted + "'\n";
        };
        for (const Step& s : c.setup) play(s);
        script += "summary\n";
        for (const Step& s : c.steps) play(s);
        // Half a second between cases, so no click pairs with the last one
        // of the case before as a double click.
        script += "summary\necho \"case " + std::to_string(i) + " $(grep '^summary' \"$out\" | tail -1)\"\nsleep 0.5\n";
        want.push_back("case " + std::to_string(i) + " " + c.want);
    }
    const Session got = run_session(script);
    EXPECT_EQ(starting(got, "case "), want) << got.text;
}

// The window under the pointer of a person: moves queued by the thousand
// while the program is busy cost a few frames, not a thousand.
TEST(HostLoopWindow, AThousandQueuedMovesGiveAFewFrames) {
    REQUIRE_TOOLS();
    const Session got = run_session(
        "xdotool mousemove 3800 2100\nstart_host events\nstep 'xdotool mousemove --window $win 300 250'\n"
        "before=$(frames)\nxdotool key F9\nawait_out '^busy' 1\n"
        "/usr/bin/python3 \"$PEER\" motions 1000\ntouch \"$TAVRINEL_PROBE_HOLD\"\nsummary\n"
        "echo \"frames $(( $(frames) - before ))\"\n");
    int frames = -1;
    for (const std::string& l : got.lines)
        if (l.starts_with("frames ")) frames = std::stoi(l.substr(7));
    EXPECT_GE(frames, 1) << got.text;
    EXPECT_LE(frames, 5) << got.text;
}

TEST(HostLoopWindow, WakesFromThreadsEachReachTheProgram) {
    REQUIRE_TOOLS();
    const Session got = run_session(
        "xdotool mousemove 3800 2100\nstart_host wakes\nstep 'xdotool mousemove --window $win 300 250'\n"
        "for _ in $(seq 100); do summary; grep -q 'wakes=800' \"$out\" && break; sleep 0.1; done\n"
        "grep '^counts' \"$out\" | tail -1\n");
    const auto counts = starting(got, "counts");
    ASSERT_FALSE(counts.empty()) << got.text;
    EXPECT_TRUE(counts.back().starts_with("counts wakes=800 ")) << got.text;
}

TEST(HostLoopWindow, ACloseRequestClosesWithConsentOrAfterTheAnswer) {
    REQUIRE_TOOLS();
    for (const char* mode : {"events", "ask"}) {
        const Session got =
            run_session(std::string("start_host ") + mode +
                        "\n/usr/bin/python3 \"$PEER\" delete $win\n"
                        "for _ in $(seq 100); do kill -0 $host_pid 2>/dev/null || break; sleep 0.1; done\n"
                        "wait $host_pid; echo \"status $?\"\ngrep '^close' \"$out\"\n");
        const std::string said = std::string(mode) == "ask" ? "close asked" : "close now";
        EXPECT_EQ(starting(got, "status"), std::vector<std::string>{"status 0"}) << mode << "\n" << got.text;
        EXPECT_EQ(starting(got, "close"), std::vector<std::string>{said}) << mode << "\n" << got.text;
    }
}

// The server goes away mid-run: the loop ends with the platform's error and
// never calls into the program again (no finish, no frame).
TEST(HostLoopWindow, ALostServerEndsTheLoopWithItsError) {
    REQUIRE_TOOLS();
    const Session got = run_session(
        "start_host events\nkill -9 $(pgrep -P $PPID Xvfb)\n"
        "for _ in $(seq 100); do kill -0 $host_pid 2>/dev/null || break; sleep 0.1; done\n"
        "wait $host_pid; echo \"status $?\"\ngrep -E '^(ended|finish)' \"$out\"\n");
    EXPECT_EQ(starting(got, "status"), std::vector<std::string>{"status 1"}) << got.text;
    const auto ended = starting(got, "ended");
    ASSERT_EQ(ended.size(), 1u) << got.text;
    EXPECT_TRUE(ended[0].starts_with("ended XIO after ")) << got.text;
    EXPECT_TRUE(starting(got, "finish").empty()) << got.text;
}

// A composition through a real input method reaches the frames while it
// lasts, and its commit as typed text after it ends.
TEST(HostLoopWindow, APreeditFromTheInputMethodThenItsCommit) {
    REQUIRE_TOOLS();
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v ibus-daemon >/dev/null 2>&1 && "
                                           "test -e /usr/share/m17n/latn-post.mim") == 0,
                               "ibus ibus-m17n m17n-db dbus-daemon");
    const Session got = run_session(
        "start_ibus m17n:t:latn-post\nxdotool mousemove 3800 2100\nstart_host events\n"
        "step 'xdotool mousemove --window $win 300 250'\n"
        // Under load the method may answer a whole composition in one burst,
        // which no frame sees in the middle: typed again until one did.
        "for _ in $(seq 10); do step 'xdotool key a apostrophe'; step 'xdotool key space'; summary;"
        " grep '^summary' \"$out\" | tail -1 | grep -q 'text=\"[^\"]*á.*\"á\"' && break; done\n"
        "(grep '^summary' \"$out\" | grep 'á'; grep '^summary' \"$out\" | grep 'text=\"[^\"]*á.*\"á\"') | tail -1\n");
    const auto lines = starting(got, "summary");
    ASSERT_FALSE(lines.empty()) << got.text;
    const std::string& s = lines.back();
    EXPECT_NE(s.substr(0, s.find(" wheel=")).find("á"), std::string::npos) << got.text;
    EXPECT_NE(s.find("\"á\""), std::string::npos) << "the composition showed while it lasted\n" << got.text;
    EXPECT_NE(s.find(",\"\" paste="), std::string::npos) << "and ended before the commit\n" << got.text;
}

void write_rgb(const Pixmap& p, const std::string& path) {
    std::string rgb;
    const auto data = p.data();
    for (std::size_t i = 0; i < data.size(); i += 4) rgb.append(reinterpret_cast<const char*>(&data[i]), 3);
    std::ofstream(path, std::ios::binary) << rgb;
}

class HostLoopCapture : public testing::TestWithParam<int> {};

// What the headless driver draws is what the window shows, pixel for pixel.
TEST_P(HostLoopCapture, EqualsTheHeadlessFrame) {
    REQUIRE_TOOLS();
    const int dpi = GetParam();
    LoopProbe probe;
    auto h = host::Headless::create(probe, fonts(), 400, 300, dpi / 96.0);
    ASSERT_TRUE(h.has_value());
    (*h)->frame();
    char dir_template[] = "/tmp/tavrinel-ui-want-XXXXXX";
    const std::string dir = ::mkdtemp(dir_template);
    write_rgb(*(*h)->canvas(), dir + "/want.rgb");
    const Session got = run_session(
        "xdotool mousemove 3800 2100\nstart_host events\n"
        "for _ in $(seq 300); do import -window \"$win\" -depth 8 rgb:\"$work/cap.rgb\"\n"
        "  cmp -s \"$work/cap.rgb\" '" +
            dir +
            "/want.rgb' && { echo 'case same'; break; }; sleep 0.4; done\n"
            "cmp -s \"$work/cap.rgb\" '" +
            dir + "/want.rgb' || echo \"case differs in $(cmp -l \"$work/cap.rgb\" '" + dir +
            "/want.rgb' | wc -l) bytes\"\n",
        dpi);
    std::system(("rm -rf '" + dir + "'").c_str());
    EXPECT_EQ(starting(got, "case"), std::vector<std::string>{"case same"}) << got.text;
}

INSTANTIATE_TEST_SUITE_P(Dpi, HostLoopCapture, testing::Values(96, 144));

}  // namespace TAVRINEL_FILE_LOCAL
