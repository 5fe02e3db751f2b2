/*
 * Estimates the heap bytes a sheet's side model owns and adds them to the caller's Counter. The
 * overloads walk the model from SheetLayout downwards, each adding only what its object holds
 * outside itself. The object's own size is left to whoever stores it: a vector's buffer already
 * covers its elements, and a loop then adds what those elements own. A new field that owns memory
 * has to be added to this walk, or its bytes go uncounted.
 */
#include "tavrinel-calc-xlsx/sheet/memory.h"

namespace tavrinel_calc_xlsx::memory {

namespace {

// An empty string's capacity is the size of the inline storage, so only a larger capacity means a
// separate block. With 15 inline characters, a capacity of 15 adds nothing and one of 30 adds 30.
void text(const std::string& s, Counter& c) {
    // A short text lives inside its handle.
    if (s.capacity() > std::string().capacity()) c.allocation(s.capacity());
}

void text(const std::optional<std::string>& s, Counter& c) {
    if (s) text(*s, c);
}

// Counts reserved slots, not used ones: 5 elements in a vector with room for 8 count as 8. What
// the elements own themselves is up to the caller.
template <class T>
void buffer(const std::vector<T>& v, Counter& c) {
    c.allocation(v.capacity(), sizeof(T));
}

// Three words of bookkeeping per entry besides the padded pair.
template <class Entry>
void entries(std::size_t n, Counter& c) {
    if (n == 0) return;
    constexpr std::uint64_t weight = sizeof(Entry) + ENTRY_OVERHEAD;
    std::uint64_t three_n = n > Counter::SATURATED / 3 ? Counter::SATURATED : 3 * std::uint64_t(n);
    c.allocation(three_n, weight);
}

// Covers the entries alone; strings or vectors inside keys and values need their own pass.
template <class K, class V>
void map(const std::map<K, V>& m, Counter& c) {
    entries<typename std::map<K, V>::value_type>(m.size(), c);
}

template <class V>
void map(const sheet_layout::IndexMap<V>& m, Counter& c) {
    entries<typename sheet_layout::IndexMap<V>::value_type>(m.size(), c);
}

template <class K>
void set(const std::set<K>& s, Counter& c) {
    entries<K>(s.size(), c);
}

// The hash is optional, and without it there are no strings to count.
void password(const protect::Password& p, Counter& c) {
    if (!p.hash) return;
    text(p.hash->algorithm, c);
    text(p.hash->hash_value, c);
    text(p.hash->salt_value, c);
}

}  // namespace

void heap(const drawing::Drawing& d, Counter& c) {
    text(d.name, c);
    buffer(d.parts, c);
    for (const auto& p : d.parts) {
        text(p.name, c);
        buffer(p.data, c);
        text(p.content_type, c);
    }
}

void heap(const drawing::SharedDrawing& d, Counter& c) {
    // Layouts can share one drawing. The Counter remembers the address, so a second meeting adds
    // nothing, and a null handle is skipped before it is dereferenced.
    if (!d || !c.first(d.get())) return;
    // Two words for the shared block plus the drawing itself, whose size the overload for a plain
    // Drawing leaves out.
    c.allocation(2 * sizeof(std::uint64_t) + sizeof(drawing::Drawing));
    heap(*d, c);
}

void heap(const raw::RawSheet& r, Counter& c) {
    text(r.protection, c);
    text(r.ext_list, c);
    text(r.code_name, c);
    text(r.tab_color, c);
    text(r.view_attrs, c);
    buffer(r.conds, c);
    for (const auto& cond : r.conds) {
        buffer(cond.sqref, c);
        buffer(cond.rules, c);
        for (const auto& rule : cond.rules) {
            text(rule.xml, c);
            text(rule.dxf, c);
        }
    }
    heap(r.printer_settings, c);
}

// Serves both the sheet's own filter and the filters kept with table looks.
void heap(const sheet_layout::AutoFilter& f, Counter& c) {
    map(f.values, c);
    for (const auto& [k, texts] : f.values) {
        buffer(texts, c);
        for (const auto& t : texts) text(t, c);
    }
    map(f.dates, c);
    for (const auto& [k, groups] : f.dates) buffer(groups, c);
    map(f.extras, c);
    for (const auto& [k, extra] : f.extras)
        if (extra.icon) text(extra.icon->icon_set, c);
    map(f.conditions, c);
    for (const auto& [k, cond] : f.conditions) {
        // Only the custom and colour conditions have text or buffers counted here; any other
        // alternative adds nothing beyond its map entry.
        if (const auto* custom = std::get_if<filter::CustomCond>(&cond.v)) {
            buffer(custom->criteria, c);
            for (const auto& [op, t] : custom->criteria) text(t, c);
        } else if (const auto* color = std::get_if<filter::ColorCond>(&cond.v)) {
            text(color->dxf, c);
        }
    }
}

void heap(const sheet_layout::SheetLayout& s, Counter& c) {
    map(s.row_heights, c);
    map(s.col_widths, c);
    map(s.custom_row_heights, c);
    set(s.hidden_cols, c);
    set(s.hidden_rows, c);
    set(s.collapsed_rows, c);
    set(s.collapsed_cols, c);
    set(s.row_breaks, c);
    set(s.col_breaks, c);
    map(s.row_levels, c);
    map(s.col_levels, c);
    // The protection lies inside the layout, so just its password strings are added.
    if (s.sheet_protection) password(s.sheet_protection->password, c);
    buffer(s.protected_ranges, c);
    for (const auto& r : s.protected_ranges) {
        text(r.name, c);
        buffer(r.areas, c);
        password(r.password, c);
        text(r.security_descriptor, c);
    }
    buffer(s.merges, c);
    if (s.autofilter) heap(*s.autofilter, c);
    buffer(s.cond_formats, c);
    // Conditional formats report their own heap use; the buffer call above has already covered the
    // objects.
    for (const auto& f : s.cond_formats) c.add(f.heap());
    const auto& hf = s.page_setup.header_footer;
    // The list holds pointers because a list of strings would copy them, and a copy may have a
    // different capacity from the original being measured.
    for (const auto* t :
         {&hf.odd_header, &hf.odd_footer, &hf.even_header, &hf.even_footer, &hf.first_header, &hf.first_footer})
        text(*t, c);
    heap(s.drawing, c);
    heap(s.pivot_part, c);
    heap(s.single_cells_part, c);
    heap(s.chartsheet, c);
    map(s.table_looks, c);
    // The key is a string here, unlike the numeric keys of the maps above, so its text is counted
    // as well.
    for (const auto& [name, look] : s.table_looks) {
        text(name, c);
        text(look.style, c);
        buffer(look.totals, c);
        for (const auto& [fn, label] : look.totals) {
            text(fn, c);
            text(label, c);
        }
        if (look.filter) heap(*look.filter, c);
    }
    heap(s.raw, c);
    map(s.comments, c);
    for (const auto& [cell, comment] : s.comments) {
        text(comment.author, c);
        text(comment.text, c);
    }
    buffer(s.validations, c);
    for (const auto& v : s.validations) {
        buffer(v.areas, c);
        for (const auto* t : {&v.formula1, &v.formula2, &v.prompt_title, &v.prompt, &v.error_title, &v.error})
            text(*t, c);
    }
    buffer(s.hyperlinks, c);
    for (const auto& h : s.hyperlinks) {
        text(h.target, c);
        text(h.location, c);
        text(h.tooltip, c);
        text(h.display, c);
    }
}

}  // namespace tavrinel_calc_xlsx::memory
