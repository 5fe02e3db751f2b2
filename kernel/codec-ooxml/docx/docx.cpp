/*
 * Reads a DOCX package into a Document by running 32 steps in a fixed order, and collects notices
 * about whatever was damaged, cut or left out. The public readers end in one driver, which calls
 * part of its work through a Steps object; the default Steps passes each call on to the reader
 * module. Relationships lead from the package to the main part and from there to the theme,
 * settings, styles, numbering, notes, comments and media. One SharedState and one growing list of
 * media targets pass through the body, headers, notes and comments, so the steps that use them up
 * must come after the readers. Failures in the archive, the package relationships or the main part
 * end the read, as does an overflow of header copies; other trouble becomes a notice or leaves a
 * default.
 */
#include "codec-ooxml/docx/docx.h"

#include "codec-ooxml/docx/blocks.h"
#include "codec-ooxml/docx/consistency.h"
#include "codec-ooxml/docx/drawing.h"
#include "codec-ooxml/docx/foreign.h"
#include "codec-ooxml/docx/numbering.h"
#include "codec-ooxml/docx/sections.h"
#include "codec-ooxml/docx/styles.h"
#include "codec-ooxml/html/html.h"
#include "codec-ooxml/outline/outline.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-xml/forbidden.h"
#include "tavrinel-xml/head.h"

#include <algorithm>
#include <array>
#include <set>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model;

// Only Part uses `name`, as a prefix to `detail`; NotZip shows `detail` alone, and the other kinds
// ignore both. The return after the switch gives an empty text for a value outside the
// enumeration.
std::string DocxError::display() const {
    switch (kind) {
        case Kind::NotZip:
            return "не ZIP / not a ZIP: " + detail;
        case Kind::NoMainPart:
            return "нет word/document.xml / no main document part";
        case Kind::Part:
            return name + ": " + detail;
        case Kind::Encrypted:
            return "документ зашифрован / the document is encrypted";
        case Kind::WrongPassword:
            return "неверный пароль / wrong password";
    }
    return {};
}

// Each text is Russian first, then English after a slash. `part` is not always a part name: for
// MarginsReduced it is a section number and for StyleCircleCut a style. RecoveredArchive uses
// neither field, and only PropertiesUnread and GroupPicturesUnplaced show `detail`.
std::string Notice::text() const {
    switch (kind) {
        case Kind::DamagedPart:
            return "часть " + part + " повреждена (CRC-32 не совпала), прочитано что есть / part " + part +
                   " is damaged (CRC mismatch), read as it stands";
        case Kind::MediaLeftOut:
            return "рисунок " + part + " не загружен: превышен общий предел 512 МиБ / picture " + part +
                   " not loaded: over the 512 MiB total";
        case Kind::PartsLeftOut:
            return "часть " + part + " и следующие не сохранены: превышен предел 4096 частей или 64 МиБ / part " +
                   part + " and those after it not kept: over the 4,096-part or 64 MiB limit";
        case Kind::PropertiesUnread:
            return "свойства документа / document properties: " + detail;
        case Kind::StylesLeftOut:
            return "стили после 16384-го в " + part + " не прочитаны: превышен предел / styles past the 16,384th in " +
                   part + " not read: over the limit";
        case Kind::RecoveredArchive:
            return "Оглавление архива не найдено (файл обрезан или повреждён), части прочитаны по их заголовкам / The "
                   "archive's directory is missing (the file is cut or damaged), the parts were read from their own "
                   "headers";
        case Kind::LostPart:
            return "Части «" + part + "» нет в файле (он обрезан или повреждён), её содержимое потеряно / Part «" +
                   part + "» is missing from the file (it is cut or damaged), its content is lost";
        case Kind::MarginsReduced:
            return "поля раздела " + part + " не оставляли области текста и уменьшены / the margins of section " +
                   part + " left no text area and were reduced";
        case Kind::StyleCircleCut:
            return "стиль «" + part + "» замыкал цикл стилей и больше не основан на другом / style «" + part +
                   "» closed a circle of styles and is no longer based on another";
        case Kind::CommentCopied:
            return "примечание " + part + " упомянуто в нескольких местах, каждое получило свою копию / comment " +
                   part + " is referred to from several places, each now has a copy of its own";
        case Kind::ForbiddenCharacters:
            return "символы, запрещённые в XML 1.0, в части " + part + " заменены на U+FFFD / characters XML 1.0 " +
                   "forbids in part " + part + " were replaced by U+FFFD";
        case Kind::KeptPartDropped:
            return "часть " + part + " не является правильным XML и не будет сохранена / part " + part +
                   " is not well-formed XML and is left out when the document is saved";
        case Kind::GroupPicturesUnplaced:
            return "рисунков в группах VML без места: " + detail +
                   ", они сохранятся в своих группах / pictures of VML "
                   "groups with no place to have: " +
                   detail + ", kept in their groups";
        case Kind::NoteCopied:
            return "сноска " + part + " упомянута в нескольких местах, каждое получило свою копию / note " + part +
                   " is referred to from several places, each now has a copy of its own";
    }
    return {};
}

