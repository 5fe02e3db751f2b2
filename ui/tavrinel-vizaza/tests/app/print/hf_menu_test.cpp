// The header and footer menu's rows and what choosing each one does.
#include <gtest/gtest.h>

#include "tavrinel-vizaza/app/print/hf_menu.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::print;

// Walks the header and footer menu row by row and checks that the label, the selectable state and
// the choice at one index agree: a preset row carries the text to store, the last row asks for the
// editor, and the line between them carries nothing.
TEST(HeaderFooterMenu, RowsAndChoices) {
    const auto items = hf_menu_items();
    struct Case {
        const char* label;  // nullptr: the line
        std::optional<HfMenuChoice> choice;
    };
    const Case cases[] = {
        {"Нет", HfMenuChoice{std::string_view("")}},
        {"Страница 1", HfMenuChoice{std::string_view("&CСтраница &P")}},
        {"Страница 1 из N", HfMenuChoice{std::string_view("&CСтраница &P из &N")}},
        {"Имя листа", HfMenuChoice{std::string_view("&C&A")}},
        {"Дата справа", HfMenuChoice{std::string_view("&R&D")}},
        {"Лист слева, страница справа", HfMenuChoice{std::string_view("&L&A&RСтраница &P из &N")}},
        {nullptr, std::nullopt},
        {"Настроить…", HfMenuChoice{OpenHfEditor{}}},
    };
    // This must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(items.size(), std::size(cases));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Case& c = cases[i];
        if (c.label == nullptr) {
            EXPECT_TRUE(items[i].separator) << i;
            EXPECT_FALSE(items[i].selectable()) << i;
        } else {
            EXPECT_EQ(items[i].label, c.label) << i;
            EXPECT_TRUE(items[i].selectable()) << i;
        }
        EXPECT_EQ(hf_menu_choice(i), c.choice) << i;
    }
    // The index just past the last row must give no choice.
    EXPECT_FALSE(hf_menu_choice(items.size()));
}

}  // namespace TAVRINEL_FILE_LOCAL
