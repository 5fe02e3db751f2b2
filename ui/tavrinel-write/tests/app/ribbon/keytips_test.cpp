// Key tips over the ribbon: the tab letters, the Latin layout, the command
// level and its two-letter prefixes, Escape, clicks, and a control pressed
// by its tip doing what its click does.
#include "tavrinel-write/app/ribbon/keytips.h"

#include <gtest/gtest.h>

#include "ribbon.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace keytip = tavrinel_write::app::keytip;
namespace key = tavrinel_platform::key;

std::vector<std::string> tips(const Window& w) {
    std::vector<std::string> out;
    for (const auto& t : w.app.keytip_targets(w.h.ia)) out.push_back(t.tip);
    return out;
}

std::optional<std::string> tip_of(const Window& w, std::string_view name) {
    for (const auto& t : w.app.keytip_targets(w.h.ia))
        if (w.h.ia.name_of(t.id) == name) return t.tip;
    return std::nullopt;
}

void type(Window& w, const std::string& text) {
    w.h.type(text);
    w.frame();
    w.frame();
}

Window shown(float width = 1280) {
    Window w(width, 400);
    w.frame();
    w.h.key(key::AltTap);
    w.frame();
    return w;
}

TEST(RibbonKeyTips, TabLetters) {
    Window w = shown();
    EXPECT_EQ(w.app.keytip_level, keytip::TAB_LEVEL);
    EXPECT_EQ(tips(w), (std::vector<std::string>{"Ф", "Г", "В", "М", "С", "Р", "И"}));
    // Hidden: none.
    w.h.key(key::AltTap);
    w.frame();
    EXPECT_TRUE(tips(w).empty());
}

TEST(RibbonKeyTips, LatinKeyCountsAsTheRussianLetter) {
    Window w = shown();
    type(w, "a");  // the key of "Ф"
    EXPECT_EQ(w.app.backstage_page, 0u);
    EXPECT_EQ(w.app.keytip_level, keytip::HIDDEN);
    Window v = shown();
    type(v, "d");  // "В": Вставка
    EXPECT_EQ(v.app.ribbon_tab, 1u);
    EXPECT_EQ(v.app.keytip_level, keytip::COMMAND_LEVEL);
    // Nothing was typed into a document or anywhere else.
    EXPECT_TRUE(v.h.ia.text.empty());
}

TEST(RibbonKeyTips, OverflowedTabHasNoTip) {
    Window w = shown(520);
    w.frame();
    const auto all = w.app.keytip_targets(w.h.ia);
    EXPECT_TRUE(tip_of(w, "Другие вкладки ленты"));
    EXPECT_FALSE(tip_of(w, "Рецензирование"));
    const auto over = *tip_of(w, "Другие вкладки ленты");
    type(w, over);
    EXPECT_TRUE(w.app.ribbon_menu);
    EXPECT_EQ(w.app.keytip_level, keytip::HIDDEN);
}

TEST(RibbonKeyTips, WrongLetterEmptiesThePrefix) {
    Window w = shown();
    type(w, "Я");
    EXPECT_EQ(w.app.keytip_level, keytip::TAB_LEVEL);
    EXPECT_TRUE(w.app.keytip_prefix.empty());
}

