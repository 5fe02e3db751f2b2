// Small SpreadsheetML packages built in memory: a workbook with its
// relationships and content types, and whatever parts a test adds or drops.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-archive/zip.h"

namespace package_test {

using Bytes = std::vector<std::uint8_t>;

// Default namespace of all three part wrappers below, so unprefixed elements in the inner text a
// test passes in belong to SpreadsheetML.
inline constexpr std::string_view MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: the part wrappers bind it to the `r:` prefix, and rel() puts it, with a slash,
// before the short relationship type.
inline constexpr std::string_view REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships";

// `type` is the last segment only: "worksheet" becomes REL + "/worksheet". Nothing is escaped here
// or in the wrappers below, so an argument holding `&`, `<` or a quote must arrive already
// escaped.
inline std::string rel(std::string_view id, std::string_view type, std::string_view target, bool external = false) {
    std::string out = "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(REL) + "/" +
                      std::string(type) + "\" Target=\"" + std::string(target) + "\"";
    if (external) out += " TargetMode=\"External\"";
    return out + "/>";
}

inline std::string rels(std::string_view inner) {
    return "<?xml version=\"1.0\"?><Relationships xmlns=\"" + std::string(PKG_REL) + "\">" + std::string(inner) +
           "</Relationships>";
}

inline std::string workbook(std::string_view inner) {
    return "<?xml version=\"1.0\"?><workbook xmlns=\"" + std::string(MAIN) + "\" xmlns:r=\"" + std::string(REL) +
           "\">" + std::string(inner) + "</workbook>";
}

inline std::string sheet(std::string_view inner) {
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"" + std::string(MAIN) + "\" xmlns:r=\"" + std::string(REL) +
           "\">" + std::string(inner) + "</worksheet>";
}

// `name` is written into both the opening and the closing tag, so it has to be a bare element
// name; attributes cannot be slipped in with it.
inline std::string root_of(std::string_view name, std::string_view inner) {
    return "<?xml version=\"1.0\"?><" + std::string(name) + " xmlns=\"" + std::string(MAIN) + "\" xmlns:r=\"" +
           std::string(REL) + "\">" + std::string(inner) + "</" + std::string(name) + ">";
}

inline constexpr std::string_view SHEET_TYPE =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// A package as a map of part names to texts; `bytes` zips it.
struct Package {
    std::map<std::string, std::string> parts;

    // Overwrites a part that is already there, which is how a test replaces one of the parts made
    // by book(). The returned reference allows chaining, but on a temporary package it is valid
    // only until the end of the full expression.
    Package& set(std::string name, std::string text) {
        parts[std::move(name)] = std::move(text);
        return *this;
    }
    // Dropping a name that is not in the map does nothing.
    Package& drop(const std::string& name) {
        parts.erase(name);
        return *this;
    }
    // Parts are written in the map's byte order of names, not in the order they were set:
    // "[Content_Types].xml", then "_rels/.rels", then the "xl/" parts. A part that cannot be added
    // throws, so no test runs on a package that lacks it.
    Bytes bytes() const {
        tavrinel_archive::zip::ZipWriter w;
        for (const auto& [name, text] : parts)
            if (!w.add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, true))
                throw std::runtime_error("zip: " + name);
        return std::move(w).finish();
    }
};

// One sheet "Sheet1" at xl/worksheets/sheet1.xml holding `sheet_inner`;
// `workbook_inner` goes after the sheet list, `workbook_rels` beside the
// sheet's relationship.
inline Package book(std::string_view sheet_inner = "<sheetData/>", std::string_view workbook_inner = "",
                    std::string_view workbook_rels = "") {
    Package p;
    // Only the workbook and the first sheet get a type of their own. Another .xml part added by a
    // test falls under the plain application/xml default unless the test sets this part again.
    p.set("[Content_Types].xml",
          "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
              std::string(SHEET_TYPE) + "\"/></Types>");
    // Targets are relative to the folder of the part that owns the relationships: the package root
    // here, xl/ for the workbook below. Ids are scoped in the same way, so both can use rId1.
    p.set("_rels/.rels", rels(rel("rId1", "officeDocument", "xl/workbook.xml")));
    p.set("xl/workbook.xml", workbook("<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" +
                                      std::string(workbook_inner)));
    // The sheet list's r:id="rId1" resolves here, so entries in `workbook_rels` need other ids.
    p.set("xl/_rels/workbook.xml.rels",
          rels(rel("rId1", "worksheet", "worksheets/sheet1.xml") + std::string(workbook_rels)));
    p.set("xl/worksheets/sheet1.xml", sheet(sheet_inner));
    return p;
}

}  // namespace package_test
