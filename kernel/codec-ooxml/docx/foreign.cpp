/*
 * Carries content the reader has no model for through as raw XML and raw bytes. foreign_of
 * serialises one element and records the relationships its "r:" attributes name, under fresh ids.
 * foreign_targets::of then gathers the internal targets of such elements from a Document, so it
 * needs a document whose stories are already filled in. foreign_parts starts from names like these
 * and from a few relationship kinds of the package and main part, and follows relationships from
 * part to part until nothing is left or a limit stops it.
 */
#include "codec-ooxml/docx/foreign.h"

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-base/ascii.h"

#include <algorithm>
#include <unordered_map>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model;

namespace {

constexpr std::string_view REL_PREFIX = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view RELS_CONTENT_TYPE = "application/vnd.openxmlformats-package.relationships+xml";

// Builds the result in a second string and resumes after each hit, so inserted text is never
// searched again. An empty `from` would match everywhere without moving on, hence the early
// return. Any hit moves pos to at least 1, so pos == 0 afterwards means no match and the text
// stays untouched.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out += to;
    }
    if (pos == 0) return;
    out.append(text, pos);
    text = std::move(out);
}

std::string_view after_last(std::string_view s, char c) {
    const auto at = s.rfind(c);
    return at == std::string_view::npos ? s : s.substr(at + 1);
}

// Compares the tail of the type after a slash, so the same kind matches under different namespace
// prefixes. "fontTable" matches a type ending in "/fontTable", but not one ending in
// "/myfontTable" or the bare word. External relationships name nothing inside the package and
// never match.
bool type_is(const opc::Relationship& r, std::initializer_list<std::string_view> kinds) {
    if (r.external) return false;
    for (const std::string_view k : kinds)
        if (r.type.size() > k.size() && r.type.ends_with(k) && r.type[r.type.size() - k.size() - 1] == '/') return true;
    return false;
}

// Answers which content type a part has, from the package's own list first and the built-in
// extension table last.
struct ContentTypes {
    std::unordered_map<std::string, std::string> overrides;  // lowered part name without leading "/"
    std::unordered_map<std::string, std::string> defaults;   // lowered extension

    static ContentTypes read(const opc::Package& package) {
        ContentTypes t;
        auto bytes = package.part("[Content_Types].xml");
        // A missing or unparsable list gives empty maps, and every lookup then falls through to
        // content_type_of.
        if (!bytes || !*bytes) return t;
        auto root = xml::parse(std::span<const uint8_t>(**bytes));
        if (!root) return t;
        for (const auto& e : root->elements()) {
            std::string type(e.attr("ContentType").value_or(""));
            const std::string_view name = e.name;
            // Matching the end of the name accepts the element with or without a namespace prefix.
            if (name.ends_with("Override")) {
                if (const auto part = e.attr("PartName")) {
                    std::string_view p = *part;
                    while (p.starts_with('/')) p.remove_prefix(1);
                    // Lookup is case-insensitive because both the key here and the name in `of`
                    // are lowered. With duplicates the last entry wins.
                    t.overrides.insert_or_assign(tavrinel_base::ascii::to_lower(p), std::move(type));
                }
            } else if (name.ends_with("Default")) {
                if (const auto ext = e.attr("Extension"))
                    t.defaults.insert_or_assign(tavrinel_base::ascii::to_lower(*ext), std::move(type));
            }
        }
        return t;
    }

    // Expects a name without a leading slash, as the override keys have theirs stripped.
    // "word/media/A.PNG" is tried as the override "word/media/a.png", then as the default for
    // "png", then in the built-in table.
    std::string of(std::string_view name) const {
        const std::string lowered = tavrinel_base::ascii::to_lower(name);
        if (const auto it = overrides.find(lowered); it != overrides.end()) return it->second;
        if (const auto it = defaults.find(std::string(after_last(lowered, '.'))); it != defaults.end())
            return it->second;
        return content_type_of(name);
    }
};

}  // namespace

// Types with another prefix come back whole, so the result may be one word or a full URI.
std::string short_rel_type(std::string_view type) {
    return std::string(type.starts_with(REL_PREFIX) ? type.substr(REL_PREFIX.size()) : type);
}

