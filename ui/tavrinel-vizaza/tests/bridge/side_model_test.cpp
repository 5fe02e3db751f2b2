// Protection, autofilter conditions, notes, links, conditional formats and
// outlines through the adapter.
#include <cstring>
#include <tuple>

#include "book_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace grid = tavrinel_vizaza::grid;

// The steps build on each other: a value is written before the lock, a second lock is refused even
// with the same password, and a wrong password is tried before the right one, since the right one
// would end the protection. The workbook has its own protection, tested once the sheet is open
// again.
TEST(BookProtection, SheetProtectionAndItsRefusals) {
    Book b = fresh();
    ASSERT_TRUE(b.set_input(0, 0, 0, "1"));
    ASSERT_TRUE(b.protect_sheet(0, "секрет", 0));
    EXPECT_EQ(b.protect_sheet(0, "секрет", 0).error(), "Лист уже защищён / the sheet is protected");
    // No cell was marked as locked beforehand, so a refusal here shows that cells of a new sheet
    // count as locked as soon as the sheet is protected.
    const auto locked = b.set_input(0, 0, 0, "2");
    EXPECT_FALSE(locked);
    EXPECT_EQ(b.unprotect_sheet(0, "другой").error(), "Неверный пароль. Проверьте раскладку клавиатуры и Caps Lock.");
    ASSERT_TRUE(b.unprotect_sheet(0, "секрет"));
    EXPECT_TRUE(b.set_input(0, 0, 0, "2"));
    // An empty password is accepted. Protecting twice is an error and not a silent success, so
    // callers can't repeat the call blindly.
    ASSERT_TRUE(b.protect_workbook(true, ""));
    EXPECT_EQ(b.protect_workbook(true, "").error(), "Книга уже защищена / the workbook is protected");
    EXPECT_TRUE(b.protect_workbook(false, ""));
    // Every protecting call drops the caches, whether it succeeds or not.
    const std::uint64_t g = b.generation();
    (void)b.protect_workbook(false, "");
    // The result of the extra removal is thrown away on purpose: only the step of exactly one in
    // the generation is fixed here, not whether removing absent protection is accepted.
    EXPECT_EQ(b.generation(), g + 1);
}

// Follows a protected range from creation to use: it is listed with its name, area and password
// flag, then opened through a cell inside it, after which that cell takes input while the sheet
// itself stays protected.
TEST(BookProtection, RangesReadWithBothTextsAndUnlockWithoutAChange) {
    Book b = fresh();
    ASSERT_TRUE(b.add_protected_range(0, "Цены", "B2:C9", "ключ"));
    ASSERT_TRUE(b.add_protected_range(0, "Открытый", "E1", ""));
    // The block runs from row 0, column 0 to row 20, column 20, so it holds both ranges and also
    // the cell at 10, 10, which lies in neither.
    ASSERT_TRUE(b.set_cell_protection(0, 0, 0, 20, 20, true, false));
    ASSERT_TRUE(b.protect_sheet(0, "", 0));
    auto ranges = b.protected_ranges(0);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].name, "Цены");
    EXPECT_EQ(ranges[0].range, "B2:C9");
    EXPECT_TRUE(ranges[0].has_password);
    EXPECT_FALSE(ranges[0].unlocked);
    // A range added with an empty password reads back as having none, not as one whose password is
    // empty.
    EXPECT_FALSE(ranges[1].has_password);

    // The password is a valid one for B2:C9, but row 10, column 10 is outside both ranges, so the
    // refusal is about the place and not the password.
    EXPECT_EQ(b.unlock_protected_range(0, 10, 10, "ключ").error(), "Ячейка не входит в разрешённый диапазон");
    const std::uint64_t g = b.generation();
    // The range is found by cell and not by name. Indices are zero-based: row 2, column 1 is B3,
    // inside B2:C9.
    ASSERT_TRUE(b.unlock_protected_range(0, 2, 1, "ключ"));
    EXPECT_EQ(b.generation(), g) << "unlocking changes nothing in the workbook";
    EXPECT_TRUE(b.protected_ranges(0)[0].unlocked);
    EXPECT_TRUE(b.set_input(0, 2, 1, "5"));
    // A sheet that doesn't exist gives an empty list. The read has no error to report, so callers
    // can't tell it from a sheet without ranges.
    EXPECT_TRUE(b.protected_ranges(7).empty());
}

TEST(BookProtection, NulPasswordsAreRefused) {
    Book b = fresh();
    // The explicit length keeps the bytes after the zero; built from the literal alone the string
    // would be just "a". Read as a C string it would also end there, so a password of three bytes
    // would turn into one of a single letter.
    const std::string nul("a\0b", 3);
    EXPECT_EQ(b.protect_sheet(0, nul, 0).error(), NUL_TEXT);
    EXPECT_EQ(b.protect_workbook(true, nul).error(), NUL_TEXT);
    EXPECT_EQ(b.add_protected_range(0, "x", "A1", nul).error(), NUL_TEXT);
    // No range was added, so the place is wrong as well. Getting the NUL error shows that the text
    // is checked before the cell.
    EXPECT_EQ(b.unlock_protected_range(0, 0, 0, nul).error(), NUL_TEXT);
}

