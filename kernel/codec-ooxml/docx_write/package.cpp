/*
 * Turns a document into the bytes of a DOCX package. The headers and footers are written first,
 * then the body, notes, comments and the remaining parts, while relationships and content type
 * overrides gather in one `Package`; the content types and relationship files are made last from
 * what was gathered. A single `PackageState` goes through the writers of all the stories. The XML
 * made here is parsed again before anything is zipped, and a failure at any step ends the save
 * with a message and no bytes.
 */
#include "codec-ooxml/docx_write/package.h"

#include "codec-ooxml/docx_write/numbering.h"
#include "codec-ooxml/docx_write/part_writer.h"
#include "codec-ooxml/docx_write/parts.h"
#include "codec-ooxml/docx_write/stories.h"
#include "codec-ooxml/docx_write/theme.h"
#include "codec-ooxml/docx_write/xml_text.h"
#include "codec-ooxml/outline/outline.h"
#include "codec-ooxml/properties/export.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-base/ascii.h"

#include <map>
#include <set>

namespace codec_ooxml::docx_write {

using namespace tavrinel_text_model;

namespace {

using tavrinel_base::ascii::to_lower;

struct Part {
    std::string name;
    std::string xml;
};

// `main_rels` belongs to word/document.xml and `package_rels` to the package as a whole. The
// document is held by reference and has to outlive this.
struct Package {
    explicit Package(const Document& d) : doc(d) {}
    const Document& doc;
    Rels package_rels{"rId"};
    Rels main_rels{"rId"};
    std::vector<Part> parts;
    std::vector<std::pair<std::string, std::string>> overrides;
    // Set while the headers and footers are written and read for the settings part, which
    // therefore comes later.
    bool even_headers = false;
    // Shared by headers, footers and all sections, so no number is used twice: header1.xml may be
    // followed by footer2.xml.
    uint32_t header_footer_counter = 0;