std::expected<properties::Import, std::string> Steps::property_import(const opc::Package& p) {
    return properties::Import::read(p);
}
// Looks for the custom-properties part among those already imported and offers it with its index,
// so that the alignment import need not parse it again. With no such part `known` stays empty.
std::optional<alignment_intent::Import> Steps::alignment_import(const opc::Package& p, properties::Import& properties) {
    std::optional<alignment_intent::KnownPart> known;
    // Parts and indexes are matched by position, and the second bound stops the loop where the
    // indexes are fewer. If several parts have the Custom role the last one wins. `known` holds
    // pointers into `indexes`, so that vector must not change before the read below returns.
    for (std::size_t i = 0; i < properties.parts.size() && i < properties.indexes.size(); ++i)
        if (const auto& part = properties.parts[i];
            part.role == tavrinel_text_model::properties::docx_parts::DocxPropertyRole::Custom)
            known = alignment_intent::KnownPart{part.path, part.bytes, &properties.indexes[i], &properties.indexes[i]};
    return alignment_intent::Import::read(p, known);
}
std::vector<Block> Steps::chunk_blocks(std::span<const uint8_t> bytes, std::string_view part) {
    return html::chunk_blocks(bytes, part);
}
std::expected<void, HeaderFooterOverflow> Steps::headers_footers(
    const opc::Package& p, const std::vector<opc::Relationship>& rels, std::vector<Section>& sections,
    const std::vector<SectRefs>& refs, std::vector<std::string>& media, const ThemeColors& colors,
    const std::shared_ptr<SharedState>& shared) {
    return load_headers_footers(p, rels, sections, refs, media, colors, shared);
}
Notes Steps::notes(const opc::Package& p, const std::string& part, std::string_view element,
                   std::vector<std::string>& media, const ThemeColors& colors,
                   const std::shared_ptr<SharedState>& shared) {
    return load_notes(p, part, element, media, colors, shared);
}
KeptParts Steps::foreign_parts(const opc::Package& p, std::string_view main, const std::vector<std::string>& targets,
                               std::span<const HeldPart> held) {
    // The namespace is spelled out because the plain name would find this member first, and the
    // call would recurse without end.
    return docx::foreign_parts(p, main, targets, held);
}
void Steps::install_properties(const properties::Import& import, Document& d) {
    import.install(d);
}
std::map<std::string, Comment, std::less<>> Steps::comments(const opc::Package& p, const std::string& part,
                                                            const std::vector<opc::Relationship>& rels,
                                                            std::vector<std::string>& media, const ThemeColors& colors,
                                                            const std::shared_ptr<SharedState>& shared) {
    return load_comments(p, part, rels, media, colors, shared);
}
void Steps::outline(Document& d) {
    outline::read(d);
}
void Steps::restore_alignment(alignment_intent::Observations& o, const std::optional<alignment_intent::Import>& i,
                              Document& d) {
    alignment_intent::Observations::restore(o, i, d);
}
std::vector<std::string> Steps::foreign_targets(const Document& d) {
    return docx::foreign_targets::of(d);
}
void Steps::strip_alignment(const std::optional<alignment_intent::Import>& i, Document& d) {
    alignment_intent::Import::strip_parts(i, d);
}
std::expected<void, std::string> Steps::attach_properties(const properties::Import& import, Document& d) {
    return import.attach(d);
}

