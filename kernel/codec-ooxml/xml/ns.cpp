/*
 * Translates between namespace URIs and the fixed prefixes used in element and attribute names, in
 * both directions, from one constant table. Both lookups scan that table from the top and stop at
 * the first match, so row order is part of the behaviour. Going from URI to prefix and back turns
 * a Strict URI into its Transitional one, since the two share a prefix and the Transitional row
 * stands first. Nothing is allocated or changed at run time, and an unknown key gives nullopt.
 */
#include "codec-ooxml/xml/ns.h"

#include <array>

namespace codec_ooxml::ns {
namespace {

// Order and uniqueness matter here. A URI may appear once, as a second row for it would never be
// found by URI. A prefix may repeat just for a Strict counterpart, placed below its Transitional
// row; moved above it, uri_of would start returning the Strict URI. Giving one prefix to two
// unrelated namespaces would make their names indistinguishable in a tree, which is why the two
// relationships namespaces are kept apart as "r" and "rel". The array size is deduced, so a new
// row needs no count updated. The views point at string literals, which live as long as the
// program.
constexpr std::array ROWS = {
    Binding{"urn:tavrineloffice:word:alignment:v1", "zq"},
    Binding{"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
    Binding{"http://schemas.openxmlformats.org/spreadsheetml/2006/main", "x"},
    Binding{"http://schemas.openxmlformats.org/presentationml/2006/main", "p"},
    Binding{"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    Binding{"http://schemas.openxmlformats.org/officeDocument/2006/math", "m"},
    Binding{"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", "ep"},
    Binding{"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties", "op"},
    Binding{"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", "vt"},
    Binding{"http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes", "s"},
    Binding{"http://schemas.openxmlformats.org/officeDocument/2006/bibliography", "b"},
    Binding{"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    Binding{"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    Binding{"http://schemas.openxmlformats.org/drawingml/2006/chart", "c"},
    Binding{"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", "cdr"},
    Binding{"http://schemas.openxmlformats.org/drawingml/2006/diagram", "dgm"},
    Binding{"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp"},
    Binding{"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", "xdr"},
    Binding{"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas", "lc"},
    Binding{"http://schemas.openxmlformats.org/package/2006/content-types", "ct"},
    Binding{"http://schemas.openxmlformats.org/package/2006/relationships", "rel"},
    Binding{"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", "cp"},
    Binding{"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"},
    Binding{"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
    Binding{"http://purl.oclc.org/ooxml/spreadsheetml/main", "x"},
    Binding{"http://purl.oclc.org/ooxml/presentationml/main", "p"},
    Binding{"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    Binding{"http://purl.oclc.org/ooxml/officeDocument/math", "m"},
    Binding{"http://purl.oclc.org/ooxml/officeDocument/extendedProperties", "ep"},
    Binding{"http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes", "vt"},
    Binding{"http://purl.oclc.org/ooxml/drawingml/main", "a"},
    Binding{"http://purl.oclc.org/ooxml/drawingml/picture", "pic"},
    Binding{"http://purl.oclc.org/ooxml/drawingml/chart", "c"},
    Binding{"http://purl.oclc.org/ooxml/drawingml/diagram", "dgm"},
    Binding{"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", "wp"},
    Binding{"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing", "xdr"},
    Binding{"http://purl.org/dc/elements/1.1/", "dc"},
    Binding{"http://purl.org/dc/terms/", "dcterms"},
    Binding{"http://purl.org/dc/dcmitype/", "dcmitype"},
    Binding{"http://www.w3.org/2001/XMLSchema-instance", "xsi"},
    Binding{"http://www.w3.org/XML/1998/namespace", "xml"},
    Binding{"urn:schemas-microsoft-com:vml", "v"},
    Binding{"urn:schemas-microsoft-com:office:office", "o"},
    Binding{"urn:schemas-microsoft-com:office:word", "w10"},
    Binding{"urn:schemas-microsoft-com:office:excel", "xvml"},
    Binding{"urn:schemas-microsoft-com:office:powerpoint", "pvml"},
    Binding{"http://schemas.microsoft.com/office/word/2010/wordml", "w14"},
    Binding{"http://schemas.microsoft.com/office/word/2012/wordml", "w15"},
    Binding{"http://schemas.microsoft.com/office/word/2015/wordml/symex", "w16se"},
    Binding{"http://schemas.microsoft.com/office/word/2016/wordml/cid", "w16cid"},
    Binding{"http://schemas.microsoft.com/office/word/2018/wordml", "w16"},
    Binding{"http://schemas.microsoft.com/office/word/2018/wordml/cex", "w16cex"},
    Binding{"http://schemas.microsoft.com/office/word/2023/wordml/word16du", "w16du"},
    Binding{"http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash", "w16sdtdh"},
    Binding{"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", "wps"},
    Binding{"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup", "wpg"},
    Binding{"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas", "wpc"},
    Binding{"http://schemas.microsoft.com/office/word/2010/wordprocessingInk", "wpi"},
    Binding{"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing", "wp14"},
    Binding{"http://schemas.microsoft.com/office/word/2006/wordml", "wne"},
    Binding{"http://schemas.microsoft.com/office/drawing/2010/main", "a14"},
    Binding{"http://schemas.microsoft.com/office/drawing/2014/main", "a16"},
    Binding{"http://schemas.microsoft.com/office/drawing/2014/chart", "c16"},
    Binding{"http://schemas.microsoft.com/office/drawing/2012/chart", "c15"},
    Binding{"http://schemas.microsoft.com/office/drawing/2007/8/2/chart", "c14"},
    Binding{"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main", "x14"},
    Binding{"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac", "x14ac"},
    Binding{"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main", "x15"},
    Binding{"http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac", "x15ac"},
    Binding{"http://schemas.microsoft.com/office/spreadsheetml/2014/revision", "xr"},
    Binding{"http://schemas.microsoft.com/office/spreadsheetml/2015/revision2", "xr2"},
    Binding{"http://schemas.microsoft.com/office/spreadsheetml/2016/revision3", "xr3"},
    Binding{"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata", "rd"},
    Binding{"http://schemas.microsoft.com/office/excel/2006/main", "xne"},
    Binding{"http://schemas.microsoft.com/office/powerpoint/2010/main", "p14"},
    Binding{"http://schemas.microsoft.com/office/powerpoint/2012/main", "p15"},
    Binding{"http://schemas.microsoft.com/office/thememl/2012/main", "thm15"},
    Binding{"http://schemas.microsoft.com/office/2006/metadata/properties", "mp"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "draw"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", "svg"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0", "presentation"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:chart:1.0", "chart"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", "number"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:meta:1.0", "meta"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:form:1.0", "form"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:script:1.0", "script"},
    Binding{"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0", "dr3d"},
    Binding{"http://www.w3.org/1998/Math/MathML", "math"},
    Binding{"http://www.w3.org/1999/xlink", "xlink"},
};

}  // namespace

// The span refers to the constant array itself, so it stays valid for the whole run and its rows
// cannot be modified through it. Walking it visits repeated prefixes, such as "w", once per row.
std::span<const Binding> table() {
    return ROWS;
}

std::optional<std::string_view> canonical_prefix(std::string_view uri) {
    // The Strict wordprocessingml URI passes the Transitional "w" row, which differs in its URI,
    // and matches further down, again giving "w".
    for (const Binding& row : ROWS)
        if (row.uri == uri) return row.prefix;
    // Not an error: documents may use any namespace, and the caller has to handle one without a
    // fixed prefix. An empty URI ends here too, as no row has one.
    return std::nullopt;
}

// The reverse lookup, which loses the Strict or Transitional distinction: for "w" it gives the
// 2006 URI even when the prefix came from a Strict one. For a prefix taken from table() the result
// is never empty, so such a caller can dereference it directly.
std::optional<std::string_view> uri_of(std::string_view prefix) {
    // Stopping at the first match is what selects the Transitional URI; for "w" that is the second
    // row, and the Strict row below is not reached.
    for (const Binding& row : ROWS)
        if (row.prefix == prefix) return row.uri;
    // Reached for prefixes outside the table, among them generated ones such as "ns0", whose URIs
    // are known just to the tree that uses them.
    return std::nullopt;
}

}  // namespace codec_ooxml::ns