    void add_part(std::string name, std::string xml, std::string content_type, std::string_view rel_type) {
        // `name` is copied here and read on the next line; only the last line may move it away.
        overrides.emplace_back(name, std::move(content_type));
        main_rels.add(rel_type, from_word(name));
        parts.push_back({std::move(name), std::move(xml)});
    }
};

std::string wordml(std::string_view kind) {
    return std::string(WORDML_STEM) + "." + std::string(kind) + "+xml";
}

// Every present header and footer slot of a section as a part of its own.
std::vector<HeaderFooterRef> headers_footers(Package& pkg, PackageState& state, const Section& s) {
    std::vector<HeaderFooterRef> refs;
    const std::pair<std::string_view, const HeaderFooterSet*> kinds[] = {{"header", &s.headers},
                                                                         {"footer", &s.footers}};
    for (const auto& [kind, set] : kinds) {
        const std::pair<std::string_view, const std::optional<std::vector<Block>>*> slots[] = {
            {"default", &set->default_page}, {"first", &set->first_page}, {"even", &set->even_page}};
        for (const auto& [slot, blocks] : slots) {
            // An absent slot gives no part, but a slot that is present with no blocks still does.
            if (!*blocks) continue;
            if (slot == "even") pkg.even_headers = true;
            const std::string number = std::to_string(++pkg.header_footer_counter);
            const std::string name = "word/" + std::string(kind) + number + ".xml";
            // Each part has a writer of its own, whose relationships go to the .rels file with the
            // same number, and only when there are some.
            PartWriter writer(state, "rId");
            std::string xml(DECLARATION);
            const std::string_view root = kind == "header" ? "w:hdr" : "w:ftr";
            xml += "<";
            xml += root;
            xml += NAMESPACES;
            xml += ">";
            writer.blocks(xml, **blocks);
            xml += "</";
            xml += root;
            xml += ">";
            // Comes after the content, when the root tag is followed by all its blocks. The offset
            // is that of the root's "<", right behind the declaration.
            writer.declare_kept_namespaces(xml, DECLARATION.size());
            if (!writer.rels().empty())
                pkg.parts.push_back({"word/_rels/" + std::string(kind) + number + ".xml.rels", writer.rels().xml()});
            pkg.overrides.emplace_back(name, wordml(kind));
            // The id given here is what the section's properties will name, so the refs have to
            // exist before the body is written.
            refs.push_back({std::string(kind), std::string(slot), pkg.main_rels.add(kind, from_word(name))});
            pkg.parts.push_back({name, std::move(xml)});
        }
    }
    return refs;
}

// The page colour, and a picture as the tiled fill of a VML background.
void background(std::string& xml, const DocSettings& settings, PartWriter& writer) {
    const auto& picture = settings.page_picture;
    if (!settings.page_color && !picture) return;
    xml += "<w:background";
    if (settings.page_color) xml += " w:color=\"" + rgb(*settings.page_color) + "\"";
    if (!picture) {
        xml += "/>";
        return;
    }
    xml += "><v:background xmlns:v=\"urn:schemas-microsoft-com:vml\"";
    if (settings.page_color) xml += " fillcolor=\"#" + rgb(*settings.page_color) + "\"";
    // The relationship goes to the body's writer, because the id is used inside word/document.xml.
    const std::string rid = writer.rels().add("image", writer.internal_target(picture->media));
    xml += "><v:fill r:id=\"" + rid + "\" type=\"tile\"/></v:background></w:background>";
}

std::string body(PackageState& state, const std::vector<std::vector<HeaderFooterRef>>& refs, Rels& rels_out) {
    const Document& doc = state.document;
    // These relationships end up in one file with those of `main_rels`; the different prefix keeps
    // the ids of the two sets apart.
    PartWriter writer(state, "rIdB");
    size_t guess = 0;
    // Adds up a size estimate so that the string is reserved once and does not have to grow step
    // by step.
    for (const Section& s : doc.sections) guess += xml_size_guess(s.blocks);
    std::string xml;
    xml.reserve(DECLARATION.size() + guess);
    xml += DECLARATION;
    xml += "<w:document";
    xml += NAMESPACES;
    xml += ">";
    background(xml, doc.settings, writer);
    xml += "<w:body>";
    // A document with no sections still gets one empty paragraph in its body.
    if (doc.sections.empty()) xml += "<w:p/>";
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        const Section& s = doc.sections[i];
        // `refs` runs parallel to the sections and must hold an entry for each.
        const std::string props = sect_pr(s, refs[i]);
        // WordprocessingML puts the last section's properties directly at the end of the body and
        // those of an earlier section inside its last paragraph.
        if (i + 1 == doc.sections.size()) {
            writer.blocks(xml, s.blocks);
            xml += props;
        } else if (!s.blocks.empty() && s.blocks.back().paragraph()) {
            writer.blocks(xml, std::span<const Block>(s.blocks).first(s.blocks.size() - 1));
            writer.paragraph(xml, *s.blocks.back().paragraph(), props);
        } else {
            writer.blocks(xml, s.blocks);
            // A section that is empty or ends in a table has no paragraph to carry the properties,
            // so an empty one is added.
            xml += "<w:p><w:pPr>" + props + "</w:pPr></w:p>";
        }
    }
    xml += "</w:body></w:document>";
    writer.declare_kept_namespaces(xml, DECLARATION.size());
    rels_out.append_all(writer.rels());
    return xml;
}

// These formats are compressed already, and deflating them again would gain next to nothing.
bool stored_as_is(std::string_view content_type) {
    return content_type == "image/png" || content_type == "image/jpeg" || content_type == "image/gif";
}

// A media name's extension, or nothing when no "." follows its last "/".
std::optional<std::string> extension(std::string_view name) {
    // "word/media/a.PNG" gives "png", "word/v1.2/image" gives nothing because its dot lies before
    // the last slash, and "a." gives an empty text, which the caller has to test for as well.
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    return to_lower(name.substr(dot + 1));
}

std::string content_types(const Package& pkg) {
    std::string out(DECLARATION);
    out +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // Keyed by extension, since a package may have only one Default for each.
    std::map<std::string, std::string> defaults;
    std::vector<std::pair<std::string, std::string>> media_overrides;
    for (const auto& [name, media] : pkg.doc.media) {
        const auto ext = extension(name);
        // A name without an extension cannot have a Default: its Extension
        // would hold a "/" or name no extension at all.
        if (!ext || ext->empty()) {
            media_overrides.emplace_back(name, media.content_type);
            continue;
        }
        // Both have their Default above, and a second one for the same extension would make the
        // part invalid.
        if (*ext == "xml" || *ext == "rels") continue;
        defaults.emplace(*ext, media.content_type);
    }
    for (const auto& [ext, type] : defaults)
        out += "<Default Extension=\"" + esc(ext) + "\" ContentType=\"" + esc(type) + "\"/>";
    out += "<Override PartName=\"/word/document.xml\" ContentType=\"" + wordml("document.main") + "\"/>";
    using Overrides = std::vector<std::pair<std::string, std::string>>;
    // The cast gives both pointers one type, without which the list in braces cannot be deduced.
    for (const Overrides* list : {&pkg.overrides, static_cast<const Overrides*>(&media_overrides)})
        for (const auto& [name, type] : *list)
            out += "<Override PartName=\"/" + esc(name) + "\" ContentType=\"" + esc(type) + "\"/>";
    out += "</Types>";
    return out;
}

// A view and no copy: the string has to stay alive and unchanged until the zip is written.
std::span<const uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Every part this writer makes must read back: one its own reader refuses is
// a failed save, never a written file.
std::expected<void, std::string> reads_back(std::string_view name, std::string_view xml) {
    if (auto parsed = xml::parse(xml); !parsed) {
        const std::string text = parsed.error().display();
        return std::unexpected("часть " + std::string(name) + " записана с ошибкой: " + text + " / part " +
                               std::string(name) + " was written malformed: " + text);
    }
    return {};
}

}  // namespace