namespace {

// A match with these leading bytes is not enough to report encryption; offcrypto::is_encrypted
// must agree as well.
constexpr std::array<uint8_t, 8> CFB_SIGNATURE = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Compares the last path segment of the relationship type, whatever namespace stands before it.
// For the type "x/footnotes" (11 characters) and the kind "footnotes" (9), the character at 11 - 9
// - 1 = 1 must be the slash, so a longer word that merely ends in the kind does not match. The
// strict size test keeps that index from wrapping below zero. External relationships never match.
bool kind_is(const opc::Relationship& r, std::string_view kind) {
    return !r.external && r.type.size() > kind.size() && r.type.ends_with(kind) &&
           r.type[r.type.size() - kind.size() - 1] == '/';
}

// The first matching relationship in file order wins, even if its target turns out to be absent
// from the package.
std::optional<std::string> target_of(const std::vector<opc::Relationship>& rels, std::string_view kind) {
    for (const auto& r : rels)
        if (kind_is(r, kind)) return r.target;
    return std::nullopt;
}

// Errors are not reported: a shared part that cannot be used is absent, and
// a second relationship of the kind is never tried.
std::optional<tavrinel_xml::Element> part_of(const opc::Package& p, const std::vector<opc::Relationship>& rels,
                                             std::string_view kind) {
    const auto target = target_of(rels, kind);
    if (!target) return std::nullopt;
    auto bytes = p.part(*target);
    // The outer test catches an error while reading the part, the inner one a part the package
    // does not hold. Both give the caller the same empty result as a missing relationship.
    if (!bytes || !*bytes) return std::nullopt;
    auto root = xml::parse(std::span<const uint8_t>(**bytes));
    if (!root) return std::nullopt;
    return std::move(*root);
}

// The defaults and the latent styles come before the styles themselves.
constexpr std::size_t MAX_STYLE_PART_CHILDREN = MAX_STYLES + 2;

// The styles part up to the children the reader can take: a part of a
// million styles is never built into a tree. `cut` tells that more followed.
std::optional<tavrinel_xml::Element> styles_head(const opc::Package& p, const std::vector<opc::Relationship>& rels,
                                                 bool& cut) {
    // `cut` is written only on success, so the caller has to set it beforehand.
    const auto target = target_of(rels, "styles");
    if (!target) return std::nullopt;
    auto bytes = p.part(*target);
    if (!bytes || !*bytes) return std::nullopt;
    auto head =
        tavrinel_xml::parse_head(std::string_view(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size()),
                                 MAX_STYLE_PART_CHILDREN, xml::canonical_mapper());
    if (!head.tree) return std::nullopt;
    cut = head.cut;
    return std::move(*head.tree);
}

// The ending "xml" takes in both "application/xml" and types such as "application/x+xml". The name
// is tried as well, so a part whose content type says something else is still checked when its
// extension marks it as XML.
bool is_xml_part(std::string_view name, std::string_view content_type) {
    return content_type.ends_with("xml") || name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".vml");
}

// Kept parts are written back as they came: a forbidden character becomes
// U+FFFD, as the parser reads it, and a part a strict parser refuses goes,
// or every save would write a part no other program opens.
void check_kept_parts(Document& d, std::vector<Notice>& notices) {
    // The iterator is moved by hand, because erase already returns the entry after the one
    // removed.
    for (auto it = d.raw_parts.begin(); it != d.raw_parts.end();) {
        auto& [name, part] = *it;
        if (!is_xml_part(name, part.content_type)) {
            ++it;
            continue;
        }
        std::string_view text(reinterpret_cast<const char*>(part.data.data()), part.data.size());
        // Mending comes before the well-formedness check, so a part whose only trouble is
        // forbidden characters is kept in its mended form instead of being dropped.
        if (tavrinel_xml::holds_forbidden_characters(text)) {
            const std::string mended = tavrinel_xml::without_forbidden_characters(text);
            part.data.assign(mended.begin(), mended.end());
            // The view has to be taken anew: assigning the mended bytes may have moved or resized
            // the buffer it pointed into.
            text = std::string_view(reinterpret_cast<const char*>(part.data.data()), part.data.size());
        }
        if (tavrinel_xml::check_complete(text)) {
            ++it;
            continue;
        }
        // The notice copies the name before the erase, since `name` refers into the entry about to
        // go.
        notices.push_back({Notice::Kind::KeptPartDropped, name});
        it = d.raw_parts.erase(it);
    }
}

