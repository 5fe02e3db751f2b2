// The file and version history dialogs against the committed reference
// images and their accessibility snapshots, in the three looks at scales 1,
// 1.5 and 2. The fixture folders sit under relative names in a temporary
// working folder with set times and sizes, so no image depends on the
// clock or on where the test runs.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "dialogs/folder_fixture.h"
#include "harness.h"
#include "reference_images.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/dialogs/history.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using namespace tavrinel_ui::filedialog;
using tavrinel_ui::history::HistoryDialog;

const char* look_name(Look l) {
    return l == Look::Light ? "light" : l == Look::Dark ? "dark" : "contrast";
}
// The floats are compared exactly, which works because 1, 1.5 and 2 have exact binary forms.
// Whatever is neither 1 nor 2 is called 1.5, so a fourth scale needs its own branch, or two scales
// would share one reference name.
std::string scale_name(float s) {
    return s == 1 ? "1" : s == 2 ? "2" : "1.5";
}

// Works in a fresh folder, back where it was afterwards.
class WorkingFolder {
  public:
    // Mode 0755 lets another user pass through the fixture root, so a listing tried as an ordinary
    // user is refused by the inner folder's own 0700 and not before it.
    WorkingFolder() : old_(std::filesystem::current_path()) {
        ::chmod(fx.root.c_str(), 0755);
        std::filesystem::current_path(fx.root);
    }
    // The body runs before the members go, so the process has left the folder by the time fx is
    // destroyed.
    ~WorkingFolder() { std::filesystem::current_path(old_); }
    FolderFixture fx;

  private:
    std::filesystem::path old_;
};

constexpr std::int64_t may_2024 = 1715000000;

struct Scene {
    std::string name;
    float w, h;
    // Called nine times by check_scene, for three looks times three scales, each time with a new
    // Harness. It has to draw, as the canvas and the nodes are read right after it.
    std::function<void(Harness&)> run;  // frames drawn; the last one is checked
};

// The built name, such as filedialog-open-dark-1.5, is the key of both the image and the node
// text, so scene names must differ across the tests here.
void check_scene(const Scene& scene) {
    for (Look look : {Look::Light, Look::Dark, Look::HighContrast})
        for (float scale : {1.0f, 1.5f, 2.0f}) {
            Harness h(scene.w, scene.h, scale, look);
            scene.run(h);
            const std::string name = scene.name + "-" + look_name(look) + "-" + scale_name(scale);
            EXPECT_EQ(h.missing_glyphs, 0u) << name << ": glyphs drawn as the missing-glyph box";
            check_reference(h.canvas, name);
            std::string nodes;
            for (const auto& n : h.nodes()) nodes += node_line(n) + "\n";
            check_text_reference(nodes, name);
        }
}

// Two frames, so hover and focus answers have settled.
std::function<void(Harness&)> file_frames(std::function<FileDialog()> make,
                                          std::function<void(FileDialog&, Harness&)> between = {}) {
    // make runs inside the closure, so each run starts from a new dialog and nothing that between
    // does reaches the next look or scale.
    return [=](Harness& h) {
        FileDialog d = make();
        // The canvas counts device pixels, the dialog logical ones: 960 at scale 1.5 is a canvas
        // of 1440, divided back to 960.
        const Rect area{0, 0, h.canvas.width() / h.scale, h.canvas.height() / h.scale};
        h.frame([&](Ui& ui) { d.frame(ui, area); });
        if (between) between(d, h);
        h.frame([&](Ui& ui) { d.frame(ui, area); });
    };
}

std::function<void(Harness&)> history_frames(HistoryDialog dialog) {
    // Unlike file_frames, the closure keeps its one copy of the dialog between calls, so what a
    // frame changes in it is still there for the next look and scale.
    return [=](Harness& h) mutable {
        const Rect area{0, 0, h.canvas.width() / h.scale, h.canvas.height() / h.scale};
        h.frame([&](Ui& ui) { dialog.frame(ui, area); });
        h.frame([&](Ui& ui) { dialog.frame(ui, area); });
    };
}

const Filter word = Filter::make("Документ Word (.docx)", {"docx"});
const Filter quobrix = Filter::make("Документ Quobrix (.kzx)", {"kzx"});

