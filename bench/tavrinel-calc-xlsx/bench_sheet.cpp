// The passes over the worksheet text that run on every open beside the real
// parse (the kept pieces, both kinds of page breaks and the verbatim step of
// the conditional-format reader), side by side with expat parsing the same
// text with empty handlers. The text is a generated worksheet part of about
// 50 MB with 5,000 conditional-format rules, manual breaks, a sheetView and an
// extLst. Reports the fastest and the median of the repetitions; the two take
// turns within each.
//
//   bench-calc-xlsx [repetitions]   (default 7)
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"

namespace {

namespace raw = tavrinel_calc_xlsx::raw;
namespace cond = tavrinel_calc_xlsx::cond;

// Lower bound for the text, 52,428,800 bytes. worksheet() adds whole rows until it is reached, so
// the result can pass it by less than one row.
constexpr std::size_t TARGET = 50u << 20;
// Each rule gets a conditionalFormatting block of its own. main() adds this number into the count
// it expects from ours(), so both follow a change here.
constexpr int RULES = 5000;

// Turns a zero-based column into letters. After the first step up, the digits run from 1 to 26
// with no zero, hence the c - 1 in both places: 27 becomes 28, gives B, leaves 1, gives A, and the
// name is AB.
std::string column_name(int c) {
    std::string s;
    for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

std::string worksheet() {
    // The fixed seed makes the generator yield the same sequence in every run, so times from
    // different runs refer to equal input.
    std::mt19937 rng(1);
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
        "<sheetPr codeName=\"Sheet1\"><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1:L999999\"/>"
        "<sheetViews><sheetView tabSelected=\"1\" zoomScale=\"90\" workbookViewId=\"0\"><pane ySplit=\"1\" "
        "topLeftCell=\"A2\" state=\"frozen\"/></sheetView></sheetViews><sheetData>";
    // What follows sheetData is built first, because the row loop needs its length to know when to
    // stop.
    std::string tail;
    for (int k = 0; k < RULES; ++k) {
        std::string col = column_name(k % 12);
        // Every area is 100 rows high in one column. k = 13 gives B14:B113; the next rule in that
        // column starts 12 rows lower, so areas overlap heavily.
        std::string area = col + std::to_string(k + 1) + ":" + col + std::to_string(k + 100);
        tail += "<conditionalFormatting sqref=\"" + area + "\">";
        switch (k % 4) {
            case 0:
                tail += "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"" + std::to_string(k + 1) +
                        "\" operator=\"greaterThan\"><formula>" + std::to_string(k) + "</formula></cfRule>";
                break;
            case 1:
                // These rules carry an extLst of their own, so a search by that name meets 1,250
                // nested ones before the worksheet's. Adding k to a twelve-digit number keeps the
                // last group of the id at twelve digits.
                tail += "<cfRule type=\"dataBar\" priority=\"" + std::to_string(k + 1) +
                        "\"><dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar>"
                        "<extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\"><x14:id>{00000000-0000-0000-"
                        "0000-" +
                        std::to_string(100000000000 + k) + "}</x14:id></ext></extLst></cfRule>";
                break;
            case 2:
                tail += "<cfRule type=\"containsBlanks\" dxfId=\"1\" priority=\"" + std::to_string(k + 1) +
                        "\"><formula>LEN(TRIM(" + col + std::to_string(k + 1) + "))=0</formula></cfRule>";
                break;
            default:
                // The column is fixed and the row is relative to the top of the area: k = 3 gives
                // $A4 for D4:D103. The comparison sign stands as an entity, so rule text contains
                // an escape.
                tail += "<cfRule type=\"expression\" dxfId=\"2\" priority=\"" + std::to_string(k + 1) +
                        "\"><formula>$A" + std::to_string(k + 1) + "&gt;0</formula></cfRule>";
        }
        tail += "</conditionalFormatting>";
    }
    // Three row breaks, one column break and one extLst at worksheet level. The check in main()
    // counts exactly these, so a change here needs the same change there.
    tail +=
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
        "<rowBreaks count=\"3\" manualBreakCount=\"3\"><brk id=\"100\" max=\"16383\" man=\"1\"/><brk id=\"200\" "
        "max=\"16383\" man=\"1\"/><brk id=\"300\" max=\"16383\" man=\"1\"/></rowBreaks><colBreaks count=\"1\" "
        "manualBreakCount=\"1\"><brk id=\"5\" max=\"1048575\" man=\"1\"/></colBreaks><extLst><ext "
        "uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"><x14:conditionalFormattings/></ext></extLst></worksheet>";
    // The 16 bytes leave room for the closing sheetData tag, which is added after the loop and
    // takes 12.
    for (int row = 1; s.size() + tail.size() + 16 < TARGET; ++row) {
        s += "<row r=\"" + std::to_string(row) + "\" spans=\"1:12\">";
        for (int c = 0; c < 12; ++c) {
            std::string ref = column_name(c) + std::to_string(row);
            // Four cell shapes take turns: a styled number, a shared-string index, a formula with
            // a stored value, and inline text. The inline text brings in multi-byte characters and
            // an entity.
            switch (c % 4) {
                case 0:
                    s += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(rng() % 100000) + "." +
                         std::to_string(rng() % 100) + "</v></c>";
                    break;
                case 1:
                    s += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(rng() % 5000) + "</v></c>";
                    break;
                case 2:
                    s += "<c r=\"" + ref + "\"><f>SUM(A" + std::to_string(row) + ":B" + std::to_string(row) +
                         ")</f><v>" + std::to_string(rng() % 1000) + "</v></c>";
                    break;
                default:
                    s += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Товар &amp; услуга " +
                         std::to_string(rng() % 100) + "</t></is></c>";
            }
        }
        s += "</row>";
    }
    return s + "</sheetData>" + tail;
}

// Runs the passes one after another over the same text. The sum returned lets main() check the
// result and gives the timed call a value that depends on all of them.
std::size_t ours(const std::string& text) {
    raw::RawSheet sheet = raw::read(text);
    auto rows = raw::breaks(text, "rowBreaks");
    auto cols = raw::breaks(text, "colBreaks");
    auto rules = cond::verbatim_rule_texts(text);
    return rules.size() + rows.size() + cols.size() + (sheet.ext_list ? 1 : 0);
}

// The handlers are empty but installed, so expat still has to build names and attribute lists and
// make the calls. The namespace variant also resolves prefixes, joining URI and local name with a
// space.
std::size_t expat(const std::string& text) {
    XML_Parser p = XML_ParserCreateNS(nullptr, ' ');
    XML_SetElementHandler(
        p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    // The whole text goes in as one final buffer. Its length must fit an int, which 50 MB does.
    bool ok = XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    // A refusal ends the program, so the time of a parse that broke off early never reaches the
    // table.
    if (!ok) {
        std::fprintf(stderr, "expat refused the generated text\n");
        std::exit(1);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = argc > 1 ? std::atoi(argv[1]) : 7;
    std::string text = worksheet();
    std::printf("worksheet: %.1f MB, %d conditional-format rules\n", text.size() / 1048576.0, RULES);
    // Expects 5,000 rules, 3 row breaks, 1 column break and 1 extLst, 5,005 in all. It runs before
    // any timing, so passes that miss something yield no figures.
    if (ours(text) != RULES + 3 + 1 + 1) {
        std::fprintf(stderr, "the passes did not find what the text holds\n");
        return 1;
    }
    struct Row {
        const char* name;
        std::function<std::size_t(const std::string&)> run;
        std::vector<double> ms;
    } rows[] = {{"kept pieces + breaks + verbatim rules", ours, {}}, {"expat, empty handlers", expat, {}}};
    // Alternating the two spreads a slow spell of the machine over both instead of charging it to
    // one.
    for (int r = 0; r < reps; ++r) {
        for (auto& row : rows) {
            auto t0 = std::chrono::steady_clock::now();
            // The volatile store keeps the result in use, so the call can't be dropped as having
            // no effect.
            volatile std::size_t sink = row.run(text);
            (void)sink;
            row.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    double expat_median = 0;
    for (auto& row : rows) {
        std::sort(row.ms.begin(), row.ms.end());
        // With an even number of runs this takes the upper of the two middle values: of 4 sorted
        // times, the third.
        double median = row.ms[row.ms.size() / 2];
        // Relies on expat being the second entry of rows; reordering the table would put the wrong
        // median under the ratio.
        if (&row == &rows[1]) expat_median = median;
        std::printf("%-40s fastest %8.1f ms   median %8.1f ms\n", row.name, row.ms.front(), median);
    }
    std::sort(rows[0].ms.begin(), rows[0].ms.end());
    // Below 1 the passes cost less than a bare parse: 20 ms against 100 ms prints 0.200.
    std::printf("ours / expat (medians): %.3f\n", rows[0].ms[rows[0].ms.size() / 2] / expat_median);
    return 0;
}