void load_media(const opc::Package& p, const std::vector<std::string>& targets, Document& d,
                std::vector<Notice>& notices) {
    // Counts unpacked bytes over the whole document. Targets already loaded are skipped before
    // they are counted, so a picture used in several places counts once; unreadable or absent ones
    // add nothing.
    uint64_t total = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string& target = targets[i];
        if (d.media.contains(target)) continue;
        auto bytes = p.part(target);
        if (!bytes || !*bytes) continue;
        total += (*bytes)->size();
        // Exactly the limit still fits. With pictures of 300, 200 and 20 MiB the sums are 300, 500
        // and 520, so the third is left out, and loading stops there even if a later picture would
        // be small enough. The duplicate search looks at `part` alone, so a target listed twice is
        // named once.
        if (total > MAX_MEDIA_BYTES) {
            // Named, so the caller can warn before a save loses them.
            for (size_t j = i; j < targets.size(); ++j)
                if (!d.media.contains(targets[j]) &&
                    std::ranges::none_of(notices, [&](const Notice& n) { return n.part == targets[j]; }))
                    notices.push_back({Notice::Kind::MediaLeftOut, targets[j]});
            return;
        }
        d.media.emplace(target, Media{content_type_of(target), std::move(**bytes)});
    }
}

// The parts a cut archive no longer holds although the package refers to
// them: the two package parts, the main part's relationships, every
// relationship target of the package and the main part, and every part the
// content types name. Each once, in that order.
std::vector<std::string> lost_parts(const opc::Package& p, std::string_view main_part,
                                    const std::vector<opc::Relationship>& package_rels,
                                    const std::vector<opc::Relationship>& main_rels) {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    // Names are compared by their lookup key, so two spellings with the same key give one entry,
    // under the spelling met first. Empty names are passed over.
    auto check = [&](std::string_view name) {
        if (name.empty() || p.has(name)) return;
        if (seen.insert(opc::lookup_key(name)).second) out.emplace_back(name);
    };
    check("[Content_Types].xml");
    check("_rels/.rels");
    check(opc::rels_name(main_part));
    for (const auto* list : {&package_rels, &main_rels})
        for (const auto& r : *list)
            if (!r.external) check(r.target);
    // When the content types part is itself lost or cannot be parsed, the list ends with what the
    // relationships named. Testing only the end of the element name lets a namespace prefix
    // through.
    if (auto types = p.part("[Content_Types].xml"); types && *types)
        if (auto root = xml::parse(std::span<const uint8_t>(**types)))
            for (const auto& e : root->elements())
                if (std::string_view(e.name).ends_with("Override"))
                    if (const auto name = e.attr("PartName")) {
                        // Part names in the content types begin with a slash, while names in the
                        // package do not: "/word/document.xml" must become "word/document.xml"
                        // before it is looked up.
                        std::string_view n = *name;
                        while (n.starts_with('/')) n.remove_prefix(1);
                        check(n);
                    }
    return out;
}

}  // namespace