// A sheet with an autofilter over A1:C6 and a few values under its header.
Book filtered() {
    Book b = fresh();
    const char* rows[][3] = {{"Имя", "Число", "Дата"}, {"а", "1", "01.02.2024"}, {"б", "2", "15.03.2024"},
                             {"в", "3", "20.03.2025"}, {"г", "4", ""},           {"д", "5", ""}};
    // EXPECT is used inside this helper because the ASSERT macros return without a value and so
    // don't compile in a function that returns a Book.
    for (std::uint32_t r = 0; r < 6; ++r)
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_TRUE(b.set_input(0, r, c, rows[r][c]));
    // The filter is set through the C function on the raw handle. Its last four numbers are the
    // corners, rows 0 to 5 and columns 0 to 2, and 0 means success.
    EXPECT_EQ(tavrinel_book_set_autofilter(b.handle(), 0, 1, 0, 0, 5, 2), 0) << last_error();
    return b;
}

// Kept at file level because the kernel slot holds a plain function address, which can't carry
// captured state. Each call overwrites it, so a test must look at it before the next set.
TavrinelFilterCond last_filter_record;
// Copies the record and then passes the call on unchanged, so a test can look at what the adapter
// sent and still read the stored condition back from the real kernel.
int recording_set_filter_cond(TavrinelBook* book, uint32_t sheet, uint32_t col,
                              const TavrinelFilterCond* cond) noexcept {
    std::memcpy(&last_filter_record, cond, sizeof last_filter_record);
    return tavrinel_book_set_filter_cond(book, sheet, col, cond);
}

// Each condition makes a round trip: it is set, the record on its way to the kernel is inspected,
// it is read back and compared whole, then it is cleared.
TEST(BookFilter, ConditionsReadBackAsWritten) {
    KernelGuard guard;
    kernel().set_filter_cond = &recording_set_filter_cond;
    struct Case {
        const char* name;
        FilterCond cond;
        int count;  // the condition count the record carries
    };
    // The count follows the optional parts. A custom filter carries 1, or 2 when a second text is
    // given, and an empty first text still counts. Top and dynamic filters carry 0. A colour
    // filter carries 1 only with a dxf number, so std::nullopt must not be confused with number 0.
    const Case cases[] = {
        {"one custom text", filter::Custom{10, "б", 0, std::nullopt, false}, 1},
        {"two texts, both", filter::Custom{3, "2", 5, "4", true}, 2},
        {"two texts, either", filter::Custom{6, "а", 9, "д", false}, 2},
        {"empty first text", filter::Custom{0, "", 0, std::nullopt, false}, 1},
        {"top count", filter::Top10{true, false, 3}, 0},
        {"bottom percent", filter::Top10{false, true, 25}, 0},
        {"dynamic first", filter::Dynamic{0}, 0},
        {"dynamic last", filter::Dynamic{33}, 0},
        {"colour without dxf", filter::Color{std::nullopt, true}, 0},
        {"font colour with dxf", filter::Color{0x12AB34, false}, 1},
    };
    for (const auto& c : cases) {
        Book b = filtered();
        ASSERT_TRUE(b.set_filter_cond(0, 1, c.cond)) << c.name;
        EXPECT_EQ(last_filter_record.count, c.count) << c.name;
        const auto back = b.filter_cond(0, 1);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(*back, c.cond) << c.name;
        // Clearing uses the same kernel function with a record of kind 0, which is why the
        // recorder sees it too.
        ASSERT_TRUE(b.set_filter_cond(0, 1, std::nullopt)) << c.name;
        EXPECT_EQ(last_filter_record.kind, 0) << c.name;
        EXPECT_FALSE(b.filter_cond(0, 1)) << c.name << ": cleared";
    }
}

// Overlong custom texts are shortened without an error. The limit is 255 bytes, and the cut moves
// back when it would split a UTF-8 character, so the stored text stays valid.
TEST(BookFilter, LongTextsAreCutOnACharacterBoundary) {
    struct Case {
        std::string text;
        std::string stored;
    };
    std::string cyrillic;
    // This letter takes two bytes in UTF-8: 150 of them make 300 bytes, and the longest whole
    // prefix within 255 is 127 letters, or 254 bytes.
    for (int i = 0; i < 150; ++i) cyrillic += "ж";
    const Case cases[] = {
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(255, 'y'), std::string(255, 'y')},
        // 255 bytes would end inside the 128th letter.
        {cyrillic, cyrillic.substr(0, 254)},
    };
    for (const auto& c : cases) {
        Book b = filtered();
        // The same text goes into both places, so the cut is checked for each of them separately.
        ASSERT_TRUE(b.set_filter_cond(0, 0, filter::Custom{0, c.text, 1, c.text, false}));
        const auto back = b.filter_cond(0, 0);
        ASSERT_TRUE(back);
        // std::get throws if the condition came back as another alternative, which fails the test.
        const auto& custom = std::get<filter::Custom>(*back);
        EXPECT_EQ(custom.text1, c.stored);
        EXPECT_EQ(custom.text2, c.stored);
    }
}

int values_set_calls = 0;
// Starts at a number that no list here has, so a recorded 0 can only come from a real call with an
// empty list.
uint32_t values_set_count = 99;
int counting_set_filter_values(TavrinelBook* book, uint32_t sheet, uint32_t col, const char* const* values,
                               uint32_t count) noexcept {
    ++values_set_calls;
    values_set_count = count;
    return tavrinel_book_set_filter_values(book, sheet, col, values, count);
}

