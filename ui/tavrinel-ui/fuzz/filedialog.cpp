// Streams of keys, typed text, pasted text, clicks and wheel turns against
// the file dialog over a small folder tree. Nothing may crash; no outcome
// holds a NUL; every Open or Save lies inside the tree or is a pasted path
// that exists. The tree is reached by a relative name from a working folder
// of its own, so Up never leaves it, and pasted random texts cannot name a
// path outside it ('/', '%' and ".." are taken out of them).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fonts.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/widgets.h"

namespace {

namespace key = tavrinel_platform::key;
namespace fd = tavrinel_ui::filedialog;
using namespace tavrinel_ui;

constexpr float width = 800, height = 600;
// "Этот компьютер" (the root folder), row 5 of the sidebar: never clicked.
constexpr float root_place_top = 24 + 79 + 32 * 5, root_place_bottom = root_place_top + 30;

// Pasted texts of many forms: files, folders, a missing file, quotes, a file URL, a percent
// escape, a pipe, a link that leads to itself, and names with a line feed or a byte that is not
// UTF-8.
const std::vector<std::string> tree_paths = {
    "tree",       "tree/a.pdf",       "tree/sub",     "tree/sub/deep",     "tree/sub/b.PDF",
    "tree/c.txt", "tree/missing.pdf", "\"tree/sub\"", "file://tree/a.pdf", "tree/%73ub",
    "tree/sub/",  "tree/pipe",        "tree/loop",    "tree/bad\xff.pdf",  "tree/line\nfeed.pdf",
};

// The static is first built in make_tree before std::atexit is called, so it is destroyed after
// the handler that reads it has run.
std::filesystem::path& work_folder() {
    static std::filesystem::path p;
    return p;
}

// Runs once per process and moves the whole process into the new folder, since the relative names
// used here resolve against the working folder.
void make_tree() {
    char pattern[] = "/tmp/fuzz-filedialog-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    work_folder() = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(work_folder(), ec);
    });
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories("tree/sub/deep");
    for (const char* f : {"tree/a.pdf", "tree/sub/b.PDF", "tree/c.txt", "tree/bad\xff.pdf", "tree/line\nfeed.pdf"})
        std::ofstream(f) << "x";
    ::mkfifo("tree/pipe", 0600);
    // A link's target is read from the link's own folder, so this one points at itself and cannot
    // be resolved.
    std::filesystem::create_symlink("loop", "tree/loop");
    ::setenv("HOME", "tree", 1);
    ::unsetenv("XDG_CONFIG_HOME");
}

// Reads the fuzz bytes front to back without owning them. Past the end byte() gives 0 and bytes()
// returns what is left, so a step cut short by the end still completes.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::string bytes(std::size_t n) {
        std::string out;
        while (n-- > 0 && !done()) out += static_cast<char>(byte());
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_, pos_ = 0;
};

