/*
 * Checks how settings are read from a tab-separated file and how two of the values are
 * interpreted. The value tests put raw text straight into a Settings object, so they exercise the
 * accessors without the file parser. The load tests write a file or another kind of path into a
 * temporary folder, call Settings::load and compare path, error and values. A failed load has to
 * leave no values at all, and loading has to leave the file and its folder unchanged. The last
 * test reaches the same reader through an environment variable, which it restores before checking.
 */
#include "tavrinel-write/model/settings.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::settings::READ_FAILED;
using tavrinel_write::settings::Settings;
namespace fs = std::filesystem;

// Owns one fresh folder for the life of a test and removes it with its contents at scope end.
class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavrinel-write-XXXXXX";
        // mkdtemp replaces the XXXXXX inside the buffer it is given, so pattern holds the real
        // name only after the call. On failure path_ stays empty.
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Stores the text unparsed, so forms such as "" or " 5" reach autosave_minutes_set exactly as
// written.
Settings with_autosave(const std::string& value) {
    Settings settings;
    settings.values.emplace("autosave_minutes", value);
    return settings;
}

// Values above 60 are capped, not refused: 61, 600 and 4294967295 all give 60. One past the 32-bit
// range, 4294967296, gives no value, as do signs other than a single plus, spaces, hex and
// non-ASCII digits. Zero is a value of its own, distinct from none.
TEST(AutosaveMinutes, Values) {
    struct Case {
        std::string value;
        std::optional<std::uint32_t> minutes;
    } cases[] = {
        {"5", 5},           {"600", 60},  {"60", 60},          {"61", 60},         {"+7", 7}, {"0", 0},    {"007", 7},
        {"4294967295", 60}, {"-1", {}},   {"5 min", {}},       {"", {}},           {"+", {}}, {"++7", {}}, {" 5", {}},
        {"5 ", {}},         {"0x10", {}}, {"99999999999", {}}, {"4294967296", {}}, {"٥", {}}, {"-0", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(with_autosave(c.value).autosave_minutes_set(), c.minutes) << c.value;
}

// The values the start centre writes; the spreadsheet reads the same ones.
TEST(ThemeChoice, Values) {
    struct Case {
        std::optional<std::string> value;
        std::optional<std::uint8_t> choice;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"light", 0},
        {"dark", 1},
        {"hc", 2},
        {"system", std::nullopt},
        {"DARK", std::nullopt},
        {" dark", std::nullopt},
        {"", std::nullopt},
        {"high-contrast", std::nullopt},
    };
    for (const auto& c : cases) {
        Settings settings;
        // An absent key and an empty string are separate cases, so nothing is inserted for
        // nullopt.
        if (c.value) settings.values.emplace("theme", *c.value);
        EXPECT_EQ(settings.theme_choice(), c.choice) << c.value.value_or("(none)");
    }
}

TEST(AutosaveMinutes, FiveMinutesAreThreeHundredThousandMilliseconds) {
    auto minutes = with_autosave("5").autosave_minutes_set();
    ASSERT_TRUE(minutes);
    // The minutes are widened to 64 bits before the multiplication; 5 * 60000 = 300000.
    EXPECT_EQ(std::uint64_t{*minutes} * 60000, 300000u);
    EXPECT_EQ(Settings{}.autosave_minutes_set(), std::nullopt);
}

// Builds a valid file of exactly the given size. For 262144, four lines of 60004 bytes make
// 240016, the tail takes 19 and the pad line's key, tab and newline 5, leaving 22104 filler bytes.
// The numbered keys keep the lines from being duplicates, and the setting comes last, so it is
// found only if the whole file is read.
std::string sized_file(std::size_t size) {
    std::string bytes;
    for (int i = 0; bytes.size() + 70000 < size; ++i)
        bytes += "k" + std::to_string(i) + "\t" + std::string(60000, 'v') + "\n";
    const std::string tail = "autosave_minutes\t5\n";
    return bytes + "pad\t" + std::string(size - bytes.size() - tail.size() - 5, 'v') + "\n" + tail;
}

// One path to prepare and the result expected from loading it; make receives a path where nothing
// exists yet.
struct FileCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool error;
    std::optional<std::uint32_t> minutes;
};