// A column filtered by a list of values reports no condition; the two are read through separate
// methods. The counter shows which lists reach the kernel at all.
TEST(BookFilter, ValueListsAreNoCondition) {
    KernelGuard guard;
    kernel().set_filter_values = &counting_set_filter_values;
    Book b = filtered();
    const std::vector<std::string> values{"а", "в"};
    ASSERT_TRUE(b.set_filter_values(0, 0, values));
    EXPECT_FALSE(b.filter_cond(0, 0));
    EXPECT_EQ(b.filter_values(0, 0), values);
    EXPECT_TRUE(b.filter_values(0, 1).empty());

    // Reset after the first, accepted list, so that 0 below proves the refused one was stopped in
    // the adapter.
    values_set_calls = 0;
    // The zero byte sits in the second entry: one bad entry refuses the whole list, and the good
    // one before it isn't applied.
    const std::vector<std::string> with_nul{"а", std::string("б\0в", 4)};
    EXPECT_EQ(b.set_filter_values(0, 0, with_nul).error(), NUL_TEXT);
    EXPECT_EQ(values_set_calls, 0);
    EXPECT_EQ(b.filter_values(0, 0), values) << "the refused list changed nothing";

    // An empty list isn't cut short in the adapter. It goes to the kernel with a count of 0.
    ASSERT_TRUE(b.set_filter_values(0, 0, {}));
    EXPECT_EQ(values_set_count, 0u);
}

// Reports 0 for the second date group and passes other indices on, to imitate a group that can't
// be read.
uint32_t zero_second_date(const TavrinelBook* book, uint32_t sheet, uint32_t col, uint32_t index) noexcept {
    return index == 1 ? 0 : tavrinel_book_filter_date(book, sheet, col, index);
}

TEST(BookFilter, DateGroupsArePackedAndZerosLeftOut) {
    KernelGuard guard;
    Book b = filtered();
    // A group is packed as year * 10000 + month * 100 + day: 15 March 2024 gives 20240000 + 300 +
    // 15 = 20240315. A part that isn't given stays zero, as in 20250000 for a year and 20240200
    // for a month.
    const std::uint32_t groups[] = {20240315, 20250000, 20240200};
    ASSERT_EQ(tavrinel_book_set_filter_dates(b.handle(), 0, 2, groups, 3), 0) << last_error();
    auto dates = b.filter_dates(0, 2);
    // Sorted before the comparison, so the test doesn't depend on the order in which the kernel
    // lists the groups.
    std::ranges::sort(dates);
    EXPECT_EQ(dates, (std::vector<std::uint32_t>{20240200, 20240315, 20250000}));
    kernel().filter_date = &zero_second_date;
    // Three groups are stored and the second now reads as 0. Two remaining means the zero is
    // skipped and the loop goes on; stopping at it would leave one.
    EXPECT_EQ(b.filter_dates(0, 2).size(), 2u);
}

// Invalid filters must return the kernel's own message, leave no condition behind and still raise
// the generation by one. NUL bytes in either text are refused with the adapter's common error.
TEST(BookFilter, RefusalsAreTheKernelsAndChangeTheGeneration) {
    struct Case {
        const char* name;
        bool autofilter;
        std::uint32_t sheet, col;
        FilterCond cond;
        const char* text;  // the start of the refusal
    };
    // The numbers sit just outside the ranges named in the messages: operator 12 against 0–11,
    // kind 34 against 0–33, 0 items against 1–500. Column 7 lies beyond the three filtered
    // columns.
    const Case cases[] = {
        {"no autofilter", false, 0, 0, filter::Dynamic{1}, "на листе нет автофильтра"},
        {"column outside", true, 0, 7, filter::Dynamic{1}, "столбец вне автофильтра"},
        {"operator 12", true, 0, 0, filter::Custom{12, "a", 0, std::nullopt, false}, "оператор 0–11"},
        {"second operator 12", true, 0, 0, filter::Custom{0, "a", 12, "b", false}, "оператор 0–11"},
        {"dynamic 34", true, 0, 0, filter::Dynamic{34}, "вид фильтра по дате 0–33"},
        {"top 0 items", true, 0, 0, filter::Top10{true, false, 0}, "N: 1–500"},
        {"sheet past the end", true, 3, 0, filter::Dynamic{1}, ""},
    };
    for (const auto& c : cases) {
        Book b = c.autofilter ? filtered() : fresh();
        const std::uint64_t g = b.generation();
        const auto r = b.set_filter_cond(c.sheet, c.col, c.cond);
        ASSERT_FALSE(r) << c.name;
        EXPECT_TRUE(r.error().starts_with(c.text)) << c.name << ": " << r.error();
        // Needed beside the prefix check, because every string starts with "", the text given for
        // the sheet past the end.
        EXPECT_FALSE(r.error().empty()) << c.name;
        EXPECT_EQ(b.generation(), g + 1) << c.name;
        EXPECT_FALSE(b.filter_cond(c.sheet, c.col)) << c.name;
    }
    Book b = filtered();
    EXPECT_EQ(b.set_filter_cond(0, 0, filter::Custom{0, std::string("a\0b", 3), 0, std::nullopt, false}).error(),
              NUL_TEXT);
    // With length 1 this is a string holding one zero byte. Without the length it would be empty,
    // which is a valid text.
    EXPECT_EQ(b.set_filter_cond(0, 0, filter::Custom{0, "a", 0, std::string("\0", 1), false}).error(), NUL_TEXT);
    EXPECT_TRUE(b.filter_values(9, 0).empty());
    EXPECT_TRUE(b.filter_dates(9, 0).empty());
}

// Gives a note with an empty text and a non-empty author. It follows the copy protocol of the text
// readers: the length is always reported, the bytes are written without a closing zero, and -3
// means that the buffer is too small.
int empty_note_text(const TavrinelBook*, uint32_t, uint32_t, uint32_t, int32_t which, char* dst, uint64_t capacity,
                    uint64_t* length) noexcept {
    const std::string_view text = which == 0 ? "" : "Автор";
    *length = text.size();
    // The length is written before this check, so a caller that gets -3 knows how much room to
    // provide.
    if (capacity < text.size()) return -3;
    std::memcpy(dst, text.data(), text.size());
    return 0;
}

