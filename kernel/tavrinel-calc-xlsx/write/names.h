// The namespaces, relationship types and content types of the packages the
// writer makes, as the standard spells them.
#pragma once

#include <string_view>

namespace tavrinel_calc_xlsx::write::names {

// Ends with a newline, so a root element is appended straight after it.
inline constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Namespaces are compared as exact strings by XML readers, so a changed letter or a trailing slash
// makes a different namespace.
inline constexpr std::string_view MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view TYPES_NS = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view PACKAGE_RELS_NS = "http://schemas.openxmlformats.org/package/2006/relationships";

// Relationship types of the transitional schema are this prefix and the
// type's last segment.
inline constexpr std::string_view REL_TYPE_PREFIX =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// This type and the VBA one below lie outside REL_TYPE_PREFIX, so they are spelled out whole
// instead of being built from a last segment.
inline constexpr std::string_view CORE_PROPERTIES_TYPE =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view VBA_PROJECT_TYPE =
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject";

// The package writer declares these types part by part with an Override, except those for
// relationships and VML, which it declares by file extension.
inline constexpr std::string_view SHARED_STRINGS_CONTENT =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr std::string_view STYLES_CONTENT =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
inline constexpr std::string_view WORKSHEET_CONTENT =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr std::string_view COMMENTS_CONTENT =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
// Declared once as the default for "vml" when some sheet has notes, so the note drawings need no
// Override of their own.
inline constexpr std::string_view VML_CONTENT = "application/vnd.openxmlformats-officedocument.vmlDrawing";
inline constexpr std::string_view TABLE_CONTENT =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
inline constexpr std::string_view THEME_CONTENT = "application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr std::string_view RELS_CONTENT = "application/vnd.openxmlformats-package.relationships+xml";

// By flavour number: workbook, macro-enabled workbook, template, macro-enabled template.
inline constexpr std::string_view WORKBOOK_CONTENT[] = {
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
    "application/vnd.ms-excel.template.macroEnabled.main+xml",
};

// One kind of document property part. `kind` is matched against the keys of the extras'
// properties; `path` has no leading slash, which suits a zip entry and a target in the root
// relationships, and the content types add the slash themselves.
struct DocProperty {
    std::string_view kind;
    std::string_view path;
    std::string_view content_type;
    std::string_view rel_type;
};
// The package writer keeps pointers to these entries and compares them to notice a kind given
// twice. The last two relationship types equal REL_TYPE_PREFIX plus their last segment.
inline constexpr DocProperty DOC_PROPERTIES[] = {
    {"core", "docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml", CORE_PROPERTIES_TYPE},
    {"app", "docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"},
    {"custom", "docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties"},
};

}  // namespace tavrinel_calc_xlsx::write::names
