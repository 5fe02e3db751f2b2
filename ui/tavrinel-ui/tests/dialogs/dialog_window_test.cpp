// The file dialog in a real window under its own virtual X server, used as
// a person would: double clicks into nested folders, Back, Up, a file
// opened by a double click, a name typed and saved, a replacement
// confirmed and a path pasted from the clipboard. The window's lines are
// compared with what the dialog's own operations give for the same steps.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dialogs/folder_fixture.h"
#include "support.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_ui::filedialog;
using ui_test::FolderFixture;

bool have_tools() {
    return std::system("command -v xvfb-run xdotool xclip >/dev/null 2>&1") == 0;
}

std::vector<std::string> run_session(const std::string& script) {
    char dir_template[] = "/tmp/tavrinel-dialog-x11-XXXXXX";
    const std::string dir = ::mkdtemp(dir_template);
    const std::string file = dir + "/script.sh";
    std::ofstream(file) << "set -u\nHOST='" << TAVRINEL_DIALOG_HOST << "'\nout='" << dir << "/out.txt'\n"
                        << R"(
# Waits for the frame that took the first $1 keys and buttons, then until
# the host has printed nothing new for a second.
taken=0
took() {
  taken=$((taken + $1))
  for _ in $(seq 1200); do
    got=$(grep -o '^frame [0-9]*: input [0-9]*' "$out" | tail -1 | sed 's/.* //')
    [ -n "$got" ] && [ "$got" -ge "$taken" ] && break
    sleep 0.05
  done
  settle
}
settle() {
  local before=-1 now quiet=0
  for _ in $(seq 300); do
    now=$(grep -cv '^frame ' "$out")
    if [ "$now" = "$before" ]; then quiet=$((quiet + 1)); [ "$quiet" -ge 5 ] && return; else quiet=0; fi
    before=$now
    sleep 0.2
  done
}
# A double click at logical (x, y) of the window: two presses, two releases.
# A press is judged where it is made, so it may follow its move at once.
dbl() { xdotool mousemove --window "$win" "$1" "$2" click --repeat 2 --delay 80 1; took 4; }
one() { xdotool mousemove --window "$win" "$1" "$2" click 1; took 2; }
# Keys by name, each one input.
keys() { xdotool key "$@"; took $#; }
typed() { xdotool type --delay 60 "$1"; took ${#1}; }
)" << script << "\n";
    const std::string command = "timeout 300 xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp' bash '" + file +
                                "' 2>&1; cat '" + dir + "/out.txt'";
    std::vector<std::string> lines;
    const std::string text = ui_test::command_output(command);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("location ") || line.starts_with("message ") || line.starts_with("outcome "))
            lines.push_back(line);
    std::system(("rm -rf '" + dir + "'").c_str());
    return lines;
}

TEST(DialogWindow, UsedAsAPersonWould) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "xvfb xdotool xclip");
    FolderFixture fx;
    const Path home = fx.folder("home");
    fx.folder("home/Проекты/2024");
    fx.file("home/Проекты/2024/смета.pdf", 100);
    fx.file("home/Проекты/план.pdf", 10);
    fx.file("home/pasted.pdf", 5);

    // The same steps through the dialog's operations: the rows are the
    // listing's order, so the window's clicks mean the same entries.
    FileDialog model(Options::open("Открыть", "W", Filter::make("PDF (.pdf)", {"pdf"})), home, {});
    ASSERT_EQ(model.entries[0].name, "Проекты");
    model.activate(0);
    ASSERT_EQ(model.entries[0].name, "2024");
    model.activate(0);
    const Path nested = *model.location;
    model.go_back();
    const Path projects = *model.location;
    model.go(*parent_of(projects));
    model.activate(0);
    ASSERT_EQ(model.entries[1].name, "план.pdf");
    const FileDialogOutcome opened = model.activate(1);
    FileDialog saver(Options::save_as("Сохранить", "W", Filter::make("PDF (.pdf)", {"pdf"}), "new-name"), projects, {});
    const FileDialogOutcome saved = saver.save();
    saver.name = "план";
    saver.save();
    const std::string asked = saver.message.value_or("");
    const FileDialogOutcome replaced = saver.save();

    // Then, in the open dialog shown after the replacement, a pasted URI of
    // an existing file opens it, and Escape cancels.
    // The window is 1000 × 640: the box (24, 24, 952, 592), rows from y 141.
    const std::string row0 = "300 155", row1 = "300 183";
    const std::string script = "cd '" + fx.root.native() + "'\n\"$HOST\" --dialog-host '" + home.native() +
                               "' > \"$out\" 2>&1 &\n" + R"(
for _ in $(seq 400); do grep -q '^location' "$out" 2>/dev/null && break; sleep 0.05; done
win=$(xdotool search --class TavrinelWindow | head -1)
xdotool mousemove --window "$win" 600 400
settle
dbl )" + row0 + R"(
dbl )" + row0 + R"(
one 244 91
one 274 91
dbl )" + row0 + R"(
dbl )" + row1 + R"(
typed 'new-name'
keys Return
keys ctrl+a Delete
typed 'plan'; keys BackSpace BackSpace BackSpace BackSpace
printf '%s' "$PLAN" | xclip -selection clipboard
keys ctrl+v
keys Return
keys Return
printf '"file://%s"' "$PASTED" | xclip -selection clipboard
keys ctrl+v
keys Escape
)";
    const std::string env =
        "PLAN='" + (projects / "план").native() + "'\nPASTED='" + (home / "pasted.pdf").native() + "'\n";
    const auto lines = run_session(env + script);
    const std::vector<std::string> want = {
        "location " + home.native(),
        "location " + (home / "Проекты").native(),
        "location " + nested.native(),
        "location " + projects.native(),
        "location " + home.native(),
        "location " + projects.native(),
        "outcome open " + path_text(opened.path),
        "outcome save " + path_text(saved.path),
        "message " + asked,
        "outcome save " + path_text(replaced.path),
        "outcome open " + (home / "pasted.pdf").native(),
        "outcome cancel",
    };
    EXPECT_EQ(lines, want);
    EXPECT_EQ(opened.path, projects / "план.pdf");
    EXPECT_EQ(replaced.path, projects / "план.pdf");
}

}  // namespace TAVRINEL_FILE_LOCAL
