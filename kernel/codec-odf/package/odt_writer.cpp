/*
 * Turns a document into the bytes of an ODF text package. `package_parts` builds the parts in
 * memory, and `zip_package` adds the manifest and packs them. Within `package_parts` the body is
 * written first, because the automatic styles, the tracked changes and "styles.xml" use what the
 * content `Writer` gathered on the way. The parts borrow the picture bytes from the document,
 * which must therefore outlive them. `write_text_package_checked` also parses the XML parts and
 * reads the finished package back before it returns it.
 */
#include "codec-odf/package/odt_writer.h"

#include <deque>
#include <set>
#include <type_traits>
#include <variant>

#include "codec-odf/package/compatibility.h"
#include "codec-odf/package/metadata.h"
#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/styles_part.h"
#include "codec-odf/write/changes.h"
#include "codec-odf/write/text.h"
#include "codec-odf/write/writer.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-text-model/properties/odf_meta_writer.h"
#include "tavrinel-unicode/utf.h"

namespace codec_odf::write {

namespace {

namespace tm = tavrinel_text_model;
using tm::Block;
using tm::Inline;

constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Compatibility items LibreOffice reads, fixed whatever the document: the
// ones it should lay text out with as Word does are on.
constexpr std::pair<std::string_view, bool> CONFIG_ITEMS[] = {
    {"TabsRelativeToIndent", false},
    {"TabOverMargin", true},
    {"TabOverSpacing", true},
    {"TabOverflow", true},
    {"TabAtLeftIndentForParagraphsInList", true},
    {"AlignTabStopPosition", true},
    {"IgnoreTabsAndBlanksForLineCalculation", true},
    {"MsWordCompTrailingBlanks", true},
    {"MsWordCompGridMetrics", true},
    {"MsWordCompMinLineHeightByFly", true},
    {"AddExternalLeading", true},
    {"UseFormerLineSpacing", false},
    {"PropLineSpacingShrinksFirstLine", true},
    {"AddParaSpacingToTableCells", true},
    {"AddParaLineSpacingToTableCells", true},
    {"AddParaTableSpacing", false},
    {"AddParaTableSpacingAtStart", true},
    {"CollapseEmptyCellPara", true},
    {"MinRowHeightInclBorder", true},
    {"TableRowKeep", true},
    {"HeaderSpacingBelowLastPara", true},
    {"ApplyParagraphMarkFormatToNumbering", true},
    {"ApplyParagraphMarkFormatToEmptyLineAtEndOfParagraph", true},
    {"HiddenParagraphMarkPerLineProperties", true},
    {"IgnoreHiddenCharsForLineCalculation", true},
    {"NoNumberingShowFollowBy", true},
    {"UnbreakableNumberings", true},
    {"UseOldNumbering", false},
    {"OutlineLevelYieldsNumbering", false},
    {"IgnoreFirstLineIndentInNumbering", false},
    {"NoGapAfterNoteNumber", true},
    {"ContinuousEndnotes", true},
    {"FootnoteInColumnToPageEnd", true},
    {"TreatSingleColumnBreakAsPageBreak", true},
    {"DoNotJustifyLinesWithManualBreak", false},
    {"AutoFirstLineIndentDisregardLineSpace", true},
    {"InvertBorderSpacing", true},
    {"DropCapPunctuation", true},
    {"UseFormerObjectPositioning", false},
    {"UseFormerTextWrapping", false},
    {"ConsiderTextWrapOnObjPos", true},
    {"AddFrameOffsets", true},
    {"AddVerticalFrameOffsets", true},
    {"SurroundTextWrapSmall", true},
    {"ClippedPictures", true},
    {"NoClippingWithWrapPolygon", true},
    {"DisableOffPagePositioning", true},
    {"ForceTopAlignmentInCellWithFloatingAnchor", true},
    {"BackgroundParaOverDrawings", true},
    {"PaintHellOverHeaderFooter", true},
    {"MathBaselineAlignment", true},
};
// Adding or removing a row stops the build until this number is changed as well, so the list
// cannot change length unnoticed.
static_assert(std::size(CONFIG_ITEMS) == 51);

// The position of T among the alternatives of a variant.
template <class T, class... Ts>
constexpr std::size_t alternative(const std::variant<Ts...>*) {
    constexpr bool same[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
        if (same[i]) return i;
    // A type that is not among the alternatives gives their count, one past the last valid index.
    return sizeof...(Ts);
}

// Field, link, bookmark, comment and revision markers: they hold no text.
bool marker(const Inline& i) {
    // The null pointer only lets the template deduce the variant's types; it is never
    // dereferenced.
    constexpr std::size_t first = alternative<Inline::FieldStart>(static_cast<const Inline::Value*>(nullptr));
    constexpr std::size_t last = alternative<Inline::RevisionEnd>(static_cast<const Inline::Value*>(nullptr));
    static_assert(first < last);
    // A range test, so it relies on the order of alternatives in `Inline::Value`. A new
    // alternative placed between `FieldStart` and `RevisionEnd` would count as a marker and be
    // skipped when page breaks are folded.
    return i.tag() >= first && i.tag() <= last;
}

// Empty text counts as blank too, because the search finds nothing in it. A no-break space does
// not.
bool blank_text(const Inline& i) {
    const auto* t = i.as<Inline::Text>();
    return t && t->text.find_first_not_of(" \t\n\r") == std::string::npos;
}

bool page_break(const Inline& i) {
    const auto* b = i.as<Inline::Break>();
    return b && b->kind == tm::BreakType::Page;
}

// The page break that ends a section's last paragraph, past markers and
// blank runs.
bool fold_trailing_break(std::vector<Block>& blocks) {
    if (blocks.empty()) return false;
    tm::Paragraph* p = blocks.back().paragraph();
    // A last block that is not a paragraph ends the search; earlier blocks are not tried.
    if (!p) return false;
    // Walks back from the end. In [Text "a", page break, Text " ", marker] the last two are passed
    // over and the break is erased. In [page break, Text "x"] the walk stops at "x" and nothing
    // changes.
    for (auto at = p->inlines.end(); at != p->inlines.begin();) {
        --at;
        if (marker(*at) || blank_text(*at)) continue;
        if (!page_break(*at)) return false;
        // Erasing invalidates the iterator, so the walk has to end here; one call removes at most
        // one break.
        p->inlines.erase(at);
        return true;
    }
    return false;
}

enum class Leading { None, BreakBefore, BreakInline };

// Removes a page break at the start of the first paragraph, be it the paragraph property, an
// inline break or both. With both, one call clears both and reports `BreakInline`.
Leading fold_leading_break(std::vector<Block>& blocks) {
    if (blocks.empty()) return Leading::None;
    tm::Paragraph* p = blocks.front().paragraph();
    if (!p) return Leading::None;
    Leading found = Leading::None;
    // Compared with true because the property is optional: neither an unset value nor an explicit
    // false counts as a break.
    if (p->props.page_break_before == true) {
        found = Leading::BreakBefore;
        p->props.page_break_before.reset();
    }
    for (auto at = p->inlines.begin(); at != p->inlines.end(); ++at) {
        // Only markers are passed over here. Unlike in the trailing fold, blank text ends the
        // search, so [Text " ", page break] keeps its break.
        if (marker(*at)) continue;
        if (!page_break(*at)) break;
        p->inlines.erase(at);
        return Leading::BreakInline;
    }
    return found;
}

bool empty_frameless(const Block& block) {
    const tm::Paragraph* p = block.paragraph();
    return p && p->inlines.empty() && !p->props.frame;
}

std::string_view text_of(const tm::properties::Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<std::string> carrier_part(const tm::properties::DocumentProperties& properties, std::string_view meta) {
    // The code below dereferences `source` without a test, so a document with `source_format` set
    // must have `source` set as well.
    if (!properties.source_format) return std::nullopt;
    const auto& source = *properties.source;
    // An ODF source identical to the new "meta.xml" would only store the same bytes twice. One
    // that differs in any byte is still carried.
    if (*properties.source_format == tm::properties::PropertySource::Odf && text_of(source) == meta)
        return std::nullopt;
    // Our own meta.xml always reads; if it ever did not, the package goes
    // without the carrier rather than without being saved.
    auto binding = metadata::binding(meta);
    if (!binding) return std::nullopt;
    tavrinel_xml::Element root("p:property-source");
    // The reader acts on these attributes. Version "1" is written only when there is no
    // identifier. The checksum covers the raw source bytes rather than their Base64 text, as
    // `metadata::read` hashes them after decoding.
    root.attrs = {
        {"xmlns:p", std::string(metadata::NAMESPACE)},
        {"version", properties.values->identifier ? "2" : "1"},
        {"format", std::string(tm::properties::word_of(*properties.source_format))},
        {"encoding", "base64"},
        {"binding", std::move(*binding)},
        {"sha256", metadata::hash(source)},
    };
    root.children.emplace_back(tavrinel_cipher::base64::encode(source));
    return tm::properties::write_source_xml(root);
}

void file_entry(std::string& out, std::string_view path, std::string_view type) {
    out += "<manifest:file-entry manifest:full-path=\"";
    out += esc(path);
    out += "\" manifest:media-type=\"";
    out += esc(type);
    out += "\"/>";
}

// The span borrows the text, which must stay alive while the span is in use.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The pieces join into one attribute list, and each after the first begins with the space that
// separates it. The list has no closing ">", so a caller can add attributes of its own, as
// `settings_xml` does.
const std::string_view PACKAGE_NAMESPACES =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
    R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
    R"( xmlns:xlink="http://www.w3.org/1999/xlink")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
    R"( xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0")"
    R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
    R"( xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")"
    R"( xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0")"
    R"( xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0")"
    R"( office:version="1.3")";

