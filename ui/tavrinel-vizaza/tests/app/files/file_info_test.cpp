// The file information panel's rows.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/files/file_info.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace fi = tavrinel_vizaza::app::file_info;

// The first row with the label wins; nullopt means no such row, which the tests keep apart from a
// row with an empty value.
std::optional<std::string> row(const std::vector<fi::Row>& rows, const std::string& label) {
    for (const auto& [l, v] : rows)
        if (l == label) return v;
    return std::nullopt;
}

// Kilobytes are cut down and megabytes rounded to a tenth: 1536 bytes stay "1 КБ", while
// 10'590'617 bytes, a hair under 10.1 × 1'048'576, still show as "10,1 МБ".
TEST(FileInfo, SizesInBytesKilobytesAndMegabytes) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {{0, "0 Б"},
                 {1023, "1023 Б"},
                 {1024, "1 КБ"},
                 {1536, "1 КБ"},
                 {1'048'575, "1023 КБ"},
                 {1'048'576, "1,0 МБ"},
                 {1'572'864, "1,5 МБ"},
                 {10'590'617, "10,1 МБ"}};
    for (const auto& c : cases) EXPECT_EQ(fi::size_text(c.bytes), c.text) << c.bytes;
}

// The interval is in milliseconds and is rounded up to whole seconds, so 1001 reads as 2 с. Zero
// means off, and nullopt is a case of its own with the background wording.
TEST(FileInfo, AutosaveRowByTheInterval) {
    EXPECT_EQ(fi::autosave_text(std::nullopt), "копия через 5 с после правки, в фоне");
    EXPECT_EQ(fi::autosave_text(0), "выключено (Vav → Параметры → Сохранение)");
    EXPECT_EQ(fi::autosave_text(5000), "копия через 5 с после правки");
    EXPECT_EQ(fi::autosave_text(1001), "копия через 2 с после правки");
}

TEST(FileInfo, ANewWorkbookIsNotSavedYet) {
    App a = blank_app();
    EXPECT_TRUE(a.file_info_rows().empty());
    a.open_file_info();
    const auto rows = a.file_info_rows();
    EXPECT_EQ(row(rows, "Файл"), "книга ещё не сохранена");
    EXPECT_FALSE(row(rows, "Размер"));
    EXPECT_FALSE(row(rows, "Изменён"));
    EXPECT_FALSE(row(rows, "Изменения"));
    EXPECT_EQ(row(rows, "Листы"), "1");
    EXPECT_EQ(rows.back(), (fi::Row{"Автовосстановление", "копия через 5 с после правки, в фоне"}));
    // The panel is not opened again: the row follows the interval at the next call.
    a.recovery.interval = 0;
    EXPECT_EQ(a.file_info_rows().back().second, "выключено (Vav → Параметры → Сохранение)");
}

TEST(FileInfo, ASavedFileItsSizeDateCountsAndADeletedFile) {
    const fs::path file = scratch(".xlsx");
    App a = blank_app();
    ASSERT_TRUE(a.add_sheet());
    ASSERT_TRUE(a.add_sheet());
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "1"));
    // The formula cell counts both as a cell with data and as a formula, hence 2 and 1 below.
    ASSERT_TRUE(a.book.set_input(0, 1, 0, "=A1*2"));
    ASSERT_TRUE(book::set_sheet_hidden(a.book, 1, true));
    ASSERT_TRUE(a.save_at(file.string(), 0));
    a.dirty = true;
    tavrinel_vizaza::app::Requests requests;
    a.run(tavrinel_vizaza::app::cmd::FileInfo{}, requests);
    auto rows = a.file_info_rows();
    EXPECT_EQ(row(rows, "Файл"), file.string());
    EXPECT_EQ(row(rows, "Размер"), fi::size_text(fs::file_size(file)));
    ASSERT_TRUE(row(rows, "Изменён"));
    // The time depends on when the test runs, so only the length of the text is compared.
    EXPECT_EQ(row(rows, "Изменён")->size(), std::string("30.12.2026 21:40").size());
    EXPECT_EQ(row(rows, "Изменения"), "есть несохранённые изменения");
    EXPECT_EQ(row(rows, "Листы"), "3 (скрытых — 1)");
    EXPECT_EQ(row(rows, "Ячейки с данными"), "2");
    EXPECT_EQ(row(rows, "Формулы"), "1");
    EXPECT_EQ(row(rows, "Таблицы"), "0");
    EXPECT_EQ(row(rows, "Примечания"), "0");
    // The file goes while the panel is open. The next call must look at the disk again: the size
    // row stays with a message, and the date row disappears.
    fs::remove(file);
    rows = a.file_info_rows();
    EXPECT_EQ(row(rows, "Размер"), "файл не найден на диске");
    EXPECT_FALSE(row(rows, "Изменён"));
}

}  // namespace TAVRINEL_FILE_LOCAL