void make_documents(const FolderFixture& fx) {
    fx.folder("home");
    // A set folder time lasts only while nothing is added inside: a new entry would move it to the
    // present and change the image.
    fx.folder("Документы/Архив", may_2024 - 86400 * 40);
    fx.folder("Документы/Черновики", may_2024 - 3600);
    fx.file("Документы/Отчёт за квартал.docx", 48213, may_2024);
    fx.file("Документы/Письмо.DOCX", 1024, may_2024 - 86400);
    fx.file("Документы/Смета.xlsx", 3 * 1048576 / 2, may_2024 - 86400 * 3);
    fx.file("Документы/заметки.txt", 12, 0);
    fx.file("Документы/.скрытый", 1);
    fx.folder("Пустая");
}

TEST(DialogFrames, FileDialog) {
    WorkingFolder wf;
    make_documents(wf.fx);
    // HOME is relative, so it means the fixture's folder only while wf is the working folder; wf
    // is declared first and outlives the overrides.
    EnvOverride home("HOME", "home"), config("XDG_CONFIG_HOME", std::nullopt);

    // What an ordinary user's dialog holds for a folder it may not read
    // (the tests run as root, which reads everything).
    wf.fx.folder("Закрытая");
    wf.fx.file("Закрытая/тайна.docx");
    ::chmod((wf.fx.root / "Закрытая").c_str(), 0700);
    const std::string refused = "Закрытая: нет доступа / permission denied";
    // Ties the message put into the dialog by hand below to what read_dir really answers, so the
    // image can't show a text the listing no longer gives.
    ASSERT_EQ(as_ordinary_user([] {
                  const auto listed = read_dir("Закрытая");
                  return listed ? std::string("listed") : listed.error();
              }),
              refused);

    const std::vector<Scene> scenes = {
        {"filedialog-open", 960, 600, file_frames([] {
             FileDialog d(Options::open("Открыть документ", "W", word), Path("Документы"), {});
             d.selection = 3;
             return d;
         })},
        {"filedialog-save", 960, 600,
         file_frames(
             [] {
                 // A file of this name exists, so the save() between the two frames asks about
                 // replacing it and the second frame shows the question.
                 Options o = Options::save_as("Сохранить как", "W", word, "Отчёт за квартал.docx");
                 o.types = {word, quobrix};
                 return FileDialog(o, Path("Документы"), {});
             },
             [](FileDialog& d, Harness&) { d.save(); })},
        {"filedialog-save-types", 960, 600, file_frames([] {
             Options o = Options::save_as("Сохранить как", "W", word, "Отчёт");
             o.types = {word, quobrix};
             return FileDialog(o, Path("Документы"), {});
         })},
        {"filedialog-empty", 960, 600,
         file_frames([] { return FileDialog(Options::open("Открыть документ", "W", word), Path("Пустая"), {}); })},
        {"filedialog-unreadable", 960, 600, file_frames([refused] {
             FileDialog d(Options::open("Открыть документ", "W", word), Path("Закрытая"), {});
             d.entries.clear();
             d.message = refused;
             return d;
         })},
        {"filedialog-recent", 960, 600, file_frames([] {
             // No location means the recent documents. One path has no file behind it and the
             // .xlsx is outside the Word filter, so the image covers those rows as well.
             return FileDialog(Options::open("Открыть документ", "S", word), std::nullopt,
                               {Path("Документы/Письмо.DOCX"), Path("Документы/исчезнувший.docx"),
                                Path("Документы/Отчёт за квартал.docx"), Path("Документы/Смета.xlsx")});
         })},
    };
    for (const Scene& s : scenes) check_scene(s);
}

TEST(DialogFrames, HistoryDialog) {
    std::vector<std::string> entries;
    // Fixed arithmetic in place of a clock: the last row, i = 11, lies 77 hours before may_2024
    // and has 30000 + 977 * 11 = 40747 bytes.
    for (int i = 0; i < 12; ++i)
        entries.push_back(date_text(static_cast<std::uint64_t>(may_2024 - 3600 * 7 * i)) + ":" +
                          std::to_string(10 + i) + " UTC · " + size_text(static_cast<std::uint64_t>(30000 + 977 * i)));
    const HistoryDialog scrolled{"Отчёт за квартал.docx", entries, {}, 9};
    const std::vector<Scene> scenes = {
        {"history-empty", 720, 580, history_frames({"Отчёт за квартал.docx", {}, {}, 0})},
        {"history-twelve", 720, 580, history_frames(scrolled)},
        {"history-note", 720, 580,
         history_frames({"Отчёт за квартал.docx", entries,
                         "Не удалось открыть копию: нет места на диске / no space left on device", 3})},
    };
    for (const Scene& s : scenes) check_scene(s);
}

}  // namespace TAVRINEL_FILE_LOCAL