// Moves page breaks around continuous sections into the section start, without touching the
// document. In the result `sections` points to the original wherever nothing changed and into
// `copies` elsewhere, so the document has to outlive it.
NormalisedSections normalised_sections(const tm::Document& document) {
    NormalisedSections out;
    const std::size_t n = document.sections.size();
    for (const tm::Section& s : document.sections) out.sections.push_back(&s);
    std::vector<tm::Section*> copied(n, nullptr);
    auto edit = [&](std::size_t i) -> tm::Section& {
        // A section is copied on its first edit only, and later edits add to the same copy.
        // Pointers to earlier copies are kept while `copies` grows, so it must be a container that
        // leaves its elements in place, as `std::deque` does on `emplace_back`.
        if (!copied[i]) {
            copied[i] = &out.copies.emplace_back(document.sections[i]);
            out.sections[i] = copied[i];
        }
        return *copied[i];
    };
    // Whether a fold would change a section, tried on a copy of the one block it looks at.
    auto trailing = [](const std::vector<Block>& blocks) {
        if (blocks.empty()) return false;
        // Copying one block is enough to learn whether there is a break, and it spares a copy of
        // the whole section when there is none.
        std::vector<Block> probe{blocks.back()};
        return fold_trailing_break(probe);
    };
    auto leading = [](const std::vector<Block>& blocks) {
        if (blocks.empty()) return false;
        std::vector<Block> probe{blocks.front()};
        return fold_leading_break(probe) != Leading::None;
    };
    // Sections whose last paragraph held only the break folded away.
    std::vector<bool> folded(n, false);
    // Starts at 1 because each step also looks at the section before. If section 0 ends with [Text
    // "a", page break] and section 1 is continuous, the break is erased and section 1 starts on
    // `NextPage` instead.
    for (std::size_t i = 1; i < n; ++i) {
        if (out.sections[i]->props.start != tm::SectionStart::Continuous) continue;
        // Reads through `out.sections`, not the document, so it sees earlier edits: a break
        // already taken from the start of section 1 is not found again at its end when section 2
        // is handled.
        bool found = trailing(out.sections[i - 1]->blocks) && fold_trailing_break(edit(i - 1).blocks);
        bool led = leading(out.sections[i]->blocks) && fold_leading_break(edit(i).blocks) != Leading::None;
        if (found || led) edit(i).props.start = tm::SectionStart::NextPage;
        // Set for every trailing fold; whether the paragraph is now empty is tested in the next
        // loop.
        if (found) folded[i - 1] = true;
    }
    // A paragraph left empty by the fold goes with its break; one that was
    // empty already is content and stays.
    for (std::size_t i = 1; i < n; ++i) {
        if (out.sections[i]->props.start == tm::SectionStart::Continuous || !folded[i - 1]) continue;
        const auto& before = out.sections[i - 1]->blocks;
        // Blocks [P "a", P with only a break] have become [P "a", empty P], and the empty one is
        // dropped. The size test leaves a section its last block, so a lone paragraph stays even
        // when empty. A paragraph with a frame stays too.
        if (before.size() > 1 && empty_frameless(before.back())) edit(i - 1).blocks.pop_back();
    }
    return out;
}

