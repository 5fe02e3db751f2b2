/*
 * Turns the comments of one sheet into two texts: the comments part, with authors and contents,
 * and the VML drawing, with a hidden note box for each comment. Both walk the same map in the same
 * order and tie an entry to its cell, one by an A1 reference and the other by row and column
 * numbers. An empty map gives the frame with no entries.
 */
#include "tavrinel-calc-xlsx/write/comments.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/write/names.h"
#include "tavrinel-calc/formula/address.h"

namespace tavrinel_calc_xlsx::comments {

std::string comments_xml(const CommentMap& comments) {
    // Views into the map's own strings, valid while the map is unchanged. Sorting and removing
    // repeats gives each author one place: authors b, a, b become the list a, b and the ids 1, 0,
    // 1.
    std::vector<std::string_view> authors;
    for (const auto& [cell, c] : comments) authors.push_back(c.author);
    std::sort(authors.begin(), authors.end());
    authors.erase(std::unique(authors.begin(), authors.end()), authors.end());
    std::string out(write::names::DECLARATION);
    out += "<comments xmlns=\"";
    out += write::names::MAIN_NS;
    out += "\"><authors>";
    for (std::string_view a : authors) {
        out += "<author>";
        cond::append_esc(out, a);
        out += "</author>";
    }
    out += "</authors><commentList>";
    for (const auto& [cell, c] : comments) {
        // The binary search relies on the sorted list and always finds its author, as every one
        // was collected above.
        auto id = std::lower_bound(authors.begin(), authors.end(), std::string_view(c.author)) - authors.begin();
        out += "<comment ref=\"";
        tavrinel_calc::ast::append_col_name(out, cell.second);
        // Widened before adding 1, so the largest 32-bit row cannot wrap to 0. The key {4, 3}
        // gives D5.
        out += std::to_string(std::uint64_t{cell.first} + 1);
        out += "\" authorId=\"" + std::to_string(id) + "\"><text><t xml:space=\"preserve\">";
        cond::append_esc(out, c.text);
        out += "</t></text></comment>";
    }
    out += "</commentList></comments>";
    return out;
}

std::string vml(const CommentMap& comments, std::uint32_t sheet) {
    std::string out =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">";
    out += "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" + std::to_string(sheet) +
           "\"/></o:shapelayout>";
    out +=
        "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
        "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    std::uint64_t k = 0;
    for (const auto& [cell, c] : comments) {
        ++k;
        std::uint64_t row = cell.first, col = cell.second;
        auto n = [](std::uint64_t v) { return std::to_string(v); };
        // Shape numbers start from 1024 times the sheet number, which keeps sheets apart: the
        // first comment of sheet 1 is 1025, the second of sheet 2 is 2050.
        out += "<v:shape id=\"_x0000_s" + n(std::uint64_t{sheet} * 1024 + k) +
               "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;"
               "height:59.25pt;z-index:" +
               n(k) + ";visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">";
        out +=
            "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
            "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\">"
            "<div style=\"text-align:left\"></div></v:textbox>";
        // The anchor lists column and offset, then row and offset, for the top left and the bottom
        // right corner. For B1 (row 0, column 1) it is 2, 15, 0, 2, 4, 15, 3, 16, so the box opens
        // to the right of its cell. Row and Column count from 0, unlike the reference in the
        // comments part.
        out += "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>" + n(col + 1) +
               ", 15, " + n(row) + ", 2, " + n(col + 3) + ", 15, " + n(row + 3) +
               ", 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + n(row) + "</x:Row><x:Column>" + n(col) +
               "</x:Column></x:ClientData></v:shape>";
    }
    out += "</xml>";
    return out;
}

}  // namespace tavrinel_calc_xlsx::comments
