/*
 * Converts link targets to and from text and gives C callers bookmarks, links, page fields and
 * footnotes. Calls that take a name or a target check that text first and then the handle, through
 * name_call or link_call. Edits run inside doc::command, while queries gather a string and hand it
 * to doc::write_text. Names travel as views into the caller's memory, so they hold only during the
 * call. Positions inside a paragraph are counted in units, which is why the searches add up or
 * locate units instead of using inline indexes.
 */
#include "tavrinel-ffi/doc/refs.h"

#include "tavrinel-edit/commands/refs.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-ffi/doc/caret.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::edit {

namespace text_model = tavrinel_text_model;

// The reverse of parse_target: a bookmark "ch1" comes out as "#ch1", and a Url comes out
// unchanged.
std::string target_text(const text_model::LinkTarget& target) {
    return target.kind == text_model::LinkTarget::Kind::Bookmark ? "#" + target.text : target.text;
}

// " ##a " gives the bookmark "#a", since a single "#" is taken off. A lone "#" gives a bookmark
// with empty text, and blank input gives an empty Url; link_call relies on this to spot empty
// targets. The result owns its text and doesn't depend on the input view.
text_model::LinkTarget parse_target(std::string_view text) {
    const std::string_view trimmed = tavrinel_unicode::props::trim_white_space(text);
    if (trimmed.starts_with('#')) return {text_model::LinkTarget::Kind::Bookmark, std::string(trimmed.substr(1))};
    return {text_model::LinkTarget::Kind::Url, std::string(trimmed)};
}

std::optional<std::string> link_around(const std::vector<text_model::Inline>& inlines, std::uint64_t offset) {
    const auto held = tavrinel_edit::units::locate(inlines, offset);
    // An inline at index 0 has no link start before it, and an index past the last inline has
    // nothing to enclose.
    if (!held || held->first == 0 || held->first >= inlines.size()) return std::nullopt;
    // A marker isn't inside a link by this test; tavrinel_doc_link_at steps over markers by
    // itself.
    if (tavrinel_edit::units::is_marker(inlines[held->first])) return std::nullopt;
    const text_model::LinkTarget* open = nullptr;
    // Replays the markers before the inline, with the latest start winning and an end clearing it.
    // In start, "ab", end, "c" the text at index 1 sees the target, while index 3 sees none.
    for (std::size_t i = 0; i < held->first; ++i) {
        if (const auto* start = inlines[i].as<text_model::Inline::LinkStart>()) open = &start->target;
        if (inlines[i].as<text_model::Inline::LinkEnd>()) open = nullptr;
    }
    if (open == nullptr) return std::nullopt;
    return target_text(*open);
}

}  // namespace tavrinel_ffi::edit