// Fails for index 1 alone and passes the other indices on, which puts the failure in the middle of
// a list of three.
int second_comment_fails(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t* row,
                         uint32_t* col) noexcept {
    if (index == 1) return -2;
    return tavrinel_book_comment_at(book, sheet, index, row, col);
}

// Notes are written, read, listed and removed in one book, so the counts at each stage depend on
// the stages before it.
TEST(BookNotes, WrittenReadListedAndRemoved) {
    KernelGuard guard;
    Book b = fresh();
    const std::string long_text(500, 'z');
    struct Case {
        std::uint32_t row, col;
        std::string text, author;
    };
    // The long text must come back whole, unlike filter texts, which are cut at 255 bytes. The
    // last case is the far corner of the sheet: 1048576 rows and 16384 columns, counted from zero.
    const Case cases[] = {{0, 0, "Проверить", "Иван"}, {2, 1, long_text, ""}, {1048575, 16383, "угол", "Мария"}};
    for (const auto& c : cases) ASSERT_TRUE(b.set_comment(0, c.row, c.col, c.text, c.author)) << c.row;
    for (const auto& c : cases) {
        const auto note = b.comment(0, c.row, c.col);
        ASSERT_TRUE(note) << c.row;
        EXPECT_EQ(*note, (Comment{c.text, c.author}));
    }
    EXPECT_FALSE(b.comment(0, 5, 5));
    // The notes were written in row order, so this exact comparison fits a list in row order as
    // well as one in order of writing.
    EXPECT_EQ(b.comments(0), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {2, 1}, {1048575, 16383}}));

    kernel().comment_at = &second_comment_fails;
    EXPECT_EQ(b.comments(0).size(), 2u) << "a failing index is left out";
    // The real function has to be back before the count after the removals; otherwise a failing
    // index could hide a note that is still there.
    kernel().comment_at = &tavrinel_book_comment_at;

    // There are two ways to remove a note: no text at all, as here, or an empty text, as in the
    // next call. The corner note is left for the last check.
    ASSERT_TRUE(b.set_comment(0, 0, 0, std::nullopt, ""));
    ASSERT_TRUE(b.set_comment(0, 2, 1, "", ""));
    EXPECT_FALSE(b.comment(0, 0, 0));
    EXPECT_FALSE(b.comment(0, 2, 1));
    EXPECT_EQ(b.comments(0).size(), 1u);

    // The author is still there but the text is empty, and the note reads as nothing: the text
    // alone decides whether a note exists.
    kernel().comment = &empty_note_text;
    EXPECT_FALSE(b.comment(0, 1048575, 16383)) << "an empty note reads as nothing";
}

// Refused notes still raise the generation, once per call, hence g + 2 after two of them.
TEST(BookNotes, RefusedTextsAndPlaces) {
    Book b = fresh();
    const std::uint64_t g = b.generation();
    EXPECT_EQ(b.set_comment(0, 0, 0, std::string("a\0", 2), "").error(), NUL_TEXT);
    EXPECT_EQ(b.set_comment(0, 0, 0, "a", std::string("\0", 1)).error(), NUL_TEXT);
    EXPECT_EQ(b.generation(), g + 2);
    EXPECT_FALSE(b.set_comment(4, 0, 0, "a", "").error().empty());
    // Row 1048576 and, in the next call, column 16384 are each one past the last valid index.
    EXPECT_FALSE(b.set_comment(0, 1048576, 0, "a", "").error().empty());
    EXPECT_FALSE(b.set_comment(0, 0, 16384, "a", "").error().empty());
    EXPECT_FALSE(b.comment(4, 0, 0));
    EXPECT_TRUE(b.comments(4).empty());
}

// Differs both from "" and from "(null)", so an empty value in a test proves that the recorder ran
// and was handed an empty string, not a null pointer.
std::string last_tooltip = "unset";
int recording_set_hyperlink(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, const char* target,
                            const char* location, const char* tooltip) noexcept {
    // A std::string can't be assigned from a null pointer, so null is turned into a visible text
    // first.
    last_tooltip = tooltip ? tooltip : "(null)";
    return tavrinel_book_set_hyperlink(book, sheet, row, col, target, location, tooltip);
}

// A link has a target or a place inside the book. Each comes back in its own field with the other
// one empty, and the tooltip goes to the kernel as an empty string.
TEST(BookLinks, TargetsLocationsAndRemoval) {
    KernelGuard guard;
    kernel().set_hyperlink = &recording_set_hyperlink;
    struct Case {
        const char* name;
        std::string target, location;
    };
    const Case cases[] = {
        {"address", "https://example.org/путь?q=1", ""},
        {"place", "", "'Лист 2'!B7"},
        {"mail", "mailto:a@example.org", ""},
    };
    // All cases share one book and each takes its own row, so the links exist side by side. Row 10
    // never gets one.
    Book b = fresh();
    std::uint32_t row = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(b.set_hyperlink(0, row, 0, c.target, c.location)) << c.name;
        EXPECT_EQ(last_tooltip, "") << c.name;
        const auto link = b.hyperlink(0, row, 0);
        ASSERT_TRUE(link) << c.name;
        EXPECT_EQ(link->target, c.target) << c.name;
        EXPECT_EQ(link->location, c.location) << c.name;
        EXPECT_EQ(link->tooltip, "") << c.name;
        ++row;
    }
    EXPECT_FALSE(b.hyperlink(0, 10, 0));
    ASSERT_TRUE(b.set_hyperlink(0, 0, 0, "", ""));
    EXPECT_FALSE(b.hyperlink(0, 0, 0)) << "neither text removes the link";
    EXPECT_EQ(b.set_hyperlink(0, 0, 0, std::string("x\0", 2), "").error(), NUL_TEXT);
    // The zero comes first here: cut at it, the text would be empty, and together with the empty
    // target the call would look like a removal.
    EXPECT_EQ(b.set_hyperlink(0, 0, 0, "", std::string("\0y", 2)).error(), NUL_TEXT);
    EXPECT_FALSE(b.set_hyperlink(3, 0, 0, "https://example.org", "").error().empty());
    EXPECT_FALSE(b.hyperlink(3, 0, 0));
}

