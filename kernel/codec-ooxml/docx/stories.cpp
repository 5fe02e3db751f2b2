/*
 * Reads the parts that sit beside the body and hands them back as block lists. Each part is opened
 * with its own relationships, its content runs through the block reader, and the media targets
 * gathered on the way are added to the caller's list. Headers and footers are settled section by
 * section, with earlier references carried forward, while notes and comments become maps keyed by
 * id. Comments then take a second pass that joins the extended part by paragraph id, and a third
 * that breaks parent loops. A part that is absent or does not parse gives an empty result; the one
 * error returned is for header and footer copies growing too large.
 */
#include "codec-ooxml/docx/stories.h"

#include "codec-ooxml/docx/blocks.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-base/ascii.h"

#include <unordered_map>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model;

namespace {

struct StoryPart {
    tavrinel_xml::Element root;
    std::vector<opc::Relationship> rels;
    uint64_t bytes = 0;
};

// A part that cannot be read, is absent or does not parse gives nothing. Missing relationships are
// milder: the story is kept with an empty list. `bytes` is the size of the part before parsing,
// which is what the header and footer total counts.
std::optional<StoryPart> open_story(const opc::Package& package, std::string_view name) {
    auto bytes = package.part(name);
    if (!bytes || !*bytes) return std::nullopt;
    auto root = xml::parse(std::span<const uint8_t>(**bytes));
    if (!root) return std::nullopt;
    StoryPart s{std::move(*root), {}, (*bytes)->size()};
    if (auto rels = package.rels(name)) s.rels = std::move(*rels);
    return s;
}

void append(std::vector<std::string>& to, std::vector<std::string>& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    from.clear();
}

// Each note and comment is a story of its own: a field or link one of them
// leaves open must not hide the text of every later one.
void start_story(Ctx& ctx) {
    ctx.fields.clear();
    ctx.in_hyperlink = false;
}

// Resets the field and link state first, so one context can serve many stories in a row. Sections
// that the block reader finds here go into `scratch` and are dropped.
BlockList story_blocks(const tavrinel_xml::Element& e, Ctx& ctx) {
    start_story(ctx);
    BlockList blocks;
    std::vector<Section> scratch;
    read_blocks(e, ctx, blocks, scratch, false);
    return blocks;
}

// Finds an attribute by its local name, whatever its prefix: "w15:paraId" and "{some-uri}paraId"
// both match "paraId". The first match in attribute order wins.
std::optional<std::string_view> local_attr(const tavrinel_xml::Element& e, std::string_view local) {
    for (const auto& [name, value] : e.attrs) {
        std::string_view n = name;
        // "{uri}local" for a namespace outside the canonical table.
        if (const auto brace = n.rfind('}'); n.starts_with('{') && brace != std::string_view::npos)
            n = n.substr(brace + 1);
        else if (const auto colon = n.rfind(':'); colon != std::string_view::npos)
            n = n.substr(colon + 1);
        if (n == local) return value;
    }
    return std::nullopt;
}

// Empty `blocks` records a part that could not be opened, so a failure is remembered too and not
// tried again for every reference.
struct Cached {
    std::string name;
    std::optional<BlockList> blocks;
    uint64_t bytes = 0;
};

using Slots = std::array<const Cached*, 3>;  // default, first, even; null is absent

}  // namespace

