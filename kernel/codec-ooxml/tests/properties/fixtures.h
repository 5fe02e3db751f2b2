/*
 * Builds DOCX-like packages in memory as lists of (part name, text) pairs, which a test then packs
 * into a ZIP. Small functions make the text of single parts, and the package builders combine
 * these. Builders that take a parts list take it by value, change it and return it, so calls can
 * be nested and no test sees another's changes. Some of them replace the package relationships as
 * a whole, so the order of nesting matters. The last part runs a Python script through the shell,
 * passing its input and output as files in the scratch folder of the process.
 */
#pragma once
// Small packages holding document-property parts, for the property import
// and export tests.

#include "codec-ooxml/properties/properties.h"
#include "references.h"
#include "tavrinel-cipher/encodings/base64.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace property_fixtures {

using Parts = std::vector<std::pair<std::string, std::string>>;
using codec_ooxml::properties::DocxPropertyPart;

// A std::string, unlike the views below, so that it can be joined to literals with +; the views
// have to be wrapped in std::string first.
inline const std::string REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view CORE_REL = tavrinel_text_model::properties::docx_parts::CORE_RELATIONSHIP;
inline constexpr std::string_view APP_REL = tavrinel_text_model::properties::docx_parts::APP_RELATIONSHIP;
inline constexpr std::string_view CUSTOM_REL = tavrinel_text_model::properties::docx_parts::CUSTOM_RELATIONSHIP;
inline constexpr std::string_view OFFICE_DOCUMENT =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

// `type` is a view, so its characters must outlive the Rel; the constants above do. An empty
// `mode` leaves the TargetMode attribute out, which a package reads as internal.
struct Rel {
    std::string id;
    std::string_view type;
    std::string target;
    std::string mode{};
};

// Values go into the attributes unescaped and unchecked. Tests rely on this: an empty id is
// written as an empty Id attribute, and a target can carry a character reference for a tab, which
// a literal tab would not survive because XML turns it into a space.
inline std::string rels_xml(const std::vector<Rel>& items) {
    std::string s = "<Relationships xmlns='" + REL_NS + "'>";
    for (const auto& r : items)
        s += "<Relationship Id='" + r.id + "' Type='" + std::string(r.type) + "' Target='" + r.target + "'" +
             (r.mode.empty() ? "" : " TargetMode='" + r.mode + "'") + "/>";
    return s + "</Relationships>";
}

inline Rel core_rel() {
    return {"rCore", CORE_REL, "docProps/core.xml"};
}

// Overrides for (name, content type), then any further raw children.
inline std::string types_xml(const std::vector<std::pair<std::string, std::string_view>>& overrides,
                             const std::vector<std::string>& extra = {}) {
    std::string s = "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>";
    // Names are passed as the ZIP stores them, without a leading slash; the slash that part names
    // have in the content types is added here.
    for (const auto& [name, type] : overrides)
        s += "<Override PartName='/" + name + "' ContentType='" + std::string(type) + "'/>";
    for (const auto& e : extra) s += e;
    return s + "</Types>";
}

// Declares the app and custom parts even where the package has none. This is why with_app does not
// need to touch the content types of a standard package.
inline std::string standard_types() {
    namespace p = codec_ooxml::properties;
    return types_xml({{"docProps/core.xml", p::CORE_CONTENT_TYPE},
                      {"docProps/app.xml", p::APP_CONTENT_TYPE},
                      {"docProps/custom.xml", p::CUSTOM_CONTENT_TYPE}},
                     {"<Default Extension='xml' ContentType='application/xml'/>"});
}

inline std::string core_xml(const std::string& title) {
    return "<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
           "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>" +
           title + "</dc:title></cp:coreProperties>";
}

inline std::string app_xml() {
    return "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'>"
           "<Application>Test</Application></Properties>";
}

// Serves as the source document that a carrier holds in base64, with a title that can differ from
// the one in the core part.
inline std::string odf_meta(const std::string& title) {
    return "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
           "xmlns:dc='http://purl.org/dc/elements/1.1/' office:version='1.3'><office:meta><dc:title>" +
           title + "</dc:title></office:meta></office:document-meta>";
}