// Builds a rule over ten rows and the columns A to C: the range is stored as first row, first
// column, last row, last column, so row 20 gives 20, 0, 29, 2.
TavrinelCondRule value_rule(std::uint32_t row, std::uint32_t op, const char* formula, std::uint32_t fill) {
    // The braces set every field to zero. The first column relies on it, and so do the unused
    // ranges, which same_rule compares as well.
    TavrinelCondRule r{};
    r.kind = 0;
    r.param = op;
    r.range_count = 1;
    r.ranges[0][0] = row;
    r.ranges[0][2] = row + 9;
    r.ranges[0][3] = 2;
    r.flags = 1u << 6;
    r.fill_color = fill;
    // Copies at most one byte less than the array holds. The last byte keeps its zero from the
    // initialisation, so the text is terminated even if a long formula is cut.
    std::strncpy(r.text1, formula, sizeof r.text1 - 1);
    return r;
}

// Compares just the fields that value_rule fills in, so a new field set there has to be added here
// too. The whole array of ranges is compared, used or not, while text1 is compared only up to its
// closing zero.
bool same_rule(const TavrinelCondRule& a, const TavrinelCondRule& b) {
    return a.kind == b.kind && a.param == b.param && a.range_count == b.range_count &&
           std::memcmp(a.ranges, b.ranges, sizeof a.ranges) == 0 && a.flags == b.flags &&
           a.fill_color == b.fill_color && std::string(a.text1) == b.text1;
}

TEST(BookCondRules, ReplacedInOrderAndClearedByAnEmptyList) {
    Book b = fresh();
    // The two rules differ in rows, operator, formula and colour, so a swapped order would fail
    // the comparisons.
    const std::vector<TavrinelCondRule> rules{value_rule(0, 4, "10", 0xFF0000), value_rule(20, 2, "1", 0x00FF00)};
    const auto set = b.set_cond_rules(0, rules);
    ASSERT_TRUE(set) << set.error();
    auto back = b.cond_rules(0);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(same_rule(back[0], rules[0]));
    EXPECT_TRUE(same_rule(back[1], rules[1]));

    // A second set replaces, it does not add.
    ASSERT_TRUE(b.set_cond_rules(0, std::span(rules).first(1)));
    EXPECT_EQ(b.cond_rules(0).size(), 1u);

    ASSERT_TRUE(b.set_cond_rules(0, {}));
    EXPECT_TRUE(b.cond_rules(0).empty());
}

// The rules are replaced in one step: a refused record leaves the sheet's
// rules as they were, none of the records before it added.
TEST(BookCondRules, AFailureLeavesTheRulesAsTheyWere) {
    Book b = fresh();
    const std::vector<TavrinelCondRule> before{value_rule(2, 4, "7", 0x00FF00)};
    ASSERT_TRUE(b.set_cond_rules(0, before));
    TavrinelCondRule bad = value_rule(0, 4, "10", 0);
    // An unknown kind makes this record the refused one. It stands between two valid records, so a
    // partial update would show up as an extra or replaced rule.
    bad.kind = 99;
    const std::vector<TavrinelCondRule> rules{value_rule(0, 4, "10", 0xFF0000), bad, value_rule(5, 4, "3", 0)};
    const auto r = b.set_cond_rules(0, rules);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    const auto kept = b.cond_rules(0);
    ASSERT_EQ(kept.size(), 1u);
    // The old rule differs from the new ones in row and formula, so a match proves that it
    // survived and wasn't replaced by one of them.
    EXPECT_TRUE(same_rule(kept[0], before[0]));
    EXPECT_FALSE(b.set_cond_rules(5, rules).error().empty()) << "no such sheet";
    EXPECT_TRUE(b.cond_rules(5).empty());
}

int outline_calls = 0;
// Counts the calls and passes them on. Level and collapsed flag come from the same call, so one
// call per line is enough.
uint8_t counting_outline_level(const TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t index,
                               uint8_t* collapsed) noexcept {
    ++outline_calls;
    return tavrinel_book_outline_level(book, sheet, is_row, index, collapsed);
}