tm::Document normalised(const tm::Document& document) {
    NormalisedSections sections = normalised_sections(document);
    tm::Document d = document;
    for (std::size_t i = 0; i < d.sections.size(); ++i) {
        // A pointer that no longer leads into `document` marks an edited section. The comparison
        // has to use `document`, since the sections of `d` are copies at other addresses.
        if (sections.sections[i] != &document.sections[i]) d.sections[i] = *sections.sections[i];
    }
    return d;
}

// Keeps the part of the key after the last slash and turns each character outside ASCII letters,
// digits, ".", "-" and "_" into one underscore: "media/image 1.png" becomes "image_1.png".
// Different keys can give the same name, which `picture_paths` sorts out.
std::string picture_file_name(std::string_view key) {
    std::size_t slash = key.rfind('/');
    std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    std::string out;
    std::size_t pos = 0;
    while (pos < name.size()) {
        std::size_t begin = pos;
        char32_t c = tavrinel_unicode::utf::next_utf8(name, pos);
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
        if (safe) {
            // One byte is the whole character here, because the accepted ones are all ASCII.
            out += name[begin];
        } else {
            out += '_';
        }
    }
    // A key that ends in a slash leaves nothing, and "." and ".." would name directories rather
    // than a file.
    if (out.empty() || out == "." || out == "..") return "image";
    return out;
}

