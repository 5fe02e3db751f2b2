/*
 * Puts pictures and section breaks into the document, resizes or anchors a selected picture, and
 * empties a header or footer slot. The commands check their arguments first and return a refusal,
 * or false when there is nothing to do, before any edit. Inserting or changing a picture and
 * breaking a section each go through one run() call, whose lambda applies ops to the Tx and
 * returns the selection to leave. A picture inline holds only a media key; the bytes sit in
 * doc.media, so inserting writes both and resizing replaces just the inline.
 */
#include "tavrinel-edit/commands/objects.h"

#include <array>
#include <utility>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/range_delete.h"
#include "tavrinel-edit/commands/review.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor::objects {

namespace {

struct PictureType {
    std::string_view media_type;
    std::string_view extension;
};

constexpr std::array<PictureType, 6> PICTURE_TYPES{{
    {"image/png", "png"},
    {"image/jpeg", "jpeg"},
    {"image/gif", "gif"},
    {"image/bmp", "bmp"},
    {"image/webp", "webp"},
    {"image/svg+xml", "svg"},
}};

}  // namespace

// The returned view points at a string literal in the table, so it stays valid after the call.
std::optional<std::string_view> picture_extension(std::string_view media_type) {
    for (const auto& t : PICTURE_TYPES)
        if (t.media_type == media_type) return t.extension;
    return std::nullopt;
}

std::string free_media_key(const tm::Document& doc, std::string_view extension) {
    // Counting restarts at 1 on each call, so gaps are reused: with image1.png and image3.png
    // held, a new png gets image2.png, while a first jpeg gets image1.jpeg.
    for (std::uint64_t n = 1;; ++n) {
        std::string key = "word/media/image" + std::to_string(n) + "." + std::string(extension);
        if (!doc.media.contains(key)) return key;
    }
}

}  // namespace tavrinel_edit::editor::objects

namespace tavrinel_edit::editor {

namespace {

using history::Selection;
using history::StepKind;
using I = tm::Inline;

// Null when the paragraph does not exist or the inline at the offset is something else. The
// pointer leads into the document, so copy what is needed before editing.
const I::Picture* picture_at(const tm::Document& doc, const path::Pos& pos) {
    auto para = path::paragraph(doc, pos.para);
    if (!para) return nullptr;
    const I* item = review::inline_at((*para)->inlines, pos.offset);
    return item ? item->as<I::Picture>() : nullptr;
}

// Returns a reference to the slot itself; an empty optional means the set has no content for that
// slot.
std::optional<std::vector<tm::Block>>& slot_of(tm::HeaderFooterSet& set, path::HeaderFooterSlot slot) {
    switch (slot) {
        case path::HeaderFooterSlot::First:
            return set.first_page;
        case path::HeaderFooterSlot::Even:
            return set.even_page;
        case path::HeaderFooterSlot::Default:
            break;
    }
    return set.default_page;
}

// The new section of a break: section `from`'s settings, headers and footers
// with its own copies of their changes, starting as asked.
tm::Section section_like(const tm::Section& from, bool continuous) {
    // The blocks stay empty here; insert_section_break fills them with what follows the caret.
    tm::Section s;
    s.props = from.props;
    s.props.start = continuous ? tm::SectionStart::Continuous : tm::SectionStart::NextPage;
    s.headers = from.headers;
    s.footers = from.footers;
    s.title_page = from.title_page;
    return s;
}

}  // namespace

Result<bool> Editor::insert_picture(tm::Bytes bytes, std::string_view media_type, std::int64_t width,
                                    std::int64_t height, std::string alt) {
    if (width <= 0 || height <= 0 || bytes.empty()) return refuse(EditError::Kind::EmptyPicture);
    auto extension = objects::picture_extension(media_type);
    if (!extension) return refuse(EditError::Kind::UnsupportedPicture);
    const std::string key = objects::free_media_key(doc, *extension);
    // typing_props() is called before `typing` is emptied below.
    I::Picture picture{key, tm::Length{width}, tm::Length{height}, {}, std::move(alt), typing_props(), std::nullopt};
    last_typed = NOTHING_TYPED;
    const auto saved = std::exchange(typing, std::nullopt);
    // While tracking, the replaced selection is marked deleted like typed-over text.
    auto spans = selection.is_collapsed() || !author ? std::vector<SelectedPara>{} : selected_paragraphs();
    tm::Media media{std::string(media_type), std::move(bytes)};
    auto done = run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
        // The bytes go in within the same step as the inline that names them, so one undo covers
        // both.
        TAVRINEL_TRY(tx.apply(op::Op::SetMedia{key, std::move(media)}));
        TAVRINEL_LET(p, clear_selection(tx, spans));
        // The insertion point is the one clear_selection returns, since the old selection may no
        // longer be a valid place.
        TAVRINEL_TRY(tx.replace(p.para, p.offset, 0, {std::move(picture)}));
        // A picture takes one offset, so the caret lands just behind it.
        return Selection::caret(p.para.at(p.offset + 1));
    });
    // A failed insertion gives back the pending typing properties taken above.
    if (!done) typing = saved;
    return done;
}