// Levels are nested through the C functions first and then read for rows and columns separately.
// The counter pins the cost at one kernel call per requested line, and at none when zero lines are
// asked for.
TEST(BookOutline, LevelsAndCollapsedFlagsPerLine) {
    KernelGuard guard;
    kernel().outline_level = &counting_outline_level;
    Book b = fresh();
    // Levels add up: rows 1 to 4 are raised by one and then rows 2 to 3 once more, which gives 0,
    // 1, 2, 2, 1, 0 for the first six rows. Columns 0 and 1 are raised once.
    ASSERT_EQ(tavrinel_book_set_outline_level(b.handle(), 0, 1, 1, 4, 1), 0) << last_error();
    ASSERT_EQ(tavrinel_book_set_outline_level(b.handle(), 0, 1, 2, 3, 1), 0) << last_error();
    ASSERT_EQ(tavrinel_book_set_outline_level(b.handle(), 0, 0, 0, 1, 1), 0) << last_error();
    ASSERT_EQ(tavrinel_book_set_outline_collapsed(b.handle(), 0, 1, 2, 1), 0) << last_error();

    struct Case {
        bool rows;
        std::uint32_t count;
        std::vector<std::uint8_t> levels;
    };
    const Case cases[] = {
        {true, 6, {0, 1, 2, 2, 1, 0}},
        {false, 3, {1, 1, 0}},
        {true, 0, {}},
    };
    for (const auto& c : cases) {
        outline_calls = 0;
        const auto o = b.outline_levels(0, c.rows, c.count);
        EXPECT_EQ(o.levels, c.levels);
        EXPECT_EQ(o.collapsed.size(), c.count);
        EXPECT_EQ(outline_calls, static_cast<int>(c.count));
    }
    const auto rows = b.outline_levels(0, true, 6);
    // Only row 2 carries the flag, although row 3 has the same level: it belongs to a single line
    // and not to the group.
    EXPECT_EQ(rows.collapsed, (std::vector<bool>{false, false, true, false, false, false}));
    // The result keeps the requested length even for a sheet that doesn't exist, so callers can
    // index it without checking.
    const auto none = b.outline_levels(7, true, 2);
    EXPECT_EQ(none.levels, (std::vector<std::uint8_t>{0, 0})) << "a missing sheet has no levels";
}

// A header and three data rows in A1:C4.
Book with_data() {
    Book b = fresh();
    const char* rows[][3] = {{"Товар", "Цена", "Число"}, {"чай", "10", "2"}, {"кофе", "20", "1"}, {"сок", "5", "4"}};
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_TRUE(b.set_input(0, r, c, rows[r][c]));
    return b;
}

// The number returned by add_table is also the table's position in tables() and its index field.
// The test relies on this when it looks both tables up and restyles the first.
TEST(BookTables, AddedDescribedAndRestyled) {
    Book b = with_data();
    EXPECT_TRUE(b.tables().empty());
    auto first = b.add_table(0, grid::Range::make(0, 0, 3, 2), true, std::nullopt);
    ASSERT_TRUE(first) << first.error();
    // The corners are given bottom first, rows 10 to 6, and the area is clear of the data in rows
    // 0 to 3.
    auto second = b.add_table(0, grid::Range::make(10, 0, 6, 1), false, "TableStyleLight9");
    ASSERT_TRUE(second) << second.error();
    EXPECT_NE(*first, *second);
    auto tables = b.tables();
    ASSERT_EQ(tables.size(), 2u);
    const TableInfo& t = tables[*first];
    EXPECT_FALSE(t.name.empty());
    EXPECT_EQ(t.style, "TableStyleMedium2") << "no style asked: the default";
    EXPECT_EQ(t.index, *first);
    EXPECT_EQ(t.sheet, 0u);
    EXPECT_EQ(std::tuple(t.first_row, t.first_col, t.last_row, t.last_col), std::tuple(0u, 0u, 3u, 2u));
    EXPECT_TRUE(t.header_row);
    EXPECT_FALSE(t.totals_row);
    const TableInfo& u = tables[*second];
    EXPECT_EQ(u.style, "TableStyleLight9");
    EXPECT_FALSE(u.header_row);
    EXPECT_EQ(std::tuple(u.first_row, u.last_row), std::tuple(6u, 10u)) << "corners in any order";

    struct Case {
        std::optional<std::string> style;
        bool first, last, rows, cols;
        const char* expected_style;
    };
    // The cases run in order on one table. The first sets the style and the other two pass none,
    // which here keeps the current style, whereas add_table takes none as a request for the
    // default. The four flags are replaced each time.
    const Case cases[] = {
        {"TableStyleDark1", true, false, false, true, "TableStyleDark1"},
        {std::nullopt, false, true, true, false, "TableStyleDark1"},
        {std::nullopt, false, false, false, false, "TableStyleDark1"},
    };
    for (const auto& c : cases) {
        const auto set = b.set_table_style(*first, c.style, c.first, c.last, c.rows, c.cols);
        ASSERT_TRUE(set) << set.error();
        // Read anew for each case, because the earlier list was taken before the restyling.
        const TableInfo now = b.tables()[*first];
        EXPECT_EQ(now.style, c.expected_style);
        EXPECT_EQ(std::tuple(now.first_column, now.last_column, now.row_stripes, now.column_stripes),
                  std::tuple(c.first, c.last, c.rows, c.cols));
    }
}

TEST(BookTables, TotalsRowTurnsOnAndOff) {
    Book b = with_data();
    auto t = b.add_table(0, grid::Range::make(0, 0, 3, 2), true, std::nullopt);
    ASSERT_TRUE(t);
    ASSERT_TRUE(b.set_table_totals(*t, true));
    auto tables = b.tables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_TRUE(tables[0].totals_row);
    // The totals row is added below the data: the table ended at row 3 and now ends at row 4.
    EXPECT_EQ(tables[0].last_row, 4u);
    ASSERT_TRUE(b.set_table_totals(tables[0].index, false));
    EXPECT_FALSE(b.tables()[0].totals_row);
}

