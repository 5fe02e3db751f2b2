// The settings file as other programs, crashes and disks leave it: far too
// big, cut short, values no writer makes, a link in its place, a disk that
// takes no writes. The window starts on defaults or the values it can read,
// and «ОК» never leaves a mixture behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/dialog_clicks.h"
#include "tavrinel-vizaza/main/settings_sync.h"
#include "tavrinel-vizaza/main/window.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cmd = app::cmd;
namespace settings = tavrinel_vizaza::settings;
using Steps = std::pair<std::int32_t, std::int32_t>;
using Clock = std::chrono::steady_clock;

// The temporary stream is closed when the statement ends, so the file is complete before it is
// resized, loaded or its disk is remounted.
void write_bytes(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Gives back the app alone, not the Settings it was filled from. A test that wants the load's
// error() loads the file once more.
App window_over(const fs::path& file) {
    App a = blank_app();
    tavrinel_vizaza::apply_settings(a, settings::Settings::load(file), false);
    return a;
}

void open_options(Window& w) {
    app::Requests req;
    w.app.run(cmd::OpenOptions{}, req);
    w.frame();
    w.frame();
}

// Each file is looked at three times: as loaded settings, as a started window, and after one more
// sheet is confirmed with «ОК».
TEST(SettingsFileHostile, AWindowStartsOverWhatTheFileHolds) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        // True means that the good lines are dropped as well: the file cut inside a key still has
        // a whole line asking for 5 sheets, yet the window starts with 1.
        bool unreadable;  // read as defaults with the read failure
        // These three are what a window has when nothing was read. A case names others just where
        // its file holds a value that can be used.
        std::optional<Steps> enter = Steps{1, 0};
        std::uint32_t sheets = 1;
        bool autocorrect = true;
    };
    // A bad value costs its own key, a bad structure the whole file. "autocorrect of" is ignored
    // while the 4 sheets before it hold, and an empty value after a tab leaves the default. A last
    // line without a tab, or the first byte of a two-byte UTF-8 character at the end, makes the
    // file unreadable.
    const Case cases[] = {
        {"64 MiB",
         [](const fs::path& p) {
             // The text comes first and is valid. resize_file then adds zero bytes up to 64 MiB,
             // so the good lines at the start must not be taken.
             write_bytes(p, "vizaza.new_vizaza\t5\nvizaza.enter\tleft\n");
             fs::resize_file(p, 64u << 20);
         },
         true},
        {"cut inside a character", [](const fs::path& p) { write_bytes(p, "vizaza.new_vizaza\t5\ntheme\t\xd0"); },
         true},
        {"cut inside a key", [](const fs::path& p) { write_bytes(p, "vizaza.new_vizaza\t5\nvizaza.ent"); }, true},
        {"cut after a key's tab", [](const fs::path& p) { write_bytes(p, "vizaza.enter\tleft\nvizaza.new_vizaza\t"); },
         false, Steps{0, -1}, 1},
        {"cut inside a value", [](const fs::path& p) { write_bytes(p, "vizaza.new_vizaza\t4\nautocorrect\tof"); },
         false, Steps{1, 0}, 4, true},
        {"NaN everywhere",
         [](const fs::path& p) {
             // Switches, numbers and names alike get a word that fits none of them. The file still
             // counts as readable, and each key falls back to its default.
             write_bytes(p,
                         "autocorrect\tNaN\nautosave_minutes\tNaN\nvizaza.enter\tNaN\nvizaza.fill_handle\tNaN\n"
                         "vizaza.new_vizaza\tNaN\nvizaza.status\tNaN\n");
         },
         false},
        {"-1 everywhere",
         [](const fs::path& p) {
             // The sheet count is unsigned: -1 has to be turned down, not wrapped to a huge
             // number, and the count stays 1.
             write_bytes(p,
                         "autocorrect\t-1\nautosave_minutes\t-1\nvizaza.enter\t-1\nvizaza.fill_handle\t-1\n"
                         "vizaza.new_vizaza\t-1\nvizaza.status\t-1\n");
         },
         false},
        {"a link to a readable file",
         [](const fs::path& p) {
             // The target is a valid file asking for 7 sheets, so the defaults expected here come
             // from refusing the link and not from its content.
             write_bytes(p.string() + ".real", "vizaza.new_vizaza\t7\n");
             fs::create_symlink(p.string() + ".real", p);
         },
         true},
        {"a link to itself", [](const fs::path& p) { fs::create_symlink(p, p); }, true},
    };
    for (const Case& c : cases) {
        Folder f;
        const fs::path file = f / "settings.tsv";
        c.make(file);
        const auto began = Clock::now();
        const settings::Settings s = settings::Settings::load(file);
        // Time is part of the promise: neither the 64 MiB file nor the link to itself may hold up
        // the start.
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(2)) << c.name;
        EXPECT_EQ(s.error(), c.unreadable ? std::optional<std::string>(settings::READ_FAILED_TEXT) : std::nullopt)
            << c.name;
        // Two of the files do name autosave_minutes, with NaN and -1, and end at the default of 2
        // too.
        EXPECT_EQ(s.autosave_minutes(), 2u) << c.name;
        EXPECT_EQ(s.vizaza_status(), std::nullopt) << c.name;
        Window w(window_over(file));
        w.frame();
        EXPECT_EQ(w.app.settings.enter_move, c.enter) << c.name;
        EXPECT_EQ(w.app.settings.new_book_vizaza, c.sheets) << c.name;
        EXPECT_EQ(w.app.settings.autocorrect, c.autocorrect) << c.name;
        EXPECT_TRUE(w.app.settings.fill_handle) << c.name;
        open_options(w);
        ASSERT_TRUE(w.app.options_dialog) << c.name;
        EXPECT_TRUE(node_named(w, "Число листов: " + std::to_string(c.sheets))) << c.name;
        // The window's own writes never follow a link or grow a huge file.
        const auto before = fs::symlink_status(file).type();
        // Taken before «ОК» to compare with afterwards. file_size follows links and throws on the
        // link to itself, so links get 0, which is not used.
        const auto size = fs::is_symlink(file) ? 0 : fs::file_size(file);
        ASSERT_TRUE(click_and_settle(w, "Больше листов")) << c.name;
        // Built while the app's settings are still the loaded ones, so the confirmed change falls
        // between this and after_frame.
        tavrinel_vizaza::SettingsSync sync(w.app, file);
        ASSERT_TRUE(click_and_settle(w, "ОК")) << c.name;
        sync.after_frame(w.app);
        EXPECT_EQ(w.app.settings.new_book_vizaza, c.sheets + 1) << c.name << ": the choice holds in the window";
        if (before == fs::file_type::symlink) {
            EXPECT_TRUE(fs::is_symlink(file)) << c.name;
            // The link to itself has no such file beside it, so the content is compared for the
            // other link case only.
            if (fs::exists(file.string() + ".real"))
                EXPECT_EQ(app_test::read_all(file.string() + ".real"), "vizaza.new_vizaza\t7\n") << c.name;
        } else if (c.unreadable) {
            EXPECT_EQ(fs::file_size(file), size) << c.name << ": an unreadable file is not replaced";
        } else {
            const std::string now = app_test::read_all(file);
            // The new line has to be there with its tab and line end: after the file with 4
            // sheets, for example, it reads 5.
            EXPECT_NE(now.find("vizaza.new_vizaza\t" + std::to_string(c.sheets + 1) + "\n"), std::string::npos)
                << c.name << ": " << now;
        }
    }
}