// The step numbers passed to `begin` are what an observer of the order sees, so they must go on
// matching the work that follows them. Any returned error discards everything read so far,
// including the notices.
Result<DocxRead> read_docx_with(std::span<const uint8_t> bytes, Steps& steps) {
    steps.begin(1);
    // Only a compound file that is encrypted asks for a password; any other
    // (a legacy document renamed) fails below as not a ZIP.
    if (bytes.size() >= 8 && std::equal(CFB_SIGNATURE.begin(), CFB_SIGNATURE.end(), bytes.begin()) &&
        offcrypto::is_encrypted(bytes))
        return std::unexpected(DocxError{DocxError::Kind::Encrypted});

    steps.begin(2);
    auto opened = opc::Package::open(bytes);
    if (!opened) return std::unexpected(DocxError{DocxError::Kind::NotZip, {}, opened.error().display()});
    const opc::Package& package = *opened;

    steps.begin(3);
    // Damaged property parts are treated as absent: the document opens with
    // default properties and the parts stay kept as raw parts.
    std::vector<Notice> property_notices;
    auto property_import = steps.property_import(package);
    if (!property_import) {
        property_notices.push_back({Notice::Kind::PropertiesUnread, {}, std::move(property_import.error())});
        // An empty import stands in for the failed one, so that the later steps can use
        // `property_import` without testing it again.
        property_import = properties::Import{};
    }

    steps.begin(4);
    auto package_rels = package.rels("");
    if (!package_rels) return std::unexpected(DocxError::part("_rels/.rels", package_rels.error().display()));

    steps.begin(5);
    // This conventional name is the fallback when no usable relationship names the main part.
    std::string main_part = "word/document.xml";
    for (const auto& r : *package_rels)
        if (!r.external && r.type.ends_with("/officeDocument")) {
            // Only the first internal officeDocument relationship is considered. If its target is
            // not in the package the default name stays, and the loop ends either way.
            if (package.has(r.target)) main_part = r.target;
            break;
        }

    steps.begin(6);
    auto main_bytes = package.part(main_part);
    if (!main_bytes) return std::unexpected(DocxError::part(main_part, main_bytes.error().display()));
    // The read of the part worked but found nothing. This is the one case reported as NoMainPart;
    // an unreadable main part is a Part error with its name.
    if (!*main_bytes) return std::unexpected(DocxError{DocxError::Kind::NoMainPart});

    steps.begin(7);
    auto main_rels_read = package.rels(main_part);
    if (!main_rels_read) return std::unexpected(DocxError::part(main_part, main_rels_read.error().display()));
    const std::vector<opc::Relationship> main_rels = std::move(*main_rels_read);

    steps.begin(8);
    // Must come before the indexes are cleared, since the import is handed pointers to them.
    const std::optional<alignment_intent::Import> alignment = steps.alignment_import(package, *property_import);
    property_import->indexes.clear();  // no later step reads them

    steps.begin(9);
    // Starts from the default colours, which stay in force when there is no usable theme part.
    ThemeColors colors = DEFAULT_THEME_COLORS;
    DocSettings settings;
    styles::StyleSheet sheet;
    numbering::NumberingDefs numbering;
    bool even_and_odd = false;
    // Other programs draw a page colour only when the settings ask for it.
    bool shows_background = false;

    steps.begin(10);
    // The theme fonts go into the same sheet that step 13 fills, so they are in place when the
    // styles are read; the colours have to be final before the context of step 16 takes them.
    if (auto theme = part_of(package, main_rels, "theme")) {
        sheet.theme_fonts = theme_fonts(*theme);
        theme_colors(*theme, colors);
    }

    steps.begin(11);
    // An absent element leaves its flag false, and an absent settings part leaves both false and
    // the settings at their defaults. This has to precede step 12, which derives the logical
    // alignment from the settings.
    if (auto root = part_of(package, main_rels, "settings")) {
        read_settings(root->children, settings);
        if (const auto* e = root->child("w:evenAndOddHeaders")) even_and_odd = on_off(e->attrs);
        if (const auto* e = root->child("w:displayBackgroundShape")) shows_background = on_off(e->attrs);
    }

    steps.begin(12);
    // One object is shared by the styles, body, headers, notes and comments. Its observations are
    // used in step 26 and its count of unplaced pictures after step 28, so both have to wait until
    // the readers are done.
    auto shared = std::make_shared<SharedState>(
        SharedState{alignment_intent::Observations::make(alignment), logical_alignment(settings), even_and_odd, {}});

    steps.begin(13);
    bool styles_left_out = false;
    if (auto root = styles_head(package, main_rels, styles_left_out)) {
        // Either source is enough for the notice: the tree was cut while parsing, or read_styles
        // reports a cut of its own. The compound assignment does not short-circuit, so the styles
        // are read even when the flag is already set.
        styles_left_out |= read_styles(root->children, sheet, shared->logical_alignment, &shared->link_looks);
        alignment_intent::Import::styles(alignment, *root, sheet);
    }

    steps.begin(14);
    if (auto root = part_of(package, main_rels, "numbering"))
        numbering = read_numbering(*root, shared->logical_alignment, alignment);

    steps.begin(15);
    // Has to be tested on the raw bytes, because the parser already turns such characters into
    // U+FFFD, and the bytes are released a few lines below. The notice waits until there is a
    // result to hold it.
    const bool forbidden = tavrinel_xml::holds_forbidden_characters(
        std::string_view(reinterpret_cast<const char*>((*main_bytes)->data()), (*main_bytes)->size()));
    auto root = xml::parse(std::span<const uint8_t>(**main_bytes));
    if (!root) return std::unexpected(DocxError::part(main_part, root.error().display()));
    // Empties the optional inside the result, so the unpacked main part does not stay in memory
    // beside its tree for the rest of the read.
    main_bytes->reset();
    // More than one w:body is accepted, and each is read in turn. These pointers, like
    // `background`, point into `root`, which must stay alive and unchanged through step 18.
    std::vector<const tavrinel_xml::Element*> bodies;
    for (const auto& child : root->children_named("w:body")) bodies.push_back(&child);
    if (bodies.empty()) return std::unexpected(DocxError::part(main_part, "нет w:body / no w:body"));
    const tavrinel_xml::Element* background = shows_background ? root->child("w:background") : nullptr;
    if (background) settings.page_color = page_color(background->attrs);

    steps.begin(16);
    Ctx ctx = Ctx::make(main_rels, colors, shared);
    // Only the picture's target is known at this point. Step 29 sizes the tile from the loaded
    // data, or drops the picture if the data did not load.
    if (background)
        if (auto target = tiled_fill(*background, ctx)) settings.page_picture = PagePicture{std::move(*target), {}, {}};

    steps.begin(17);
    // The chunks are converted before the body is read and keyed by relationship identifier, so
    // that read_blocks can find them in the context. If two relationships share an identifier the
    // later one replaces the earlier, and a chunk that cannot be read is skipped without a notice.
    for (const auto& r : main_rels) {
        if (!kind_is(r, "aFChunk")) continue;
        auto chunk = package.part(r.target);
        if (!chunk || !*chunk) continue;
        ctx.chunks.insert_or_assign(r.identifier, steps.chunk_blocks(**chunk, r.target));
    }

    steps.begin(18);
    std::vector<Section> sections;
    // read_blocks fills `body_sections` with the sections closed inside the body and `blocks` with
    // what remains. The remainder becomes one more section, so every body adds at least one, even
    // an empty body.
    for (const auto* body : bodies) {
        std::vector<Block> blocks;
        std::vector<Section> body_sections;
        read_blocks(*body, ctx, blocks, body_sections, true);
        std::optional<tavrinel_xml::Element> final_sect = std::move(ctx.final_sect_pr);
        // Moving from an optional leaves it holding a moved-from value. Without this reset, a
        // following body with no section properties of its own could take that leftover for its
        // own.
        ctx.final_sect_pr.reset();
        Section last;
        last.blocks = std::move(blocks);
        // Without final section properties the section keeps its default ones.
        if (final_sect) last.props = section_props(final_sect->children);
        body_sections.push_back(std::move(last));
        // A last section without properties still gets an empty entry. The list goes to
        // headers_footers beside `sections`, and leaving one out would shift the entries of later
        // bodies against their sections.
        ctx.sect_refs.push_back(final_sect ? sect_refs(final_sect->children) : SectRefs{});
        for (auto& s : body_sections) sections.push_back(std::move(s));
    }

    steps.begin(19);
    const std::vector<SectRefs> refs = std::move(ctx.sect_refs);
    // Starts with the targets gathered by the context, then goes by reference through the headers,
    // notes and comments. Step 29 loads the finished list in order, so targets near the front are
    // the last to suffer from the media limit.
    std::vector<std::string> media = std::move(ctx.media_targets);

    steps.begin(20);
    // Too many bytes of header and footer copies is the one failure here, and it ends the read
    // instead of becoming a notice.
    if (auto read = steps.headers_footers(package, main_rels, sections, refs, media, colors, shared); !read)
        return std::unexpected(DocxError::part(read.error().part,
                                               "копии колонтитулов по разделам превышают 256 МиБ / header and footer "
                                               "copies across sections exceed 256 MiB"));

    steps.begin(21);
    Notes footnotes, endnotes;
    // A missing relationship leaves the notes empty, which is not an error.
    if (const auto part = target_of(main_rels, "footnotes"))
        footnotes = steps.notes(package, *part, "w:footnote", media, colors, shared);
    if (const auto part = target_of(main_rels, "endnotes"))
        endnotes = steps.notes(package, *part, "w:endnote", media, colors, shared);

    steps.begin(22);
    DocxRead read;
    Document& d = read.document;
    d.styles = std::move(sheet);
    d.sections = std::move(sections);
    d.settings = settings;
    d.numbering = std::move(numbering);
    d.footnotes = std::move(footnotes.notes);
    d.footnote_separator = std::move(footnotes.separator);
    d.endnotes = std::move(endnotes.notes);
    std::vector<HeldPart> held;
    for (const auto& part : property_import->parts) held.push_back({part.path, part.bytes});
    // The first pass has no targets, because they can only be taken from the finished document;
    // step 28 makes a second pass with them.
    KeptParts kept = steps.foreign_parts(package, main_part, {}, held);
    d.raw_parts = std::move(kept.parts);
    // `left_out` holds the name of the first part that went over a limit, and is empty when all
    // fitted.
    if (kept.left_out) read.notices.push_back({Notice::Kind::PartsLeftOut, *kept.left_out});
    if (styles_left_out)
        read.notices.push_back({Notice::Kind::StylesLeftOut, target_of(main_rels, "styles").value_or("")});
    if (forbidden) read.notices.push_back({Notice::Kind::ForbiddenCharacters, main_part});

    steps.begin(23);
    steps.install_properties(*property_import, d);

    steps.begin(24);
    if (const auto part = target_of(main_rels, "comments"))
        d.comments = steps.comments(package, *part, main_rels, media, colors, shared);

    steps.begin(25);
    steps.outline(d);

    steps.begin(26);
    // Comes after the comments, the last reader to receive the shared state, so that the
    // observations are complete.
    steps.restore_alignment(shared->observations, alignment, d);

    steps.begin(27);
    d.repair_markers();

    steps.begin(28);
    if (const auto targets = steps.foreign_targets(d); !targets.empty()) {
        KeptParts more = steps.foreign_parts(package, main_part, targets, held);
        // try_emplace keeps a part the first pass already stored, and leaves the new copy unmoved
        // in that case.
        for (auto& [name, part] : more.parts) d.raw_parts.try_emplace(name, std::move(part));
        const bool told =
            std::ranges::any_of(read.notices, [](const Notice& n) { return n.kind == Notice::Kind::PartsLeftOut; });
        // A second notice is withheld if the first pass already gave one. It is also withheld if
        // the named part is among those kept, since then nothing was lost under that name.
        if (more.left_out && !told && !d.raw_parts.contains(*more.left_out))
            read.notices.push_back({Notice::Kind::PartsLeftOut, *more.left_out});
    }

    if (shared->unplaced_group_pictures > 0)
        read.notices.push_back(
            {Notice::Kind::GroupPicturesUnplaced, main_part, std::to_string(shared->unplaced_group_pictures)});
    // Runs after the second pass, so the parts added there are checked too.
    check_kept_parts(d, read.notices);

    steps.begin(29);
    load_media(package, media, d, read.notices);
    if (auto& picture = d.settings.page_picture) {
        const auto found = d.media.find(picture->media);
        // The picture may be absent, unreadable or over the media limit. Dropping the reference
        // means the settings never name media the document does not hold.
        if (found == d.media.end())
            picture.reset();
        else
            size_tile(*picture, found->second.data);
    }

    steps.begin(30);
    steps.strip_alignment(alignment, d);

    steps.begin(31);
    // The list doubles as a flag: it is empty only if step 3 read the properties, and just then is
    // there something to attach. Hence at most one PropertiesUnread notice comes from these two
    // steps.
    if (property_notices.empty())
        if (auto attached = steps.attach_properties(*property_import, d); !attached)
            property_notices.push_back({Notice::Kind::PropertiesUnread, {}, std::move(attached.error())});
    read.notices.insert(read.notices.end(), property_notices.begin(), property_notices.end());

    steps.begin(32);
    // A damaged file is never reported as read cleanly.
    std::vector<Notice> damaged;
    for (const std::string& name : package.damaged()) damaged.push_back({Notice::Kind::DamagedPart, name});
    // A cut file loses the parts past the cut with no error from the
    // archive: the reader takes them as absent, so each one is named.
    if (package.recovered()) {
        damaged.push_back({Notice::Kind::RecoveredArchive, {}});
        // Absent parts are searched for only in a recovered archive; in an ordinary one a dangling
        // relationship gives no notice here.
        for (std::string& name : lost_parts(package, main_part, *package_rels, main_rels))
            damaged.push_back({Notice::Kind::LostPart, std::move(name)});
    }
    // Damage goes to the front of the list: CRC failures, then the recovered archive and its lost
    // parts, then the notices gathered earlier. The mends below are added at the end.
    read.notices.insert(read.notices.begin(), damaged.begin(), damaged.end());
    // The model holds only what every writer can write and every reader
    // takes back, whatever the file allowed.
    for (consistency::Mend& m : consistency::mend(d)) {
        // Indexed by the number of the mend's kind, so the order must follow that enumeration:
        // value 0 gives MarginsReduced and value 2 CommentCopied. A new kind of mend needs an
        // entry here, or the index runs past the array.
        static constexpr Notice::Kind KINDS[] = {Notice::Kind::MarginsReduced, Notice::Kind::StyleCircleCut,
                                                 Notice::Kind::CommentCopied, Notice::Kind::NoteCopied};
        read.notices.push_back({KINDS[static_cast<std::size_t>(m.kind)], std::move(m.what)});
    }
    return read;
}

