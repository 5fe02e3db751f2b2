/*
 * Checks how stored strings become typed settings, and how edits reach the map and the file. The
 * cases write raw text or call a typed setter, then compare the accessor, values() and error().
 * Most of them run without a file. The file case depends on its order: a failed load, an edit held
 * as pending, a repaired file, then a retry that merges the two.
 */
#include "tavrinel-hub/model/settings.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::settings;
namespace fs = std::filesystem;

// Left-pads n to 64 characters, so identity(1, 'F') is 63 F's and a 1. Different n give different
// strings, which the limit test relies on; a negative n would put a minus sign among the digits.
std::string identity(int n, char fill = 'a') {
    std::string hex = std::to_string(n);
    return std::string(64 - hex.size(), fill) + hex;
}

TEST(SettingsModel, AutosaveMinutes) {
    struct Case {
        std::optional<std::string> value;
        std::uint32_t minutes;
    };
    // One leading plus and ASCII digits parse; other text falls back to 2. A parsed number is
    // capped at 60, so 4294967295 gives 60, while 4294967296 no longer fits 32 bits and gives 2.
    const Case cases[] = {
        {std::nullopt, 2}, {"", 2},    {"+5", 5},  {"-5", 2},  {" 5", 2},          {"5 ", 2},
        {"007", 7},        {"0", 0},   {"60", 60}, {"61", 60}, {"4294967295", 60}, {"4294967296", 2},
        {"+", 2},          {"++5", 2}, {"5a", 2},  {"٥", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(absent)"));
        Settings s = Settings::load(std::nullopt);
        if (c.value) s.set(std::string(KEY_AUTOSAVE), *c.value);
        EXPECT_EQ(s.autosave_minutes(), c.minutes);
    }
    Settings s = Settings::load(std::nullopt);
    s.set_autosave_minutes(90);
    // Read from the raw map, because the getter's own cap would hide a stored 90.
    EXPECT_EQ(s.values().at("autosave_minutes"), "60");
}

TEST(SettingsModel, Theme) {
    struct Case {
        std::optional<std::string> value;
        ThemeChoice theme;
    };
    const Case cases[] = {
        {std::nullopt, ThemeChoice::System}, {"system", ThemeChoice::System},   {"light", ThemeChoice::Light},
        {"dark", ThemeChoice::Dark},         {"hc", ThemeChoice::HighContrast}, {"Dark", ThemeChoice::System},
        {"dark ", ThemeChoice::System},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(absent)"));
        Settings s = Settings::load(std::nullopt);
        if (c.value) s.set("theme", *c.value);
        EXPECT_EQ(s.theme(), c.theme);
    }
}

TEST(SettingsModel, LineBreaksAndTabsBecomeSpaces) {
    Settings s = Settings::load(std::nullopt);
    s.set("docs_dir", "a\r\nb\tc\nd\re");
    // Each character is replaced singly, so \r\n leaves two spaces.
    EXPECT_EQ(s.values().at("docs_dir"), "a  b c d e");
}

TEST(SettingsModel, Favourites) {
    Settings s = Settings::load(std::nullopt);
    std::string upper = identity(1, 'F');
    s.set_template_favorite(upper, true);
    EXPECT_TRUE(s.template_favorite(upper));
    struct Case {
        const char* name;
        std::string identity;
    };
    const Case ignored[] = {
        {"63 digits", std::string(63, 'a')},
        {"65 digits", std::string(65, 'a')},
        {"a g", std::string(63, 'a') + "g"},
    };
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.name);
        auto before = s.values();
        s.set_template_favorite(c.identity, true);
        // A malformed identity is dropped silently: no entry and no error.
        EXPECT_EQ(s.values(), before);
        EXPECT_FALSE(s.error().has_value());
    }
    s.set_template_favorite(upper, false);
    EXPECT_FALSE(s.template_favorite(upper));
    // Unmarking erases the key instead of storing a negative value.
    EXPECT_TRUE(s.values().empty());
}

TEST(SettingsModel, The513thFavourite) {
    Settings s = Settings::load(std::nullopt);
    for (int i = 0; i < 512; ++i) s.set_template_favorite(identity(i), true);
    ASSERT_FALSE(s.error().has_value());
    auto before = s.values();
    s.set_template_favorite(identity(512), true);
    EXPECT_EQ(s.error(), std::optional<std::string>(TEXT_FAVOURITE_LIMIT));
    EXPECT_EQ(s.values(), before);
    EXPECT_FALSE(s.template_favorite(identity(512)));
    // Unmarking one is always possible.
    s.set_template_favorite(identity(0), false);
    EXPECT_FALSE(s.template_favorite(identity(0)));
}

TEST(SettingsModel, MemoryFormWritesNothing) {
    Settings s = Settings::memory();
    EXPECT_EQ(s.values().at("welcome"), "done");
    EXPECT_TRUE(s.loaded());
    s.set("theme", "dark");
    EXPECT_EQ(s.theme(), ThemeChoice::Dark);
    EXPECT_FALSE(s.has_pending());
    EXPECT_FALSE(s.poll());
    EXPECT_FALSE(s.is_busy());
}

TEST(SettingsModel, FileForm) {
    tavrinel_testing::TempDir dir("hub-model");
    fs::path file = dir / "settings.tsv";
    // The temporary stream closes at the end of the statement, so the text is on disk before load
    // reads it.
    std::ofstream(file) << "broken\n";
    Settings s = Settings::load(file);
    EXPECT_FALSE(s.loaded());
    EXPECT_EQ(s.error(), std::optional<std::string>(TEXT_READ_FAILED));
    s.set("theme", "dark");
    // After a failed load the edit stays pending and is not saved over the unreadable file.
    EXPECT_EQ(s.error(), std::optional<std::string>(TEXT_WRITE_FAILED));
    EXPECT_TRUE(s.has_pending());
    std::ofstream(file) << "other\t1\n";
    // Retry reads the repaired file first and then applies the pending edit, so the foreign key
    // survives beside the theme.
    s.retry();
    EXPECT_FALSE(s.error().has_value());
    EXPECT_FALSE(s.has_pending());
    EXPECT_TRUE(s.loaded());
    EXPECT_EQ(s.values(), (Values{{"other", "1"}, {"theme", "dark"}}));
    EXPECT_EQ(hub_test::read_file(file), "other\t1\ntheme\tdark\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
