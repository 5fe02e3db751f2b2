// The story of a page, the story the user is editing, and the page setup,
// headers, footers, page numbers and tables of the caret's section.
#include "tavrinel-ffi/doc/story.h"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "tavrinel-ffi/doc/caret.h"
#include "tavrinel-ffi/doc/frame.h"

namespace tavrinel_ffi::edit::story {

namespace {

// The numbers are seen by callers of the interface, so an entry keeps its number even if the slots
// are reordered.
constexpr std::array<std::pair<std::uint32_t, path::HeaderFooterSlot>, 3> SLOTS{{
    {0, path::HeaderFooterSlot::Default},
    {1, path::HeaderFooterSlot::First},
    {2, path::HeaderFooterSlot::Even},
}};

// The section and slot of a header (or footer) root.
template <class Chrome>
std::optional<PageStory> chrome_of(const path::Root& root) {
    // Works for headers and footers alike because both root types carry a section and a slot. A
    // root of another type gives none.
    if (const auto* c = std::get_if<Chrome>(&root)) return PageStory{c->section, c->slot};
    return std::nullopt;
}

// Tells whether the page has at least one line of this section's body. Header, footer and note
// lines do not count, even when they stand on the same page.
bool carries_body(const TavrinelDoc& doc, std::size_t page, std::uint64_t section) {
    return find_line(doc, page, [&](const Line&, const path::ParaPath& key) {
               const auto* body = std::get_if<path::Body>(&key.container.root);
               return body && body->section == section;
           }) != nullptr;
}

}  // namespace

std::optional<path::HeaderFooterSlot> slot_of(std::uint32_t kind) {
    for (const auto& [k, slot] : SLOTS)
        if (k == kind) return slot;
    // A number outside the table, such as 3, gives none, so the caller decides how to report it.
    return std::nullopt;
}

std::uint32_t kind_of(path::HeaderFooterSlot slot) {
    for (const auto& [k, s] : SLOTS)
        if (s == slot) return k;
    return 0;
}

// Prefers what was laid out: a header or footer line on the page names its section and variant
// directly. Without one, the first body line gives the section, and the variant is worked out from
// the section's settings.
std::optional<PageStory> page_story(const TavrinelDoc& doc, std::size_t page, bool footer) {
    if (page >= doc.pages().size()) return std::nullopt;
    std::optional<PageStory> shown;
    std::optional<std::uint64_t> body;
    for_each_line(doc, page, [&](const Line&, const path::ParaPath& key) {
        const path::Root& root = key.container.root;
        // The tests on `shown` and `body` keep the first match, as the walk goes on over the
        // remaining lines. On a page where two sections meet, the upper one in line order counts.
        if (!shown) shown = footer ? chrome_of<path::Footer>(root) : chrome_of<path::Header>(root);
        if (const auto* b = std::get_if<path::Body>(&root); b && !body) body = b->section;
    });
    if (shown) return shown;
    if (!body) return std::nullopt;
    const auto& sections = doc.editor.doc.sections;
    // The section number comes from the laid-out lines, so it is checked before it indexes the
    // document's sections.
    if (*body >= sections.size()) return std::nullopt;
    // The page is the section's first when no earlier page carries its body. For a section with
    // text on pages 2 and 3, page 2 finds none before it and is the first, while page 3 finds page
    // 2. The loop stops at the first hit.
    bool first = true;
    for (std::size_t earlier = 0; earlier < page && first; ++earlier)
        if (carries_body(doc, earlier, *body)) first = false;
    const auto& section = sections[*body];
    // Tested before the even variant, so a section with a title page that starts at page index 1
    // shows First there although the page number, 2, is even.
    if (first && section.title_page) return PageStory{*body, path::HeaderFooterSlot::First};
    // An odd index is a page with an even number, counting from 1.
    if (page % 2 == 1 && (section.headers.even_page || section.footers.even_page))
        return PageStory{*body, path::HeaderFooterSlot::Even};
    return PageStory{*body, path::HeaderFooterSlot::Default};
}

// Uses the focus, the moving end of the selection, when the selection spans sections. The result
// is not checked against the document, so callers compare it with the number of sections before
// indexing.
std::uint64_t caret_section(const TavrinelDoc& doc) {
    const path::Root& root = doc.editor.selection.focus.para.container.root;
    if (const auto* b = std::get_if<path::Body>(&root)) return b->section;
    if (const auto* h = std::get_if<path::Header>(&root)) return h->section;
    if (const auto* f = std::get_if<path::Footer>(&root)) return f->section;
    return 0;
}

}  // namespace tavrinel_ffi::edit::story