std::map<std::string, std::string, std::less<>> picture_paths(
    const std::map<std::string, tm::Media, std::less<>>& media) {
    std::map<std::string, std::string, std::less<>> out;
    std::set<std::string, std::less<>> taken;
    // The map is walked in key order, so the same media always get the same paths.
    for (const auto& [key, item] : media) {
        std::string name = picture_file_name(key);
        std::string path = "Pictures/" + name;
        // Keys "a/x.png", "b/x.png" and "c/x.png" give "Pictures/x.png", "Pictures/2_x.png" and
        // "Pictures/3_x.png". Each candidate is tested against all paths taken so far, so a
        // picture whose own name is "2_x.png" causes no clash.
        for (std::uint64_t n = 2; taken.contains(path); ++n) path = "Pictures/" + std::to_string(n) + "_" + name;
        taken.insert(path);
        out.emplace(key, std::move(path));
    }
    return out;
}

MetaParts meta_parts(const tm::properties::DocumentProperties& properties) {
    MetaParts out{properties.to_odf_xml(), std::nullopt};
    // The carrier is bound to the very text stored as "meta.xml", so it can only be made after
    // that text.
    out.carrier = carrier_part(properties, out.meta);
    return out;
}

std::string settings_xml(bool show_changes) {
    std::string out(DECLARATION);
    out += "<office:document-settings ";
    out += PACKAGE_NAMESPACES;
    out += R"( xmlns:ooo="http://openoffice.org/2004/office">)";
    out += R"(<office:settings><config:config-item-set config:name="ooo:configuration-settings">)";
    auto item = [&](std::string_view name, bool value) {
        out += R"(<config:config-item config:name=")";
        out += name;
        out += R"(" config:type="boolean">)";
        out += value ? "true" : "false";
        out += "</config:config-item>";
    };
    for (const auto& [name, value] : CONFIG_ITEMS) item(name, value);
    // The item is left out when there is nothing to show; it is never written as false.
    if (show_changes) item("ShowChanges", true);
    out += "</config:config-item-set></office:settings></office:document-settings>";
    return out;
}

std::string manifest_xml(std::string_view mimetype, const PackageParts& parts) {
    std::string out(DECLARATION);
    out += R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")"
           R"( manifest:version="1.3">)";
    out += R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type=")";
    out += esc(mimetype);
    out += "\"/>";
    // These four are always in the package, while the entries below follow the same conditions as
    // in `zip_package`. A part added there needs an entry here too. The "mimetype" and the
    // manifest itself are not listed.
    for (std::string_view part : {"content.xml", "styles.xml", "meta.xml", "settings.xml"})
        file_entry(out, part, "text/xml");
    if (parts.meta.carrier) file_entry(out, metadata::PART_NAME, "text/xml");
    if (parts.compatibility) file_entry(out, compatibility::PART_NAME, "text/xml");
    for (const PackagePicture& p : parts.pictures) file_entry(out, p.path, p.content_type);
    out += "</manifest:manifest>";
    return out;
}

