// The Format Cells dialog's model: codes sorted into categories, codes built
// back from the choices, and the preview of a value under a code.
#include <gtest/gtest.h>

#include <tuple>

#include "tavrinel-vizaza/app/dialogs/format_cells.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_vizaza::app::BorderSlot;
using tavrinel_vizaza::app::CellEdges;
using tavrinel_vizaza::app::FormatCategory;
using tavrinel_vizaza::app::FormatDialog;
using tavrinel_vizaza::app::NumberClass;
namespace dialog = tavrinel_vizaza::app::dialog;
namespace book = tavrinel_vizaza::book;
using C = FormatCategory;

// The dialog keeps its category as a plain number, so the enum is cast before it is assigned or
// compared.
std::uint32_t as_u(FormatCategory c) {
    return static_cast<std::uint32_t>(c);
}

// classify must recognise a code exactly or call it custom, because the dialog opens on the class
// it returns. A near miss taken for a built-in row would show choices that don't describe the
// cell's code.
TEST(FormatClasses, SortsCodes) {
    // The fields are category, thousands, decimals and variant, and those left out are false and
    // 0. For numbers and currency the variant is the look of negatives: 0 plain, 1 red without a
    // minus, 2 red with one. Elsewhere it is the row in the list, so "d mmm" is date row 4. Both
    // sections must agree: "0.00;[Red]0.0" is custom. Letter case is ignored for General but not
    // for the dates. The backslash in "?\?/" avoids the trigraph that older C++ standards read
    // there.
    const std::pair<std::string, NumberClass> cases[] = {
        {"", {C::General}},
        {"GENERAL", {C::General}},
        {"General", {C::General}},
        {"Generals", {C::Custom}},
        {"@", {C::Text}},
        {"0", {C::Number}},
        {"0.000", {C::Number, false, 3, 0}},
        {"#,##0.00", {C::Number, true, 2, 0}},
        {"#,##0", {C::Number, true, 0, 0}},
        {"0.", {C::Number}},
        {"0.00;[Red]0.00", {C::Number, false, 2, 1}},
        {"#,##0;[Red]-#,##0", {C::Number, true, 0, 2}},
        {"0.00;[Red]0.0", {C::Custom}},
        {"0.00;[Red]--0.00", {C::Custom}},
        {"0.00;[Red]-0.00;0", {C::Custom}},
        {"@;[Red]@", {C::Custom}},
        {"#,##0.00 ₽", {C::Currency, true, 2, 0}},
        {"#,##0 ₽", {C::Currency, true, 0, 0}},
        {"#,##0.00 ₽;[Red]-#,##0.00 ₽", {C::Currency, true, 2, 2}},
        {"#,##0 ₽;[Red]#,##0 ₽", {C::Currency, true, 0, 1}},
        {"₽", {C::Currency, true, 0, 0}},
        {"_-* #,##0.00 ₽_-;-* #,##0.00 ₽_-;_-* \"-\"?? ₽_-;_-@_-", {C::Accounting, true, 2, 0}},
        {"_-* #,##0 ₽_-;-* #,##0 ₽_-;_-* \"-\" ₽_-;_-@_-", {C::Accounting, true, 0, 0}},
        {"0.00E+00", {C::Scientific, false, 2, 0}},
        {"0E+00", {C::Scientific}},
        {"#E+00", {C::Custom}},
        {"0%", {C::Percentage}},
        {"0.0%", {C::Percentage, false, 1, 0}},
        {"0 %", {C::Percentage}},
        {"# ?\?/100", {C::Fraction, false, 0, 7}},
        {"# ?/?", {C::Fraction}},
        {"+7 (###) ###-##-##", {C::Special, false, 0, 1}},
        {"000000", {C::Special}},
        {"000000000000", {C::Special, false, 0, 3}},
        {"[h]:mm:ss", {C::Time, false, 0, 3}},
        {"hh:mm", {C::Time}},
        {"d mmm", {C::Date, false, 0, 4}},
        {"dd.mm.yyyy", {C::Date}},
        {"DD.MM.YYYY", {C::Custom}},
        {"#,##", {C::Custom}},
        {"#,###", {C::Custom}},
        {"#,##,##0", {C::Custom}},
        {"#,###,##0", {C::Number, true, 0, 0}},
        {"#,##0.0#", {C::Custom}},
        {"0.0#", {C::Custom}},
        {".0", {C::Custom}},
        {"0.0.0", {C::Number, false, 1, 0}},
        {"\"₽\"0", {C::Currency, true, 0, 0}},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(dialog::classify(code), want) << code;
}

TEST(FormatClasses, LongCodesFromAFile) {
    // Two quotes and 32,765 letters make 32,767 characters.
    const std::string quoted = "\"" + std::string(32'765, 'a') + "\"";
    EXPECT_EQ(dialog::classify(quoted).category, C::Custom);
    // Digits before the point don't count as decimals, so even 65,536 of them give a plain number
    // with none.
    EXPECT_EQ(dialog::classify(std::string(65'536, '0')), (NumberClass{C::Number}));
    // The decimals are a byte: a longer run saturates instead of wrapping.
    const NumberClass many = dialog::classify("0." + std::string(65'536, '0'));
    EXPECT_EQ(many.category, C::Number);
    // 65,536 is a multiple of 256, so a count that wrapped in a byte would come out as 0 and look
    // like a code without decimals.
    EXPECT_EQ(many.decimals, 255);
    // Tens of thousands of empty sections must end as a custom code too, although the beginning
    // looks like a plain number.
    const std::string red = "0.00" + std::string(40'000, ';') + "[Red]";
    EXPECT_EQ(dialog::classify(red).category, C::Custom);
}

// Builds a code from the fields and sorts it again, 155 combinations in all; Number alone gives 3
// variants by 11 decimals by 2 groupings, or 66. If one did not come back, a cell formatted in the
// dialog would reopen on other choices than the ones made. Custom is left out, as its code is the
// field's text and not built from these fields.
TEST(FormatClasses, EveryBuiltCodeSortsBack) {
    struct Range {
        C category;
        std::uint32_t variants;
        bool decimals;
        bool thousands;
    } ranges[] = {
        {C::General, 1, false, false},   {C::Number, 3, true, true},      {C::Currency, 3, true, false},
        {C::Date, 5, false, false},      {C::Time, 4, false, false},      {C::Percentage, 1, true, false},
        {C::Text, 1, false, false},      {C::Accounting, 1, true, false}, {C::Fraction, 8, false, false},
        {C::Scientific, 1, true, false}, {C::Special, 4, false, false},
    };
    for (const Range& r : ranges) {
        for (std::uint32_t variant = 0; variant < r.variants; ++variant) {
            // Decimals run from 0 to 10, the range of the buttons. Categories without decimals go
            // round once with 0, which classify must also report.
            for (std::uint8_t decimals = 0; decimals <= (r.decimals ? 10 : 0); ++decimals) {
                for (int t = 0; t <= (r.thousands ? 1 : 0); ++t) {
                    FormatDialog d = FormatDialog::make({}, "");
                    d.category = as_u(r.category);
                    d.variant = variant;
                    d.decimals = decimals;
                    d.thousands = t == 1;
                    // The fields are assigned directly, which does not touch the code; recode() is
                    // what builds it from them.
                    d.recode();
                    const NumberClass got = dialog::classify(d.code);
                    const std::string what = d.code + " from " + std::to_string(as_u(r.category));
                    EXPECT_EQ(got.category, r.category) << what;
                    EXPECT_EQ(got.decimals, decimals) << what;
                    EXPECT_EQ(got.variant, variant) << what;
                    if (r.category == C::Number) EXPECT_EQ(got.thousands, t == 1) << what;
                    // Currency and accounting codes are grouped whatever d.thousands says. It is
                    // false here, and classify still reports true.
                    if (r.category == C::Currency || r.category == C::Accounting) EXPECT_TRUE(got.thousands) << what;
                }
            }
        }
    }
}

TEST(FormatClasses, BuildsCodes) {
    // Some rows give a variant past the end. Lists of rows stop at their last entry: date 9 gives
    // "d mmm", row 4, and fraction 8 gives row 7. Number does otherwise: variant 7 falls back to
    // the plain look. Fields that a category has no use for are ignored, such as the decimals of
    // General and Text.
    struct Case {
        C category;
        std::uint32_t variant;
        std::uint8_t decimals;
        bool thousands;
        std::string code;
    } cases[] = {
        {C::General, 0, 2, true, ""},
        {C::Number, 2, 2, true, "#,##0.00;[Red]-#,##0.00"},
        {C::Number, 1, 0, false, "0;[Red]0"},
        {C::Number, 7, 1, false, "0.0"},
        {C::Number, 0, 10, false, "0.0000000000"},
        {C::Currency, 0, 0, false, "#,##0 ₽"},
        {C::Currency, 2, 2, false, "#,##0.00 ₽;[Red]-#,##0.00 ₽"},
        {C::Accounting, 0, 2, false, "_-* #,##0.00 ₽_-;-* #,##0.00 ₽_-;_-* \"-\"?? ₽_-;_-@_-"},
        {C::Accounting, 0, 0, false, "_-* #,##0 ₽_-;-* #,##0 ₽_-;_-* \"-\" ₽_-;_-@_-"},
        {C::Date, 9, 0, false, "d mmm"},
        {C::Time, 4, 0, false, "[h]:mm:ss"},
        {C::Percentage, 0, 1, false, "0.0%"},
        {C::Text, 0, 3, false, "@"},
        {C::Fraction, 8, 0, false, "# ?\?/100"},
        {C::Scientific, 0, 2, false, "0.00E+00"},
        {C::Special, 7, 0, false, "000000000000"},
    };
    for (const Case& c : cases) {
        // Starts from "0", which none of the rows expects, so a recode() that left the code alone
        // would fail in each of them.
        FormatDialog d = FormatDialog::make({}, "0");
        d.category = as_u(c.category);
        d.variant = c.variant;
        d.decimals = c.decimals;
        d.thousands = c.thousands;
        d.recode();
        EXPECT_EQ(d.code, c.code) << as_u(c.category) << "/" << c.variant;
    }
}

TEST(FormatClasses, CustomTakesTheFieldsText) {
    FormatDialog d = FormatDialog::make({}, "0.0#");
    EXPECT_EQ(d.category, as_u(C::Custom));
    EXPECT_EQ(d.code_editor.text, "0.0#");
    EXPECT_EQ(d.code_editor.caret, d.code_editor.text.size());
    // initial_code remembers the code the dialog was opened with. Editing and recode() move code
    // but never this copy, as the last check shows.
    EXPECT_EQ(d.initial_code, "0.0#");
    // For a custom code recode() goes the other way from the built-in categories: it takes the
    // text of the field as it is.
    d.code_editor.text = "0.0#\" шт.\"";
    d.recode();
    EXPECT_EQ(d.code, "0.0#\" шт.\"");
    EXPECT_EQ(d.initial_code, "0.0#");
}

// A file's code with bytes the field cannot show stays as it came until
// the field is edited; then the field's text is the code.
TEST(FormatClasses, CustomKeepsWhatTheFieldLeavesOut) {
    // An invalid UTF-8 byte, a tab, a control character, a lead byte without its continuation, and
    // a line end.
    const std::string cases[] = {"0.0\"\xff\"", "0\t0", "\"a\x01\"0", "0.0#\"\xd0\"", "0.0#\r\n"};
    for (const std::string& code : cases) {
        FormatDialog d = FormatDialog::make({}, code);
        ASSERT_EQ(d.category, as_u(C::Custom)) << code;
        EXPECT_NE(d.code_editor.text, code) << code;
        d.recode();
        EXPECT_EQ(d.code, code) << code;
        // Leaving for another category and coming back is not an edit. The code has to return with
        // its odd bytes, though the field showed it without them.
        d.choose_category(C::Number);
        d.choose_category(C::Custom);
        EXPECT_EQ(d.code, code) << code;
        // One typed character is an edit, and from here the code is what the field shows. The
        // bytes it left out are gone from the code, but initial_code still has them.
        ASSERT_TRUE(d.type_code("0"));
        EXPECT_EQ(d.code, d.code_editor.text) << code;
        EXPECT_EQ(d.initial_code, code);
    }
}

TEST(FormatClasses, OpensWithTheCodesClass) {
    tavrinel_vizaza::book::CellStyle style;
    style.bold = true;
    FormatDialog d = FormatDialog::make(style, "#,##0.00 ₽;[Red]-#,##0.00 ₽");
    EXPECT_EQ(d.category, as_u(C::Currency));
    EXPECT_EQ(d.variant, 2u);
    EXPECT_EQ(d.decimals, 2);
    EXPECT_TRUE(d.thousands);
    EXPECT_TRUE(d.style.bold);
    // These are the starting values when nothing else is known: line style 1, locked and not
    // hidden.
    EXPECT_EQ(d.line_style, 1);
    EXPECT_EQ(d.locked, 1);
    EXPECT_EQ(d.hidden, 0);
    // Without an input there is no sample at all, which differs from a sample with empty text.
    EXPECT_FALSE(d.sample_input);
    EXPECT_FALSE(d.sample());
}

TEST(FormatPreview, ShowsTheKernelsText) {
    // Groups of digits are separated by a no-break space; an ordinary one in the expected text
    // would not match.
    const std::string nbsp = "\u00a0";
    // The input is written as a user would type it, with a decimal comma. A negative number under
    // "0.0;[Red]0.0" loses its sign, since the second section has no minus. Text ignores a number
    // code, and 45000 counts days, which makes it 15.03.2023.
    struct Case {
        std::string input, code, shown;
    } cases[] = {
        {"1234,5", "0.00", "1234,50"},
        {"1234,5", "#,##0.00", "1" + nbsp + "234,50"},
        {"-1234,5", "0.0;[Red]0.0", "1234,5"},
        {"0,5", "0%", "50%"},
        {"abc", "0.00", "abc"},
        {"45000", "dd.mm.yyyy", "15.03.2023"},
    };
    for (const Case& c : cases) {
        FormatDialog d = FormatDialog::make({}, c.code);
        d.sample_input = c.input;
        EXPECT_EQ(d.sample(), c.shown) << c.input << " / " << c.code;
    }
}

// The scratch workbook is kept between codes: each preview still equals
// a fresh workbook's.
TEST(FormatPreview, KeptWorkbookShowsWhatAFreshOneShows) {
    // "@" comes first on purpose of the check: if the kept workbook still held the input as text,
    // the date and number codes after it would show "01.02.2020" unchanged.
    const std::string codes[] = {"@", "dd.mm.yyyy", "0.00", "# ?/?", "[Red]0.0", "0%", ""};
    FormatDialog kept = FormatDialog::make({}, "");
    kept.sample_input = "01.02.2020";
    for (const std::string& code : codes) {
        FormatDialog fresh = FormatDialog::make({}, code);
        fresh.sample_input = kept.sample_input;
        kept.code = code;
        EXPECT_EQ(kept.sample(), fresh.sample()) << code;
    }
    kept.code = "0.00";
    // 01.02.2020 is day 43862, so the input was read again as a date and not left as text.
    EXPECT_EQ(kept.sample(), "43862,00");
}

TEST(FormatPreview, ACodeTheKernelRefusesShowsNothing) {
    // The length is given because a string built from the literal alone would end at the zero byte
    // and become the valid code "0".
    FormatDialog d = FormatDialog::make({}, std::string("0\0", 2));
    d.sample_input = "5";
    // The sample exists but is empty, unlike the missing sample of a dialog without input.
    EXPECT_EQ(d.sample(), "");
}

TEST(FormatPreview, CachesByCode) {
    FormatDialog d = FormatDialog::make({}, "0.0");
    d.sample_input = "2";
    EXPECT_EQ(d.sample(), "2,0");
    // The preview is remembered by code alone, so a new input under the same code still shows the
    // old text. sample_input must be set before the first sample(); here 3 appears only once the
    // code changes.
    d.sample_input = "3";
    EXPECT_EQ(d.sample(), "2,0");
    d.code = "0.00";
    EXPECT_EQ(d.sample(), "3,00");
}

// Picks the text that the preview will enter in place of the cell's own input. Empty cells and
// errors give nothing. A formula can't be entered as it stands, so its result is used: a number in
// full precision, 0,30000000000000004 and not the 0,3 on show, and text or a logical value as
// shown. A typed constant keeps its input, so "'007" holds on to the apostrophe that makes it
// text.
TEST(FormatPreview, TakesTheCellsValue) {
    struct Case {
        book::CellValue value;
        std::string input, shown;
        std::optional<std::string> want;
    } cases[] = {
        {book::EmptyValue{}, "", "", std::nullopt},  {book::ErrorValue{}, "=1/0", "#ДЕЛ/0!", std::nullopt},
        {1234.5, "=A1*2", "1234,5", "1234,5"},       {0.1 + 0.2, "=0,1+0,2", "0,3", "0,30000000000000004"},
        {-1e15, "=-10^15", "-1E+15", "-1e+15"},      {1234.5, "1 234,5", "1 234,5", "1 234,5"},
        {book::TextValue{}, "=\"a\"&1", "a1", "a1"}, {book::TextValue{}, "'007", "007", "'007"},
        {true, "=1=1", "ИСТИНА", "ИСТИНА"},          {false, "ЛОЖЬ", "ЛОЖЬ", "ЛОЖЬ"},
    };
    for (const Case& c : cases) EXPECT_EQ(dialog::sample_input(c.value, c.input, c.shown), c.want) << c.input;
}

TEST(FormatTyping, TypesIntoTheCustomCode) {
    FormatDialog d = FormatDialog::make({}, "0.0#");
    // All rows type into the same dialog, so each code builds on the one before and the order
    // matters. Control characters count as taken but add nothing. A tab alone adds nothing either,
    // while a tab before a letter becomes a space. The last row is too long and is refused whole,
    // not cut to fit.
    struct Case {
        std::string typed;
        bool taken;
        std::string code;
    } cases[] = {
        {"\"", true, "0.0#\""},
        {"", true, "0.0#\""},
        {"\x01\x7f", true, "0.0#\""},
        {"\u0085", true, "0.0#\""},
        {"\t", true, "0.0#\""},
        {"\tк", true, "0.0#\" к"},
        {std::string(4'096, '0'), false, "0.0#\" к"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.type_code(c.typed), c.taken) << c.typed.size();
        EXPECT_EQ(d.code, c.code) << c.typed.size();
    }
    // Removes a whole character: "к" takes two bytes in UTF-8, and both go.
    d.backspace_code();
    EXPECT_EQ(d.code, "0.0#\" ");
    // Six characters are left, so the last four calls meet an empty field and must do nothing.
    for (int i = 0; i < 10; ++i) d.backspace_code();
    EXPECT_EQ(d.code, "");
}

TEST(FormatTyping, ALongCodeIsRefusedWhenTypedAndKeptWhenRead) {
    const std::string long_code = "\"" + std::string(32'765, 'x') + "\"";
    FormatDialog typed = FormatDialog::make({}, "");
    // An empty code opens as General, so the category is set by hand before typing.
    typed.category = static_cast<std::uint32_t>(C::Custom);
    EXPECT_FALSE(typed.type_code(long_code));
    EXPECT_EQ(typed.code, "");
    FormatDialog read = FormatDialog::make({}, long_code);
    EXPECT_EQ(read.category, static_cast<std::uint32_t>(C::Custom));
    // The length limit applies to typing. A long code that came with the cell must survive
    // recode(), or opening the dialog would damage it.
    read.recode();
    EXPECT_EQ(read.code, long_code);
}

// restyle() starts from the cell's old style and takes over the properties marked in changed. This
// lets one dialog serve cells with different styles: what was not touched stays different.
TEST(FormatApply, CopiesOnlyTouchedProperties) {
    book::CellStyle old;
    old.font = "Arial";
    old.size = 1400;
    old.italic = true;
    old.fill = 0x00FF00;
    old.indent = 3;
    FormatDialog d = FormatDialog::make({}, "");
    d.style.bold = true;  // not marked: stays as it was
    // Size 0 and no fill are real choices here, not signs of "unchanged"; the marks alone decide,
    // so both must replace the old values.
    d.style.size = 0;
    d.style.fill.reset();
    d.style.indent = 15;
    d.changed = tavrinel_vizaza::app::format_changed::SIZE | tavrinel_vizaza::app::format_changed::FILL_COLOR |
                tavrinel_vizaza::app::format_changed::INDENT;
    const book::CellStyle got = d.restyle(old, {true, true, true, true});
    EXPECT_EQ(got.font, "Arial");
    EXPECT_FALSE(got.bold);
    EXPECT_TRUE(got.italic);
    EXPECT_EQ(got.size, 0u);
    EXPECT_FALSE(got.fill);
    EXPECT_EQ(got.indent, 15);
    // Bold and italic share one mark and are copied together. The dialog has bold on and italic
    // off, so the old italic is lost as bold arrives.
    d.changed = tavrinel_vizaza::app::format_changed::BOLD_ITALIC;
    const book::CellStyle both = d.restyle(old, {});
    EXPECT_TRUE(both.bold);
    EXPECT_FALSE(both.italic);
}

// B2:D4 as rows 0..2 and columns 0..2 of the rectangle.
TEST(FormatApply, OuterAndInnerEdgesOfABlock) {
    // The first field says that the slot was set, then come colour and line style.
    const BorderSlot line{1, 0x112233, 2};
    FormatDialog outer = FormatDialog::make({}, "");
    outer.border_left = outer.border_right = outer.border_top = outer.border_bottom = line;
    FormatDialog inner = FormatDialog::make({}, "");
    inner.border_inner_horizontal = inner.border_inner_vertical = line;
    const book::Border on{0x112233, 2}, off{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The order is top, bottom, left, right, unlike the borders array, which goes left,
            // right, top, bottom.
            const CellEdges at{r == 0, r == 2, c == 0, c == 2};
            const auto o = outer.restyle({}, at).borders;
            EXPECT_EQ(o[0], c == 0 ? on : off) << r << c;
            EXPECT_EQ(o[1], c == 2 ? on : off) << r << c;
            EXPECT_EQ(o[2], r == 0 ? on : off) << r << c;
            EXPECT_EQ(o[3], r == 2 ? on : off) << r << c;
            // Inner lines are the exact complement of the outer ones. The cell in row 0, column 1
            // gets only a top line from outer, and left, right and bottom from inner. A line
            // between two cells is written on both: as the right edge of one and the left edge of
            // its neighbour.
            const auto i = inner.restyle({}, at).borders;
            EXPECT_EQ(i[0], c != 0 ? on : off) << r << c;
            EXPECT_EQ(i[1], c != 2 ? on : off) << r << c;
            EXPECT_EQ(i[2], r != 0 ? on : off) << r << c;
            EXPECT_EQ(i[3], r != 2 ? on : off) << r << c;
        }
    }
}

TEST(FormatApply, ASetSlotOfStyleZeroRemovesTheLine) {
    book::CellStyle old;
    old.borders[2] = {0xFF0000, 3};
    old.borders[3] = {0x00FF00, 1};
    FormatDialog d = FormatDialog::make({}, "");
    // Set, but with style 0: this erases the old top line. The bottom slot was never set, so the
    // old bottom line stays.
    d.border_top = {1, 0, 0};
    const auto b = d.restyle(old, {true, true, true, true}).borders;
    EXPECT_EQ(b[2], book::Border{});
    EXPECT_EQ(b[3], (book::Border{0x00FF00, 1}));
}

TEST(FormatControls, ChoosingACategory) {
    // Decimals carry over where there are some: "0.0" becomes currency with one. Coming from
    // General, currency, accounting and scientific start with two, while Number starts with none.
    // The variant goes back to 0, so red negatives turn plain and fraction row 7 becomes the first
    // date row. Text shows no decimals, yet the field keeps its 3.
    struct Case {
        std::string from;
        C to;
        std::string code;
        std::uint8_t decimals;
    } cases[] = {
        {"", C::Currency, "#,##0.00 ₽", 2},
        {"0.0", C::Currency, "#,##0.0 ₽", 1},
        {"", C::Accounting, "_-* #,##0.00 ₽_-;-* #,##0.00 ₽_-;_-* \"-\"?? ₽_-;_-@_-", 2},
        {"", C::Scientific, "0.00E+00", 2},
        {"", C::Number, "0", 0},
        {"0.00;[Red]-0.00", C::Number, "0.00", 2},
        {"# ?\?/100", C::Date, "dd.mm.yyyy", 0},
        {"0.000", C::Text, "@", 3},
        {"0.0#", C::General, "", 0},
    };
    for (const Case& c : cases) {
        FormatDialog d = FormatDialog::make({}, c.from);
        d.choose_category(c.to);
        EXPECT_EQ(d.code, c.code) << c.from;
        EXPECT_EQ(d.decimals, c.decimals) << c.from;
        EXPECT_EQ(d.variant, 0u) << c.from;
    }
}

TEST(FormatControls, DecimalAndIndentButtonsStop) {
    // The buttons keep decimals within 0 to 10. A code with 40 of them is pulled straight to 10 by
    // one step down, not to 39.
    struct Case {
        std::string code;
        int by;
        std::uint8_t decimals;
    } cases[] = {
        {"0", -1, 0},     {"0.0000000000", 1, 10}, {"0.000000000", 1, 10}, {"0." + std::string(40, '0'), -1, 10},
        {"0.00%", -1, 1},
    };
    for (const Case& c : cases) {
        FormatDialog d = FormatDialog::make({}, c.code);
        d.step_decimals(c.by);
        EXPECT_EQ(d.decimals, c.decimals) << c.code;
        // The step has to rebuild the code as well; sorting it again shows that the field and the
        // code agree.
        EXPECT_EQ(dialog::classify(d.code).decimals, c.decimals) << d.code;
    }
    // Start, step and result. The value is a byte, so one below 0 would wrap to 255 without the
    // lower stop; 40 steps down to the upper stop, 15. The mark is set even when the indent does
    // not move.
    const std::tuple<std::uint8_t, int, std::uint8_t> indents[] = {
        {0, -1, 0}, {15, 1, 15}, {14, 1, 15}, {40, -1, 15}, {3, -1, 2}};
    for (const auto& [from, by, to] : indents) {
        book::CellStyle style;
        style.indent = from;
        FormatDialog d = FormatDialog::make(style, "");
        d.step_indent(by);
        EXPECT_EQ(d.style.indent, to) << int(from);
        EXPECT_EQ(d.changed, tavrinel_vizaza::app::format_changed::INDENT);
    }
}

TEST(FormatControls, TheDefaultFontAndSize) {
    FormatDialog d = FormatDialog::make({}, "");
    EXPECT_EQ(d.shown_font(), "Calibri");
    EXPECT_EQ(d.shown_points(), 11u);
    d.choose_font("Arial");
    EXPECT_EQ(d.style.font, "Arial");
    EXPECT_EQ(d.shown_font(), "Arial");
    // The default face is stored as an empty name, so choosing Calibri clears the name but still
    // marks the font as changed. Without the mark a cell in Arial would keep it.
    d.choose_font("Calibri");
    EXPECT_EQ(d.style.font, "");
    EXPECT_EQ(d.changed, tavrinel_vizaza::app::format_changed::FONT);
    d.style.size = 1400;
    EXPECT_EQ(d.shown_points(), 14u);
}

TEST(FormatControls, BorderButtons) {
    FormatDialog d = FormatDialog::make({}, "");
    d.line_color = 0xC00000;
    d.line_style = 6;
    // A removed slot and an untouched one both show no line but act differently: the first erases
    // what the cell has, the second leaves it.
    const BorderSlot line{1, 0xC00000, 6}, removed{1, 0, 0}, untouched{};
    d.borders_outer();
    EXPECT_EQ(d.border_left, line);
    EXPECT_EQ(d.border_bottom, line);
    EXPECT_EQ(d.border_inner_vertical, untouched);
    d.borders_inner();
    EXPECT_EQ(d.border_inner_horizontal, line);
    // Marks all six slots as set with style 0, including those that were never drawn.
    d.borders_none();
    for (const BorderSlot* s : {&d.border_left, &d.border_right, &d.border_top, &d.border_bottom,
                                &d.border_inner_horizontal, &d.border_inner_vertical})
        EXPECT_EQ(*s, removed);
    // "Сверху" twice: set, then removed by a slot of style 0.
    FormatDialog t = FormatDialog::make({}, "");
    t.toggle_edge(t.border_top);
    // A new dialog draws with colour 0 and line style 1. edge_shown() is true for such a slot and
    // false once its style is 0.
    EXPECT_EQ(t.border_top, (BorderSlot{1, 0, 1}));
    EXPECT_TRUE(FormatDialog::edge_shown(t.border_top));
    t.toggle_edge(t.border_top);
    EXPECT_EQ(t.border_top, removed);
    EXPECT_FALSE(FormatDialog::edge_shown(t.border_top));
    book::CellStyle old;
    old.borders[2] = {0, 1};
    EXPECT_EQ(t.restyle(old, {true, true, true, true}).borders[2], book::Border{});
}

// protection_state() takes the number of cells with the property and the number of all cells: 0 is
// none, 1 is all and 2 is mixed, so 1 of 6 gives 2.
TEST(FormatControls, ProtectionRows) {
    EXPECT_EQ(tavrinel_vizaza::app::protection_state(0, 6), 0);
    EXPECT_EQ(tavrinel_vizaza::app::protection_state(6, 6), 1);
    EXPECT_EQ(tavrinel_vizaza::app::protection_state(1, 6), 2);
    // A click turns a mixed box on for all cells. From there it goes between 1 and 0 and never
    // returns to mixed.
    const std::pair<std::uint8_t, std::uint8_t> clicks[] = {{1, 0}, {0, 1}, {2, 1}};
    for (const auto& [from, to] : clicks) {
        FormatDialog d = FormatDialog::make({}, "");
        d.locked = from;
        d.hidden = from;
        d.toggle_locked();
        d.toggle_hidden();
        EXPECT_EQ(d.locked, to);
        EXPECT_EQ(d.hidden, to);
        EXPECT_EQ(d.changed,
                  tavrinel_vizaza::app::format_changed::LOCKED | tavrinel_vizaza::app::format_changed::HIDDEN);
    }
    FormatDialog locked_sheet = FormatDialog::make({}, "");
    // On a protected sheet both toggles return without touching the state or the marks, so locked
    // keeps its initial 1 and hidden its 0.
    locked_sheet.sheet_protected = true;
    locked_sheet.toggle_locked();
    locked_sheet.toggle_hidden();
    EXPECT_EQ(locked_sheet.locked, 1);
    EXPECT_EQ(locked_sheet.hidden, 0);
    EXPECT_EQ(locked_sheet.changed, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
