// The reference frames shown in a real window, under a virtual X server at
// 96, 144 and 192 dpi: a capture of the window equals the off-screen frame
// pixel for pixel, and a person's clicks and keys on a live cell give the
// same answers as the harness fed the same input.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sheets.h"
#include "support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;

bool have_tools() {
    return std::system("command -v xvfb-run xdotool xrdb import convert cmp >/dev/null 2>&1") == 0;
}

const char* helpers = R"sh(
# Waits until the host has printed COUNT lines matching PATTERN, up to two
# minutes: a line the host prints, never a guessed sleep.
await() {
  for _ in $(seq 1200); do
    [ "$(grep -cE "$1" "$out" 2>/dev/null)" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "timeout waiting for $2 × $1"
  return 1
}
hosts=0
start_host() {
  hosts=$((hosts + 1))
  out="$work/host$hosts.txt"
  "$HOST" --window-frame "$1" >"$out" 2>"$work/err$hosts.txt" &
  host_pid=$!
  await "$2" 1 || cat "$work/err$hosts.txt"
  win=$(xdotool search --class TavrinelWindow | head -1)
}
stop_host() { kill "$host_pid" 2>/dev/null; wait "$host_pid" 2>/dev/null; }
# The window is drawn once the server has the host's image: capture until it
# matches or two minutes have gone.
capture() {
  for _ in $(seq 300); do
    import -window "$win" -depth 8 rgb:"$work/cap.rgb"
    cmp -s "$work/cap.rgb" "$2" && { echo "case $1 same"; return; }
    sleep 0.4
  done
  echo "case $1 differs in $(cmp -l "$work/cap.rgb" "$2" | wc -l) bytes"
}
)sh";

struct Session {
    std::vector<std::string> lines;  // the cases, the answers and any wait that ran out
    std::string text;                // everything, for a failure's message
};

Session run_session(int dpi, const std::string& script) {
    char dir_template[] = "/tmp/tavrinel-ui-x11-XXXXXX";
    const std::string dir = ::mkdtemp(dir_template);
    const std::string file = dir + "/script.sh";
    std::ofstream(file) << "set -u\nHOST='" << self_path() << "'\nwork='" << dir << "'\n"
                        << "echo 'Xft.dpi: " << dpi << "' | xrdb -merge\n"
                        << helpers << script << "\nstop_host\n";
    // Without -noreset the server drops its resources when xrdb leaves.
    const std::string command =
        "timeout 600 xvfb-run -a -s '-screen 0 3840x2160x24 -nolisten tcp -noreset' bash '" + file + "' 2>&1";
    const std::string text = command_output(command);
    Session out{{}, text};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("case ") || line.starts_with("said ") || line.starts_with("timeout"))
            out.lines.push_back(line);
    std::system(("rm -rf '" + dir + "'").c_str());
    return out;
}

void write_rgb(const Pixmap& p, const std::string& path) {
    std::string rgb;
    rgb.reserve(std::size_t{p.width()} * p.height() * 3);
    const auto data = p.data();
    for (std::size_t i = 0; i < data.size(); i += 4) rgb.append(reinterpret_cast<const char*>(&data[i]), 3);
    std::ofstream(path, std::ios::binary) << rgb;
}

float scale_of(int dpi) {
    return static_cast<float>(dpi) / 96.0f;
}

class WindowFrames : public testing::TestWithParam<int> {};

// Every sheet in every look, each in a window of its own, against the
// committed reference image of the window's scale.
TEST_P(WindowFrames, SheetsEqualTheReferences) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "xvfb xdotool x11-xserver-utils imagemagick");
    const int dpi = GetParam();
    const std::string scale = scale_name(scale_of(dpi));
    std::string script;
    std::vector<std::string> want;
    for (const std::string stem : {"buttons", "ribbon", "menus"})
        for (const char* look : {"light", "dark", "contrast"}) {
            const std::string name = stem + "-" + look;
            const std::string reference =
                std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-ui/tests/reference/" + name + "-" + scale + ".png";
            script += "convert '" + reference + "' -depth 8 rgb:\"$work/want.rgb\"\nstart_host " + name +
                      " '^presented'\ncapture " + name + " \"$work/want.rgb\"\nstop_host\n";
            want.push_back("case " + name + " same");
        }
    const Session got = run_session(dpi, script);
    EXPECT_EQ(got.lines, want) << got.text;
}