// The order of entries matters: ODF wants "mimetype" first and uncompressed, so that a program can
// recognise the file from its leading bytes. It and the pictures are therefore added with the flag
// off that the XML parts have on.
std::vector<std::uint8_t> zip_package(std::string_view mimetype, const PackageParts& parts) {
    tavrinel_archive::zip::ZipWriter zip;
    // Room for every entry unpacked: the archive is copied into once, and
    // what deflating saves is never touched.
    std::size_t room = parts.content.size() + parts.styles.size() + parts.meta.meta.size() + parts.settings.size() +
                       parts.meta.carrier.value_or("").size() + parts.compatibility.value_or("").size() + 4096;
    // The path counts twice because a ZIP file holds each name in the local header and again in
    // the central directory.
    for (const PackagePicture& p : parts.pictures) room += p.bytes->size() + 2 * p.path.size() + 256;
    zip.reserve(room);
    // Names are distinct and short by construction: add cannot refuse them.
    auto xml = [&](std::string_view name, std::string_view text) { (void)zip.add(name, bytes_of(text), true); };
    (void)zip.add("mimetype", bytes_of(mimetype), false);
    xml("content.xml", parts.content);
    xml("styles.xml", parts.styles);
    xml("meta.xml", parts.meta.meta);
    if (parts.meta.carrier) xml(metadata::PART_NAME, *parts.meta.carrier);
    xml("settings.xml", parts.settings);
    if (parts.compatibility) xml(compatibility::PART_NAME, *parts.compatibility);
    for (const PackagePicture& p : parts.pictures) (void)zip.add(p.path, *p.bytes, false);
    // The manifest text is a temporary that lives until `add` returns.
    xml("META-INF/manifest.xml", manifest_xml(mimetype, parts));
    return std::move(zip).finish();
}

namespace {

// `page_sections` holds the indices of the sections that begin a page. Starts of new page,
// continuous and new page give {0, 2}, with the master pages "M0" and "M2"; the numbers follow the
// section index and may have gaps.
struct Body {
    std::string text;
    std::vector<std::size_t> page_sections;
};

// Sections that begin a page start with their master page; a continuous
// one after the first is a text section inside the running page.
Body body(std::span<const tm::Section* const> sections, Writer& content) {
    Body out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const tm::Section& section = *sections[i];
        // The first section begins a page whatever its start says, as there is no running page to
        // join.
        if (i == 0 || section.props.start != tm::SectionStart::Continuous) {
            out.page_sections.push_back(i);
            content.blocks(out.text, section.blocks, "M" + std::to_string(i), section.props.page_number_start);
            continue;
        }
        std::string columns;
        // Fewer than two columns need no column element, and the section then gets empty
        // properties.
        if (section.props.columns >= 2) {
            columns = "<style:columns fo:column-count=\"" + std::to_string(section.props.columns) +
                      "\" fo:column-gap=\"" + pt(section.props.column_spacing) + "\"/>";
        }
        std::string style = content.autos.get("section", "Sect", "",
                                              "<style:section-properties>" + columns + "</style:section-properties>");
        // The number in the name is the position counted from 1, so no two sections share a name.
        out.text +=
            "<text:section text:style-name=\"" + style + "\" text:name=\"Раздел" + std::to_string(i + 1) + "\">";
        // A section inside the running page has no master page and cannot restart the page number,
        // hence the two empty arguments.
        content.blocks(out.text, section.blocks, std::nullopt, std::nullopt);
        out.text += "</text:section>";
    }
    // Without sections nothing has been written, so one empty paragraph fills the body.
    if (sections.empty()) out.text = "<text:p/>";
    return out;
}

}  // namespace

PackageParts package_parts(const tm::Document& document) {
    // The normalisation changes sections only; the writers read the rest,
    // media included, from the document itself.
    const tm::Document& doc = document;
    const NormalisedSections sections = normalised_sections(doc);
    const MediaPaths paths = picture_paths(doc.media);
    const Names names(doc);
    // Both writers take the same paths and names, so a picture is referred to by one path in both
    // parts.
    Writer content(doc, "", paths, names);
    Body text = body(sections.sections, content);
    Writer styles(doc, "M", paths, names);

    PackageParts parts;
    // Has to follow `body`, whose page sections it takes, and come before the test of
    // `styles.revisions` further down.
    parts.styles = styles_xml(doc, sections.sections, text.page_sections, content, styles);
    // One buffer of the whole part's size: the body is most of it.
    const std::string changes = tracked_changes(content.revisions, doc.settings.track_changes);
    // The pieces are views of local strings, which must not change until they are joined. The
    // tracked changes stand before the body text because ODF places them at the start of
    // `office:text`.
    const std::string_view pieces[] = {DECLARATION,
                                       "<office:document-content ",
                                       PACKAGE_NAMESPACES,
                                       "><office:automatic-styles>",
                                       content.autos.xml,
                                       "</office:automatic-styles><office:body><office:text>",
                                       changes,
                                       text.text,
                                       "</office:text></office:body></office:document-content>"};
    std::size_t size = 0;
    for (std::string_view piece : pieces) size += piece.size();
    parts.content.reserve(size);
    for (std::string_view piece : pieces) parts.content += piece;
    parts.meta = meta_parts(doc.properties);
    // Revisions in either part are enough to switch on the display of changes.
    parts.settings = settings_xml(!content.revisions.empty() || !styles.revisions.empty());
    parts.compatibility = compatibility::write(
        {doc.settings.suppress_spacing_before_after_page_break, doc.settings.split_page_break_and_paragraph_mark});
    for (const auto& [key, path] : paths) {
        // The find cannot miss, because `paths` was built from the keys of the same map.
        const tm::Media& media = doc.media.find(key)->second;
        // Only the address of the picture bytes is stored, which avoids a copy but ties the parts
        // to the document's lifetime.
        parts.pictures.push_back({path, media.content_type, &media.data});
    }
    return parts;
}

