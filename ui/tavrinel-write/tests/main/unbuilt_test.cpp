// Nothing the writer offers answers "не собрано / not built": every start-up
// option in the real program, every command and command-table row, every
// menu entry, ribbon item, page-menu entry and tab-menu row run on a
// document with a selected picture, and every scene of the screenshot mode.
// The answer is looked for in the notices, the accessibility nodes and the
// standard error (and the program's standard output, where "--ax-dump"
// prints the nodes).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "../app/window.h"
#include "support.h"
#include "tavrinel-write/app/document/pages.h"
#include "tavrinel-write/app/files/closing.h"
#include "tavrinel-write/main/scenes/scenes.h"
#include "tavrinel-write/main/screenshot.h"
#include "tavrinel-write/model/menu.h"
#include "tavrinel-write/model/ribbon.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using tavrinel_write::app::Action;
using tavrinel_write::app::Cmd;

// Either half alone counts as the answer, so a message shown in one language only is still caught.
constexpr std::string_view RU = "не собрано";
constexpr std::string_view EN = "not built";

// A plain byte search that heeds case: "Not built" with a capital would not match, while the
// phrase inside a longer sentence does.
bool says_unbuilt(std::string_view text) {
    return text.find(RU) != std::string_view::npos || text.find(EN) != std::string_view::npos;
}

// The first node or notice with the answer, empty when there is none.
std::string unbuilt_in(const std::vector<std::string>& notices, const std::vector<tavrinel_ui::ui::AccessNode>& nodes) {
    // Notices come before nodes, so when both hold the answer the failure quotes the notice. A hit
    // carries its prefix and is never empty, which lets callers compare the result with "".
    for (const auto& n : notices)
        if (says_unbuilt(n)) return "notice: " + n;
    for (const auto& n : nodes)
        if (says_unbuilt(n.name) || says_unbuilt(n.value)) return "node: " + n.name + " " + n.value;
    return {};
}

