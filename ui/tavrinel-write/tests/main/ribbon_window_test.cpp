// The real program under a virtual display with a us,ru keyboard: a word
// made bold by its key tips (the tab's letter typed on the Latin layout) and
// coloured by two clicks, read back from the file Ctrl+S wrote. Where the
// controls are and what their tips are comes from the same App in process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "../app/ribbon/ribbon.h"
#include "tavrinel-write/app/canvas/geometry.h"
#include "testing/reference.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace key = tavrinel_platform::key;

std::string whole(float v) {
    return std::to_string(static_cast<long>(v));
}

TEST(RibbonWindow, KeyTipsAndAColourPickReachTheSavedFile) {
    // Its own CTest row runs it, one X row at a time (CMakeLists.txt).
    if (std::getenv("TAVRINEL_X11_ROWS") == nullptr) GTEST_SKIP() << "run by write-ribbon-window";
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 "
                                           "&& command -v setxkbmap >/dev/null 2>&1") == 0,
                               "xvfb, xdotool, x11-xkb-utils");
    char t[] = "/tmp/tavrinel-write-ribbon-XXXXXX";
    const fs::path dir = ::mkdtemp(t);
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    const fs::path file = dir / "word.docx";
    {
        Window w;
        w.app.new_doc();
        w.app.apply([](tavrinel_write::kernel::KernelDoc& d) { return d.insert_text("слово"); }, 0);
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->save_docx(file));
    }
    // The same window in process: where the page's text, the colour toggle
    // and its swatch are, and the bold button's tip.
    Window w(1440, 900);
    ASSERT_TRUE(w.app.open_path(file));
    w.frame();
    w.frame();
    float px = 0, py = 0;
    {
        auto guard = w.app.docs[0].document->lock();
        const auto c = (*guard)->caret_rect();
        ASSERT_TRUE(c);
        const float s = tavrinel_write::app::canvas::scale(w.app.zoom);
        const auto page = w.app.page_rect(0, static_cast<std::uint32_t>(c->page));
        px = page.x + tavrinel_write::app::canvas::from_emu(c->x, s) + 10;
        py = page.y + tavrinel_write::app::canvas::from_emu(c->y + c->height / 2, s);
    }
    w.h.key(key::AltTap);
    w.frame();
    w.h.type("Г");
    w.frame();
    w.frame();
    std::string bold;
    for (const auto& tip : w.app.keytip_targets(w.h.ia))
        if (w.h.ia.name_of(tip.id) == "Полужирный") bold = tip.tip;
    ASSERT_FALSE(bold.empty());
    w.app.keytip_level = 2;
    w.frame();
    const auto colour = w.node("Цвет шрифта");
    ASSERT_TRUE(colour);
    ASSERT_TRUE(click_named(w, "Цвет шрифта"));
    const auto swatch = w.node("Синий");
    ASSERT_TRUE(swatch);

    const auto at = [](const tavrinel_ui::geom::Rect& r) { return whole(r.x + r.w / 2) + " " + whole(r.y + r.h / 2); };
    // Each step waits for what it needs: the first frame's line, a frame
    // between input that hit-tests against the last one, the saved file.
    const std::string saved_bold =
        "/usr/bin/python3 -c \"import zipfile,sys; x=zipfile.ZipFile(sys.argv[1]).read("
        "'word/document.xml'); sys.exit(0 if b'<w:b/>' in x or b'<w:b ' in x else 1)\" '" +
        file.string() + "'";
    // Inputs the program has taken, as its frame log counts them (a click is
    // two, a key or a typed letter one, Alt's tap one).
    const auto tip_letters =
        std::count_if(bold.begin(), bold.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    std::ofstream(dir / "drive.sh")
        << "setxkbmap -layout us,ru -option grp:alt_shift_toggle\n"
        << "'" << TAVRINEL_WRITE_PROGRAM << "' --frame-log --quit-after 120000 '" << file.string()
        << "' > out.txt 2>&1 &\n"
        << "P=$!\n"
        // A frame shown once $1 inputs were taken and the one after it: the key
        // tips of a tab are laid out in the frame that opens it and taken from the next.
        << "taken() { i=0; until [ \"$(shown $1)\" -ge 2 ] || [ $i -gt 600 ]; do sleep 0.05; i=$((i+1)); done; }\n"
        << "shown() { sed -n 's/^frame [0-9]*: input \\([0-9]*\\).*/\\1/p' out.txt | awk -v n=$1 '$1 >= n' | wc -l; }\n"
        << "i=0; until grep -q 'window id' out.txt || [ $i -gt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
        << "W=$(xdotool search --sync --class TavrinelWindow | head -1)\n"
        << "taken 0\n"
        << "xdotool mousemove --window $W " << whole(px) << " " << whole(py) << " click 1\ntaken 2\n"
        << "xdotool key ctrl+a\ntaken 3\n"
        << "xdotool key alt\ntaken 4\n"
        << "xdotool key u\ntaken 5\n"  // the key of "Г"
        << "xdotool type --delay 100 '" << bold << "'\ntaken " << 5 + tip_letters << "\n"
        << "xdotool key ctrl+s\n"
        << "i=0; until " << saved_bold << " || [ $i -gt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
        << "xdotool mousemove --window $W " << at(*colour) << " click 1\ntaken " << 8 + tip_letters << "\n"
        << "xdotool mousemove --window $W " << at(*swatch) << " click 1\ntaken " << 10 + tip_letters << "\n"
        << "xdotool key ctrl+s\n"
        << "i=0; until grep -q 0070C0 '" << file.string() << "' 2>/dev/null || /usr/bin/python3 -c \"import "
        << "zipfile,sys; sys.exit(0 if b'0070C0' in zipfile.ZipFile(sys.argv[1]).read('word/document.xml') else 1)\" '"
        << file.string() << "' || [ $i -gt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
        << "kill $P\nwait $P\ncat out.txt\n";
    const std::string d = dir.string();
    const std::string out = run_command(
        "cd '" + d + "' && env LC_ALL=C.UTF-8 HOME='" + d + "' XDG_CONFIG_HOME='" + d + "/config' XDG_RUNTIME_DIR='" +
        d + "/runtime' QUOBRIX_PROFILE='" + d + "/profile' QUOBRIX_NO_RECOVER=1 QUOBRIX_NO_BROKER=1 " +
        "TAVRINEL_NO_SYSTEM_FONTS=1 QUOBRIX_FONTS_DIR='" + TAVRINEL_FONTS_BUILD_DIR +
        "' xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp -r' timeout 120 sh drive.sh 2>&1");
    const std::string facts = run_command("/usr/bin/python3 " + std::string(TAVRINEL_WRITE_TESTS_DIR) +
                                          "/app/ribbon/docx_facts.py '" + file.string() + "' 2>&1");
    // run|text|b|i|u|strike|sz|color|...
    EXPECT_NE(facts.find("run|слово|1|||||0070C0|"), std::string::npos) << facts << "\n" << out;
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
