/*
 * Writes a complete theme part in which only the fonts come from the document; the colour and
 * format schemes are constants. theme_xml puts the three schemes in the order the schema requires:
 * colours, fonts, formats.
 */
#include "codec-ooxml/docx_write/theme.h"

#include "codec-ooxml/docx_write/xml_text.h"

#include <optional>
#include <string_view>

namespace codec_ooxml::docx_write {

namespace {

// The schema requires all twelve slots in this order. The two system colours carry lastClr as the
// value to use when the system colour can't be resolved.
constexpr std::string_view COLOURS =
    "<a:clrScheme name=\"Office\">"
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>"
    "<a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1>"
    "<a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
    "<a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3>"
    "<a:accent4><a:srgbClr val=\"FFC000\"/></a:accent4>"
    "<a:accent5><a:srgbClr val=\"5B9BD5\"/></a:accent5>"
    "<a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6>"
    "<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink>"
    "<a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink>"
    "</a:clrScheme>";

// phClr stands for the colour given by whatever refers to the style. These are macros because
// adjacent literals can then join into one constant.
#define TAVRINEL_PH_FILL "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
// The width is in EMU, passed as a literal: 6350 is half a point, 12700 one point and 19050 one
// and a half.
#define TAVRINEL_LINE(w)                                                         \
    "<a:ln w=\"" w "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">" TAVRINEL_PH_FILL \
    "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>"

// The schema asks for at least three entries in each of these lists, so even the effect styles,
// which have no effects, are listed three times.
constexpr std::string_view FORMATS =
    "<a:fmtScheme name=\"Office\">"
    "<a:fillStyleLst>" TAVRINEL_PH_FILL TAVRINEL_PH_FILL TAVRINEL_PH_FILL "</a:fillStyleLst>"
    "<a:lnStyleLst>" TAVRINEL_LINE("6350") TAVRINEL_LINE("12700") TAVRINEL_LINE("19050") "</a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst>" TAVRINEL_PH_FILL TAVRINEL_PH_FILL TAVRINEL_PH_FILL "</a:bgFillStyleLst>"
    "</a:fmtScheme>";

#undef TAVRINEL_LINE
#undef TAVRINEL_PH_FILL

// The element is written even without a typeface, because the schema requires latin, ea and cs to
// be present in each font collection.
void face(std::string& out, std::string_view element, const std::optional<std::string>& typeface) {
    out += "<a:";
    out += element;
    out += " typeface=\"";
    if (typeface) append_esc(out, *typeface);
    out += "\"/>";
}

void font(std::string& out, std::string_view element, const std::optional<std::string>& latin,
          const std::optional<std::string>& east_asia, const std::optional<std::string>& cs,
          const tavrinel_text_model::styles::ScriptFonts& scripts) {
    out += "<a:";
    out += element;
    out += '>';
    face(out, "latin", latin);
    face(out, "ea", east_asia);
    face(out, "cs", cs);
    // The per-script typefaces must follow the three fixed faces.
    for (const auto& [script, typeface] : scripts) {
        out += "<a:font script=\"";
        append_esc(out, script);
        out += "\" typeface=\"";
        append_esc(out, typeface);
        out += "\"/>";
    }
    out += "</a:";
    out += element;
    out += '>';
}

}  // namespace

std::string theme_xml(const tavrinel_text_model::styles::ThemeFonts& f) {
    std::string out(DECLARATION);
    out +=
        "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
        "<a:themeElements>";
    out += COLOURS;
    out += "<a:fontScheme name=\"Office\">";
    font(out, "majorFont", f.major_latin, f.major_east_asia, f.major_cs, f.major_scripts);
    font(out, "minorFont", f.minor_latin, f.minor_east_asia, f.minor_cs, f.minor_scripts);
    out += "</a:fontScheme>";
    out += FORMATS;
    out += "</a:themeElements></a:theme>";
    return out;
}

}  // namespace codec_ooxml::docx_write