std::optional<Foreign> foreign_of(const tavrinel_xml::Element& e, ForeignKind kind, const Ctx& ctx, Length width,
                                  Length height, std::optional<Anchor> anchor, const CharProps& props) {
    Foreign f;
    f.kind = kind;
    f.width = width;
    f.height = height;
    f.anchor = std::move(anchor);
    f.props = props;

    std::vector<std::string> old_ids;
    // An explicit stack keeps deep nesting off the call stack. Children are pushed in document
    // order and popped from the back, so the last sibling is visited first, and the new ids are
    // numbered in that visiting order.
    std::vector<const tavrinel_xml::Element*> stack{&e};
    while (!stack.empty()) {
        const tavrinel_xml::Element* at = stack.back();
        stack.pop_back();
        for (const auto& [name, value] : at->attrs) {
            if (!std::string_view(name).starts_with("r:")) continue;
            // An id used twice is recorded once. An id that matches no relationship is not
            // recorded and keeps its old spelling in the XML.
            if (std::ranges::find(old_ids, value) != old_ids.end() || !ctx.rels) continue;
            for (const auto& r : *ctx.rels)
                if (r.identifier == value) {
                    // old_ids and f.rels grow together, so index i means the same relationship in
                    // both; the renaming below depends on it.
                    old_ids.push_back(value);
                    f.rels.push_back({value, short_rel_type(r.type), r.target, r.external});
                    break;
                }
        }
        for (const auto& n : at->children)
            if (const auto* child = n.element()) stack.push_back(child);
    }

    // A name no parser reads back is refused here, so it never reaches a save.
    auto xml = xml::to_xml(e);
    if (!xml) return std::nullopt;
    f.xml = std::move(*xml);
    // Through placeholders first, so that a new name can never be taken for
    // an old one still to be replaced.
    for (size_t i = 0; i < old_ids.size(); ++i)
        replace_all(f.xml, "=\"" + old_ids[i] + "\"", "=\"\x01" + std::to_string(i) + "\x01\"");
    // With old ids "rIdF2" and "rIdF1", the placeholders 0 and 1 become "rIdF1" and "rIdF2".
    // Renaming directly would turn the first into "rIdF1" and then both into "rIdF2".
    for (size_t i = 0; i < f.rels.size(); ++i) {
        f.rels[i].id = "rIdF" + std::to_string(i + 1);
        replace_all(f.xml, "\x01" + std::to_string(i) + "\x01", f.rels[i].id);
    }
    return f;
}