// A live cell, brought into its shown state by the window's own input
// instead of the harness's script: the pointer over it, a press held, Tab,
// Down in a keyboard menu, the pointer over a menu item and the wheel.
TEST_P(WindowFrames, LiveCellsReachTheirShownState) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "xvfb xdotool x11-xserver-utils imagemagick");
    const int dpi = GetParam();
    const float s = scale_of(dpi);
    const auto px = [s](float logical) { return std::to_string(static_cast<int>(std::floor(logical * s))); };
    struct Case {
        std::string frame;  // STEM-LOOK/CELL
        std::string input;  // xdotool, in logical pixels through px
    } cases[] = {
        {"buttons-light/style3-hovered", "xdotool mousemove --window \"$win\" " + px(65) + " " + px(20)},
        {"buttons-dark/style2-pressed", "xdotool mousemove --window \"$win\" " + px(65) + " " + px(20) +
                                            "; xdotool mousedown 1; await '^settled 1' 1"},
        {"buttons-contrast/style0-focused", "xdotool key Tab; await '^settled 1' 1"},
        {"ribbon-light/large5", "xdotool key Tab; await '^settled 1' 1"},
        {"menus-dark/keyboard", "xdotool key Down; await '^settled 1' 1"},
        {"menus-contrast/pointer", "xdotool mousemove --window \"$win\" " + px(60) + " " + px(71)},
        // Three turns of the wheel towards the user: 120 down the column.
        {"columns-light/column-wheel",
         "xdotool mousemove --window \"$win\" " + px(6) + " " + px(80) + "; xdotool click 5 click 5 click 5"},
    };
    char dir_template[] = "/tmp/tavrinel-ui-want-XXXXXX";
    const std::string dir = ::mkdtemp(dir_template);
    std::string script;
    std::vector<std::string> want;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string& frame = cases[i].frame;
        const auto named = frame_named(frame);
        ASSERT_TRUE(named && named->cell) << frame;
        Harness h(named->cell->w, named->cell->h, s, named->look);
        run_cell(h, *named->cell);
        const std::string expected = dir + "/want" + std::to_string(i) + ".rgb";
        write_rgb(h.canvas, expected);
        // The keyboard follows the focus set here, the pointer stays out
        // of the window until a case moves it in.
        script += "xdotool mousemove 3800 2100\nstart_host " + frame +
                  " '^settled 0$'\nxdotool windowfocus --sync \"$win\"\n" + cases[i].input + "\ncapture " + frame +
                  " '" + expected + "'\nstop_host\n";
        want.push_back("case " + frame + " same");
    }
    const Session got = run_session(dpi, script);
    EXPECT_EQ(got.lines, want) << got.text;
    std::system(("rm -rf '" + dir + "'").c_str());
}

struct Input {
    enum Kind { Move, Down, Up, Key } kind;
    float x = 0, y = 0;      // logical, with Move, Down and Up
    std::uint32_t code = 0;  // with Key
    const char* xkey = "";   // its name for xdotool
};

Input move(float x, float y) {
    return {Input::Move, x, y};
}
Input down(float x, float y) {
    return {Input::Down, x, y};
}
Input up(float x, float y) {
    return {Input::Up, x, y};
}
Input press_key(std::uint32_t code, const char* name) {
    return {Input::Key, 0, 0, code, name};
}

// What the cell's widgets say, fed the inputs as the window gets them: a
// frame after each, and one more after every frame that changed the answer.
std::vector<std::string> said_by_harness(const Cell& cell, float scale, Look look, const std::vector<Input>& inputs,
                                         const std::function<float(float)>& on_screen) {
    Harness h(cell.w, cell.h, scale, look);
    std::vector<std::string> out;
    std::string last;
    const auto settle = [&] {
        for (int i = 0; i < 16; ++i) {
            std::string said;
            h.frame([&](Ui& ui) {
                said = cell.draw(ui);
                ui.focus_ring();
            });
            if (said.empty()) said = "-";
            if (said == last) return;
            last = said;
            out.push_back("said " + said);
        }
    };
    settle();
    for (const Input& in : inputs) {
        h.wait(1000);
        const float x = on_screen(in.x), y = on_screen(in.y);
        switch (in.kind) {
            case Input::Move:
                h.move(x, y);
                break;
            case Input::Down:
                h.move(x, y);
                h.press(x, y);
                break;
            case Input::Up:
                h.move(x, y);
                h.release(x, y);
                break;
            case Input::Key:
                h.key(in.code);
                break;
        }
        settle();
    }
    return out;
}