std::expected<void, HeaderFooterOverflow> load_headers_footers(
    const opc::Package& package, const std::vector<opc::Relationship>& main_rels, std::vector<Section>& sections,
    const std::vector<SectRefs>& refs, std::vector<std::string>& media_targets, const ThemeColors& colors,
    const std::shared_ptr<SharedState>& shared) {
    // A std::map keeps its nodes in place as it grows, so the pointers held in `Slots` stay good
    // while later parts are added. A container that moves its elements would leave them dangling.
    std::map<std::string, Cached, std::less<>> cache;
    // Reads a part on its first use only, so its media targets are also appended once, however
    // many sections refer to it.
    const auto read = [&](const std::string& name) -> const Cached* {
        if (const auto it = cache.find(name); it != cache.end()) return &it->second;
        Cached c{name, std::nullopt, 0};
        if (auto story = open_story(package, name)) {
            Ctx ctx = Ctx::make(story->rels, colors, shared);
            c.blocks = story_blocks(story->root, ctx);
            c.bytes = story->bytes;
            append(media_targets, ctx.media_targets);
        }
        return &cache.emplace(name, std::move(c)).first->second;
    };
    // Changes only the slots the list names; the others keep what the previous section had, which
    // is how inheritance works here. A reference that finds no internal relationship, or whose
    // part could not be opened, sets its slot to null and so ends the inheritance. A type other
    // than "first" or "even" counts as the default page.
    const auto apply = [&](const std::vector<std::pair<std::string, std::string>>& list, Slots& slots) {
        for (const auto& [type, id] : list) {
            const Cached* content = nullptr;
            for (const auto& r : main_rels)
                if (r.identifier == id && !r.external) {
                    content = read(r.target);
                    break;
                }
            if (content && !content->blocks) content = nullptr;
            if (type == "first")
                slots[1] = content;
            else if (type == "even") {
                // The flag must already be set in `shared` when this runs. Without it an even-page
                // reference is skipped and the slot stays null.
                if (shared->even_and_odd_headers) slots[2] = content;
            } else
                slots[0] = content;
        }
    };

    // Runs over all sections, headers and footers together. A 1 MiB header inherited by 256
    // sections adds up to exactly the limit and passes; a 257th copy fails.
    uint64_t copied = 0;
    const auto give = [&](const Slots& slots, HeaderFooterSet& set) -> std::expected<void, HeaderFooterOverflow> {
        std::optional<BlockList>* out[] = {&set.default_page, &set.first_page, &set.even_page};
        for (size_t k = 0; k < 3; ++k) {
            if (!slots[k]) {
                out[k]->reset();
                continue;
            }
            // The size is counted and tested before the blocks are copied, so the copy that would
            // cross the limit is never made.
            copied += slots[k]->bytes;
            if (copied > MAX_HEADER_FOOTER_COPIES) return std::unexpected(HeaderFooterOverflow{slots[k]->name});
            *out[k] = slots[k]->blocks;
        }
        return {};
    };

    // Declared outside the loop because they carry the current headers and footers from one
    // section to the next; the sections must be visited in document order.
    Slots headers{}, footers{};
    // Sections and references pair up by index, and a surplus on either side is left untouched.
    const size_t n = std::min(sections.size(), refs.size());
    for (size_t i = 0; i < n; ++i) {
        apply(refs[i].headers, headers);
        apply(refs[i].footers, footers);
        // An early return leaves the earlier sections already filled, so on an error `sections` is
        // only partly updated.
        if (auto r = give(headers, sections[i].headers); !r) return r;
        if (auto r = give(footers, sections[i].footers); !r) return r;
        sections[i].title_page = refs[i].title_page;
    }
    return {};
}

Notes load_notes(const opc::Package& package, const std::string& part, std::string_view element,
                 std::vector<std::string>& media_targets, const ThemeColors& colors,
                 const std::shared_ptr<SharedState>& shared) {
    Notes notes;
    auto story = open_story(package, part);
    if (!story) return notes;
    // One context serves all notes of the part, and its media targets are handed over once after
    // the loop.
    Ctx ctx = Ctx::make(story->rels, colors, shared);
    for (const auto& note : story->root.children_named(element)) {
        BlockList blocks = story_blocks(note, ctx);
        const auto type = note.attr("w:type");
        // The separator is kept apart from the numbered notes and needs no id. If there are
        // several, the last one stays.
        if (type == "separator") {
            notes.separator = std::move(blocks);
            continue;
        }
        if (type == "continuationNotice" || type == "continuationSeparator") continue;
        const auto id = note.attr("w:id");
        if (!id) continue;
        // With a repeated id the later note replaces the earlier one.
        notes.notes.insert_or_assign(std::string(*id), std::move(blocks));
    }
    append(media_targets, ctx.media_targets);
    return notes;
}

