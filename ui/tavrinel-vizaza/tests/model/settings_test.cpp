// The spreadsheet's keys of the shared settings file: how each reads, and
// writes that merge into what the file holds under its lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/app_support.h"
#include "tavrinel-vizaza/model/settings.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using app_test::python_child;
using app_test::read_all;
using app_test::scratch;
using app_test::write_all;
using tavrinel_vizaza::settings::Settings;
using tavrinel_vizaza::settings::Theme;
using Values = tavrinel_vizaza::settings::Values;

// Gives each test its own directory, named from the process id and a counter, so that tests
// running side by side or one after another never share a settings file. The file itself is not
// created, and a test that needs one writes it first.
struct SettingsFolder {
    fs::path path;
    SettingsFolder() {
        static int n = 0;
        path =
            fs::temp_directory_path() / ("vizaza-settings-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(path);
    }
    ~SettingsFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path file() const { return path / "settings.tsv"; }
};

// Loads a file that holds a single key. The folder is gone once this returns, so the result serves
// for reading values and not for writing them.
Settings with(std::string_view key, std::string_view value) {
    SettingsFolder f;
    write_all(f.file(), std::string(key) + "\t" + std::string(value) + "\n");
    return Settings::load(f.file());
}

// Any other spelling leaves the option on, even "OFF" or "off" with a trailing space, and so does
// having no file at all.
TEST(Settings, AutocorrectAndFillHandleAreOffOnlyForTheExactOff) {
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"off", false}, {"OFF", true}, {"Off", true}, {"on", true}, {"", true}, {"off ", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(with("autocorrect", c.value).autocorrect(), c.on) << c.value;
        EXPECT_EQ(with("vizaza.fill_handle", c.value).vizaza_fill_handle(), c.on) << c.value;
    }
    EXPECT_TRUE(Settings::load(std::nullopt).autocorrect());
}

