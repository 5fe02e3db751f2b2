/*
 * Rebuilds heading numbering links after a DOCX is read and turns them into linked level styles
 * before one is written. On reading, `read` finds one base instance per abstract definition
 * through the styles its levels link, then walks the stories and points headings that use
 * overridden copies of a base to variants. On writing, `for_docx` gives each base a definition of
 * its own in a copy of the document, and only then walks the headings, since the walk looks up the
 * level styles planned there. Both walks go through `each_story` and enter table cells and text
 * boxes.
 */
#include "codec-ooxml/outline/outline.h"

#include <algorithm>

namespace codec_ooxml::outline {

using namespace tavrinel_text_model;
using styles::NumRef;
using styles::StyleId;

namespace {

// Outline levels 0 to 8 are headings; 9 is body text.
constexpr uint8_t MAX_HEADING_LEVEL = 8;

// A paragraph without a style gives an empty id, so the resolver gets no style name at all.
StyleId id_of(const std::optional<std::string>& style) {
    return style ? StyleId(*style) : std::nullopt;
}

// Every story of the document, each with the blocks and whether it is a
// section body (the bodies share one seen set).
template <class F>
void each_story(Document& d, F&& f) {
    for (Section& section : d.sections) {
        f(section.blocks, true);
        for (HeaderFooterSet* set : {&section.headers, &section.footers})
            for (auto* list : {&set->default_page, &set->first_page, &set->even_page})
                if (*list) f(**list, false);
    }
    for (auto& [id, note] : d.footnotes) f(note, false);
    for (auto& [id, note] : d.endnotes) f(note, false);
    if (d.footnote_separator) f(*d.footnote_separator, false);
    for (auto& [id, comment] : d.comments) f(comment.blocks, false);
}

// The id, or the id with "_" and the first counter that is free.
std::string free_style_id(const styles::StyleSheet& sheet, const std::string& id) {
    if (!sheet.styles.contains(id)) return id;
    for (uint64_t k = 1;; ++k) {
        std::string candidate = id + "_" + std::to_string(k);
        if (!sheet.styles.contains(candidate)) return candidate;
    }
}

// The caller must pass an id that is free in the sheet, because the result is stored with
// `emplace`, which would leave an existing style in place.
styles::Style outline_style(const std::string& id, std::optional<std::string> based_on, NumRef numbering,
                            uint8_t outline_level) {
    styles::Style s;
    s.id = id;
    s.name = id;
    s.kind = styles::StyleKind::Paragraph;
    s.based_on = std::move(based_on);
    s.para_props.numbering = numbering;
    s.para_props.outline_level = outline_level;
    return s;
}

}  // namespace

// --- Reading ------------------------------------------------------------------

const OutlineRead::StyleOutline& OutlineRead::style_outline(const std::optional<std::string>& style) {
    auto found = style_outlines.find(style);
    if (found == style_outlines.end()) {
        const auto resolved = cascade.resolve_para_in(std::nullopt, id_of(style), nullptr, {});
        found = style_outlines.emplace(style, StyleOutline{resolved.numbering, resolved.outline_level}).first;
    }
    return found->second;
}

void OutlineRead::paragraph(Paragraph& p, Seen& seen) {
    // As the full resolution gives them: the paragraph's own value over the
    // style's, numbering 0 and outline level 9 or more read as none.
    const StyleOutline& style = style_outline(p.style);
    const auto& direct = p.props;
    const std::optional<uint8_t> level =
        direct.outline_level ? (*direct.outline_level < 9 ? direct.outline_level : std::nullopt) : style.outline_level;
    const std::optional<NumRef> own =
        direct.numbering ? (direct.numbering->num_id != 0 ? direct.numbering : std::nullopt) : style.numbering;
    // Only a numbered heading goes on. Direct numbering with id 0 ends here too, even when the
    // style would number the paragraph.
    if (!level || *level > MAX_HEADING_LEVEL || !own) return;
    const auto [b, c] = std::pair(own->num_id, own->level);
    const auto used = numbering.nums.find(b);
    if (used == numbering.nums.end()) return;
    // The base the heading's style numbers with; for a style that numbers
    // nothing (a heading keeps its own style when saved), the base of the
    // instance's definition.
    std::optional<uint32_t> base;
    // A style that numbers with an instance outside `bases` matches neither branch, so its
    // headings stay as they are.
    if (style.numbering && bases.contains(style.numbering->num_id)) {
        base = style.numbering->num_id;
    } else if (!style.numbering) {
        // At most one candidate can match, since `read` accepts no more than one base for each
        // abstract definition.
        for (const uint32_t candidate : bases)
            if (numbering.nums.at(candidate).abstract_id == used->second.abstract_id) base = candidate;
    }
    if (!base) return;
    const uint32_t e = *base;
    if (b == e) return;
    // A copy, because it is edited below and stored as a new instance while the one used stays
    // unchanged for other paragraphs.
    numbering::Num variant = used->second;
    if (variant.abstract_id != numbering.nums.at(e).abstract_id) return;
    // An instance with no overrides has nothing a variant would have to carry, so the paragraph
    // keeps it.
    if (variant.start_overrides.empty() && variant.level_overrides.empty()) return;

    bool restart = false;
    std::optional<uint32_t> start;
    // A start override counts only at its first use in the story. If instance 5 overrides the
    // start of level 0, the first heading using it gets `restart` true and the second gets false,
    // so the second continues the count.
    if (const auto s = variant.start_overrides.find(c); s != variant.start_overrides.end()) {
        start = s->second;
        restart = seen.insert({b, c}).second;
    }
    // `restart` is part of the key because one instance can need two variants. With base 1,
    // instance 5 and level 0, (1, 5, 0, true) and (1, 5, 0, false) become separate instances, for
    // example 6 and 7 when 5 was the largest id.
    const auto key = std::tuple(e, b, c, restart);
    if (const auto cached = variants.find(key); cached != variants.end()) {
        p.props.numbering = NumRef{cached->second, c};
        return;
    }
    const auto id = unused_id(numbering.nums);
    // With every 32-bit id taken the paragraph keeps the instance it came with.
    if (!id) return;
    variant.outline = numbering::OutlineLink{e, restart};
    // Only the start of the heading's own level comes back, and only for a restarting variant. A
    // leftover start would make a continuing heading restart. Level overrides stay in the variant.
    // `start` is set whenever `restart` is true.
    variant.start_overrides.clear();
    if (restart) variant.start_overrides[c] = *start;
    numbering.nums.emplace(*id, std::move(variant));
    variants.emplace(key, *id);
    p.props.numbering = NumRef{*id, c};
}

void OutlineRead::blocks(std::vector<Block>& list, Seen& seen) {
    for (Block& block : list) {
        if (Paragraph* p = block.paragraph()) {
            paragraph(*p, seen);
            // A text box counts its headings afresh.
            for (Inline& in : p->inlines)
                if (auto* shape = in.as<Inline::Shape>()) {
                    Seen inner;
                    blocks(shape->shape->blocks, inner);
                }
        } else if (Table* t = block.table()) {
            // Cells share the story's set, so a restart used before the table is not applied again
            // inside it.
            for (TableRow& row : t->rows)
                for (TableCell& cell : row.cells) blocks(cell.blocks, seen);
        }
    }
}

void read(Document& document) {
    styles::StyleSheet& sheet = document.styles;
    numbering::NumberingDefs& defs = document.numbering;

    // Heading styles: levels that link a paragraph style numbering with an
    // instance of the same definition.
    std::map<uint32_t, std::set<uint32_t>> candidates;
    for (const auto& [a, abstract] : defs.abstracts) {
        for (const auto& [i, level] : abstract.levels) {
            if (!level.paragraph_style) continue;
            const auto style = sheet.styles.find(*level.paragraph_style);
            if (style == sheet.styles.end() || style->second.kind != styles::StyleKind::Paragraph) continue;
            const auto p = sheet.resolve_para_in(std::nullopt, StyleId(style->first), nullptr, {});
            if (!p.numbering) continue;
            const auto n = defs.nums.find(p.numbering->num_id);
            if (n == defs.nums.end() || n->second.abstract_id != a) continue;
            // The level comes from the definition that links the style, not from what the style
            // resolved to: a style that resolves to instance 3 at level 0 but is linked by level 2
            // becomes {3, 2}. This also writes inherited numbering onto the style itself, whether
            // or not it is a heading style.
            style->second.para_props.numbering = NumRef{p.numbering->num_id, i};
            if (p.outline_level && *p.outline_level <= MAX_HEADING_LEVEL) candidates[a].insert(p.numbering->num_id);
        }
    }

    std::set<uint32_t> bases;
    // When the heading styles of one definition number with two different instances, neither can
    // be picked as the base, so that definition gets none.
    for (const auto& [a, ids] : candidates)
        if (ids.size() == 1) bases.insert(*ids.begin());
    if (bases.empty()) return;
    // A base is marked by a link to its own id, which is how `for_docx` recognises it.
    for (const uint32_t base : bases) defs.nums.at(base).outline = numbering::OutlineLink{base, false};

    OutlineRead walk{sheet, defs, bases, {}, {}};
    // Must come after the loop above, which changes the numbering of the styles this cache
    // resolves.
    walk.cascade.sync(sheet);
    Seen bodies;
    each_story(document, [&](std::vector<Block>& list, bool body) {
        if (body) {
            walk.blocks(list, bodies);
        } else {
            Seen own;
            walk.blocks(list, own);
        }
    });
}

// --- Writing ------------------------------------------------------------------

void OutlineWrite::paragraph(Paragraph& p) {
    const auto resolved = styles.resolve_para_in(std::nullopt, id_of(p.style), nullptr, p.props);
    if (!resolved.outline_level || *resolved.outline_level > MAX_HEADING_LEVEL) return;
    // A heading that is not numbered keeps its style or its direct outline
    // level, and one of a style of its own numbered through that style keeps
    // it as it is: replacing a user's style breaks what the other program
    // built on it (contents, style-based looks).
    if (!resolved.numbering) return;
    // Style numbering alone ends here. Direct numbering on a styled heading goes on, keeps the
    // style and only has its instance settled below.
    if (p.style && !p.props.numbering) return;
    const uint8_t outline_level = *resolved.outline_level;
    const auto group = numbering.outline_base(resolved.numbering->num_id);
    if (!numbering.nums.contains(resolved.numbering->num_id) || !group.valid) return;
    const uint32_t g = group.base;
    const uint8_t c = resolved.numbering->level;

    // Only headings with no style of their own take the level styles.
    if (!p.style) {
        // No entry means the base's definition was absent or lacks this level, so the heading is
        // left alone.
        const auto planned = level_styles.find({g, c});
        if (planned == level_styles.end()) return;
        // A level style has one outline level, equal to its numbering level. A heading numbered at
        // level 1 with outline level 3 therefore takes a derived style, made once for (g, 1, 3)
        // and reused by later headings with the same three values.
        if (outline_level == c) {
            p.style = level_style(g, c, planned->second);
        } else {
            const auto key = std::tuple(g, c, outline_level);
            if (const auto cached = derived.find(key); cached != derived.end()) {
                p.style = cached->second;
            } else {
                const std::string chosen = free_style_id(
                    styles, "TavrinelOutline" + std::to_string(g) + "Paragraph" + std::to_string(derived.size() + 1));
                styles.styles.emplace(chosen, outline_style(chosen, std::nullopt, NumRef{g, c}, outline_level));
                derived.emplace(key, chosen);
                p.style = chosen;
            }
        }
    }

    const uint32_t n = resolved.numbering->num_id;
    // The instance is written directly on the paragraph, since the style assigned above numbers
    // with the base and would otherwise hide a variant.
    p.props.numbering = NumRef{n, c};
    const numbering::Num& instance = numbering.nums.at(n);
    const bool restart = instance.outline && instance.outline->restart_each;
    // A variant that neither restarts nor overrides anything numbers just as the base does, so the
    // heading uses the base itself. A variant with overrides but no restart stays as set above.
    if (!restart && instance.start_overrides.empty() && instance.level_overrides.empty()) {
        p.props.numbering = NumRef{g, c};
    } else if (restart && instance.start_overrides.contains(c)) {
        // WordprocessingML restarts an instance only at its first use, so
        // each heading that restarts gets an instance of its own.
        const auto id = unused_id(numbering.nums);
        if (!id) return;
        numbering::Num own = instance;
        // The copy keeps the start override and serves this one heading, so it no longer stands
        // for a restart at each use.
        own.outline->restart_each = false;
        numbering.nums.emplace(*id, std::move(own));
        p.props.numbering = NumRef{*id, c};
    }
}

const std::string& OutlineWrite::level_style(uint32_t g, uint8_t c, LevelStyle& style) {
    // Styles that came with the file are planned as ready, so this never creates or relinks them.
    if (style.ready) return style.id;
    style.ready = true;
    styles.styles.emplace(style.id, outline_style(style.id, std::nullopt, NumRef{g, c}, c));
    if (auto* level = [&]() -> numbering::Level* {
            auto a = numbering.abstracts.find(style.abstract);
            if (a == numbering.abstracts.end()) return nullptr;
            auto l = a->second.levels.find(c);
            return l == a->second.levels.end() ? nullptr : &l->second;
        }())
        level->paragraph_style = style.id;
    // A level override carries its own style link, so it has to name the new style as well as the
    // definition's level does. Instances copied later inherit the link from the one they are
    // copied from.
    for (auto& [d, num] : numbering.nums) {
        if (num.abstract_id != style.abstract) continue;
        if (auto o = num.level_overrides.find(c); o != num.level_overrides.end()) o->second.paragraph_style = style.id;
    }
    return style.id;
}

void OutlineWrite::blocks(std::vector<Block>& list) {
    for (Block& block : list) {
        if (Paragraph* p = block.paragraph()) {
            paragraph(*p);
            for (Inline& in : p->inlines)
                if (auto* shape = in.as<Inline::Shape>()) blocks(shape->shape->blocks);
        } else if (Table* t = block.table()) {
            for (TableRow& row : t->rows)
                for (TableCell& cell : row.cells) blocks(cell.blocks);
        }
    }
}

Prepared for_docx(const Document& document) {
    std::set<uint32_t> bases;
    // Id 0 is passed over because a numbering reference with 0 means no numbering.
    for (const auto& [id, num] : document.numbering.nums)
        if (id != 0 && num.outline && num.outline->base == id) bases.insert(id);
    if (bases.empty()) return Prepared(document);

    auto copy = std::make_unique<Document>(document);
    numbering::NumberingDefs& defs = copy->numbering;
    std::map<std::pair<uint32_t, uint8_t>, LevelStyle> level_styles;
    for (const uint32_t g : bases) {
        // Taken from the source document, since the copy's instances are re-pointed as this loop
        // goes on.
        const auto abstract = document.numbering.abstracts.find(document.numbering.nums.at(g).abstract_id);
        if (abstract == document.numbering.abstracts.end()) continue;
        numbering::AbstractNum levels = abstract->second;
        // Each base gets a fresh definition, so linking its levels to styles cannot alter lists
        // that share the old one.
        const auto w = unused_id(defs.abstracts);
        if (!w) continue;
        for (auto& [i, level] : levels.levels) {
            // A level that links a paragraph style of the file keeps it.
            if (level.paragraph_style) {
                const auto own = copy->styles.styles.find(*level.paragraph_style);
                if (own != copy->styles.styles.end() && own->second.kind == styles::StyleKind::Paragraph) {
                    level_styles.emplace(std::pair(g, i), LevelStyle{*level.paragraph_style, true, *w});
                    continue;
                }
            }
            // A style of the file that numbers at this level links it, as
            // heading styles are linked in WordprocessingML.
            const auto numbered = std::ranges::find_if(copy->styles.styles, [&](const auto& entry) {
                return entry.second.kind == styles::StyleKind::Paragraph &&
                       entry.second.para_props.numbering == NumRef{g, i};
            });
            if (numbered != copy->styles.styles.end()) {
                level.paragraph_style = numbered->first;
                level_styles.emplace(std::pair(g, i), LevelStyle{numbered->first, true, *w});
                continue;
            }
            // Made only when a heading with no style of its own takes it.
            level.paragraph_style.reset();
            // The name is only planned here. `level_style` adds the style to the sheet when the
            // first heading needs it, so unused levels leave no style behind.
            const std::string id =
                free_style_id(copy->styles, "TavrinelOutline" + std::to_string(g) + "Level" + std::to_string(i));
            level_styles.emplace(std::pair(g, i), LevelStyle{id, false, *w});
        }
        defs.abstracts.emplace(*w, std::move(levels));
        // The base and its variants move together to the new definition. Instances outside the
        // group keep the old one.
        for (auto& [d, num] : defs.nums) {
            const auto group = document.numbering.outline_base(d);
            if (!group.valid || group.base != g) continue;
            num.abstract_id = *w;
            for (auto& [z, level] : num.level_overrides) {
                const auto style = level_styles.find({g, z});
                // A planned style does not exist yet, and a link to it would dangle if no heading
                // took it. The link stays empty until `level_style` fills it in.
                level.paragraph_style = style == level_styles.end() || !style->second.ready
                                            ? std::nullopt
                                            : std::optional<std::string>(style->second.id);
            }
        }
    }

    OutlineWrite walk{copy->styles, defs, level_styles, {}};
    each_story(*copy, [&](std::vector<Block>& list, bool) { walk.blocks(list); });
    return Prepared(std::move(copy));
}

}  // namespace codec_ooxml::outline