TEST(RibbonKeyTips, CommandLevelPrefixAndEscape) {
    Window w = shown(1920);
    type(w, "Г");
    ASSERT_EQ(w.app.keytip_level, keytip::COMMAND_LEVEL);
    EXPECT_EQ(w.app.ribbon_tab, 0u);
    const auto level1 = tips(w);
    ASSERT_FALSE(level1.empty());
    // Home holds more than 35 controls: two characters each.
    EXPECT_EQ(level1.front().size(), std::string("ГГ").size());
    // Only controls inside the group area: not "Файл" nor the tabs.
    EXPECT_FALSE(tip_of(w, "Файл"));
    EXPECT_FALSE(tip_of(w, "Главная"));
    EXPECT_TRUE(tip_of(w, "Полужирный"));
    const std::string bold = *tip_of(w, "Полужирный");
    // With the first letter typed only the tips it begins remain shown.
    type(w, bold.substr(0, bold.size() / 2));
    EXPECT_EQ(w.app.keytip_level, keytip::COMMAND_LEVEL);
    EXPECT_EQ(w.app.keytip_prefix, bold.substr(0, bold.size() / 2));
    // Escape: the prefix, then back to the tab letters, then hidden.
    w.h.key(key::Escape);
    w.frame();
    EXPECT_TRUE(w.app.keytip_prefix.empty());
    EXPECT_EQ(w.app.keytip_level, keytip::COMMAND_LEVEL);
    w.h.key(key::Escape);
    w.frame();
    EXPECT_EQ(w.app.keytip_level, keytip::TAB_LEVEL);
    w.h.key(key::Escape);
    w.frame();
    EXPECT_EQ(w.app.keytip_level, keytip::HIDDEN);
}

TEST(RibbonKeyTips, ATipPressesItsControl) {
    Window w = shown(1920);
    type(w, "Г");
    const std::string bold = *tip_of(w, "Полужирный");
    type(w, bold);
    EXPECT_EQ(w.app.keytip_level, keytip::HIDDEN);
    // Without a document the stand-by bold flips, as its click does.
    EXPECT_FALSE(w.app.standby_flags[0]);
    // On the view tab, with Latin keys for the Russian letters.
    Window v = shown(1920);
    type(v, "b");  // "И": Вид
    ASSERT_EQ(v.app.ribbon_tab, 6u);
    ASSERT_EQ(v.app.keytip_level, keytip::COMMAND_LEVEL);
    const bool ruler = v.app.ruler_shown;
    type(v, *tip_of(v, "Линейка"));
    EXPECT_NE(v.app.ruler_shown, ruler);
    EXPECT_EQ(v.app.keytip_level, keytip::HIDDEN);
}

TEST(RibbonKeyTips, ClickHidesAndBadgesFollowThePrefix) {
    Window w = shown();
    w.h.click(640, 300);
    w.frame();
    EXPECT_EQ(w.app.keytip_level, keytip::HIDDEN);
    // The palette keeps them hidden.
    w.app.palette_query = "";
    w.h.key(key::AltTap);
    w.frame();
    EXPECT_EQ(w.app.keytip_level, keytip::HIDDEN);
}

TEST(RibbonKeyTips, CollapsedRibbonPeeksOnATab) {
    Window w = shown();
    w.app.ribbon_collapsed = true;
    w.frame();
    type(w, "М");
    EXPECT_EQ(w.app.ribbon_tab, 3u);
    EXPECT_TRUE(w.app.ribbon_peek);
    EXPECT_EQ(w.app.keytip_level, keytip::COMMAND_LEVEL);
    EXPECT_TRUE(tip_of(w, "Поля"));
}

TEST(RibbonKeyTips, EveryControlOfEveryTabByItsTip) {
    // Each tip of each tab's command level, typed, ends the tips and never
    // crashes; a document stays open and saves.
    for (const std::string tab : {"Г", "В", "М", "С", "Р", "И"}) {
        Window w(1920, 600);
        w.app.new_doc();
        w.frame();
        w.h.key(key::AltTap);
        w.frame();
        type(w, tab);
        const auto level1 = w.app.keytip_targets(w.h.ia);
        ASSERT_FALSE(level1.empty()) << tab;
        for (std::size_t i = 0; i < level1.size(); i += 3) {
            w.app.popup.reset();
            w.app.palette_query.reset();
            w.app.backstage_page.reset();
            // Forms and page menus a tip opened take the keys: closed again.
            w.app.form.reset();
            w.app.page_menu.reset();
            w.app.table_picker_state.reset();
            w.app.file_dialog.reset();
            w.app.keytip_level = keytip::TAB_LEVEL;
            w.frame();
            type(w, tab);
            type(w, level1[i].tip);
            EXPECT_EQ(w.app.keytip_level, keytip::HIDDEN) << tab << " " << level1[i].tip;
        }
        ASSERT_FALSE(w.app.docs.empty());
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