namespace {

namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
namespace render = tavrinel_ffi::render;
namespace path = tavrinel_edit::path;
namespace text_model = tavrinel_text_model;
using doc::ErrorText;

// Names and targets are reported with the path texts, as everywhere names
// given as C texts are.
constexpr char NULL_NAME_TEXT[] = "путь NULL / null path";
constexpr char NAME_NOT_UTF8_TEXT[] = "путь не UTF-8 / path is not UTF-8";
constexpr char EMPTY_TARGET_TEXT[] = "пустой адрес / empty target";
constexpr char INVALID_FIELD_TEXT[] = "неверное поле / invalid field";

// A NUL-terminated name, or the failure recorded.
std::optional<std::string_view> name_argument(const char* name) {
    // Must come first, since building a string_view from a null pointer is undefined. An empty
    // name passes both checks and is left to the caller.
    if (name == nullptr) {
        render::fail(NULL_NAME_TEXT);
        return std::nullopt;
    }
    const std::string_view view(name);
    if (!tavrinel_unicode::utf::valid_utf8(view)) {
        render::fail(NAME_NOT_UTF8_TEXT);
        return std::nullopt;
    }
    return view;
}

// Strips each leading "#", so "##a" becomes "a" and "###" becomes empty, whereas parse_target
// takes off just one.
std::string_view without_hashes(std::string_view name) {
    while (name.starts_with('#')) name.remove_prefix(1);
    return name;
}

// A bookmark start of that name in a section body: its paragraph and unit.
std::optional<path::Pos> bookmark_start(const text_model::Document& d, std::string_view name) {
    // Sections are searched in order and the first start with exactly this name wins. Bookmarks
    // outside section bodies are not found.
    for (std::uint64_t s = 0; s < d.sections.size(); ++s)
        for (const path::ParaPath& where : path::paragraphs_of(d, path::Body{s})) {
            auto para = path::paragraph(d, where);
            if (!para) continue;
            std::uint64_t unit = 0;
            for (const text_model::Inline& item : (*para)->inlines) {
                if (const auto* b = item.as<text_model::Inline::BookmarkStart>(); b && b->name == name)
                    return where.at(unit);
                // Added after the test, so the position returned lies before the bookmark start
                // itself.
                unit += tavrinel_edit::units::inline_units(item);
            }
        }
    return std::nullopt;
}

// The two link functions: target and display text checked, then the handle.
template <class Run>
int link_call(TavrinelDoc* handle, const char* target, const char* display, bool refuse_empty, Run&& run) {
    return render::guarded([&] {
        const auto wanted = name_argument(target);
        // A null display is allowed and means empty text, while a null target is refused.
        const auto shown = display == nullptr ? std::optional<std::string_view>("") : name_argument(display);
        if (!wanted || !shown) return render::BAD_ARGUMENT;
        const text_model::LinkTarget parsed = edit::parse_target(*wanted);
        // Tested on the parsed text, so "  " and "#" are refused as well as "".
        if (refuse_empty && parsed.text.empty()) {
            render::fail(EMPTY_TARGET_TEXT);
            return render::BAD_ARGUMENT;
        }
        return doc::on_doc(handle, [&](TavrinelDoc& d) {
            return doc::command(d, ErrorText::Display, [&] { return run(d.editor, parsed, *shown); });
        });
    });
}

// A bookmark function: the name checked, then the handle.
template <class Body>
int name_call(TavrinelDoc* handle, const char* name, Body&& body) {
    // The body gets the document without a command around it, so each caller decides whether its
    // work is an edit.
    return render::guarded([&] {
        const auto checked = name_argument(name);
        if (!checked) return render::BAD_ARGUMENT;
        return doc::on_doc(handle, [&](TavrinelDoc& d) { return body(d, *checked); });
    });
}

}  // namespace

extern "C" int tavrinel_doc_bookmarks(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        const std::vector<std::string> names = d.editor.bookmarks();
        // Names are separated, not terminated: "a" and "b" give "a\nb", and no bookmarks give an
        // empty text with the usual status.
        std::string joined;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) joined += '\n';
            joined += names[i];
        }
        return doc::write_text(joined, dst, capacity, length);
    });
}

extern "C" int tavrinel_doc_insert_bookmark(TavrinelDoc* doc, const char* name) noexcept {
    return name_call(doc, name, [](TavrinelDoc& d, std::string_view n) {
        // Only white space is taken off here; a leading "#" reaches the editor as part of the
        // name.
        const std::string_view trimmed = tavrinel_unicode::props::trim_white_space(n);
        return doc::command(d, ErrorText::Display, [&] { return d.editor.insert_bookmark(trimmed); });
    });
}

extern "C" int tavrinel_doc_remove_bookmark(TavrinelDoc* doc, const char* name) noexcept {
    return name_call(doc, name, [](TavrinelDoc& d, std::string_view n) {
        // Trimming has to come first: in " #a" the "#" is not at the front until the space is
        // gone.
        const std::string_view bare = without_hashes(tavrinel_unicode::props::trim_white_space(n));
        return doc::command(d, ErrorText::Display, [&] { return d.editor.remove_bookmark(bare); });
    });
}

extern "C" int tavrinel_doc_goto_bookmark(TavrinelDoc* doc, const char* name) noexcept {
    return name_call(doc, name, [](TavrinelDoc& d, std::string_view n) {
        const std::string_view bare = without_hashes(n);
        const auto at = bookmark_start(d.editor.doc, bare);
        if (!at) {
            render::fail("нет закладки «" + std::string(bare) + "» / no bookmark");
            return render::BAD_ARGUMENT;
        }
        // Moving the caret is not run as a command, unlike inserting or removing a bookmark, so an
        // error from the editor is turned into a status here.
        if (auto moved = d.editor.move_to(*at, false); !moved) return doc::editor_failure(moved.error(), true);
        return render::OK;
    });
}