inline std::string base64(const std::string& text) {
    return tavrinel_cipher::base64::encode(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A core part only, reached from the package relationships.
inline Parts standard() {
    return {{"_rels/.rels", rels_xml({core_rel()})},
            {"[Content_Types].xml", standard_types()},
            {"docProps/core.xml", core_xml("T")}};
}

// The name is compared exactly, including case. An existing part keeps its place in the list and
// gets the new text; otherwise the part goes to the end, so no second entry of the same name
// arises here.
inline Parts with_part(const std::string& name, const std::string& text, Parts parts) {
    for (auto& [n, t] : parts)
        if (n == name) {
            t = text;
            return parts;
        }
    parts.emplace_back(name, text);
    return parts;
}

inline Parts without(const std::string& name, Parts parts) {
    std::erase_if(parts, [&](const auto& p) { return p.first == name; });
    return parts;
}

// Replaces the relationships completely: the core part stays in the package but is reached only if
// `rels` names it.
inline Parts with_rels(const std::string& rels) {
    return with_part("_rels/.rels", rels, standard());
}

// One name serves as relationship target, override and stored entry, so it has to be a plain path
// that needs no resolving.
inline Parts with_core_at(const std::string& name) {
    Parts parts = {{"_rels/.rels", rels_xml({{"a", CORE_REL, name}})},
                   {"[Content_Types].xml", types_xml({{name, codec_ooxml::properties::CORE_CONTENT_TYPE}})},
                   {name, core_xml("T")}};
    return parts;
}

// Overwrites the package relationships with the core and app ones. Anything added to them earlier
// is lost, so with_document has to be applied after this, not before.
inline Parts with_app(Parts parts) {
    parts = with_part("_rels/.rels", rels_xml({core_rel(), {"rApp", APP_REL, "docProps/app.xml"}}), std::move(parts));
    return with_part("docProps/app.xml", app_xml(), std::move(parts));
}

// Every xml part without an override gets the carrier type through the default. The core part
// therefore needs its own override, which takes precedence.
inline std::string carrier_types() {
    return types_xml({{"docProps/core.xml", codec_ooxml::properties::CORE_CONTENT_TYPE}},
                     {"<Default Extension='xml' ContentType='" +
                      std::string(codec_ooxml::properties::CARRIER_CONTENT_TYPE) + "'/>"});
}

// The core part and carriers at the given relationships (their parts a
// plain carrier-typed placeholder).
inline Parts with_carrier_rels(const std::vector<Rel>& carriers) {
    std::vector<Rel> all = {core_rel()};
    all.insert(all.end(), carriers.begin(), carriers.end());
    Parts parts = {
        {"_rels/.rels", rels_xml(all)}, {"[Content_Types].xml", carrier_types()}, {"docProps/core.xml", core_xml("T")}};
    // The target doubles as the stored name, so it must be given without a leading slash or dot
    // segments.
    for (const auto& c : carriers) parts.emplace_back(c.target, "<x/>");
    return parts;
}

// Both texts are stored as they are, so a test can pass a carrier that is malformed or does not
// fit the core part.
inline Parts with_carrier(const std::string& core, const std::string& carrier) {
    return {{"_rels/.rels",
             rels_xml({core_rel(),
                       {"q", codec_ooxml::properties::CARRIER_RELATIONSHIP, "Quobrix/document-properties.xml"}})},
            {"[Content_Types].xml", carrier_types()},
            {"docProps/core.xml", core},
            {"Quobrix/document-properties.xml", carrier}};
}

// The parts with a one-paragraph main document added.
inline Parts with_document(Parts parts) {
    std::string rels;
    for (auto& [n, t] : parts)
        if (n == "_rels/.rels") {
            // Inserts before the closing tag, so the relationships already there, broken ones
            // included, stay. The text must contain that tag: without it rfind gives npos and
            // insert throws. A package with no relationships part gets the document but nothing
            // pointing to it.
            t.insert(t.rfind("</Relationships>"), "<Relationship Id='rDoc' Type='" + std::string(OFFICE_DOCUMENT) +
                                                      "' Target='word/document.xml'/>");
        }
    parts.emplace_back("word/document.xml",
                       "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                       "<w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>");
    return parts;
}

}  // namespace property_fixtures

namespace tavrinel_testing {

// Runs a committed Python script on `input` (written to a file) and gives
// what it wrote to its output file.
inline std::optional<std::string> run_python_script(const std::string& script, const std::string& input) {
    namespace fs = std::filesystem;
    // The two names are fixed, so each call overwrites the files of the one before and calls must
    // not overlap.
    const fs::path in = offcrypto_test::scratch() / "py-in";
    const fs::path out = offcrypto_test::scratch() / "py-out";
    offcrypto_test::write_file(in, offcrypto_test::Bytes(input.begin(), input.end()));
    // Without this, a script that writes nothing would appear to have produced the output of the
    // previous call.
    fs::remove(out);
    const std::string path =
        (fs::path(TAVRINEL_SOURCE_DIR) / "kernel/codec-ooxml/tests/data/properties" / script).string();
    if (!offcrypto_test::run("/usr/bin/python3 " + offcrypto_test::quote(path) + " " +
                             offcrypto_test::quote(in.string()) + " " + offcrypto_test::quote(out.string())))
        return std::nullopt;
    // A script that exits with 0 but writes no file gives an empty string, since read_file returns
    // no bytes for a missing file; nullopt stands for a failed command.
    const auto bytes = offcrypto_test::read_file(out);
    return std::string(bytes.begin(), bytes.end());
}

// Checks that the path exists, not that the program runs.
inline bool reference_available(const std::string& program) {
    return std::filesystem::exists(program);
}

}  // namespace tavrinel_testing

inline const std::string PYTHON_DIGESTS = "digests.py";