std::map<std::string, Comment, std::less<>> load_comments(const opc::Package& package, const std::string& part,
                                                          const std::vector<opc::Relationship>& main_rels,
                                                          std::vector<std::string>& media_targets,
                                                          const ThemeColors& colors,
                                                          const std::shared_ptr<SharedState>& shared) {
    std::map<std::string, Comment, std::less<>> comments;
    auto story = open_story(package, part);
    if (!story) return comments;
    Ctx ctx = Ctx::make(story->rels, colors, shared);
    std::unordered_map<std::string, std::string> by_para;  // upper-cased paragraph id -> comment id
    for (const auto& e : story->root.children_named("w:comment")) {
        const auto id = e.attr("w:id");
        if (!id) continue;
        Comment c;
        c.blocks = story_blocks(e, ctx);
        const tavrinel_xml::Element* last = nullptr;
        // Runs to the end on purpose: the extended part names a comment by the id of its last
        // paragraph. Only direct children count.
        for (const auto& p : e.children_named("w:p")) last = &p;
        if (last)
            if (const auto para = last->attr("w14:paraId"))
                by_para.insert_or_assign(tavrinel_base::ascii::to_upper(*para), std::string(*id));
        c.author = std::string(e.attr("w:author").value_or(""));
        c.initials = std::string(e.attr("w:initials").value_or(""));
        if (const auto d = e.attr("w:date")) c.date = std::string(*d);
        comments.insert_or_assign(std::string(*id), std::move(c));
    }
    // Handed over before the extended part is looked at, since the returns below would otherwise
    // lose the media targets.
    append(media_targets, ctx.media_targets);

    const opc::Relationship* extended = nullptr;
    for (const auto& r : main_rels)
        if (!r.external && r.type.ends_with("/commentsExtended")) {
            extended = &r;
            break;
        }
    if (!extended) return comments;
    auto bytes = package.part(extended->target);
    if (!bytes || !*bytes) return comments;
    auto root = xml::parse(std::span<const uint8_t>(**bytes));
    if (!root) return comments;
    for (const auto& e : root->elements()) {
        if (!std::string_view(e.name).ends_with("commentEx")) continue;
        const auto para = local_attr(e, "paraId");
        if (!para) continue;
        // Both sides are upper-cased, so "1a2b3c4d" here finds a paragraph written as "1A2B3C4D".
        // An entry that matches no comment is skipped.
        const auto named = by_para.find(tavrinel_base::ascii::to_upper(*para));
        if (named == by_para.end()) continue;
        const auto it = comments.find(named->second);
        if (it == comments.end()) continue;
        // Stays empty when the named parent paragraph belongs to no known comment, so such a reply
        // is read as a comment of its own.
        std::optional<std::string> parent;
        if (const auto p = local_attr(e, "paraIdParent"))
            if (const auto found = by_para.find(tavrinel_base::ascii::to_upper(*p)); found != by_para.end())
                parent = found->second;
        // A comment naming itself as parent gets none; longer loops are left to the walk below.
        it->second.parent = parent == named->second ? std::nullopt : parent;
        const auto done = local_attr(e, "done");
        const std::string flag = done ? tavrinel_base::ascii::to_upper(*done) : "";
        it->second.resolved = flag == "1" || flag == "TRUE";
    }

    // Every parent chain must end: walking from each comment in turn, the
    // link that leads back into the walk's own path is cut.
    std::unordered_map<std::string_view, uint8_t> state;  // 1 on the current path, 2 finished
    // With A replying to B, B to C and C to A, the walk from A marks all three, finds A still on
    // the path when it reaches C, and cuts the link of C. The views in `state` and `path` point at
    // the map's keys, so no comment may be erased during the walk.
    for (auto& [id, c] : comments) {
        if (state[id]) continue;
        std::vector<std::string_view> path;
        std::string_view at = id;
        while (true) {
            state[at] = 1;
            path.push_back(at);
            auto& comment = comments.find(at)->second;
            if (!comment.parent) break;
            const auto next = comments.find(*comment.parent);
            if (next == comments.end()) break;
            const uint8_t s = state[next->first];
            if (s == 1) {
                comment.parent.reset();
                break;
            }
            // A finished comment is already known to lead to an end, so the walk stops and no link
            // is followed twice.
            if (s == 2) break;
            at = next->first;
        }
        for (const auto p : path) state[p] = 2;
    }
    return comments;
}

}  // namespace codec_ooxml::docx
