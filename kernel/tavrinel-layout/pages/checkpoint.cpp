/*
 * Saves the state a pagination pass carries between blocks and tells whether two such states are
 * equal. PassState::of and restore move the counters between the context and a plain value,
 * flow_state copies a flow without its growing lists, and same_flow and same_page compare through
 * the `same` overloads. Those overloads name their fields one by one, so a field added to a
 * compared type must be added here too, or states that differ in it would count as equal.
 */
#include "tavrinel-layout/pages/checkpoint.h"

#include <algorithm>
#include <utility>

namespace tavrinel_layout::document {

namespace {

// Texts, sources and stops are shared pointers; two passes make their own
// copies of the same values, so they compare by what they point to.
template <class T>
bool same_shared(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
    // Also covers two null pointers. After this, one null against one set pointer is unequal, and
    // nothing null is dereferenced.
    if (a == b) return true;
    return a && b && *a == *b;
}

bool same(const PageGlyph& a, const PageGlyph& b) {
    return a.cluster == b.cluster && a.x == b.x && a.dy == b.dy && a.glyph == b.glyph;
}

bool same(const Glyphs& a, const Glyphs& b) {
    // The sizes must match before the loop, which indexes both lists by the length of the first.
    if (a.glyphs.size() != b.glyphs.size()) return false;
    for (std::size_t i = 0; i < a.glyphs.size(); ++i)
        if (!same(a.glyphs[i], b.glyphs[i])) return false;
    return same_shared(a.text, b.text) && a.size == b.size && a.baseline == b.baseline && a.font == b.font &&
           a.color == b.color && a.repeated == b.repeated;
}

bool same(const Image& a, const Image& b) {
    return a.media == b.media && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.color == b.color;
}

bool same(const std::optional<Outline>& a, const std::optional<Outline>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Past the line above, an empty a means that b is empty too.
    return !a || (a->width == b->width && a->color == b->color);
}

bool same(const Ellipse& a, const Ellipse& b) {
    return same(a.outline, b.outline) && a.fill == b.fill && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height;
}

bool same(const TextSource& a, const TextSource& b) {
    if (a.segments.size() != b.segments.size()) return false;
    for (std::size_t i = 0; i < a.segments.size(); ++i) {
        const TextSeg &x = a.segments[i], &y = b.segments[i];
        if (x.inline_index != y.inline_index || x.range != y.range || x.literal != y.literal) return false;
    }
    return same_shared(a.text, b.text) && a.paragraph == b.paragraph && a.first_inline == b.first_inline &&
           a.break_inline == b.break_inline;
}

bool same(const TextMap& a, const TextMap& b) {
    // Whether each source is set is compared first, so *b.source is read only when both are.
    if ((a.source == nullptr) != (b.source == nullptr) || (a.source && !same(*a.source, *b.source))) return false;
    if ((a.stops == nullptr) != (b.stops == nullptr)) return false;
    // Two maps that share one stop list need no walk through it; otherwise the lists are compared
    // stop by stop, by offset and dx.
    if (a.stops && a.stops != b.stops) {
        if (a.stops->size() != b.stops->size()) return false;
        for (std::size_t i = 0; i < a.stops->size(); ++i)
            if ((*a.stops)[i].offset != (*b.stops)[i].offset || (*a.stops)[i].dx != (*b.stops)[i].dx) return false;
    }
    return a.x == b.x && a.y == b.y && a.width == b.width && a.caret_height == b.caret_height &&
           a.hit_height == b.hit_height && a.baseline == b.baseline && a.range == b.range;
}

bool same(const Drawing& a, const Drawing& b) {
    // With equal indices, std::get on b below cannot throw.
    if (a.kind.index() != b.kind.index()) return false;
    if (const auto* p = std::get_if<Picture>(&a.kind)) {
        const auto& q = std::get<Picture>(b.kind);
        if (p->media != q.media || p->crop != q.crop || p->required != q.required) return false;
    } else {
        // Whatever is not a Picture is taken as a Shape here; a third kind of drawing would need a
        // branch of its own, or std::get would throw.
        const auto &s = std::get<Shape>(a.kind), &t = std::get<Shape>(b.kind);
        if (!same(s.outline, t.outline) || s.fill != t.fill || s.ellipse != t.ellipse) return false;
    }
    const Affine &m = a.transform, &n = b.transform;
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.e == n.e && m.f == n.f && a.clip.x == b.clip.x &&
           a.clip.y == b.clip.y && a.clip.width == b.clip.width && a.clip.height == b.clip.height;
}

// Order counts: the same items in another order are unequal, as their place in the list decides
// what is painted over what.
bool same_items(const std::vector<PageItem>& a, const std::vector<PageItem>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The matching index lets the visitor fetch from b the type it was given from a. The
        // visitor is compiled for every alternative of PageItem, so a new kind of item needs a
        // `same` overload before this builds.
        if (a[i].index() != b[i].index()) return false;
        const bool equal =
            std::visit([&](const auto& x) { return same(x, std::get<std::decay_t<decltype(x)>>(b[i])); }, a[i]);
        if (!equal) return false;
    }
    return true;
}

bool same(const Exclusion& a, const Exclusion& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

bool same(const PendingNote& a, const PendingNote& b) {
    return a.height == b.height && same_items(a.items, b.items);
}

bool same(const Unit& a, const Unit& b) {
    return a.first == b.first && a.end == b.end && a.y == b.y && a.height == b.height && a.column == b.column &&
           a.column_break == b.column_break;
}

// Element by element through the `same` overload for T, for types compared here rather than by
// their own ==.
template <class T>
bool same_list(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

}  // namespace

// Filled by position, so the order of these values must follow the order of PassState's members.
PassState PassState::of(const Ctx& ctx) {
    return {ctx.numberer.get(), ctx.footnote_numbers.get(), ctx.endnote_order.get(), ctx.footnote_counter,
            ctx.page_number,    ctx.page_number_format};
}

// The reverse of `of`, value for value; one left out would keep the number reached by the pass
// that ran before. The context is changed although it is passed as const. The saved state itself
// stays whole, so one checkpoint can be restored more than once.
void PassState::restore(const Ctx& ctx) const {
    ctx.numberer.set(numberer);
    ctx.footnote_numbers.set(footnote_numbers);
    ctx.endnote_order.set(endnote_order);
    ctx.footnote_counter = footnote_counter;
    ctx.page_number = page_number;
    ctx.page_number_format = page_number_format;
}

// The three lists are moved out, the rest is copied, and the lists are moved back, so the cost of
// a checkpoint does not grow with the number of pages filed. This is why the flow is taken by
// non-const reference, though the caller finds it as it was.
Flow flow_state(Flow& flow) {
    std::vector<Page> pages = std::move(flow.pages);
    std::vector<PageStart> starts = std::move(flow.page_starts);
    std::vector<OutlineItem> outline = std::move(flow.outline);
    // A moved-from vector is valid but its contents are unspecified; clearing makes sure that the
    // copy starts with empty lists.
    flow.pages.clear(), flow.page_starts.clear(), flow.outline.clear();
    Flow copy = flow;
    flow.pages = std::move(pages);
    flow.page_starts = std::move(starts);
    flow.outline = std::move(outline);
    return copy;
}

bool same_page(const Page& a, const Page& b) {
    return a.width == b.width && a.height == b.height && a.background == b.background &&
           std::ranges::equal(a.backdrop, b.backdrop, [](const Image& x, const Image& y) { return same(x, y); }) &&
           a.regions == b.regions && same_items(a.items, b.items);
}

// Filed pages, page starts and outline are not compared, since flow_state empties them in its
// copies. The counters of PassState are not covered either; they have their own ==.
bool same_flow(const Flow& a, const Flow& b, std::ptrdiff_t section_shift) {
    // Both flows must have a page open, or neither; open pages must then match item for item.
    if (a.page.has_value() != b.page.has_value() || (a.page && !same_page(*a.page, *b.page))) return false;
    // Signed arithmetic lets the shift be negative: section 5 in a and 4 in b match for a shift of
    // -1.
    if (static_cast<std::ptrdiff_t>(b.section) - static_cast<std::ptrdiff_t>(a.section) != section_shift) return false;
    for (int i = 0; i < 2; ++i)
        if (a.bands[i].header_bottom != b.bands[i].header_bottom ||
            a.bands[i].footer_height != b.bands[i].footer_height)
            return false;
    return a.props == b.props && a.page_color == b.page_color && a.page_picture == b.page_picture && a.y == b.y &&
           a.pending_space == b.pending_space && a.column_top == b.column_top && a.max_bottom == b.max_bottom &&
           a.body_top == b.body_top && a.body_bottom == b.body_bottom && a.column == b.column && a.number == b.number &&
           a.number_format == b.number_format && a.section_started == b.section_started &&
           a.at_column_top == b.at_column_top && a.region_closed == b.region_closed && a.moved == b.moved &&
           a.column_break == b.column_break && a.region == b.region && a.prev_style == b.prev_style &&
           a.prev_contextual == b.prev_contextual && a.notes_height == b.notes_height &&
           a.note_separator == b.note_separator && same_list(a.band_exclusions, b.band_exclusions) &&
           same_list(a.wrap_exclusions, b.wrap_exclusions) && same_list(a.notes, b.notes) &&
           same_list(a.units, b.units) && same_items(a.separator_items, b.separator_items);
}

}  // namespace tavrinel_layout::document