extern "C" uint8_t tavrinel_doc_valid_bookmark_name(const char* name) noexcept {
    return render::guarded_value<std::uint8_t>(0, [&]() -> std::uint8_t {
        // Null becomes an empty name and is judged by the same rule as any other, with no failure
        // recorded here.
        const std::string_view view = name == nullptr ? std::string_view() : std::string_view(name);
        if (!tavrinel_unicode::utf::valid_utf8(view)) {
            render::fail(NAME_NOT_UTF8_TEXT);
            return 0;
        }
        return tavrinel_edit::editor::refs::valid_bookmark_name(view) ? 1 : 0;
    });
}

extern "C" int tavrinel_doc_insert_link(TavrinelDoc* doc, const char* target, const char* display) noexcept {
    // True refuses an empty target before the editor is called.
    return link_call(doc, target, display, true,
                     [](tavrinel_edit::editor::Editor& ed, const text_model::LinkTarget& t, std::string_view shown) {
                         return ed.insert_link(t, shown);
                     });
}

extern "C" int tavrinel_doc_edit_link(TavrinelDoc* doc, const char* target, const char* display) noexcept {
    // False lets an empty target through to the editor, which decides what it means for an
    // existing link.
    return link_call(doc, target, display, false,
                     [](tavrinel_edit::editor::Editor& ed, const text_model::LinkTarget& t, std::string_view shown) {
                         return ed.edit_link(t, std::string(shown));
                     });
}

extern "C" int tavrinel_doc_remove_link(TavrinelDoc* doc) noexcept {
    return doc::doc_call(doc, [](TavrinelDoc& d) {
        return doc::command(d, ErrorText::Display, [&] { return d.editor.remove_link(); });
    });
}

extern "C" int tavrinel_doc_link_at(const TavrinelDoc* doc, uint32_t page, int64_t x, int64_t y, char* dst,
                                    size_t capacity, size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (page >= d.pages().size()) {
            render::fail("нет страницы " + std::to_string(page) + " / no page " + std::to_string(page));
            return render::OUT_OF_RANGE;
        }
        // Stays empty when the point hits no text or no link, so a miss is reported as empty text
        // and not as a failure.
        std::string target;
        if (const auto at = tavrinel_ffi::edit::hit(d, page, x, y))
            if (auto para = path::paragraph(d.editor.doc, at->para)) {
                const auto& inlines = (*para)->inlines;
                auto found = edit::link_around(inlines, at->offset);
                // A point on a link's last character may hit the boundary
                // after the link's end marker, which has no width: step back
                // over the markers to the character itself.
                std::uint64_t before = at->offset;
                // For a link over "ab" hit at offset 2, the first lookup may find nothing; offset
                // 1 then lands on "b" and gives the target. The search ends at the first inline
                // that isn't a marker, so it doesn't reach back past a plain character to an
                // earlier link. Testing before > 0 ahead of the decrement keeps the unsigned
                // offset from wrapping.
                while (!found && before > 0) {
                    --before;
                    const auto held = tavrinel_edit::units::locate(inlines, before);
                    if (held && held->first < inlines.size() && tavrinel_edit::units::is_marker(inlines[held->first]))
                        continue;
                    found = edit::link_around(inlines, before);
                    break;
                }
                if (found) target = std::move(*found);
            }
        return doc::write_text(target, dst, capacity, length);
    });
}

extern "C" int tavrinel_doc_insert_page_field(TavrinelDoc* doc, uint32_t kind) noexcept {
    return render::guarded([&] {
        // 0 is the page number and 1 the number of pages; anything else is refused before the
        // handle is looked at.
        if (kind > 1) {
            render::fail(INVALID_FIELD_TEXT);
            return render::BAD_ARGUMENT;
        }
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            return doc::command(d, ErrorText::Display, [&] {
                // The field takes the typing properties in force at the moment of insertion, so it
                // is formatted like text typed there.
                text_model::Inline::Field field{
                    kind == 0 ? text_model::FieldKind::Page : text_model::FieldKind::NumPages, d.editor.typing_props()};
                return d.editor.insert_inline(text_model::Inline(std::move(field)));
            });
        });
    });
}

extern "C" int tavrinel_doc_insert_footnote(TavrinelDoc* doc) noexcept {
    return doc::doc_call(doc, [](TavrinelDoc& d) {
        const int status = doc::command(d, ErrorText::Display, [&] { return d.editor.insert_footnote(); });
        // Story goes back to 0 only once the footnote is in; after a failure it keeps its value.
        // picture_of reads the same field to decide which paragraphs count.
        if (status == render::OK) d.story = 0;
        return status;
    });
}
