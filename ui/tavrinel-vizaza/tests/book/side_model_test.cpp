// Sheet, workbook and range protection through the adapter.
#include "book_support.h"

namespace {

using namespace book_test;

// Locks a sheet or workbook, tries what should now be refused, then unlocks and tries again. Steps
// build on each other: a refusal means something only after the protecting call before it
// succeeded, so those calls use ASSERT. Errors are compared as whole strings, which makes the
// wording part of the contract.
TEST(BookProtection, SheetProtectionAndItsRefusals) {
    Book b = fresh();
    ASSERT_TRUE(b.set_input(0, 0, 0, "1"));
    ASSERT_TRUE(b.protect_sheet(0, "секрет", 0));
    EXPECT_EQ(b.protect_sheet(0, "секрет", 0).error(), "Лист уже защищён / the sheet is protected");
    const auto locked = b.set_input(0, 0, 0, "2");
    EXPECT_FALSE(locked);
    EXPECT_EQ(b.unprotect_sheet(0, "другой").error(), "Неверный пароль. Проверьте раскладку клавиатуры и Caps Lock.");
    ASSERT_TRUE(b.unprotect_sheet(0, "секрет"));
    EXPECT_TRUE(b.set_input(0, 0, 0, "2"));
    ASSERT_TRUE(b.protect_workbook(true, ""));
    EXPECT_EQ(b.protect_workbook(true, "").error(), "Книга уже защищена / the workbook is protected");
    EXPECT_TRUE(b.protect_workbook(false, ""));
    // Every protecting call drops the caches, whether it succeeds or not.
    const std::uint64_t g = b.generation();
    (void)b.protect_workbook(false, "");
    EXPECT_EQ(b.generation(), g + 1);
}

TEST(BookProtection, RangesReadWithBothTextsAndUnlockWithoutAChange) {
    Book b = fresh();
    // B2:C9 covers rows 1 to 8 and columns 1 to 2 counted from zero, so (2, 1) used below is
    // inside it and (10, 10) is outside.
    ASSERT_TRUE(b.add_protected_range(0, "Цены", "B2:C9", "ключ"));
    ASSERT_TRUE(b.add_protected_range(0, "Открытый", "E1", ""));
    ASSERT_TRUE(b.set_cell_protection(0, 0, 0, 20, 20, true, false));
    ASSERT_TRUE(b.protect_sheet(0, "", 0));
    auto ranges = b.protected_ranges(0);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].name, "Цены");
    EXPECT_EQ(ranges[0].range, "B2:C9");
    EXPECT_TRUE(ranges[0].has_password);
    EXPECT_FALSE(ranges[0].unlocked);
    EXPECT_FALSE(ranges[1].has_password);

    EXPECT_EQ(b.unlock_protected_range(0, 10, 10, "ключ").error(), "Ячейка не входит в разрешённый диапазон");
    const std::uint64_t g = b.generation();
    ASSERT_TRUE(b.unlock_protected_range(0, 2, 1, "ключ"));
    EXPECT_EQ(b.generation(), g) << "unlocking changes nothing in the workbook";
    EXPECT_TRUE(b.protected_ranges(0)[0].unlocked);
    EXPECT_TRUE(b.set_input(0, 2, 1, "5"));
    // A sheet index that does not exist gives an empty list, not an error.
    EXPECT_TRUE(b.protected_ranges(7).empty());
}

TEST(BookProtection, NulPasswordsAreRefused) {
    Book b = fresh();
    // The explicit length keeps the byte after the NUL; built from the literal alone the string
    // would be just "a".
    const std::string nul("a\0b", 3);
    EXPECT_EQ(b.protect_sheet(0, nul, 0).error(), NUL_TEXT);
    EXPECT_EQ(b.protect_workbook(true, nul).error(), NUL_TEXT);
    EXPECT_EQ(b.add_protected_range(0, "x", "A1", nul).error(), NUL_TEXT);
    EXPECT_EQ(b.unlock_protected_range(0, 0, 0, nul).error(), NUL_TEXT);
}

}  // namespace