// A missing paragraph is an error, but an offset without a picture gives false and leaves the
// selection alone.
Result<bool> Editor::select_picture(const path::Pos& pos) {
    TAVRINEL_LET(para, path::paragraph(doc, pos.para));
    const I* item = review::inline_at(para->inlines, pos.offset);
    if (!item || !item->as<I::Picture>()) return false;
    TAVRINEL_TRY(set_selection(pos, pos.para.at(pos.offset + 1)));
    return true;
}

std::optional<objects::PictureInfo> Editor::selected_picture() const {
    auto [start, end] = selection.range();
    // Only a selection of exactly one offset in one paragraph qualifies, such as 4 to 5;
    // picture_at then decides whether that unit is a picture.
    if (start.para != end.para || end.offset != start.offset + 1) return std::nullopt;
    const auto* p = picture_at(doc, start);
    if (!p) return std::nullopt;
    return objects::PictureInfo{start, p->media, p->alt, p->anchor, p->width, p->height};
}

Result<bool> Editor::set_picture(std::int64_t width, std::int64_t height, std::optional<tm::Anchor> anchor) {
    auto info = selected_picture();
    if (!info) return refuse(EditError::Kind::NoPicture);
    if (width < 1 || height < 1) return refuse(EditError::Kind::PictureSize);
    // Equal size and anchor return before run(), so no step is made.
    if (width == info->width.emu && height == info->height.emu && anchor == info->anchor) return false;
    TAVRINEL_TRY(path::paragraph(doc, info->pos.para));
    const auto* found = picture_at(doc, info->pos);
    if (!found) return refuse(EditError::Kind::PictureGone);
    // Working on a copy carries over the media key, alt text and other properties.
    I::Picture changed = *found;
    changed.width = tm::Length{width};
    changed.height = tm::Length{height};
    changed.anchor = std::move(anchor);
    last_typed = NOTHING_TYPED;
    // One unit replaces one unit, so no offsets shift and the old selection still fits.
    const auto keep = selection;
    return run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.replace(info->pos.para, info->pos.offset, 1, {std::move(changed)}));
        return keep;
    });
}

Result<bool> Editor::insert_section_break(bool continuous) {
    const path::Pos caret = selection.focus;
    const auto* body = std::get_if<path::Body>(&caret.para.container.root);
    if (!body) return refuse(EditError::Kind::SectionBreakBodyOnly);
    // The break moves whole top-level blocks, which a caret inside a table cell does not allow.
    if (!caret.para.container.cells.empty()) return refuse(EditError::Kind::SectionBreakInTable);
    const std::uint64_t s = body->section;
    if (s >= doc.sections.size()) return refuse(EditError::Kind::NoSection);
    tm::Section fresh = section_like(doc.sections[s], continuous);
    last_typed = NOTHING_TYPED;
    typing.reset();
    return run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
        // The split gives the text after the caret a paragraph of its own, so the old section
        // keeps at least the caret's paragraph and the new one gets at least one block.
        TAVRINEL_TRY(split_at(tx, caret, std::nullopt));
        // Copied headers and footers must not repeat the ids of their originals.
        std::uint64_t next = review::next_revision_id(tx);
        // `next` is read after the split, because split_at may already have given new ids to
        // changes it reopened. The same `next` serves the three slots of both sets.
        for (auto* set : {&fresh.headers, &fresh.footers})
            for (auto* list : {&set->default_page, &set->first_page, &set->even_page})
                if (*list) review::renumber(**list, next);
        const path::ContainerPath body_s{path::Body{s}, {}};
        const std::uint64_t from = caret.para.index + 1;
        // With five blocks and the caret in block 3, the split makes six; `from` is 4 and blocks 4
        // and 5 are taken out.
        TAVRINEL_TRY(tx.apply(op::Op::RemoveBlocks{body_s, from, tx.doc.sections[s].blocks.size() - from}));
        // The inverse of the removal just applied holds the removed blocks. It must be read before
        // another op adds its own inverse, and copied, as undo still needs it.
        fresh.blocks = tx.inverse.back().as<op::Op::InsertBlocks>()->blocks;
        TAVRINEL_TRY(tx.apply(op::Op::InsertSections{s + 1, {std::move(fresh)}}));
        // The new section starts with the split-off paragraph, so its first place is where the
        // caret's text went on.
        return Selection::caret(path::ContainerPath{path::Body{s + 1}, {}}.para(0).at(0));
    });
}

Result<bool> Editor::remove_header_footer(std::uint64_t section, bool footer, path::HeaderFooterSlot slot) {
    if (section >= doc.sections.size()) return refuse(EditError::Kind::NoSection);
    auto& set = footer ? doc.sections[section].footers : doc.sections[section].headers;
    // An empty slot ends here with false, so set_header_footer is called only when there is
    // content to remove.
    if (!slot_of(set, slot)) {
        last_typed = NOTHING_TYPED;
        typing.reset();
        return false;
    }
    return set_header_footer(section, footer, slot, std::nullopt);
}

}  // namespace tavrinel_edit::editor