// Relationship targets of the main document are relative to "word/": "word/styles.xml" becomes
// "styles.xml", and "docProps/app.xml" becomes "../docProps/app.xml".
std::string from_word(std::string_view name) {
    if (name.starts_with("word/")) return std::string(name.substr(5));
    return "../" + std::string(name);
}

std::expected<std::vector<uint8_t>, std::string> write_docx_checked(const Document& input) {
    // Heading outline numbering goes out as list definitions; every later
    // step reads this working document, never the input.
    const outline::Prepared working = outline::for_docx(input);
    // Refers into `working`, which therefore has to live to the end of the function.
    const Document& doc = working.document();
    auto property_parts = properties::export_parts(doc);
    if (!property_parts) return std::unexpected(std::move(property_parts).error());

    // The carrier's bookmark census comes from the walk that numbers changes.
    alignment_intent::Export alignment = alignment_intent::Export::prepare(doc, *property_parts, false);
    alignment_intent::BookmarkCensus census;
    // The census is asked for only when the alignment export is active; otherwise the ids and
    // names moved below are empty.
    auto changes = change_numbers(doc, alignment.active() ? &census : nullptr);
    alignment.bookmark_ids = std::move(census.ids);
    alignment.bookmark_names = std::move(census.names);
    PackageState state{doc,
                       alignment,
                       1,
                       comment_numbers(doc),
                       std::move(changes),
                       note_ids(doc.footnotes),
                       note_ids(doc.endnotes),
                       link_look_id(doc.styles),
                       false};
    Package pkg(doc);

    std::vector<std::vector<HeaderFooterRef>> refs;
    // Runs before the body, whose section properties name the relationship ids made here.
    for (const Section& s : doc.sections) refs.push_back(headers_footers(pkg, state, s));
    const std::string document_xml = body(state, refs, pkg.main_rels);

    for (const bool endnotes : {false, true}) {
        auto part = notes_part(state, endnotes);
        if (!part) continue;
        const std::string kind = endnotes ? "endnotes" : "footnotes";
        if (!part->rels.empty()) pkg.parts.push_back({"word/_rels/" + kind + ".xml.rels", std::move(part->rels)});
        pkg.add_part("word/" + kind + ".xml", std::move(part->xml), wordml(kind), kind);
    }
    if (auto parts = comment_parts(state)) {
        if (!parts->comments.rels.empty())
            pkg.parts.push_back({"word/_rels/comments.xml.rels", std::move(parts->comments.rels)});
        pkg.add_part("word/comments.xml", std::move(parts->comments.xml), wordml("comments"), "comments");
        pkg.add_part("word/commentsExtended.xml", std::move(parts->extended), wordml("commentsExtended"),
                     "http://schemas.microsoft.com/office/2011/relationships/commentsExtended");
    }

    // Written after all the stories, because `link_look_used` is read here and the story writers
    // share the state that holds it.
    pkg.add_part("word/styles.xml", styles_xml(doc, state.link_look_used ? state.link_look : std::string_view{}),
                 wordml("styles"), "styles");
    pkg.add_part("word/settings.xml", settings_xml(doc, pkg.even_headers), wordml("settings"), "settings");
    // No part is written for empty definitions. A compatibility mode of 12 counts as legacy, while
    // 13 or an unset mode does not.
    if (doc.numbering != numbering::NumberingDefs{})
        pkg.add_part("word/numbering.xml",
                     numbering_xml(doc.numbering, doc.settings.compat_mode && *doc.settings.compat_mode < 13),
                     wordml("numbering"), "numbering");
    pkg.add_part("word/theme/theme1.xml", theme_xml(doc.styles.theme_fonts),
                 "application/vnd.openxmlformats-officedocument.theme+xml", "theme");
    pkg.package_rels.add("officeDocument", "word/document.xml");
    // Has to come before the loop over the property parts, which keeps pointers into them; they
    // must not change after that.
    if (auto spliced = alignment.splice(*property_parts, doc.media); !spliced)
        return std::unexpected(std::move(spliced).error());

    // Part names are compared without regard to case, so all are held in lower case, the fixed
    // ones included.
    std::set<std::string> taken = {"word/document.xml", "word/_rels/document.xml.rels", "_rels/.rels",
                                   "[content_types].xml"};
    for (const Part& p : pkg.parts) taken.insert(to_lower(p.name));
    for (const auto& [name, _] : doc.media) taken.insert(to_lower(name));
    std::vector<std::pair<const std::string*, const RawPart*>> kept;
    for (const auto& [name, part] : *property_parts) {
        // A property part whose name is taken is dropped whole, with no relationship and no
        // override, so the package never gets two entries of one name from here.
        if (taken.contains(to_lower(name))) continue;
        kept.emplace_back(&name, &part);
        if (!part.rel_kind.empty()) {
            // A part with no `rel_from` hangs on the package and is named in full; the others hang
            // on the main document and need a target relative to "word/".
            if (!part.rel_from.empty())
                pkg.main_rels.add(part.rel_kind, from_word(name));
            else
                pkg.package_rels.add(part.rel_kind, name);
        }
        // A .rels file is covered by the Default for its extension, as is a part that states no
        // type if its extension has one.
        if (!name.ends_with(".rels") && !part.content_type.empty()) pkg.overrides.emplace_back(name, part.content_type);
    }

    // These three are made only now, since any relationship or override added later would be
    // missing from them. They are named variables because the entries below only view their bytes.
    const std::string types = content_types(pkg);
    const std::string package_rels = pkg.package_rels.xml();
    const std::string main_rels = pkg.main_rels.xml();
    using Pending = tavrinel_archive::zip::ZipWriter::Pending;
    std::vector<Pending> entries = {{"[Content_Types].xml", bytes_of(types), true},
                                    {"_rels/.rels", bytes_of(package_rels), true},
                                    {"word/document.xml", bytes_of(document_xml), true},
                                    {"word/_rels/document.xml.rels", bytes_of(main_rels), true}};
    for (const Part& p : pkg.parts) entries.push_back({p.name, bytes_of(p.xml), true});
    // Runs while the list holds nothing but the XML made here. The kept parts and the media are
    // added afterwards and are not parsed, as an image would fail as XML.
    for (const Pending& e : entries)
        if (auto checked =
                reads_back(e.name, std::string_view(reinterpret_cast<const char*>(e.data.data()), e.data.size()));
            !checked)
            return std::unexpected(std::move(checked).error());
    for (const auto& [name, part] : kept) entries.push_back({*name, part->data, true});
    // The last field says whether to deflate, so PNG, JPEG and GIF data go in stored.
    for (const auto& [name, media] : doc.media)
        entries.push_back({name, media.data, !stored_as_is(media.content_type)});
    // The parts are deflated together, the large ones beside the small.
    tavrinel_archive::zip::ZipWriter zip;
    if (auto r = zip.add_all(entries); !r) {
        // The number of entries already taken serves as the index of the one that failed.
        const std::string name(entries[zip.count()].name);
        return std::unexpected("запись " + name + " не добавлена в пакет: " + r.error().display() + " / entry " + name +
                               " could not be added: " + r.error().display());
    }
    return std::move(zip).finish();
}

}  // namespace codec_ooxml::docx_write