namespace {

namespace doc = tavrinel_ffi::doc;
namespace render = tavrinel_ffi::render;
namespace path = tavrinel_edit::path;

constexpr char BAD_STORY_TEXT[] = "неверный режим / invalid story";

bool in_chrome(const path::Root& root) {
    return std::holds_alternative<path::Header>(root) || std::holds_alternative<path::Footer>(root);
}

}  // namespace

extern "C" uint8_t tavrinel_doc_story(const TavrinelDoc* doc) noexcept {
    // 0 stands for the body and 1 for headers and footers, as the functions below set it.
    return doc::doc_value<std::uint8_t>(doc, 0, [](TavrinelDoc& d) { return d.story; });
}

extern "C" int tavrinel_doc_set_story(TavrinelDoc* doc, uint32_t story) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (story > 1) {
            render::fail(BAD_STORY_TEXT);
            return render::BAD_ARGUMENT;
        }
        d.story = static_cast<std::uint8_t>(story);
        // Going back to the body also moves the caret out if it stands in a header or footer.
        // Setting 1 changes the mode alone; tavrinel_doc_edit_header_footer is what has the editor
        // open one.
        if (story == 0 && in_chrome(d.editor.selection.focus.para.container.root))
            if (auto left = d.editor.leave_story(); !left) return doc::editor_failure(left.error(), false);
        return render::OK;
    });
}