TEST(SettingsLoad, Files) {
    // Checks the helper first, since the size limit cases are one byte apart and mean nothing if
    // its arithmetic is off.
    ASSERT_EQ(sized_file(262145).size(), 262145u);
    TempDir dir;
    write_file(dir / "target.tsv", "autosave_minutes\t5\n");
    // The inner lambda captures the text by copy, so the stored function does not depend on the
    // temporary it was built from.
    auto bytes = [](std::string b) { return [b](const fs::path& p) { write_file(p, b); }; };
    // Several failing files also hold a valid autosave line, which shows that one bad line
    // discards the good ones too. The link case points at a valid file, so its error comes from
    // the link and not from the content.
    FileCase cases[] = {
        {"absent", [](const fs::path&) {}, false, {}},
        {"LF", bytes("theme\tdark\nautosave_minutes\t5\n"), false, 5},
        {"CR LF", bytes("theme\tdark\r\nautosave_minutes\t5\r\n"), false, 5},
        {"empty", bytes(""), false, {}},
        {"262,144 bytes", [](const fs::path& p) { write_file(p, sized_file(262144)); }, false, 5},
        {"262,145 bytes", [](const fs::path& p) { write_file(p, sized_file(262145)); }, true, {}},
        {"line without a tab", bytes("autosave_minutes\t5\nplain\n"), true, {}},
        {"duplicate key", bytes("autosave_minutes\t5\nautosave_minutes\t5\n"), true, {}},
        {"invalid UTF-8", bytes("autosave_minutes\t5\nk\t\xFF\n"), true, {}},
        {"favourite value 2",
         bytes("template.favorite." + std::string(64, 'a') + "\t2\nautosave_minutes\t5\n"),
         true,
         {}},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, true, {}},
        {"link", [&](const fs::path& p) { fs::create_symlink(dir / "target.tsv", p); }, true, {}},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, true, {}},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, true, {}},
    };
    for (const auto& c : cases) {
        fs::path path = dir / "settings.tsv";
        // Each case reuses the same name. remove_all deletes a link itself and not its target, so
        // target.tsv survives the link case.
        fs::remove_all(path);
        c.make(path);
        auto started = std::chrono::steady_clock::now();
        Settings settings = Settings::load(path);
        // /dev/zero has no end and opening a FIFO for reading normally waits for a writer, so the
        // load has to turn both away without reading them.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
        EXPECT_EQ(settings.path, path) << c.name;
        EXPECT_EQ(settings.error.has_value(), c.error) << c.name;
        if (settings.error) {
            EXPECT_EQ(*settings.error, READ_FAILED) << c.name;
            EXPECT_TRUE(settings.values.empty()) << c.name;
        }
        EXPECT_EQ(settings.autosave_minutes_set(), c.minutes) << c.name;
    }
}

TEST(SettingsLoad, NoPathIsEmptyWithoutError) {
    Settings settings = Settings::load(std::nullopt);
    EXPECT_TRUE(settings.values.empty());
    EXPECT_FALSE(settings.error);
}

TEST(SettingsLoad, LeavesTheFileAndItsFolderAsTheyWere) {
    TempDir dir;
    fs::path path = dir / "settings.tsv";
    write_file(path, "autosave_minutes\t5\ntheme\tlight\n");
    // An old modification time makes a rewrite visible even within the same second as the setup.
    struct timespec old_times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old_times, 0), 0);
    // Taken after utimensat, because that call itself moves the change time.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    Settings settings = Settings::load(path);
    EXPECT_EQ(settings.autosave_minutes_set(), 5u);

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // The change time cannot be set back by utimensat, so it also reveals a write whose
    // modification time was restored. Access time is not compared, as reading may move it.
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "autosave_minutes\t5\ntheme\tlight\n");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u) << "no lock or temporary sibling";
}

TEST(SettingsLoad, StandardReadsTheProfileFolder) {
    TempDir dir;
    write_file(dir / "settings.tsv", "autosave_minutes\t+7\n");
    const char* old = std::getenv("QUOBRIX_PROFILE");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("QUOBRIX_PROFILE", dir.path().c_str(), 1);
    Settings settings = Settings::standard();
    if (saved)
        ::setenv("QUOBRIX_PROFILE", saved->c_str(), 1);
    else
        ::unsetenv("QUOBRIX_PROFILE");
    // The environment is already restored here, so a failed check does not leak the temporary
    // folder into later tests.
    EXPECT_EQ(settings.path, dir / "settings.tsv");
    EXPECT_EQ(settings.autosave_minutes_set(), 7u);
}

}  // namespace TAVRINEL_FILE_LOCAL