Result<DocxRead> read_docx_with_notices(std::span<const uint8_t> bytes) {
    Steps steps;
    return read_docx_with(bytes, steps);
}

Result<DocxRead> read_docx_with_password_and_notices(std::span<const uint8_t> bytes, std::string_view password) {
    // A plain file is read as usual and the password is ignored.
    if (!offcrypto::is_encrypted(bytes)) return read_docx_with_notices(bytes);
    auto plain = offcrypto::decrypt(bytes, password);
    if (!plain) {
        // A wrong password has a kind of its own, so a caller can tell it apart and ask again.
        // Other failures become a Part error, with the exact cause in `crypto`.
        if (plain.error().kind == offcrypto::OffCryptoError::Kind::WrongPassword)
            return std::unexpected(DocxError{DocxError::Kind::WrongPassword});
        DocxError e = DocxError::part("EncryptionInfo", plain.error().display());
        e.crypto = plain.error().kind;
        return std::unexpected(std::move(e));
    }
    // The decrypted bytes take the same path as a plain file, so if they are themselves an
    // encrypted compound file the result is the Encrypted error.
    return read_docx_with_notices(*plain);
}

// Drops the notices, so a caller cannot tell from the result that something was damaged or left
// out; use the variant with notices where that matters.
Result<Document> read_docx(std::span<const uint8_t> bytes) {
    auto read = read_docx_with_notices(bytes);
    if (!read) return std::unexpected(std::move(read).error());
    return std::move(read->document);
}

Result<Document> read_docx_with_password(std::span<const uint8_t> bytes, std::string_view password) {
    auto read = read_docx_with_password_and_notices(bytes, password);
    if (!read) return std::unexpected(std::move(read).error());
    return std::move(read->document);
}

}  // namespace codec_ooxml::docx