namespace {

namespace text_model = tavrinel_text_model;
namespace story = tavrinel_ffi::edit::story;
using doc::ErrorText;

// Lengths are in EMU, 36000 to the millimetre and 914400 to the inch: 10 * 36000 = 360000 and 44 *
// 914400 = 40233600.
constexpr std::int64_t MIN_PAGE = 360000, MAX_LENGTH = 40233600;  // 10 mm, 44 in
constexpr std::uint32_t MAX_COLUMNS = 16, MAX_TABLE = 63;

constexpr char NO_SECTION_TEXT[] = "нет раздела / no section";

// Hands back the status so that a caller can record the message and return in one statement.
int fail(std::string text, int status = render::BAD_ARGUMENT) {
    render::fail(std::move(text));
    return status;
}

// Read as unsigned, so that a negative length is out of range.
bool within(std::int64_t v, std::int64_t lo) {
    // For example, -1 becomes 18446744073709551615, which passes the lower bound and fails the
    // upper one. `lo` itself must not be negative.
    return static_cast<std::uint64_t>(v) >= static_cast<std::uint64_t>(lo) &&
           static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(MAX_LENGTH);
}

// Checks a page setup before the document is entered. The ranges come first because the sums at
// the end depend on them. Those comparisons are strict: margins of 3780000 on both sides of a page
// 7560000 wide are refused, as no room for text would be left.
bool setup_ok(const TavrinelSectionProps& p) {
    if (!within(p.page_width, MIN_PAGE) || !within(p.page_height, MIN_PAGE)) return false;
    for (const std::int64_t v : {p.margin_top, p.margin_right, p.margin_bottom, p.margin_left, p.header_distance,
                                 p.footer_distance, p.column_spacing})
        if (!within(v, 0)) return false;
    // The upper limit also keeps the later cast to 16 bits from losing anything.
    if (p.columns < 1 || p.columns > MAX_COLUMNS) return false;
    // Each is at most 44 in, so the sums cannot overflow.
    return p.margin_top + p.margin_bottom < p.page_height && p.margin_left + p.margin_right < p.page_width;
}

// Looks through the whole document because even and odd pages are switched for the document, not
// for one section. A single section with an even header or footer is enough.
bool even_pages_anywhere(const text_model::Document& d) {
    for (const text_model::Section& s : d.sections)
        if (s.headers.even_page || s.footers.even_page) return true;
    return false;
}

// The page's section and variant for a header or footer function, after the
// handle: the page index (-4) and a page with body text.
std::optional<story::PageStory> page_checked(const TavrinelDoc& d, std::uint32_t page, bool footer, int& status) {
    // `status` is written on failure only. Callers return it when no page story comes back and
    // otherwise overwrite it with their command's result.
    if (page >= d.pages().size()) {
        const std::string n = std::to_string(page);
        status = fail("нет страницы " + n + " / no page " + n, render::OUT_OF_RANGE);
        return std::nullopt;
    }
    // The variant depends on the layout and on the section's settings, so the same page may lead
    // to another slot after an edit.
    auto found = story::page_story(d, page, footer);
    if (!found) status = fail("на странице нет раздела / no section on the page");
    return found;
}

// One footer paragraph: page number (and count) fields with their texts.
text_model::Paragraph page_number_paragraph(const text_model::Document& d, std::uint32_t style) {
    using I = text_model::Inline;
    // On page 2 of 5, style 0 reads "Страница 2 из 5", style 1 "2 / 5" and style 2 just "2". The
    // numbers are fields, not text, so one paragraph serves every page that shows this footer.
    text_model::Paragraph p;
    const auto text = [&](const char* t) { p.inlines.push_back(I::Text{t, {}}); };
    const auto field = [&](text_model::FieldKind kind) { p.inlines.push_back(I::Field{kind, {}}); };
    if (style == 0) text("Страница ");
    field(text_model::FieldKind::Page);
    if (style == 0) text(" из ");
    if (style == 1) text(" / ");
    // Expects a style from 0 to 2, which the caller ensures: a higher one would put the two fields
    // side by side with nothing between them.
    if (style != 2) field(text_model::FieldKind::NumPages);
    p.props.align = style == 2 ? text_model::styles::Alignment::Right : text_model::styles::Alignment::Center;
    // Takes the first of the two names the document defines, so "Footer" wins when both exist.
    // With neither, the paragraph's style is left unset rather than naming one the document lacks.
    for (const char* name : {"Footer", "footer"})
        if (d.styles.styles.contains(std::string_view(name))) {
            p.style = std::string(name);
            break;
        }
    return p;
}

}  // namespace

extern "C" int tavrinel_doc_section_props(const TavrinelDoc* doc, TavrinelSectionProps* out) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (!out) return fail(doc::NULL_POINTER_TEXT);
        const auto& sections = d.editor.doc.sections;
        const std::uint64_t index = story::caret_section(d);
        // Also catches a document without sections, where index 0 is already too high.
        if (index >= sections.size()) return fail(NO_SECTION_TEXT);
        const text_model::Section& s = sections[index];
        const text_model::SectionProps& p = s.props;
        *out = TavrinelSectionProps{};
        // The structure has just been cleared, so whatever is not filled below reads as zero, not
        // as the caller's old data.
        out->page_width = p.page_width.emu;
        out->page_height = p.page_height.emu;
        out->margin_top = p.margin_top.emu;
        out->margin_right = p.margin_right.emu;
        out->margin_bottom = p.margin_bottom.emu;
        out->margin_left = p.margin_left.emu;
        out->header_distance = p.header_distance.emu;
        out->footer_distance = p.footer_distance.emu;
        out->landscape = p.landscape ? 1 : 0;
        // A stored 0 is given out as one column, since setup_ok refuses 0 and the caller could not
        // hand the same values back.
        out->columns = p.columns == 0 ? 1 : p.columns;
        out->column_spacing = p.column_spacing.emu;
        out->title_page = s.title_page ? 1 : 0;
        // Describes the whole document, while the other values belong to the caret's section.
        out->even_odd = even_pages_anywhere(d.editor.doc) ? 1 : 0;
        return render::OK;
    });
}

