// Searching by content: the window over the real content index.
#include <gtest/gtest.h>

#include <fstream>

#include "main/hub_window.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

recents::Recent doc(std::string path) {
    return recents::Recent{.path = std::move(path), .opened = FIXED_CLOCK, .size = 10, .exists = true};
}

TEST(ContentSearch, AtMostThreeDocumentsAFrameWhileAQueryIsActive) {
    Driven d(1440, 900, 1);
    for (int i = 0; i < 20; ++i) d.recents->rows.push_back(doc("/nowhere/d" + std::to_string(i) + ".docx"));
    d.driver->frame();
    EXPECT_EQ(d.app().content->pending_count(), 0u);
    d.app().query = "аренда";
    const auto frames = d.driver->frames();
    d.driver->frame();
    const std::size_t ran = d.driver->frames() - frames;
    // A frame that left documents for later asks for the next one.
    ASSERT_GE(ran, 1u);
    const auto* index = d.app().content.get();
    std::size_t started = index->pending_count();
    for (int i = 0; i < 20; ++i)
        if (const auto* c = index->cached("/nowhere/d" + std::to_string(i) + ".docx")) started += c->status != 8;
    EXPECT_LE(started, ran * app::CONTENT_BATCH);
    EXPECT_GE(index->deferred(), 20 - ran * app::CONTENT_BATCH);
    // The query cleared: the index lets go of its work.
    d.app().query.clear();
    d.driver->frame();
    EXPECT_EQ(d.app().content->pending_count(), 0u);
    EXPECT_EQ(d.app().content->deferred(), 0u);
}

// A search whose documents cannot be read says why while it is typed.
TEST(ContentSearch, TheStatusBarSaysWhyNoTextCanBeRead) {
    tavrinel_testing::TempDir dir("hub-search-no-parser");
    const std::string file = (dir.path() / "report.docx").string();
    std::ofstream(file) << "never decoded";
    Driven d(1440, 900, 1, [](app::App& a) {
        a.content = std::make_unique<content_index::ContentIndex>(worker("content-no-parser"));
    });
    d.recents->rows = {doc(file)};
    d.app().query = "отчёт";
    const std::string said = std::string(content_index::TEXT_UNAVAILABLE) + "не удалось запустить";
    for (int i = 0; i < 500 && !d.app().status_text().starts_with(said); ++i) {
        d.driver->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(d.app().status_text().starts_with(said)) << d.app().status_text();
    d.app().query.clear();
    d.driver->frame();
    EXPECT_FALSE(d.app().status_text().starts_with(content_index::TEXT_UNAVAILABLE)) << "no search, no word of it";
}

TEST(ContentSearch, AContentOnlyMatchShowsItsSnippet) {
    Driven d(1440, 900, 1, [](app::App& a) {
        a.query = "аренд";
        // No worker: the test puts in what the worker would have read.
        a.content = std::make_unique<content_index::ContentIndex>(std::nullopt);
    });
    d.recents->rows = {doc("/d/Договор.docx"), doc("/d/аренда-план.docx"), doc("/d/Счёт.docx")};
    d.driver->frame();
    ASSERT_EQ(d.app().files.size(), 1u);  // the name match alone
    const auto& r = d.recents->rows[0];
    d.app().content->cache(r.path.native(), r.opened, r.size, r.app, std::nullopt, 0, "Договор аренды склада", 1);
    d.driver->frame();
    ASSERT_EQ(d.app().files.size(), 2u);
    EXPECT_EQ(d.app().row_second_text(d.app().files[0]), "В тексте: Договор аренды склада");
    // A name match keeps its folder.
    EXPECT_EQ(d.app().row_second_text(d.app().files[1]), "d");
    // A change of the recent list: the kept text is not trusted until read again.
    d.recents->changed = true;
    d.driver->frame();
    EXPECT_EQ(d.app().files.size(), 1u);
    d.app().content->cache(r.path.native(), r.opened, r.size, r.app, std::nullopt, 0, "Договор аренды склада", 1);
    d.driver->frame();
    ASSERT_EQ(d.app().files.size(), 2u);
    // Another query: the kept text waits for the worker's word again.
    d.app().query = "склад";
    d.driver->frame();
    EXPECT_TRUE(d.app().files.empty());
}

// What the second column reads for one document whose indexed text holds
// the query, by how its name, folder and index entry stand.
TEST(ContentSearch, SecondColumnByMatchAndEntry) {
    struct Row {
        const char* path;
        const char* query;
        const char* text;
        std::uint64_t opened_shift = 0;  // the entry recorded for another version
        std::uint8_t status = 0;
        // None: not listed.
        std::optional<std::string> second;
    };
    const Row rows[] = {
        // The folder matches: the folder, not the text around the match.
        {"/d/Аренда/счёт.docx", "аренд", "договор аренды", 0, 0, "Аренда"},
        {"/d/Архив/счёт.docx", "аренд", "договор аренды", 0, 0, "В тексте: договор аренды"},
        {"/d/Архив/счёт.docx", "  АРЕНДЫ ", "Договор   аренды склада", 0, 0, "В тексте: Договор аренды склада"},
        // A stale entry and one without text count not.
        {"/d/Архив/счёт.docx", "аренд", "договор аренды", 1, 0, std::nullopt},
        {"/d/Архив/счёт.docx", "аренд", "договор аренды", 0, 3, std::nullopt},
        // Matched by text whose lower case is longer: listed, no snippet to show.
        {"/d/Архив/счёт.docx", "аренд", "\u0130 аренда", 0, 0, "Архив"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " " + r.query + " " + r.text);
        Driven d(1440, 900, 1, [&](app::App& a) {
            a.query = r.query;
            a.content = std::make_unique<content_index::ContentIndex>(std::nullopt);
        });
        d.recents->rows = {doc(r.path)};
        d.driver->frame();
        const auto& e = d.recents->rows[0];
        d.app().content->cache(e.path.native(), e.opened + r.opened_shift, e.size, e.app, std::nullopt, r.status,
                               r.text, 1);
        d.driver->frame();
        if (!r.second) {
            EXPECT_TRUE(d.app().files.empty());
            continue;
        }
        ASSERT_EQ(d.app().files.size(), 1u);
        EXPECT_EQ(d.app().row_second_text(d.app().files[0]), *r.second);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
