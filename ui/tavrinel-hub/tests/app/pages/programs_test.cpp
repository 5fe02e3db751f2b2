// The programs page through the headless driver, over the recording launcher.
#include <gtest/gtest.h>

#include <set>

#include "main/hub_window.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

// Opens the programs page with a query already typed, so the first frame is drawn filtered and the
// tests need no typing.
struct Programs {
    Driven d;
    explicit Programs(std::string query = "", double w = 1440, double h = 900)
        : d(w, h, 1, [&](app::App& a) {
              a.page = app::Page::Programs;
              a.query = query;
          }) {
        d.driver->frame();
    }
    // The rail shows entries with the same prefix, so the cards are told apart by position: the
    // rail is 220 wide and the first card starts at 252. The nodes are copied, which keeps them
    // usable after a later frame.
    std::vector<tavrinel_ui::ui::AccessNode> cards() const {
        std::vector<tavrinel_ui::ui::AccessNode> out;
        for (const auto& n : d.driver->nodes())
            if (n.name.starts_with("Quobrix ") && n.rect.x >= 252) out.push_back(n);  // not the rail's entries
        return out;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        // The prefix takes 8 bytes, and the title runs from there to the first dash. For the first
        // card the dash is found at 13, so 13 − 8 = 5 bytes give "Duver".
        for (const auto& n : cards()) out.push_back(n.name.substr(8, n.name.find(" — ") - 8));
        return out;
    }
};

const std::vector<std::string> ALL = {"Duver", "Vizaza", "Slides", "Draw", "Paint", "PDF",
                                      "Math",  "Notes",  "Mail",   "Base", "Forms"};

TEST(ProgramsPage, QueryKeepsKindsInOrder) {
    struct Row {
        std::string query;
        std::vector<std::string> kept;
    };
    // The query is trimmed, matched anywhere in the title or the description, and compared without
    // regard to case, in Cyrillic too. Whitespace alone keeps the full list.
    const Row rows[] = {
        {"", ALL},
        {"   \t ", ALL},
        // The description in capitals: "Заметки и записные книжки".
        {"ЗАМЕТ", {"Notes"}},
        {"pdf", {"PDF"}},
        {"PDF", {"PDF"}},
        {" pDf ", {"PDF"}},
        // Title first, then the description: "Таблицы и расчёты".
        {"расч", {"Vizaza"}},
        {"данных", {"Base"}},
        {"нет такой", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.query);
        Programs p(r.query);
        EXPECT_EQ(p.titles(), r.kept);
        // The message must appear exactly when no card is left, so it is checked in both
        // directions. The line about the beta stays whatever the query finds.
        EXPECT_EQ(p.d.has("По запросу программы не найдены"), r.kept.empty());
        EXPECT_TRUE(p.d.has("В бете готовы Duver и Vizaza; остальные программы появятся в следующих версиях"));
    }
}

TEST(ProgramsPage, CardNamesAndAvailability) {
    Programs p;
    const auto cards = p.cards();
    ASSERT_EQ(cards.size(), 11u);
    EXPECT_EQ(cards[0].name, "Quobrix Duver — Документы и тексты — готово");
    EXPECT_EQ(cards[1].name, "Quobrix Vizaza — Таблицы и расчёты — готово");
    EXPECT_EQ(cards[7].name, "Quobrix Notes — Заметки и записные книжки — скоро");
    for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i].disabled, i >= 2) << cards[i].name;
    // The page is 1440 − 220 = 1220 wide. Margins of 32 on both sides take 64 and the two gaps
    // between three columns take 24, which leaves 1132 / 3, about 377.3, for a card.
    EXPECT_EQ(cards[0].rect, (tavrinel_ui::geom::Rect{252, 144, (1220.0f - 64 - 24) / 3, 80}));
}

TEST(ProgramsPage, ColumnsByContentWidth) {
    struct Row {
        double window;
        std::size_t columns;
    };
    // The content starts at 220: 939 leaves 719, below the 720 of three columns.
    for (const Row r : {Row{939, 2}, Row{940, 3}, Row{700, 2}, Row{1920, 3}}) {
        SCOPED_TRACE(r.window);
        Programs p("", r.window, 900);
        // Cards of one column share the same left edge, so the number of distinct edges is the
        // number of columns. A window of 700 leaves just 480 and still gets two.
        std::set<float> xs;
        for (const auto& c : p.cards()) xs.insert(c.rect.x);
        EXPECT_EQ(xs.size(), r.columns);
    }
}

TEST(ProgramsPage, ShortWindowShowsWholeCardsOnly) {
    struct Row {
        double height;
        std::size_t cards;
    };
    // B is the height − 26; a row of cards at y ends at y + 80 and must stay above B − 8.
    const Row rows[] = {{257, 0}, {258, 3}, {349, 3}, {350, 6}, {442, 9}, {534, 11}};
    // Rows start at 144 and repeat every 92, so they end at 224, 316, 408 and 500. Adding 26 + 8
    // gives the least heights that fit them: 258, 350, 442 and 534. The fourth row holds the last
    // two of the eleven cards.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.height);
        Programs p("", 1440, r.height);
        EXPECT_EQ(p.cards().size(), r.cards);
    }
}

TEST(ProgramsPage, OnlyAvailableCardsLaunch) {
    struct Row {
        std::string name;
        std::vector<Launch> launches;
    };
    const Row rows[] = {
        {"Quobrix Duver — Документы и тексты — готово", {{0, std::nullopt, std::nullopt}}},
        {"Quobrix Vizaza — Таблицы и расчёты — готово", {{1, std::nullopt, std::nullopt}}},
        {"Quobrix Slides — Презентации — скоро", {}},
        {"Quobrix Forms — Формы и опросы — скоро", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new page for each row, so its launcher starts with an empty record. A card not yet
        // available is still found and clicked by name, but the click must record nothing.
        Programs p;
        ASSERT_TRUE(p.d.driver->click_named(r.name));
        EXPECT_EQ(p.d.launcher->launches, r.launches);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