std::string slurp(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, so a caller that must tell missing
    // from empty checks for existence itself.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string quoted(const std::string& s) {
    // Within single quotes the shell takes every character as it stands except the quote itself.
    // That one closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

fs::path fixture(const char* name) {
    return fs::path(TAVRINEL_WRITE_TESTS_DIR) / "data" / "files" / name;
}

// The real program once for every start-up option: three screenshot runs,
// a parse worker, and three timed windows side by side on one X server.
// Each run's standard output and error land in `dir` as N.out and N.err.
int run_program(const fs::path& dir, bool with_x) {
    // Copying without options fails when the target is there already, so `dir` has to be fresh for
    // each call. The exception would travel through the future and come out at get().
    fs::copy_file(fixture("letter.docx"), dir / "letter.docx");
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "runtime");
    // The directory serves as XDG_RUNTIME_DIR, which by the XDG rules only its owner may access.
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    // "--print" hands its file to a stand-in that prints nothing.
    std::ofstream(dir / "bin" / "lp") << "#!/bin/sh\nexit 0\n";
    // A file made by a stream has no execute bit, and without it the shell would not take this lp
    // from PATH. The stream is a temporary, closed at the end of its own statement, so the script
    // is complete by now.
    fs::permissions(dir / "bin" / "lp", fs::perms::owner_all);
    // Fed to the standard input of runs 3 and 6, the two with "--handoff-stdin"; the other runs
    // read /dev/null.
    std::ofstream(dir / "password.txt") << "пароль\n";
    const std::string p = quoted(TAVRINEL_WRITE_PROGRAM);
    std::string script = "cd " + quoted(dir.string()) + " || exit 1\n" + "export HOME=" + quoted(dir.string()) +
                         " XDG_CONFIG_HOME=" + quoted((dir / "config").string()) +
                         " XDG_RUNTIME_DIR=" + quoted((dir / "runtime").string()) +
                         " QUOBRIX_PROFILE=" + quoted((dir / "profile").string()) +
                         " TAVRINEL_NO_SYSTEM_FONTS=1 QUOBRIX_NO_BROKER=1 QUOBRIX_NO_RECOVER=1" +
                         " QUOBRIX_FONTS_DIR=" + quoted(TAVRINEL_FONTS_BUILD_DIR) +
                         " PATH=" + quoted((dir / "bin").string()) + ":\"$PATH\"\n" + "P=" + p + "\n" +
                         "timeout 60 $P --screenshot 1.png --size 640x400 --scale 1 --theme dark --tab 1 --scene "
                         "backstage --system-fonts --inset 10 --wait x letter.docx >1.out 2>1.err </dev/null\n"
                         "timeout 60 $P --screenshot 2.png --size 640x400 --scale 1.5 --template business-letter "
                         ">2.out 2>2.err </dev/null\n"
                         "timeout 60 $P --screenshot 3.png --size 640x400 --window --handoff missing.snapshot "
                         "--handoff-title Копия --handoff-path letter.docx --handoff-clean --handoff-stdin letter.docx "
                         ">3.out 2>3.err <password.txt\n"
                         "timeout 60 $P --tavrinel-parse-worker >4.out 2>4.err </dev/null\n";
    // The inner script is single-quoted, so the outer shell leaves its $0 alone; the inner one
    // sets $0 from the $P given after the script. Each window goes to the background with "&", and
    // the final wait holds the X server up until all three have ended.
    if (with_x)
        script +=
            "timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp' sh -c '"
            "$0 --quit-after 1500 --dump-frame f.png --ax-dump --ax-press \"Новый документ\" --menu 3 --snap-check "
            "--text-input \"a|б\" --clipboard-check x --print --theme hc --tab 2 --scene palette --size 900x600 "
            "--scale 1 --inset 40 letter.docx >5.out 2>5.err </dev/null &"
            "$0 --window --quit-after 1500 --ax-dump --handoff missing.snapshot --handoff-title Копия --handoff-stdin "
            "letter.docx >6.out 2>6.err <password.txt &"
            "$0 --template business-letter --quit-after 1500 --ax-dump --frame-log >7.out 2>7.err </dev/null &"
            "wait' $P\n";
    std::ofstream(dir / "runs.sh") << script;
    // system() gives a wait status, not an exit code, hence the unpacking below. A normal end
    // yields the code of the script's last command: the parse worker's, or with X that of the
    // xvfb-run line, where timeout answers 124 if the time ran out. A shell ended by a signal
    // yields -1.
    const int raw = std::system(("sh " + quoted((dir / "runs.sh").string())).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A window with a picture inserted and selected in a short text whose tab
// has a path, and a second untitled tab behind it.
struct Desk {
    explicit Desk(const fs::path& dir) {
        const fs::path png = dir / "dot.png";
        // Desks are built again and again over the same directory; the first writes the picture
        // and the later ones reuse it.
        if (!fs::exists(png)) {
            const auto bytes = tavrinel_raster::pixmap::Pixmap::create(8, 6)->encode_png();
            std::ofstream(png, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        w.app.new_doc();
        {
            // The guard lives only to the end of this block, so the document is unlocked again
            // before the App is asked to insert the picture. The second block does the same around
            // the move.
            auto guard = w.app.docs.at(0).document->lock();
            EXPECT_TRUE(guard && (*guard)->insert_text("Отчёт за квартал"));
        }
        EXPECT_TRUE(w.app.insert_picture_file(png));
        {
            auto guard = w.app.docs.at(0).document->lock();
            EXPECT_TRUE(guard && (*guard)->move(1, true));
        }
        // Only the tab's path is set here; nothing is saved under that name.
        w.app.docs[0].path = dir / "отчёт.docx";
        w.app.after_edit_pub(0);
        w.app.new_doc();
        // Two tabs with the first one active is the state that spent() later compares with, so a
        // change here needs the same change there.
        w.app.active = 0;
        // Draws once so that the window has its nodes and rectangles before the first run; the
        // tab-menu runs look up the tab's rectangle before they draw anything themselves.
        w.frame();
    }
    // Closes what a run opened, so the next starts from the document; true
    // when the document itself went (a tab closed, the picture unselected).
    bool spent() {
        // The clearing has to come before the verdict: a prompt or menu cleared here no longer
        // counts as an open modal, and only what outlives the clearing costs a new Desk. The call
        // therefore changes the window even when it returns false.
        auto& a = w.app;
        a.file_dialog.reset();
        a.file_purpose.reset();
        a.history_state.reset();
        a.tab_menu.reset();
        a.doc_menu_open = false;
        a.page_menu.reset();
        a.more_tabs_menu_open = false;
        a.compat_confirm_open = false;
        a.password_prompt.reset();
        a.form.reset();
        a.export_confirm.reset();
        a.popup.reset();
        a.backstage_page.reset();
        // A close under way is not undone but judged: `closing` still set means the window is
        // given up.
        return a.docs.size() != 2 || a.active != 0 || a.closing || !a.picture_now() || a.modal_open();
    }
    Window w{800, 560};
};

// One thing to try: `what` names it in the failure message, and `run` does it on a window prepared
// by the caller, who also draws the frame and looks for the answer.
struct Run {
    std::string what;
    std::function<void(Window&)> run;
    bool fresh = false;  // on a window of its own
};

// Goes through the tags by number, so a tag added below TAG_COUNT is tried without an edit here.
// One that needs an argument wants its own branch, or it runs with the default payload. The
// counter is a byte, so the loop ends only while TAG_COUNT is at most 255.
std::vector<Cmd> every_cmd() {
    std::vector<Cmd> out;
    for (std::uint8_t t = 0; t < Cmd::TAG_COUNT; ++t) {
        const auto tag = static_cast<Cmd::Tag>(t);
        if (tag == Cmd::SetTheme) {
            for (std::uint8_t b : {0, 1, 2, 255}) out.push_back(Cmd::theme(b));
        } else if (tag == Cmd::ZoomTo) {
            out.push_back(Cmd::zoom_to(1.5f));
        } else if (tag == Cmd::ZoomBy) {
            out.push_back(Cmd::zoom_by(0.1f));
        } else if (tag == Cmd::Backstage) {
            for (std::uint64_t page = 0; page < 10; ++page) out.push_back(Cmd::backstage(page));
        } else if (tag == Cmd::RibbonTab) {
            for (std::uint64_t tab = 0; tab < tavrinel_write::ribbon::TAB_COUNT; ++tab)
                out.push_back(Cmd::ribbon_tab(tab));
        } else {
            out.push_back(Cmd{tag});
        }
    }
    return out;
}

// All four fields are printed because several commands share a tag, such as the ten backstage
// pages, and the tag alone would not tell which of them failed.
std::string cmd_name(const Cmd& c) {
    return "cmd " + std::to_string(c.tag) + "/" + std::to_string(c.byte) + "/" + std::to_string(c.number) + "/" +
           std::to_string(c.index);
}

std::vector<Run> runs() {
    std::vector<Run> out;
    // The command is captured by value: the closures run long after this loop and its temporary
    // list are gone. The closures below copy their ids, labels and actions for the same reason.
    for (const Cmd& c : every_cmd()) out.push_back({cmd_name(c), [c](Window& w) { w.app.run(c); }});
    for (const auto& row : tavrinel_write::app::command_table())
        out.push_back({"command row " + std::string(row.label), [c = row.cmd](Window& w) { w.app.run(c); }});
    for (const auto& m : tavrinel_write::menu::menus("Quobrix Duver"))
        for (const auto& item : m.items)
            if (item.kind == tavrinel_platform::MenuItem::Kind::Item)
                out.push_back(
                    {"menu " + m.title + " › " + item.label, [id = item.id](Window& w) { w.app.menu_command(id); }});
    // Every action the key tips and the ribbon can run, also those no table holds yet.
    for (std::uint8_t t = 0; t < Action::TAG_COUNT; ++t)
        out.push_back(
            {"action " + std::to_string(t), [t](Window& w) { w.app.act(Action(static_cast<Action::Tag>(t))); }});
    // Every ribbon table's item once for each distinct thing it runs.
    std::set<std::pair<std::uint8_t, std::string>> seen;
    const auto ribbon_action = [&](std::size_t tab, const tavrinel_write::ribbon::RibbonAction& a,
                                   std::string_view label) {
        // Turns either kind of payload into text so that both fit one set key. The two kinds stay
        // apart: byte 2 gives "2", float 2 gives "2.000000".
        const std::string payload = std::holds_alternative<float>(a.payload)
                                        ? std::to_string(std::get<float>(a.payload))
                                        : std::to_string(std::get<std::uint8_t>(a.payload));
        // insert() reports false for a pair already present, so an action offered on several tabs
        // runs only from the first tab that has it.
        if (!seen.insert({a.tag, payload}).second) return;
        out.push_back({"ribbon " + std::string(tavrinel_write::ribbon::tab_title(tab)) + " › " + std::string(label),
                       [a, tab](Window& w) {
                           // The item's own tab is made current first, so the action runs with the
                           // tab it was found on.
                           w.app.ribbon_tab = tab;
                           w.app.act(tavrinel_write::app::from_ribbon(a));
                       }});
    };
    for (std::size_t tab = 0; tab < tavrinel_write::ribbon::TAB_COUNT; ++tab)
        for (const auto& group : tavrinel_write::ribbon::tab(tab))
            for (const auto& item : group.items) {
                namespace r = tavrinel_write::ribbon;
                // An item holds one form at a time and get_if gives null for the others, so at
                // most one of these three branches applies. A column adds a run for each of its
                // buttons, not one for itself.
                if (const auto* l = std::get_if<r::Large>(&item)) ribbon_action(tab, l->action, l->label);
                if (const auto* s = std::get_if<r::Small>(&item)) ribbon_action(tab, s->action, s->label);
                if (const auto* c = std::get_if<r::Column>(&item))
                    for (const auto& b : c->buttons) ribbon_action(tab, b.action, b.label);
            }
    namespace pages = tavrinel_write::app::pages;
    for (std::uint8_t m = 0; m < pages::MENU_COUNT; ++m) {
        const auto entries = pages::entries(m);
        for (std::size_t i = 0; i < entries.size(); ++i)
            out.push_back({"page menu " + std::to_string(m) + " › " + entries[i], [m, i](Window& w) {
                               // The menu is opened and drawn before the choice, the order in
                               // which a user would go; `i` is the entry's place in the same list
                               // that gave the label.
                               w.app.open_choice(m);
                               w.frame();
                               w.app.choose(m, i);
                           }});
    }
    for (const auto& item : tavrinel_write::app::closing::tab_menu_items(0, 2, true)) {
        if (item.separator) continue;
        out.push_back({"tab menu › " + item.label,
                       [label = item.label](Window& w) {
                           // The tab's id is made from the document's serial, which differs from
                           // window to window, so it is worked out when the run starts and not
                           // when the list is built.
                           const auto strip =
                               w.h.ia.rect_of(tavrinel_ui::ui::Id::of("doc-tab").with(w.app.docs[0].serial));
                           // A failed ASSERT returns from this lambda only: the failure is
                           // recorded and the loop over the runs goes on.
                           ASSERT_TRUE(strip);
                           w.h.context_menu(tavrinel_ui::ui::Point{strip->x + 10, strip->y + 10});
                           w.frame();
                           w.frame();
                           // The row is found by its accessibility name and clicked in its middle:
                           // x 20 and width 100 give 70.
                           const auto r = w.node(label);
                           ASSERT_TRUE(r) << label;
                           w.h.click(r->x + r->w / 2, r->y + r->h / 2);
                       },
                       true});
    }
    return out;
}

TEST(NothingUnbuilt, AnywhereTheWriterAnswers) {
    ui_test::use_build_fonts();
    // Declared before the future, so destroyed after it. A future from std::async waits for its
    // thread when destroyed, so even an early return from a failed ASSERT does not remove the
    // directory under the running program.
    const tavrinel_testing::TempDir scratch;
    const bool with_x = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
    // A folder of its own keeps the program's files apart from the picture and the DOCX copy that
    // the in-process part puts into `scratch`.
    fs::create_directories(scratch.path() / "program");
    // The real program runs beside the in-process part.
    auto program = std::async(std::launch::async, run_program, scratch.path() / "program", with_x);

    // Catches the standard error of this process; the program's runs send theirs to their own .err
    // files.
    testing::internal::CaptureStderr();
    // One window for as long as the runs leave it as it was.
    std::optional<Desk> d;
    for (const auto& r : runs()) {
        // The order matters: `!d` guards the call through `d`, and spent() also cleans up after
        // the previous run, so it must be asked before a window is used again.
        if (!d || r.fresh || d->spent()) d.emplace(scratch.path());
        // A reused window still holds earlier notices, and one of them would be blamed on this
        // run.
        d->w.app.notices.clear();
        r.run(d->w);
        // Taken both before and after the frame, so a notice that drawing removes or adds is seen
        // either way. Repeats do no harm, since only the first hit is reported.
        std::vector<std::string> notices = d->w.app.notices;
        d->w.frame();
        notices.insert(notices.end(), d->w.app.notices.begin(), d->w.app.notices.end());
        const std::string found = unbuilt_in(notices, d->w.h.nodes());
        EXPECT_EQ(found, "") << r.what;
    }
    // Without a tab too, each command on the empty window.
    for (const Cmd& c : every_cmd()) {
        // A new window for each command, since an earlier one may have opened a tab.
        Window w(800, 560);
        w.app.run(c);
        std::vector<std::string> notices = w.app.notices;
        w.frame();
        notices.insert(notices.end(), w.app.notices.begin(), w.app.notices.end());
        EXPECT_EQ(unbuilt_in(notices, w.h.nodes()), "") << cmd_name(c) << " without a tab";
    }
    for (const auto& scene : tavrinel_write::scenes::all()) {
        tavrinel_write::Opts o;
        o.width = 800;
        o.height = 560;
        o.scale = 1;
        o.scene = scene.name;
        // The compatibility scenes scan a small DOCX and end at once.
        if (scene.name.starts_with("compat")) {
            const fs::path copy = scratch.path() / "controls.docx";
            // Every compatibility scene copies to the same name, so the second one would fail
            // without overwriting.
            fs::copy_file(fixture("controls.docx"), copy, fs::copy_options::overwrite_existing);
            o.paths.push_back(copy);
        }
        const auto picture = tavrinel_write::screenshot_mode::render(o);
        ASSERT_TRUE(picture) << scene.name << ": " << picture.error();
        const std::string found = unbuilt_in({}, picture->nodes);
        EXPECT_EQ(found, "") << "scene " << scene.name;
    }
    // One check for all the runs and scenes above.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(says_unbuilt(err)) << err;

    // get() waits for the thread, so the output files read below are finished; it also rethrows
    // anything run_program threw.
    EXPECT_EQ(program.get(), 0);
    const fs::path dir = scratch.path() / "program";
    for (int n = 1; n <= (with_x ? 7 : 4); ++n)
        for (const char* stream : {".out", ".err"}) {
            // Existence is checked apart from the text, because a missing file would read as empty
            // and pass the search.
            const fs::path file = dir / (std::to_string(n) + stream);
            EXPECT_TRUE(fs::exists(file)) << file;
            const std::string text = slurp(file);
            EXPECT_FALSE(says_unbuilt(text)) << file << ":\n" << text;
        }
    // The timed windows did run: each printed its window and its nodes.
    if (with_x)
        for (int n = 5; n <= 7; ++n) {
            const std::string out = slurp(dir / (std::to_string(n) + ".out"));
            EXPECT_TRUE(out.starts_with("window id: "))
                << n << ": " << out << slurp(dir / (std::to_string(n) + ".err"));
            EXPECT_NE(out.find("ax: "), std::string::npos) << n;
        }
    // Comes last, so the checks that need no X server have been made by then.
    TAVRINEL_REQUIRE_REFERENCE(with_x, "xvfb");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