// Packs without reading anything back, and so do `write_odt` and `write_ott`, which go through
// here. A caller that needs the check uses `write_text_package_checked`.
std::vector<std::uint8_t> write_text_package(const tm::Document& document, std::string_view mimetype) {
    return zip_package(mimetype, package_parts(document));
}

// Tests only that each XML part parses, not that it has the right root or content, and stops at
// the first that does not. The manifest is built anew from the same arguments that `zip_package`
// uses, so the text is the same.
std::expected<void, OdtError> parts_read_back(std::string_view mimetype, const PackageParts& parts) {
    const std::string manifest = manifest_xml(mimetype, parts);
    std::vector<std::pair<std::string_view, std::string_view>> xml_parts = {{"content.xml", parts.content},
                                                                            {"styles.xml", parts.styles},
                                                                            {"meta.xml", parts.meta.meta},
                                                                            {"settings.xml", parts.settings},
                                                                            {"META-INF/manifest.xml", manifest}};
    if (parts.meta.carrier) xml_parts.emplace_back(metadata::PART_NAME, *parts.meta.carrier);
    if (parts.compatibility) xml_parts.emplace_back(compatibility::PART_NAME, *parts.compatibility);
    for (const auto& [name, text] : xml_parts) {
        auto parsed = read::xml(text, name);
        if (parsed) continue;
        const std::string part(name);
        // The cause is preferred because `xml` has already put the part name in front of the
        // message, and the new text names the part itself.
        const std::string why = parsed.error().xml_cause ? parsed.error().xml_cause->display() : parsed.error().message;
        OdtError e = parsed.error();
        e.message =
            "часть " + part + " записана с ошибкой: " + why + " / part " + part + " was written malformed: " + why;
        return std::unexpected(std::move(e));
    }
    return {};
}

std::expected<std::vector<std::uint8_t>, OdtError> write_text_package_checked(const tm::Document& document,
                                                                              std::string_view mimetype) {
    PackageParts parts = package_parts(document);
    // Runs before packing, so a malformed part is reported by name and no archive is built for it.
    if (auto checked = parts_read_back(mimetype, parts); !checked) return std::unexpected(std::move(checked).error());
    std::vector<std::uint8_t> package = zip_package(mimetype, parts);
    // Well-formed parts are not yet a file that opens: the whole package goes
    // through the reader, so an export never reports success for a file it
    // would refuse.
    if (auto back = read::read_odt(package); !back) {
        OdtError e = std::move(back).error();
        // The reader's text, where it has both halves, goes into each.
        const std::size_t slash = e.message.find(" / ");
        // Cut at the first " / ", with 3 characters skipped for the second half. A message without
        // that separator, such as the one for a wrong "content.xml" root, goes whole into both
        // halves.
        const std::string russian = e.message.substr(0, slash);
        const std::string english = slash == std::string::npos ? e.message : e.message.substr(slash + 3);
        e.message = "записанный файл не открывается: " + russian + " / the written file does not open: " + english;
        return std::unexpected(std::move(e));
    }
    return package;
}

std::vector<std::uint8_t> write_odt(const tm::Document& document) {
    return write_text_package(document, read::TEXT_MIMETYPE);
}

std::vector<std::uint8_t> write_ott(const tm::Document& document) {
    return write_text_package(document, read::TEMPLATE_MIMETYPE);
}

}  // namespace codec_odf::write