extern "C" int tavrinel_doc_set_section_props(TavrinelDoc* doc, const TavrinelSectionProps* props) noexcept {
    return render::guarded([&] {
        if (!props) return fail(doc::NULL_POINTER_TEXT);
        // A copy, so the values checked are the values applied even if the caller's structure
        // changes meanwhile.
        const TavrinelSectionProps p = *props;
        if (!setup_ok(p)) return fail("неверные параметры страницы / invalid page setup");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            const std::uint64_t index = story::caret_section(d);
            if (index >= d.editor.doc.sections.size()) return fail(NO_SECTION_TEXT);
            // Start, gutter and the rest are the section's own and stay.
            text_model::SectionProps next = d.editor.doc.sections[index].props;
            // `next` starts as a copy of the section's present properties, so a property not
            // assigned here keeps its value.
            next.page_width = text_model::Length{p.page_width};
            next.page_height = text_model::Length{p.page_height};
            next.margin_top = text_model::Length{p.margin_top};
            next.margin_right = text_model::Length{p.margin_right};
            next.margin_bottom = text_model::Length{p.margin_bottom};
            next.margin_left = text_model::Length{p.margin_left};
            next.header_distance = text_model::Length{p.header_distance};
            next.footer_distance = text_model::Length{p.footer_distance};
            next.column_spacing = text_model::Length{p.column_spacing};
            next.columns = static_cast<std::uint16_t>(p.columns);
            next.landscape = p.landscape != 0;
            // The section goes first and the document-wide even and odd switch second. If the
            // section is refused, the switch is not touched and the first status is returned.
            const int status = doc::command(d, ErrorText::Display,
                                            [&] { return d.editor.set_section(index, next, p.title_page != 0); });
            if (status != render::OK) return status;
            return doc::command(d, ErrorText::Display, [&] { return d.editor.set_even_odd(p.even_odd != 0); });
        });
    });
}

extern "C" int tavrinel_doc_insert_section_break(TavrinelDoc* doc, uint32_t code) noexcept {
    return render::guarded([&] {
        // Refused before the document is entered. Code 1 reaches the editor as true and 0 as
        // false.
        if (code > 1) return fail("неверный разрыв / invalid break");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            return doc::command(d, ErrorText::Display, [&] { return d.editor.insert_section_break(code == 1); });
        });
    });
}

extern "C" int tavrinel_doc_edit_header_footer(TavrinelDoc* doc, uint32_t page, uint8_t footer) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        int status = 0;
        // The page serves to find a section and a variant, and the editor opens that pair. The
        // edit therefore shows on every page that shares the variant, not on this page alone.
        const auto at = page_checked(d, page, footer != 0, status);
        if (!at) return status;
        status = doc::command(d, ErrorText::Display,
                              [&] { return d.editor.edit_header_footer(at->section, footer != 0, at->slot); });
        // The mode follows the caret, so it changes only once the editor has opened the header or
        // footer. A failure leaves the user in the story they were in.
        if (status == render::OK) d.story = 1;
        return status;
    });
}

extern "C" int tavrinel_doc_remove_header_footer(TavrinelDoc* doc, uint32_t page, uint8_t footer) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        int status = 0;
        const auto at = page_checked(d, page, footer != 0, status);
        if (!at) return status;
        // No content means removal. It acts on the variant of the section, so other pages showing
        // it lose the header or footer too.
        status = doc::command(d, ErrorText::Display, [&] {
            return d.editor.set_header_footer(at->section, footer != 0, at->slot, std::nullopt);
        });
        if (status == render::OK) d.story = 0;
        return status;
    });
}