// A step is a pair of row and column offsets, so "up" is {-1, 0}. An empty step means that Enter
// stays in place and comes from "none" alone; an unknown, empty or capitalised name gives the step
// down.
TEST(Settings, EnterStepsByName) {
    using Step = tavrinel_vizaza::settings::EnterStep;
    struct Case {
        const char* value;
        Step step;
    } cases[] = {
        {"up", std::pair{-1, 0}},      {"left", std::pair{0, -1}}, {"right", std::pair{0, 1}},
        {"none", std::nullopt},        {"down", std::pair{1, 0}},  {"Down", std::pair{1, 0}},
        {"diagonal", std::pair{1, 0}}, {"", std::pair{1, 0}},      {"UP", std::pair{1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(with("vizaza.enter", c.value).vizaza_enter(), c.step) << c.value;
    EXPECT_EQ(Settings::load(std::nullopt).vizaza_enter(), (Step{std::pair{1, 0}}));
}

// Each key treats bad input in its own way. The status has no default, so 256 or an empty text
// reads as nothing. The minutes are cut to 60 and fall back to 2 when the text is no 32-bit
// number: 4294967295 gives 60, but one more gives 2. The last key is held within 1..255 and falls
// back to 1. A leading plus is accepted, a leading space is not.
TEST(Settings, NumbersReadByTheirRules) {
    struct Case {
        const char* key;
        const char* value;
        std::optional<std::uint32_t> read;
    } cases[] = {
        {"vizaza.status", "35", 35},
        {"vizaza.status", "+35", 35},
        {"vizaza.status", "255", 255},
        {"vizaza.status", "256", std::nullopt},
        {"vizaza.status", "-1", std::nullopt},
        {"vizaza.status", " 5", std::nullopt},
        {"vizaza.status", "", std::nullopt},
        {"vizaza.status", "+", std::nullopt},
        {"autosave_minutes", "61", 60},
        {"autosave_minutes", "60", 60},
        {"autosave_minutes", "0", 0},
        {"autosave_minutes", "+7", 7},
        {"autosave_minutes", "x", 2},
        {"autosave_minutes", "4294967296", 2},
        {"autosave_minutes", "4294967295", 60},
        {"autosave_minutes", "", 2},
        {"vizaza.new_vizaza", "0", 1},
        {"vizaza.new_vizaza", "1000", 255},
        {"vizaza.new_vizaza", "3", 3},
        {"vizaza.new_vizaza", "три", 1},
        {"vizaza.new_vizaza", "4294967296", 1},
    };
    for (const auto& c : cases) {
        const Settings s = with(c.key, c.value);
        // One optional type holds all three results, so that a missing status can be compared in
        // the same way as the plain numbers.
        std::optional<std::uint32_t> got;
        if (std::string_view(c.key) == "vizaza.status")
            got = s.vizaza_status();
        else if (std::string_view(c.key) == "autosave_minutes")
            got = s.autosave_minutes();
        else
            got = s.vizaza_new_vizaza();
        EXPECT_EQ(got, c.read) << c.key << "=" << c.value;
    }
    const Settings none = Settings::load(std::nullopt);
    EXPECT_EQ(none.vizaza_status(), std::nullopt);
    EXPECT_EQ(none.autosave_minutes(), 2u);
    EXPECT_EQ(none.vizaza_new_vizaza(), 1u);
}

// Empty pieces between semicolons are dropped, so a text of semicolons alone gives an empty list.
// Theme names must match in lower case, and anything else falls back to the system theme.
TEST(Settings, RecentFunctionsDropEmptyPiecesAndThemesReadByName) {
    EXPECT_EQ(with("vizaza.recent_fns", ";;СУММ;;;СРЗНАЧ;").vizaza_recent_fns(),
              (std::vector<std::string>{"СУММ", "СРЗНАЧ"}));
    EXPECT_TRUE(with("vizaza.recent_fns", ";;;").vizaza_recent_fns().empty());
    struct Case {
        const char* value;
        Theme theme;
    } cases[] = {{"light", Theme::Light},
                 {"dark", Theme::Dark},
                 {"hc", Theme::HighContrast},
                 {"Dark", Theme::System},
                 {"", Theme::System}};
    for (const auto& c : cases) EXPECT_EQ(with("theme", c.value).theme(), c.theme) << c.value;
}

// Every setter writes straight to the file, which ends up sorted by key with the foreign keys
// kept.
TEST(Settings, WritesFormatTheirValuesAndKeepOtherProgramsKeys) {
    SettingsFolder f;
    write_all(f.file(), "autosave_minutes\t7\nhub.pinned\tabc\ntheme\tdark\nwrite.ruler\toff\n");
    Settings s = Settings::load(f.file());
    s.set_vizaza_enter(std::nullopt);
    // Values are also limited on the way out: 0 is stored as 1.
    s.set_vizaza_new_vizaza(0);
    s.set_vizaza_status(35);
    s.set_vizaza_recent_fns({"СУММ", "ЕСЛИ"});
    s.set_autocorrect(false);
    s.set_vizaza_fill_handle(true);
    // Tab and newline separate keys and records in the file, so inside a value each of them
    // becomes a space, and so does the carriage return. The "\r\n" therefore leaves two spaces
    // between c and d.
    s.set("vizaza.note", "a\tb\nc\r\nd");
    EXPECT_FALSE(s.error());
    EXPECT_EQ(read_all(f.file()),
              "autocorrect\toff\nautosave_minutes\t7\nhub.pinned\tabc\ntheme\tdark\n"
              "vizaza.enter\tnone\nvizaza.fill_handle\ton\nvizaza.new_vizaza\t1\nvizaza.note\ta b c  d\n"
              "vizaza.recent_fns\tСУММ;ЕСЛИ\nvizaza.status\t35\nwrite.ruler\toff\n");
    const Settings again = Settings::load(f.file());
    EXPECT_EQ(again.vizaza_enter(), std::nullopt);
    EXPECT_FALSE(again.autocorrect());
    // A step that has no name of its own, such as {2, 2}, is written as "down", the same value
    // that unknown names read as.
    struct Case {
        tavrinel_vizaza::settings::EnterStep step;
        const char* written;
    } steps[] = {{std::pair{-1, 0}, "up"},  {std::pair{0, -1}, "left"}, {std::pair{0, 1}, "right"},
                 {std::pair{1, 0}, "down"}, {std::pair{2, 2}, "down"},  {std::nullopt, "none"}};
    for (const auto& c : steps) {
        s.set_vizaza_enter(c.step);
        EXPECT_EQ(Settings::load(f.file()).values().at("vizaza.enter"), c.written);
    }
}

// The object was loaded before the file existed, so writing out just its own copy would drop the
// other program's key. The write merges with the current contents, and the object takes over the
// foreign key as well.
TEST(Settings, AWriteReadsTheFileAgainUnderTheLock) {
    SettingsFolder f;
    Settings early = Settings::load(f.file());
    // Another program writes after this object was read.
    write_all(f.file(), "hub.recent\t/x.kzx\n");
    early.set_vizaza_status(1);
    EXPECT_EQ(read_all(f.file()), "hub.recent\t/x.kzx\nvizaza.status\t1\n");
    EXPECT_EQ(early.values().size(), 2u);
    // After its own write the object is up to date, and poll must not report that write as a
    // change from outside.
    EXPECT_FALSE(early.poll());
}

// With no path the value lives in the object, and nothing is left pending because there is no file
// to write it to.
TEST(Settings, AMemoryOnlyObjectWritesNothing) {
    Settings s = Settings::load(std::nullopt);
    s.set_vizaza_status(3);
    EXPECT_EQ(s.vizaza_status(), 3);
    EXPECT_TRUE(s.pending().empty());
    EXPECT_FALSE(s.error());
}

TEST(Settings, ALockThatIsADirectoryFailsEveryWriteAndLeavesTheFile) {
    SettingsFolder f;
    write_all(f.file(), "theme\tdark\n");
    // A directory in place of the lock file cannot be opened for writing, so the lock is never
    // taken and no write may go ahead.
    fs::create_directory(f.path / "settings.tsv.lock");
    Settings s = Settings::load(f.file());
    s.set_autocorrect(false);
    s.set_vizaza_status(9);
    EXPECT_EQ(s.error(), std::string(tavrinel_vizaza::settings::WRITE_FAILED_TEXT));
    EXPECT_EQ(read_all(f.file()), "theme\tdark\n");
    // The choice holds in the object, still pending.
    EXPECT_FALSE(s.autocorrect());
    // Both failed changes are kept, not just the latest.
    EXPECT_EQ(s.pending().size(), 2u);
}

// A file that breaks one rule is dropped as a whole, with an error and all defaults. The repeated
// key shows this: both lines say off, yet autocorrect reads as on. The link points to a valid file
// and is still refused.
TEST(Settings, UnreadableFilesReadAsDefaults) {
    SettingsFolder f;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"oversized", [](const fs::path& p) { write_all(p, "theme\t" + std::string(262'145 - 7, 'd')); }},
        {"not UTF-8", [](const fs::path& p) { write_all(p, "autocorrect\t\xff\n"); }},
        {"no tab", [](const fs::path& p) { write_all(p, "autocorrect off\n"); }},
        {"repeated key", [](const fs::path& p) { write_all(p, "autocorrect\toff\nautocorrect\toff\n"); }},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link",
         [](const fs::path& p) {
             write_all(p.string() + ".real", "autocorrect\toff\n");
             fs::create_symlink(p.string() + ".real", p);
         }},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SettingsFolder own;
        c.make(own.file());
        const auto started = std::chrono::steady_clock::now();
        const Settings s = Settings::load(own.file());
        // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would
        // hang here instead of failing.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
        EXPECT_EQ(s.error(), std::string(tavrinel_vizaza::settings::READ_FAILED_TEXT)) << c.name;
        EXPECT_TRUE(s.autocorrect()) << c.name;
        EXPECT_EQ(s.theme(), Theme::System) << c.name;
    }
    // A file that does not exist is an ordinary first start and no error, unlike one that exists
    // but cannot be read.
    const Settings missing = Settings::load(f.path / "absent.tsv");
    EXPECT_FALSE(missing.error());
}

// A python writer holding the lock as the start centre's does.
pid_t python_holding_lock(const fs::path& settings, double seconds, const std::string& key) {
    // The child prints "locked" once it holds the exclusive lock, then sleeps, and reads the
    // settings only after that. It adds its key with the value "py", sorts the lines and replaces
    // the file in one step through a temporary one. The lock is released when the process ends.
    const std::string script =
        "import fcntl,os,sys,time\n"
        "p=sys.argv[1]\n"
        "l=open(p+'.lock','a+')\n"
        "fcntl.flock(l,fcntl.LOCK_EX)\n"
        "os.write(1,b'locked\\n')\n"
        "time.sleep(float(sys.argv[2]))\n"
        "old=open(p,encoding='utf-8').read() if os.path.exists(p) else ''\n"
        "t=p[:-4]+'.tsv.tmp'\n"
        "lines=sorted([x for x in old.split('\\n') if x]+[sys.argv[3]+'\\tpy'])\n"
        "open(t,'w',encoding='utf-8').write(''.join(x+'\\n' for x in lines))\n"
        "os.replace(t,p)\n";
    return python_child(script, {settings.string(), std::to_string(seconds), key}, "locked");
}

// The child holds the lock for half a second, less than the writer is willing to wait, so the
// write succeeds. The object was loaded without the child's key, so finding both keys at the end
// shows that the file is read again after the lock is taken.
TEST(Settings, TwoWritersOfDifferentKeysBothKeepTheirs) {
    SettingsFolder f;
    write_all(f.file(), "theme\tlight\n");
    const pid_t pid = python_holding_lock(f.file(), 0.5, "hub.python");
    ASSERT_GT(pid, 0);
    Settings s = Settings::load(f.file());
    s.set_vizaza_status(7);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(s.error());
    EXPECT_EQ(read_all(f.file()), "hub.python\tpy\ntheme\tlight\nvizaza.status\t7\n");
}

// The child sleeps for 10 seconds, far longer than the wait allowed. The lower bound shows that
// the write keeps trying for about two seconds instead of giving up at once, and the upper one
// that it does not wait for the lock to be released.
TEST(Settings, ALockHeldTooLongFailsAfterTheBoundedWait) {
    SettingsFolder f;
    write_all(f.file(), "theme\tlight\n");
    const pid_t pid = python_holding_lock(f.file(), 10, "hub.python");
    ASSERT_GT(pid, 0);
    Settings s = Settings::load(f.file());
    const auto started = std::chrono::steady_clock::now();
    s.set_vizaza_status(7);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(s.error(), std::string(tavrinel_vizaza::settings::WRITE_FAILED_TEXT));
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(5));
    // The child is still asleep at this point, so neither side has changed the file. It is then
    // killed before it can write, and reaped so that no process is left behind.
    EXPECT_EQ(read_all(f.file()), "theme\tlight\n");
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