// Lexically inside "tree": relative, under it, and no ".." step.
bool inside_tree(const fd::Path& p) {
    // An empty path has no first part and is refused. tree/a.pdf passes; tree/sub/../a.pdf does
    // not, although it resolves inside the tree.
    auto it = p.begin();
    if (it == p.end() || *it != "tree") return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// Bit 0 picks open or save, and the higher bits mean different things in each. For example 5 is a
// save dialog with an empty name, all three types and tree as its folder, while 4 is an open
// dialog for PDF with no folder given.
fd::FileDialog make_dialog(std::uint8_t kind) {
    const fd::Filter pdf = fd::Filter::make("PDF (.pdf)", {"pdf"});
    const fd::Filter txt = fd::Filter::make("Текст (.txt)", {"TXT"});
    const std::vector<fd::Path> recent = {"tree/a.pdf", "tree/gone.pdf", "tree/sub/b.PDF"};
    if ((kind & 1) == 0)
        return fd::FileDialog(fd::Options::open("Открыть", "W", (kind & 2) ? txt : pdf),
                              (kind & 4) ? std::nullopt : std::optional<fd::Path>("tree"), recent);
    fd::Options o = fd::Options::save_as("Сохранить", "W", pdf, (kind & 2) ? "отчёт.txt" : "");
    if (kind & 4) o.types = {pdf, txt, fd::Filter::make("", {})};
    return fd::FileDialog(o, (kind & 8) ? std::nullopt : std::optional<fd::Path>("tree"), recent);
}

constexpr std::uint32_t keys[] = {key::Enter, key::Escape, key::Backspace, key::Delete, key::Up, key::Down,
                                  key::Tab,   'a',         key::Other,     0x0441};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool made = (make_tree(), true);
    static paint::Icons icons;
    static paint::MaskCache masks;
    static auto canvas = *tavrinel_raster::pixmap::Pixmap::create(800, 600);
    static_cast<void>(made);
    Input in(data, size);
    ui::Interaction ia;
    std::uint64_t clock = 1000;
    fd::FileDialog dialog = make_dialog(in.byte());
    std::set<fd::Path> pasted;  // pasted texts that named something existing
    for (int step = 0; step < 96 && !in.done(); ++step) {
        const std::uint8_t op = in.byte();
        switch (op % 8) {
            case 0: {
                const std::uint8_t k = in.byte();
                // The remainder picks the key and the top bit sets the second modifier: 0x80 is
                // 128, and 128 % 10 is 8, so it sends key::Other with that modifier.
                ia.on_key(keys[k % std::size(keys)], {false, (k & 0x80) != 0, false, false});
                break;
            }
            case 1:
                ia.text += in.bytes(in.byte() % 24);
                break;
            case 2: {
                const std::string& p = tree_paths[in.byte() % tree_paths.size()];
                ia.clipboard = p;
                break;
            }
            case 3: {
                std::string s = in.bytes(in.byte() % 40);
                for (char& c : s)
                    if (c == '/' || c == '%' || c == '.') c = '_';
                ia.clipboard = s;
                break;
            }
            case 4:
            case 5: {
                // Dividing by 256 keeps the point inside the window: byte 255 gives x = 796.875.
                const float x = in.byte() * width / 256, y = in.byte() * height / 256;
                // This skips only the click; the frame below still runs. Opening the root would
                // let the dialog answer with paths that the check after the frame treats as
                // failures.
                if (x < 24 + 200 && y >= root_place_top && y < root_place_bottom) break;
                ia.pointer = ui::Point{x, y};
                for (int n = 0; n < (op % 8 == 5 ? 2 : 1); ++n) {
                    ia.on_press(x, y);
                    ia.on_release(x, y, clock);
                }
                break;
            }
            case 6:
                ia.wheel_dy += static_cast<float>(static_cast<std::int8_t>(in.byte())) * 7;
                break;
            default:
                clock += in.byte() * 10;
                ia.now = clock;
                break;
        }
        if (ia.clipboard) {
            // The tree's own names and the texts that exist there.
            std::string_view t = *ia.clipboard;
            while (!t.empty() && t.front() == '"') t.remove_prefix(1);
            while (!t.empty() && t.back() == '"') t.remove_suffix(1);
            if (t.starts_with("file://")) t.remove_prefix(7);
            if (fd::metadata(fd::Path(std::string(t)))) pasted.insert(fd::Path(std::string(t)));
        }
        ia.begin();
        widgets::Ui u{{{}, canvas, ui_fuzz::fonts(), icons, masks, 1},
                      ia,
                      widgets::THEMES[op % 3],
                      static_cast<widgets::Look>(op % 3)};
        const fd::FileDialogOutcome out = dialog.frame(u, {0, 0, width, height});
        ia.end();
        if (out.action == fd::Action::Open || out.action == fd::Action::Save) {
            // A path object can hold a NUL, but a system call would stop reading there and reach
            // another file.
            if (out.path.native().find('\0') != std::string::npos) std::abort();
            if (!inside_tree(out.path) && !pasted.contains(out.path)) std::abort();
        }
        // An answered dialog is finished, so a new one takes its place; ia and pasted carry on
        // through the rest of the input.
        if (out.action != fd::Action::Pending) dialog = make_dialog(op);
    }
    return 0;
}