// A depth-first walk over a stack of names. A part already in the map is skipped, which also ends
// cycles of relationships, and the main part itself is never kept.
KeptParts foreign_parts(const opc::Package& package, std::string_view main_part,
                        const std::vector<std::string>& targets, std::span<const HeldPart> held) {
    // Names are compared through lookup_key, so a held part is found even when it is spelled
    // differently but has the same key.
    const auto read = [&](std::string_view name) {
        const std::string key = opc::lookup_key(name);
        for (const HeldPart& h : held)
            if (opc::lookup_key(h.name) == key) return package.part_again(name, h.bytes);
        return package.part(name);
    };
    const ContentTypes types = ContentTypes::read(package);

    // `source` and `type` say which relationship led to the part. Both are empty for the given
    // targets and for parts reached from other parts; package-level seeds have a type but no
    // source.
    struct Seed {
        std::string name, source, type;
    };
    std::vector<Seed> seeds;
    if (auto rels = package.rels(""))
        for (const auto& r : *rels)
            if (type_is(r,
                        {"metadata/core-properties", "extended-properties", "custom-properties", "metadata/thumbnail"}))
                seeds.push_back({r.target, "", short_rel_type(r.type)});
    // The source is written as "word/document.xml" whatever name main_part has.
    if (auto rels = package.rels(main_part))
        for (const auto& r : *rels)
            if (type_is(r, {"customXml", "fontTable", "webSettings", "glossaryDocument"}))
                seeds.push_back({r.target, "word/document.xml", short_rel_type(r.type)});
    for (const auto& t : targets) seeds.push_back({t, "", ""});
    // Seeds are taken from the back, so reversing makes package parts come first, then those of
    // the main part, then the targets. The order matters twice: the first record of a part keeps
    // its source and type, and earlier seeds are less likely to meet a limit.
    std::ranges::reverse(seeds);

    KeptParts kept;
    auto& map = kept.parts;
    uint64_t total = 0;
    while (!seeds.empty()) {
        Seed seed = std::move(seeds.back());
        seeds.pop_back();
        if (map.contains(seed.name) || seed.name == main_part) continue;
        // Relationships parts are entries of the map too and count here. The loop goes on after
        // the limit to find the first name not yet kept that the package really has.
        if (map.size() >= MAX_KEPT_PARTS) {
            if (!kept.left_out && package.has(seed.name)) kept.left_out = seed.name;
            continue;
        }
        auto bytes = read(seed.name);
        if (!bytes || !*bytes) continue;
        // Unlike the entry limit, this one ends the walk at once, even if a smaller part would
        // still fit. A total of exactly MAX_KEPT_BYTES is allowed.
        if (total + (*bytes)->size() > MAX_KEPT_BYTES) {
            kept.left_out = seed.name;
            return kept;
        }
        // Must come before the next statement, which moves the bytes away.
        total += (*bytes)->size();
        map.emplace(seed.name, RawPart{types.of(seed.name), std::move(**bytes), seed.source, seed.type});

        auto rels = package.rels(seed.name);
        if (!rels || rels->empty()) continue;
        const std::string rels_part = opc::rels_name(seed.name);
        if (auto rel_bytes = package.part(rels_part); rel_bytes && *rel_bytes)
            map.try_emplace(rels_part, RawPart{std::string(RELS_CONTENT_TYPE), std::move(**rel_bytes), "", ""});
        // Pushed backwards so that the first relationship listed is popped first.
        for (auto it = rels->rbegin(); it != rels->rend(); ++it)
            if (!it->external) seeds.push_back({it->target, "", ""});
    }
    return kept;
}

namespace foreign_targets {

// Recurses through table cells and text boxes, so nested tables and shapes are covered at any
// depth.
void walk(const std::vector<Block>& blocks, std::vector<std::string>& out) {
    for (const Block& b : blocks) {
        if (const auto* t = b.table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) walk(cell.blocks, out);
            continue;
        }
        const auto* p = b.paragraph();
        if (!p) continue;
        for (const Inline& i : p->inlines) {
            if (const auto* s = i.as<Inline::Shape>()) {
                walk(s->shape->blocks, out);
            } else if (const auto* f = i.as<Inline::Foreign>()) {
                for (const auto& r : f->foreign->rels)
                    if (!r.external) out.push_back(r.target);
            }
        }
    }
}

std::vector<std::string> of(const Document& d) {
    std::vector<std::string> out;
    const auto set = [&](const HeaderFooterSet& s) {
        // A header or footer page that is not set is skipped.
        for (const auto* list : {&s.default_page, &s.first_page, &s.even_page})
            if (*list) walk(**list, out);
    };
    for (const Section& s : d.sections) {
        walk(s.blocks, out);
        set(s.headers);
        set(s.footers);
    }
    for (const auto& [id, blocks] : d.footnotes) walk(blocks, out);
    for (const auto& [id, blocks] : d.endnotes) walk(blocks, out);
    for (const auto& [id, c] : d.comments) walk(c.blocks, out);
    // std::unique drops only equal neighbours, so the sort has to come first.
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace foreign_targets

std::string content_type_of(std::string_view name) {
    // A name without a dot counts as its own extension, because after_last then returns it whole.
    const std::string ext = tavrinel_base::ascii::to_lower(after_last(name, '.'));
    static constexpr std::pair<std::string_view, std::string_view> TYPES[] = {
        {"png", "image/png"},   {"jpg", "image/jpeg"},    {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"bmp", "image/bmp"},   {"tif", "image/tiff"},    {"tiff", "image/tiff"}, {"emf", "image/x-emf"},
        {"wmf", "image/x-wmf"}, {"svg", "image/svg+xml"},
    };
    for (const auto& [e, type] : TYPES)
        if (ext == e) return std::string(type);
    return "application/octet-stream";
}

}  // namespace codec_ooxml::docx