// A small file system of the test's own, unmounted whatever the test's end.
struct SmallDisk {
    fs::path path;
    bool mounted = false;
    // The mount point has to exist before the mount. If the mount is refused, mounted stays false,
    // the destructor leaves the folder alone and the test skips.
    explicit SmallDisk(const fs::path& where) : path(where) {
        fs::create_directory(path);
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0;
    }
    // Changes the mounted disk in place and keeps its files. Linux refuses it while a file there
    // is open for writing, so the settings file must be closed by then.
    bool read_only() { return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0; }
    ~SmallDisk() {
        if (mounted) ::umount(path.c_str());
    }
    // A copy's destructor would unmount the disk while the first object still uses it.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
};

constexpr std::string_view SAVED = "theme\tdark\nvizaza.enter\tright\nvizaza.new_vizaza\t3\n";

TEST(SettingsFileHostile, ADiskThatTakesNoWritesKeepsTheOldFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    struct Case {
        const char* name;
        std::function<bool(SmallDisk&)> prepare;
    };
    const Case cases[] = {
        {"a read-only disk", [](SmallDisk& d) { return d.read_only(); }},
        {"a full disk",
         [](SmallDisk& d) {
             // Writes blocks of 512 bytes until the stream fails; 1 MiB has room for at most 2048
             // of them, so the loop ends. The settings file was written before and keeps its
             // place.
             std::ofstream fill(d.path / "filler", std::ios::binary);
             const std::string block(512, 'z');
             while (fill.write(block.data(), block.size())) {}
             return true;
         }},
    };
    for (const Case& c : cases) {
        Folder f;
        // Declared after the folder and so destroyed before it: the disk is unmounted before its
        // mount point goes.
        SmallDisk disk(f / "disk");
        if (!disk.mounted) GTEST_SKIP() << "no tmpfs here";
        const fs::path file = disk.path / "settings.tsv";
        write_bytes(file, SAVED);
        // The disk is spoiled after the settings are saved and before the window starts. Reading
        // still works, so the window begins with right and 3 sheets.
        ASSERT_TRUE(c.prepare(disk)) << c.name;
        Window w(window_over(file));
        tavrinel_vizaza::SettingsSync sync(w.app, file);
        w.frame();
        open_options(w);
        ASSERT_TRUE(click_and_settle(w, "Направление: Влево")) << c.name;
        ASSERT_TRUE(click_and_settle(w, "Больше листов")) << c.name;
        ASSERT_TRUE(click_and_settle(w, "ОК")) << c.name;
        const auto began = Clock::now();
        sync.after_frame(w.app);
        // A write that cannot succeed has to give up soon, not try again and again in the frame.
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(3)) << c.name;
        EXPECT_EQ(app_test::read_all(file), SAVED) << c.name << ": the old file, never a mixture";
        // A lock file may stay, and the filler is the test's own. Another name would be a
        // half-made new file left on the disk.
        for (const auto& e : fs::directory_iterator(disk.path)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "settings.tsv" || name == "filler" || name == "settings.tsv.lock")
                << c.name << ": left behind " << name;
        }
        // The choice holds in this window.
        EXPECT_EQ(w.app.settings.enter_move, std::optional<Steps>(Steps{0, -1})) << c.name;
        EXPECT_EQ(w.app.settings.new_book_vizaza, 4u) << c.name;
        // ...and the window says the file did not take it.
        ASSERT_TRUE(w.app.notice) << c.name;
        EXPECT_EQ(w.app.notice->text, settings::WRITE_FAILED_TEXT) << c.name;
        EXPECT_TRUE(w.app.notice->error) << c.name;
        // What failed is in the settings object the write used.
        settings::Settings again = settings::Settings::load(file);
        // The load before it succeeded, so the error read next comes from this write.
        again.set_vizaza_new_vizaza(9);
        EXPECT_EQ(again.error(), std::optional<std::string>(settings::WRITE_FAILED_TEXT)) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