extern "C" int tavrinel_doc_set_page_number(TavrinelDoc* doc, uint32_t page, uint32_t style) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        int status = 0;
        // Page numbers go to the footer, whatever story is being edited. The page is checked
        // before the style, so with both wrong the page is reported.
        const auto at = page_checked(d, page, true, status);
        if (!at) return status;
        if (style > 3) return fail("неверный вид номера / invalid page number style");
        // Stays empty for style 3, which removes the footer. Styles 0 to 2 give it a list with the
        // page number as its one paragraph.
        std::optional<std::vector<text_model::Block>> content;
        if (style < 3)
            content = std::vector<text_model::Block>{text_model::Block(page_number_paragraph(d.editor.doc, style))};
        // The content is moved into the editor's call, so this function object is good for a
        // single run.
        status = doc::command(d, ErrorText::Display, [&] {
            return d.editor.set_header_footer(at->section, true, at->slot, std::move(content));
        });
        // After an insertion the user is in the footer story, after a removal back in the body.
        if (status == render::OK) d.story = style < 3 ? 1 : 0;
        return status;
    });
}

extern "C" int tavrinel_doc_insert_table(TavrinelDoc* doc, uint32_t rows, uint32_t columns) noexcept {
    return render::guarded([&] {
        // Zero is refused as well as anything above 63, before the document is entered.
        if (rows < 1 || rows > MAX_TABLE || columns < 1 || columns > MAX_TABLE)
            return fail("таблица 1–63 × 1–63 / table 1–63 × 1–63");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            return doc::command(d, ErrorText::KindName, [&] { return d.editor.insert_table(rows, columns); });
        });
    });
}

extern "C" int tavrinel_doc_edit_table(TavrinelDoc* doc, uint32_t command) noexcept {
    return render::guarded([&] {
        // The switch below relies on this limit: its default branch stands for command 7 alone, so
        // a new command needs both a case and a higher limit.
        if (command > 7) return fail("неверная команда таблицы / invalid table command");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            // Shown to the user as it is: merging one cell is a person's slip.
            return doc::command(d, ErrorText::Display, [&] {
                auto& ed = d.editor;
                // Commands 0 and 1 insert a row and 2 and 3 a column, the odd number of each pair
                // passing true. The branches must return one type, as the lambda's return type is
                // deduced from them.
                switch (command) {
                    case 0:
                    case 1:
                        return ed.insert_row(command == 1);
                    case 2:
                    case 3:
                        return ed.insert_column(command == 3);
                    case 4:
                        return ed.delete_rows();
                    case 5:
                        return ed.delete_columns();
                    case 6:
                        return ed.delete_table();
                    default:
                        return ed.merge_cells();
                }
            });
        });
    });
}

extern "C" int tavrinel_doc_row_pagination(const TavrinelDoc* doc, uint32_t* out) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (!out) return fail(doc::NULL_OUT_TEXT);
        // The pair holds the keep-together flag first and the header flag second, the reverse of
        // the bits. A header row that may split gives 1 | 2 = 3, one that may not gives 7, and a
        // caret outside a row gives 0.
        const auto flags = d.editor.row_pagination();
        // Bit 0: in a row; bit 1 a header row; bit 2 kept on one page.
        *out = flags ? 1u | (flags->second ? 2u : 0u) | (flags->first ? 4u : 0u) : 0u;
        return render::OK;
    });
}

extern "C" int tavrinel_doc_set_row_pagination(TavrinelDoc* doc, uint32_t property, uint8_t on) noexcept {
    return render::guarded([&] {
        // `on` must be exactly 0 or 1 here, unlike the other flags of this interface, where any
        // value but 0 counts as set.
        if (property > 1 || on > 1) return fail("неверное свойство строки / invalid row property");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            return doc::command(d, ErrorText::KindName, [&] {
                // Property 0 is the one read back as bit 2 of tavrinel_doc_row_pagination, and
                // property 1 the one read back as bit 1.
                return property == 0 ? d.editor.set_row_cant_split(on != 0) : d.editor.set_table_header(on != 0);
            });
        });
    });
}