// Click, Tab, arrows and Enter through the window and through the harness.
TEST_P(WindowFrames, InputGivesTheHarnessAnswers) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "xvfb xdotool x11-xserver-utils imagemagick");
    const int dpi = GetParam();
    const float s = scale_of(dpi);
    // Where a logical point lands: the window's whole pixel, read back.
    const auto pixel = [s](float logical) { return static_cast<int>(std::floor(logical * s)); };
    const auto on_screen = [&](float logical) {
        return static_cast<float>(static_cast<double>(pixel(logical)) / static_cast<double>(s));
    };
    const Input tab = press_key(key::Tab, "Tab"), enter = press_key(key::Enter, "Return"),
                right = press_key(key::Right, "Right"), down_key = press_key(key::Down, "Down"),
                up_key = press_key(key::Up, "Up");
    struct Case {
        std::string frame;
        std::vector<Input> inputs;
        std::vector<std::string> must;  // among the harness's answers
    } cases[] = {
        {"buttons-light/style3-plain",
         {move(65, 20), down(65, 20), up(65, 20), tab, right, enter},
         {"said b clicked", "said b focused", "said b clicked focused"}},
        {"ribbon-dark/small0", {tab, enter, move(20, 15), down(20, 15), up(20, 15)}, {"said s clicked focused"}},
        {"menus-light/keyboard", {down_key, down_key, up_key, enter}, {"said menu chosen 1"}},
        {"menus-light/pointer", {move(60, 71), down(60, 71), up(60, 71)}, {"said menu chosen 1"}},
        {"menus-contrast/top-left", {move(290, 270), down(290, 270), up(290, 270)}, {"said menu dismissed"}},
    };
    std::string script;
    std::vector<std::string> want;
    for (const Case& c : cases) {
        const std::string& frame = c.frame;
        const auto named = frame_named(frame);
        ASSERT_TRUE(named && named->cell) << frame;
        const auto said = said_by_harness(*named->cell, s, named->look, c.inputs, on_screen);
        for (const std::string& m : c.must)
            EXPECT_NE(std::find(said.begin(), said.end(), m), said.end()) << frame << ": " << m;
        want.push_back("case " + frame);
        want.insert(want.end(), said.begin(), said.end());

        script += "xdotool mousemove 3800 2100\nstart_host " + frame +
                  " '^settled 0$'\nxdotool windowfocus --sync \"$win\"\necho 'case " + frame + "'\n";
        int taken = 0;
        for (const Input& in : c.inputs) {
            const std::string at = std::to_string(pixel(in.x)) + " " + std::to_string(pixel(in.y));
            switch (in.kind) {
                case Input::Move:
                    script += "xdotool mousemove --window \"$win\" " + at + "\n";
                    continue;
                case Input::Down:
                    script += "xdotool mousedown 1";
                    break;
                case Input::Up:
                    script += "xdotool mouseup 1";
                    break;
                case Input::Key:
                    script += std::string("xdotool key ") + in.xkey;
                    break;
            }
            script += "; await '^settled " + std::to_string(++taken) + "$' 1\n";
        }
        script += "cat \"$out\"\nstop_host\n";
    }
    const Session got = run_session(dpi, script);
    EXPECT_EQ(got.lines, want) << got.text;
}

// A name that is no frame is refused before any window opens.
TEST(WindowFrame, UnknownNamesAreRefused) {
    for (const char* name : {"nope", "buttons", "buttons-purple", "sheet-light", "menus-light/nope", "menus-light/"}) {
        const std::string command = "DISPLAY= '" + self_path() + "' --window-frame '" + name + "' 2>&1";
        int status = -1;
        const std::string text = command_output(command, &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << name << ": " << text;
        EXPECT_NE(text.find("no such frame"), std::string::npos) << name << ": " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, WindowFrames, testing::Values(96, 144, 192));

}  // namespace TAVRINEL_FILE_LOCAL
