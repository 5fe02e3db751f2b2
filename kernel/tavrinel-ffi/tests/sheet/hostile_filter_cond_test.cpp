// Workbook files whose autofilter names a column past the grid and a month
// 13, and one with 100,000 conditional-format rules: they open, and the
// filter, rule and look functions answer as they do for any sheet.
#include <gtest/gtest.h>

#include <string>

#include "book_support.h"
#include "support.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_cond.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

constexpr char MAKE[] = R"PY(
import re
import sys
import zipfile

import openpyxl

path, kind = sys.argv[1], sys.argv[2]
wb = openpyxl.Workbook()
ws = wb.active
for r in range(1, 6):
    ws.cell(r, 1, r)
    ws.cell(r, 2, "t%d" % r)
base = path + ".base.xlsx"
wb.save(base)
with zipfile.ZipFile(base) as z:
    parts = {n: z.read(n) for n in z.namelist()}
sheet = parts["xl/worksheets/sheet1.xml"].decode()
if kind == "filter":
    extra = ('<autoFilter ref="A1:C5"><filterColumn colId="20000"><filters><filter val="1"/></filters></filterColumn>'
             '<filterColumn colId="1"><filters><dateGroupItem year="2024" month="13" dateTimeGrouping="month"/>'
             '<dateGroupItem year="2024" month="3" dateTimeGrouping="month"/></filters></filterColumn></autoFilter>')
else:
    extra = "".join('<conditionalFormatting sqref="A1:B5"><cfRule type="expression" priority="%d">'
                    '<formula>$A1&gt;%d</formula></cfRule></conditionalFormatting>' % (i + 1, i % 7)
                    for i in range(100000))
sheet = sheet.replace("</sheetData>", "</sheetData>" + extra, 1)
parts["xl/worksheets/sheet1.xml"] = sheet.encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)
print("ok")
)PY";

std::string make(const ffi_test::TempDir& dir, const char* kind) {
    const std::string path = (dir / (std::string(kind) + ".xlsx")).string();
    EXPECT_EQ(ffi_test::python(MAKE, {path, kind}, dir), "ok\n");
    return path;
}

TEST(BookHostileFilterCond, AFilterPastTheGridAndMonth13Open) {
    TAVRINEL_REQUIRE_REFERENCE(ffi_test::have_python(), "python3");
    ffi_test::TempDir dir;
    const std::string path = make(dir, "filter");
    TavrinelBook* opened = nullptr;
    ASSERT_EQ(tavrinel_book_open(path.c_str(), "en", &opened), 0) << last();
    Book b(opened);
    uint8_t has = 0;
    uint32_t r1, c1, r2, c2;
    ASSERT_EQ(tavrinel_book_autofilter(b, 0, &has, &r1, &c1, &r2, &c2), 0);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(c2, 2u);
    TavrinelFilterCond cond;
    // The column past the grid is no column of the range: reading it is kind 0, setting it refused.
    EXPECT_EQ(tavrinel_book_filter_cond(b, 0, 20'000, &cond), 0);
    EXPECT_EQ(cond.kind, 0);
    EXPECT_EQ(tavrinel_book_set_filter_none_selected(b, 0, 20'000), -3);
    EXPECT_EQ(last(), "столбец вне автофильтра / column outside the autofilter");
    // The month-13 node is not a date group; March stays.
    for (uint32_t i = 0; i < tavrinel_book_filter_date_count(b, 0, 1); ++i) {
        const uint32_t packed = tavrinel_book_filter_date(b, 0, 1, i);
        EXPECT_LE(packed / 100 % 100, 12u) << packed;
    }
    for (uint32_t r = 0; r < 6; ++r) (void)tavrinel_book_filter_row_visible(b, 0, r);
    const uint32_t bad[] = {20241300};
    EXPECT_EQ(tavrinel_book_set_filter_dates(b, 0, 1, bad, 1), -3);
    EXPECT_EQ(last(), "узел даты ГГГГММДД / date node YYYYMMDD: 20241300");
    const std::string saved = (dir / "saved.xlsx").string();
    EXPECT_EQ(tavrinel_book_save_xlsx(b, saved.c_str()), 0) << last();
}

TEST(BookHostileFilterCond, OneHundredThousandRulesOpen) {
    TAVRINEL_REQUIRE_REFERENCE(ffi_test::have_python(), "python3");
    ffi_test::TempDir dir;
    const std::string path = make(dir, "rules");
    TavrinelBook* opened = nullptr;
    ASSERT_EQ(tavrinel_book_open(path.c_str(), "en", &opened), 0) << last();
    Book b(opened);
    ASSERT_EQ(tavrinel_book_cond_count(b, 0), 100'000u);
    TavrinelCondRule rule;
    ASSERT_EQ(tavrinel_book_cond_rule(b, 0, 99'999, &rule), 0) << last();
    EXPECT_EQ(rule.kind, 8u);
    EXPECT_STREQ(rule.text1, "$A1>4");  // rule i compares with i mod 7
    EXPECT_EQ(tavrinel_book_cond_rule(b, 0, 100'000, &rule), -3);
    EXPECT_EQ(last(), "нет правила 100000 / no rule 100000");
    EXPECT_EQ(tavrinel_book_cond_formula_hit(b, 0, 99'993, 4, 1), 0);  // $A5 is 5, not above 5
    EXPECT_EQ(tavrinel_book_cond_formula_hit(b, 0, 99'999, 4, 1), 1);  // above 4
    // No rule carries a style: every matched cell has an empty look.
    const auto looks = tavrinel_ffi::sheet_cond::cond_looks(*b.b, 0, {0, 0, 4, 1});
    EXPECT_EQ(looks.size(), 10u);
    ASSERT_EQ(tavrinel_book_cond_clear(b, 0), 0);
    EXPECT_EQ(tavrinel_book_cond_count(b, 0), 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
