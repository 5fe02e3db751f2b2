#include "tavrinel-hub/bridge/workers/documents/preview_shelf.h"

#include <thread>

#include <gtest/gtest.h>

#include "documents.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::preview;
using tavrinel_hub::content_worker::WorkerCommand;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--preview-worker"}, hub_test::TEST_DEADLINE};
}

bool placeholder(const Preview& p) {
    const auto* m = std::get_if<Message>(&p);
    return m && m->text == TEXT_PREPARING;
}

// Asks for every file each round, as the card grid does each frame, until
// none shows the placeholder.
std::vector<Preview> settle(Shelf& shelf, const std::vector<std::pair<fs::path, std::uint8_t>>& files) {
    for (int round = 0; round < 400; ++round) {
        shelf.poll();
        bool waiting = false;
        for (std::size_t i = 0; i < files.size(); ++i)
            waiting = placeholder(shelf.get(files[i].first, files[i].second, i, 1)) || waiting;
        if (!waiting) break;
        std::this_thread::sleep_for(25ms);
    }
    std::vector<Preview> out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        out.push_back(shelf.get(files[i].first, files[i].second, i, 1));
    }
    return out;
}

bool has_ink(const tavrinel_raster::pixmap::Pixmap& p) {
    for (std::uint32_t y = 0; y < p.height(); ++y)
        for (std::uint32_t x = 0; x < p.width(); ++x)
            if (auto px = p.pixel(x, y); px && ((*px)[0] < 200 || (*px)[1] < 200 || (*px)[2] < 200)) return true;
    return false;
}

TEST(PreviewShelf, EveryCardGetsItsOwnPictureOneJobAtATime) {
    const auto& docs = hub_test::documents().folder;
    tavrinel_testing::TempDir dir("hub-shelf");
    fs::create_symlink(docs / "letter.docx", dir / "linked.docx");
    Shelf shelf(real_worker());
    const std::vector<std::pair<fs::path, std::uint8_t>> files{
        {docs / "letter.docx", 0}, {docs / "grid.xlsx", 1}, {docs / "broken.docx", 0},
        {dir / "linked.docx", 0},  {dir / "gone.docx", 0},  {docs / "text.odt", 0},
    };
    EXPECT_TRUE(placeholder(shelf.get(files[0].first, 0, 0, 1)));
    EXPECT_TRUE(shelf.pending());
    EXPECT_TRUE(placeholder(shelf.get(files[1].first, 1, 1, 1))) << "waits while another job is out";
    const auto got = settle(shelf, files);
    ASSERT_TRUE(std::holds_alternative<Page>(got[0]));
    EXPECT_EQ(std::get<Page>(got[0]).pixmap.width(), CARD_PICTURE_WIDTH) << "kept at the card's size";
    EXPECT_TRUE(has_ink(std::get<Page>(got[0]).pixmap)) << "the page's text";
    ASSERT_TRUE(std::holds_alternative<Grid>(got[1]));
    EXPECT_FALSE(std::get<Grid>(got[1]).sheet.empty());
    struct Row {
        std::size_t at;
        const char* text;
    };
    // A damaged file says so; the worker opens no link itself; a file gone
    // cannot be examined.
    for (const Row& row : {Row{2, status_message(1)}, Row{3, status_message(2)}, Row{4, status_message(1)}}) {
        SCOPED_TRACE(row.at);
        ASSERT_TRUE(std::holds_alternative<Message>(got[row.at]));
        EXPECT_EQ(std::get<Message>(got[row.at]).text, row.text);
    }
    EXPECT_TRUE(std::holds_alternative<Page>(got[5]));
    EXPECT_EQ(shelf.size(), files.size());
}

TEST(PreviewShelf, APageIsCutToTheCardsPicture) {
    // A 480 × 640 page, its top half black: the card shows the top 240 rows.
    auto page = *tavrinel_raster::pixmap::Pixmap::create(480, 640);
    page.as_mut().fill({255, 255, 255, 255});
    for (std::uint32_t y = 0; y < 120; ++y)
        for (std::uint32_t x = 0; x < 480; ++x) {
            auto* px = page.as_mut().at(x, y);
            px[0] = px[1] = px[2] = 0;
            px[3] = 255;
        }
    const auto card = card_picture(page);
    EXPECT_EQ(card.width(), CARD_PICTURE_WIDTH);
    EXPECT_EQ(card.height(), CARD_PICTURE_HEIGHT);
    EXPECT_EQ((*card.pixel(10, 40))[0], 0) << "scaled by 0.75: row 40 is the page's row 53";
    EXPECT_EQ((*card.pixel(10, 150))[0], 255);
}

TEST(PreviewShelf, AWorkerThatCannotStartIsSaidOnTheCard) {
    Shelf shelf(WorkerCommand{"/nonexistent/program", {"--preview-worker"}, 1s});
    const auto got = settle(shelf, {{"/t/a.docx", 0}});
    ASSERT_TRUE(std::holds_alternative<Message>(got[0]));
    EXPECT_TRUE(std::get<Message>(got[0]).text.starts_with(TEXT_NO_WORKER));
    EXPECT_FALSE(shelf.pending());
}

}  // namespace TAVRINEL_FILE_LOCAL