TEST(BookTables, RefusalsAreTheKernels) {
    struct Case {
        const char* name;
        grid::Range range;
        bool header;
        const char* text;
    };
    // The first area is a single row, all of it header. It also lies on the existing table, so its
    // message shows that the data rows are checked before the overlap. The second shares B3:C4
    // with that table, and the third contains the merged cells in rows 21 to 22.
    const Case cases[] = {
        {"header only", grid::Range::make(0, 0, 0, 2), true,
         "нужна хотя бы одна строка данных / at least one data row is needed"},
        {"overlap", grid::Range::make(2, 1, 6, 4), true, "область пересекает другую таблицу / overlaps another table"},
        {"merged", grid::Range::make(20, 0, 25, 2), true,
         "в области есть объединённые ячейки / the area has merged cells"},
    };
    for (const auto& c : cases) {
        Book b = with_data();
        ASSERT_TRUE(b.add_table(0, grid::Range::make(0, 0, 3, 2), true, std::nullopt));
        ASSERT_EQ(tavrinel_book_merge(b.handle(), 0, 21, 0, 22, 1), 0) << last_error();
        // Taken after the setup, so the step of one below belongs to the refused call alone.
        const std::uint64_t g = b.generation();
        const auto r = b.add_table(0, c.range, c.header, std::nullopt);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.text) << c.name;
        EXPECT_EQ(b.generation(), g + 1) << c.name;
        EXPECT_EQ(b.tables().size(), 1u) << c.name;
    }
    Book b = fresh();
    // The table may end on the last row of the sheet, but a totals row would then need row
    // 1048576, which doesn't exist.
    auto bottom = b.add_table(0, grid::Range::make(1048570, 0, 1048575, 1), true, std::nullopt);
    ASSERT_TRUE(bottom) << bottom.error();
    EXPECT_EQ(b.set_table_totals(*bottom, true).error(), "под таблицей нет места / no room below the table");
    EXPECT_EQ(b.add_table(0, grid::Range::make(0, 5, 3, 6), true, std::string("a\0", 2)).error(), NUL_TEXT);
    EXPECT_EQ(b.set_table_style(*bottom, std::string("\0", 1), false, false, false, false).error(), NUL_TEXT);
    EXPECT_FALSE(b.set_table_style(7, std::nullopt, false, false, false, false).error().empty());
    EXPECT_FALSE(b.set_table_totals(7, true).error().empty());
    EXPECT_FALSE(b.add_table(4, grid::Range::make(0, 0, 3, 1), true, std::nullopt).error().empty());
}

TavrinelValidation last_validation_record;
int add_validation_calls = 0;
// Keeps a copy of the numeric record and counts the call before passing everything on. The six
// texts travel as separate pointers and aren't recorded.
int recording_add_validation(TavrinelBook* book, uint32_t sheet, const TavrinelValidation* rule, const char* f1,
                             const char* f2, const char* pt, const char* p, const char* et, const char* e,
                             int32_t* index) noexcept {
    ++add_validation_calls;
    last_validation_record = *rule;
    return tavrinel_book_add_validation(book, sheet, rule, f1, f2, pt, p, et, e, index);
}

// Each rule is checked twice: as the record sent to the kernel and as the rule found again at a
// cell. Cells outside the area must find nothing.
TEST(BookValidation, RulesReadBackAtTheirCells) {
    KernelGuard guard;
    kernel().add_validation = &recording_add_validation;
    struct Case {
        const char* name;
        ValidationRule rule;
        std::uint8_t stored_style;
        const char* read1;  // bounds read back as the user sees them
        const char* read2;
    };
    // The values fill the rule in the order of two formulas, four prompt and error texts, then
    // kind, operator and style. Bounds come back with a leading "=", while the list keeps its
    // typed form. Style 9 is lowered to 2 and not refused.
    const Case cases[] = {
        {"whole between", {"1", "10", "Число", "от 1 до 10", "Ошибка", "Не то число", 1, 0, 0}, 0, "=1", "=10"},
        {"decimal greater, warning", {"2,5", "", "", "", "", "Мало", 2, 4, 1}, 1, "=2,5", ""},
        {"list, information", {"да;нет", "", "", "", "", "", 3, 0, 2}, 2, "да;нет", ""},
        {"text length, style past the end", {"5", "", "", "", "", "", 6, 7, 9}, 2, "=5", ""},
        {"no prompt texts", {"0", "", "", "", "", "", 1, 6, 0}, 0, "=0", ""},
    };
    for (const auto& c : cases) {
        Book b = fresh();
        EXPECT_FALSE(b.validation_at_cell(0, 2, 2)) << c.name << ": no rule yet";
        auto index = b.add_validation_rule(0, grid::Range::make(1, 1, 4, 3), c.rule);
        ASSERT_TRUE(index) << c.name << ": " << index.error();
        EXPECT_EQ(last_validation_record.error_style, c.stored_style) << c.name;
        EXPECT_EQ(last_validation_record.areas, 1u) << c.name;
        // The four switches are added up: with 0 or 1 in each, a sum of 4 means that all of them
        // are on, though the rule passed in doesn't mention them.
        EXPECT_EQ(last_validation_record.allow_blank + last_validation_record.in_cell_list +
                      last_validation_record.show_input + last_validation_record.show_error,
                  4)
            << c.name;
        const auto v = b.validation_at_cell(0, 2, 2);
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->formula1, c.read1) << c.name;
        EXPECT_EQ(v->formula2, c.read2) << c.name;
        EXPECT_EQ(v->prompt_title, c.rule.prompt_title) << c.name;
        EXPECT_EQ(v->prompt, c.rule.prompt) << c.name;
        EXPECT_EQ(v->error_title, c.rule.error_title) << c.name;
        EXPECT_EQ(v->error, c.rule.error) << c.name;
        EXPECT_EQ(v->index, *index) << c.name;
        EXPECT_TRUE(v->show_list) << c.name;
        EXPECT_TRUE(v->show_prompt) << c.name;
        EXPECT_EQ(std::tuple(v->kind, v->op, v->style), std::tuple(c.rule.kind, c.rule.op, c.stored_style)) << c.name;
        EXPECT_FALSE(b.validation_at_cell(0, 0, 0)) << c.name << ": outside the range";
        // The area covers rows 1 to 4, so row 5 is the first one below it.
        EXPECT_FALSE(b.validation_at_cell(0, 5, 2)) << c.name << ": outside the range";
    }
}

// Kinds and operators past 7 are refused, unlike an overlarge style, which is lowered. A broken
// formula and a sheet that doesn't exist give an error too.
TEST(BookValidation, RefusedRules) {
    KernelGuard guard;
    kernel().add_validation = &recording_add_validation;
    Book b = fresh();
    ValidationRule bad_kind{"1", "", "", "", "", "", 8, 0, 0};
    EXPECT_TRUE(
        b.add_validation_rule(0, grid::Range::make(0, 0, 1, 1), bad_kind).error().starts_with("kind 0–7, op 0–7"));
    ValidationRule bad_op{"1", "", "", "", "", "", 1, 8, 0};
    EXPECT_TRUE(
        b.add_validation_rule(0, grid::Range::make(0, 0, 1, 1), bad_op).error().starts_with("kind 0–7, op 0–7"));
    EXPECT_FALSE(b.add_validation(0, grid::Range::make(0, 0, 1, 1), 7, 0, "=СУММ(", "", "").error().empty());
    EXPECT_FALSE(b.add_validation(5, grid::Range::make(0, 0, 1, 1), 1, 0, "1", "2", "").error().empty());
    // Reset because the refusals above may have reached the kernel. From here on, only the rules
    // with a zero byte are counted.
    add_validation_calls = 0;
    for (int i = 0; i < 6; ++i) {
        ValidationRule r{"1", "2", "", "", "", "", 1, 0, 0};
        // The rule is rebuilt in each round and the pointers lead into it, so exactly one of its
        // six texts holds the zero byte at a time.
        std::string* texts[] = {&r.formula1, &r.formula2, &r.prompt_title, &r.prompt, &r.error_title, &r.error};
        *texts[i] = std::string("x\0y", 3);
        EXPECT_EQ(b.add_validation_rule(0, grid::Range::make(0, 0, 1, 1), r).error(), NUL_TEXT) << i;
    }
    EXPECT_EQ(add_validation_calls, 0);
}

// An empty result means that the input is accepted; otherwise it is the message to show. The rule
// for column 0 has its own error text and the one for column 1 has none.
TEST(BookValidation, InputsCheckedAgainstTheRule) {
    Book b = fresh();
    ASSERT_TRUE(b.add_validation(0, grid::Range::make(0, 0, 9, 0), 1, 0, "1", "10", "Введите от 1 до 10"));
    // Allows texts of up to three characters. Characters are counted, not bytes: "абв" is six
    // bytes in UTF-8 and still passes.
    ASSERT_TRUE(b.add_validation(0, grid::Range::make(0, 1, 9, 1), 6, 7, "3", "", ""));
    struct Case {
        std::uint32_t col;
        std::string text;
        std::optional<std::string> message;
    };
    // The upper bound 10 is itself allowed, and 2,5 is refused although it lies between the
    // bounds, because the rule wants whole numbers. Column 2 has no rule and takes anything. A
    // zero byte is reported as a message, not as an accepted input.
    const Case cases[] = {
        {0, "5", std::nullopt},
        {0, "10", std::nullopt},
        {0, "11", "Введите от 1 до 10"},
        {0, "2,5", "Введите от 1 до 10"},
        {0, "текст", "Введите от 1 до 10"},
        {1, "абв", std::nullopt},
        {2, "что угодно", std::nullopt},
        {0, std::string("5\0", 2), std::string(NUL_TEXT)},
    };
    for (const auto& c : cases) {
        // Taken anew for each case, since every check raises the generation, including the one
        // refused for its zero byte.
        const std::uint64_t g = b.generation();
        EXPECT_EQ(b.validate_input(0, 3, c.col, c.text), c.message) << c.text;
        EXPECT_EQ(b.generation(), g + 1) << "checking drops the caches too";
    }
    // Four letters against the limit of three, under the rule that was added with an empty error
    // text.
    const auto long_text = b.validate_input(0, 3, 1, "абвг");
    ASSERT_TRUE(long_text);
    EXPECT_FALSE(long_text->empty()) << "a rule without an error text still says why";
}

// Returns a fixed text with mixed line ends, using the same protocol as the note reader: the
// length first, then -3 if the buffer is too small.
int list_text(TavrinelBook*, uint32_t, uint32_t, uint32_t, char* dst, uint64_t capacity, uint64_t* length) noexcept {
    const std::string_view text = "a\r\n\nb";
    *length = text.size();
    if (capacity < text.size()) return -3;
    std::memcpy(dst, text.data(), text.size());
    return 0;
}

TEST(BookValidation, ListItemsSplitIntoLines) {
    KernelGuard guard;
    Book b = fresh();
    ASSERT_TRUE(b.add_validation(0, grid::Range::make(0, 0, 5, 0), 3, 0, "да;нет;может быть", "", ""));
    // The semicolons separate the items, and a space inside an item doesn't split it.
    EXPECT_EQ(b.validation_list_items(0, 2, 0), (std::vector<std::string>{"да", "нет", "может быть"}));
    EXPECT_TRUE(b.validation_list_items(0, 2, 4).empty());
    EXPECT_TRUE(b.validation_list_items(8, 2, 0).empty());
    kernel().validation_list_items = &list_text;
    // "a\r\n\nb" has a carriage return and an empty line. The split drops both, leaving "a" and
    // "b", so no item is empty or ends in "\r".
    EXPECT_EQ(b.validation_list_items(0, 2, 0), (std::vector<std::string>{"a", "b"}));
}

}  // namespace TAVRINEL_FILE_LOCAL
