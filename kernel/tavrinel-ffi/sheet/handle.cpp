// The workbook handle itself: making, copying, restoring and freeing it, its
// side models, its row filters and its weight.
#include "tavrinel-ffi/sheet/handle.h"

#include <cctype>
#include <exception>

#include "tavrinel-calc-xlsx/sheet/memory.h"
#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::sheet {

namespace xlsx = tavrinel_calc_xlsx;
using tavrinel_calc::memory::Counter;

const tavrinel_calc::locale::Locale& locale_of(std::string_view text) {
    // Only the first two bytes decide: "RU" and "ru-RU" both give Russian, while "r" or an empty
    // text fails the size test and gives English. The casts to unsigned char keep std::tolower
    // defined for bytes above 127.
    const bool ru = text.size() >= 2 && std::tolower(static_cast<unsigned char>(text[0])) == 'r' &&
                    std::tolower(static_cast<unsigned char>(text[1])) == 'u';
    return ru ? tavrinel_calc::locale::RU : tavrinel_calc::locale::EN;
}

BookParts fresh_parts(const tavrinel_calc::locale::Locale& locale) {
    BookParts parts;
    // The address is kept, not a copy, so the locale must outlive every handle made from these
    // parts. BookParts::russian compares that address, so a copy of RU elsewhere would not count
    // as Russian.
    parts.locale = &locale;
    // The first of the fresh names: the comma-decimal locale's word.
    parts.workbook.add_sheet(locale.decimal == U',' ? "Лист1" : "Sheet1");
    // One side model for the one sheet just added, so layout_at finds it without layout_of having
    // to lengthen the list.
    parts.layouts.resize(1);
    parts.passthrough = std::make_shared<const xlsx::compat::Passthrough>();
    parts.notices = std::make_shared<const std::vector<xlsx::compat::Notice>>();
    return parts;
}

// The decoded book is taken apart by moves, so nothing may read a member of it after its line
// here. `held` keeps its default, false.
BookParts parts_from(sandbox::DecodedBook decoded, const tavrinel_calc::locale::Locale& locale,
                     saved_file::SavedFile version) {
    BookParts parts;
    parts.workbook = std::move(decoded.book);
    parts.cell_formats = std::move(decoded.formats);
    parts.cell_styles = std::move(decoded.styles);
    parts.default_font = std::move(decoded.default_font);
    parts.layouts = std::move(decoded.layouts);
    if (decoded.theme) parts.theme_part = std::move(*decoded.theme);
    parts.pivot_caches = std::move(decoded.pivot_caches);
    parts.property_parts = std::move(decoded.property_parts);
    if (decoded.drawing) parts.drawing = std::move(*decoded.drawing);
    // A decoded book without a passthrough gets an empty one, the state fresh_parts starts from;
    // the notices below follow the same rule.
    parts.passthrough =
        decoded.passthrough ? std::move(decoded.passthrough) : std::make_shared<const xlsx::compat::Passthrough>();
    parts.notices =
        decoded.notices ? std::move(decoded.notices) : std::make_shared<const std::vector<xlsx::compat::Notice>>();
    parts.locale = &locale;
    parts.saved_version = std::move(version);
    return parts;
}

// Deep for what the handle owns, one more reference for the shared values,
// pages and maps and the saved-file cell: exactly what the members' own
// copies do.
BookParts copy_parts(const BookParts& from) {
    // The copy includes `held`, so a copy of waiting content waits as well. The filters and other
    // caches of TavrinelBook lie outside BookParts, so a handle made from the copy starts without
    // them.
    return from;
}

// The pointer handed out stays allocated until tavrinel_book_free takes it out of the registry and
// deletes it.
TavrinelBook* publish(BookParts parts) {
    auto* raw = new TavrinelBook(std::move(parts));
    handles::add(raw, raw);
    return raw;
}

namespace {

// The extra byte is the terminating NUL: a capacity of 30 counts as 31 bytes, one of 15 as
// nothing.
void text(const std::string& s, Counter& c) {
    // Short texts live inside the string itself.
    if (s.capacity() > 15) c.allocation(s.capacity() + 1);
}

template <class T>
void buffer(const std::vector<T>& v, Counter& c) {
    // Capacity rather than size, since reserved room takes memory too. Only the array is counted;
    // what its elements point to is for the caller to add, as weigh does for the pivot caches.
    if (v.capacity() != 0) c.allocation(v.capacity(), sizeof(T));
}

template <class Map>
void map_nodes(const Map& m, Counter& c) {
    // Each entry is counted as an allocation of its own, its value plus the per-entry overhead,
    // not as one large block.
    for (std::size_t i = 0; i < m.size(); ++i)
        c.allocation(sizeof(typename Map::value_type) + xlsx::memory::ENTRY_OVERHEAD);
}

// A shared block: the two reference counts and the payload, then what the
// payload holds, only the first time it is met.
template <class T, class Inner>
void shared(const std::shared_ptr<const T>& p, Counter& c, Inner&& inner) {
    if (!p || !c.first(p.get())) return;
    c.allocation(2 * sizeof(std::uint64_t) + sizeof(T));
    inner(*p);
}

}  // namespace

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;

TavrinelBook::TavrinelBook(BookParts parts) : Handle(KIND), BookParts(std::move(parts)) {}

// A null result lets the call in, and a text refuses it. The order matters: the read scope is
// asked before the hold, so a read that touches no pending cell gets through even on a held book.
const char* TavrinelBook::entered() noexcept {
    // The hold ends lazily, at the first entry that finds no pending formula left.
    if (held && workbook.dirty.empty()) held = false;
    if (!waiting()) return nullptr;
    const tavrinel_ffi::sheet::CellsRead* read = tavrinel_ffi::sheet::reading();
    // A scope with `values` false passes whatever its area is; one that reads values passes only
    // if nothing pending lies in its area.
    if (read && (!read->values || !workbook.pending_in(read->area))) return nullptr;
    if (held) {
        if (shows_stored || tavrinel_ffi::sheet::held_call()) return nullptr;
        return tavrinel_ffi::sheet::HELD_TEXT;
    }
    try {
        // The caches go first, because they were built from the values the recalculation is about
        // to replace. They are then gone even if it throws halfway.
        changed();
        workbook.recalc();
    } catch (...) {
        // As a recalculation that failed in its own call: the formulas it
        // did not reach keep their old values.
    }
    return nullptr;
}

// The pointer leads into the `layouts` vector, so a later call that lengthens the list can leave
// it dangling. Use it within the same call and don't store it.
SheetLayout* TavrinelBook::layout_of(std::uint32_t sheet) {
    if (!sheet_ok(*this, sheet)) return nullptr;
    if (layouts.size() < workbook.sheets.size()) layouts.resize(workbook.sheets.size());
    return &layouts[sheet];
}

// Null covers both a sheet that does not exist and one whose side model was never added. No
// message is recorded, so a caller that must report a missing sheet calls sheet_ok first.
const SheetLayout* TavrinelBook::layout_at(std::uint32_t sheet) const {
    return sheet < layouts.size() ? &layouts[sheet] : nullptr;
}

tavrinel_calc_xlsx::compat::Passthrough& TavrinelBook::own_passthrough() {
    auto own = std::make_shared<tavrinel_calc_xlsx::compat::Passthrough>(
        passthrough ? *passthrough : tavrinel_calc_xlsx::compat::Passthrough{});
    // The member and the returned reference now name the same new block, while snapshots taken
    // earlier keep the old one. Don't write through the reference after another copy of the handle
    // is made: that copy would share the block and change with it.
    passthrough = own;
    return *own;
}

// The filter belongs to the cache and lives until changed() clears it or a filter no longer
// current is replaced here, so callers must not keep the pointer across a change. Null means the
// sheet has no autofilter.
const tavrinel_calc_xlsx::filter::RowFilter* TavrinelBook::row_filter(std::uint32_t sheet) const {
    const SheetLayout* layout = layout_at(sheet);
    if (layout == nullptr || !layout->autofilter) return nullptr;
    auto& slot = filters[sheet];
    if (!slot || !slot->current())
        slot = std::make_unique<tavrinel_calc_xlsx::filter::RowFilter>(workbook, sheet, *layout->autofilter);
    return slot.get();
}

void TavrinelBook::weigh(tavrinel_calc::memory::Counter& c) const {
    namespace xm = tavrinel_calc_xlsx::memory;
    // The size of the object covers its inline members, the string and vector headers among them;
    // the lines below add only what those members hold on the heap.
    c.add(sizeof(TavrinelBook));
    tavrinel_calc::memory::heap(workbook, c);
    // The pages copies share are counted once.
    cell_formats.for_each_page([&](const void* id, const FormatMap::Map& page) {
        if (!c.first(id)) return;
        c.allocation(2 * sizeof(std::uint64_t) + sizeof(page));
        map_nodes(page, c);
        for (const auto& [key, code] : page) text(code, c);
    });
    cell_styles.for_each_page([&](const void* id, const StyleMap::Map& page) {
        if (!c.first(id)) return;
        c.allocation(2 * sizeof(std::uint64_t) + sizeof(page));
        map_nodes(page, c);
        for (const auto& [key, style] : page)
            if (style.font_name) text(*style.font_name, c);
    });
    if (default_font) text(default_font->first, c);
    buffer(layouts, c);
    for (const auto& layout : layouts) xm::heap(layout, c);
    shared(theme_part, c, [&](const Bytes& b) { buffer(b, c); });
    buffer(pivot_caches, c);
    for (const auto& [id, part] : pivot_caches) text(id, c), text(part, c);
    buffer(property_parts, c);
    for (const auto& [kind, bytes] : property_parts) text(kind, c), buffer(bytes, c);
    xm::heap(drawing, c);
    shared(passthrough, c, [&](const tavrinel_calc_xlsx::compat::Passthrough& p) {
        buffer(p.modules, c);
        for (const auto& m : p.modules) text(m, c);
        if (p.code_name) text(*p.code_name, c);
        xm::heap(p.vba_project, c);
        xm::heap(p.external_links, c);
    });
    shared(notices, c, [&](const std::vector<tavrinel_calc_xlsx::compat::Notice>& list) {
        buffer(list, c);
        for (const auto& n : list) text(n.text, c);
    });
}

std::uint64_t TavrinelBook::estimated_retained_bytes() const {
    tavrinel_calc::memory::Counter c;
    weigh(c);
    return c.total;
}

// Marks the pages as seen, so that a weighing continued from this counter passes over them.
void TavrinelBook::mark_shared(Counter& c) const {
    tavrinel_calc::memory::mark(workbook, c);
    cell_formats.for_each_page([&](const void* id, const FormatMap::Map&) { c.first(id); });
    cell_styles.for_each_page([&](const void* id, const StyleMap::Map&) { c.first(id); });
}

// Each call uses up what it reports. Say the copy's own rest is 100 bytes and it shares pages of
// 40 and 60 with the book: the first call gives 100, the next, after the book replaced the 40-byte
// page, gives 140 - 100 = 40, and a repeat without changes gives 0.
std::uint64_t TavrinelBook::weigh_apart(const TavrinelBook& book) const {
    if (this == &book) return 0;
    Counter mine;
    mark_shared(mine);
    const bool first = !apart_own;
    if (first) {
        // With all the shareable pages marked seen, this weighs only the rest, the fixed part that
        // later answers subtract.
        Counter own = mine;
        weigh(own);
        apart_own = own.total;
    }
    Counter theirs;
    book.mark_shared(theirs);
    Counter c = theirs;
    // Pages already reported count as seen. This must come before the loop below adds the new
    // ones, or those would be skipped without ever being counted.
    c.seen.insert(apart_given.begin(), apart_given.end());
    weigh(c);
    for (const std::uintptr_t id : mine.seen)
        if (!theirs.seen.contains(id)) apart_given.insert(id);
    if (first) return c.total;
    // The comparison keeps the unsigned difference from wrapping below zero.
    return c.total > *apart_own ? c.total - *apart_own : 0;
}

extern "C" int tavrinel_book_new(const char* locale, TavrinelBook** out) noexcept {
    return render::guarded([&] {
        // `out` is cleared before the locale is read, so a call that fails on the locale leaves
        // null there rather than an old pointer.
        if (out == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        *out = nullptr;
        std::string_view code;
        // A null locale leaves `code` empty, which locale_of takes as English. For text that is
        // not UTF-8, text_arg has already recorded the message.
        if (locale != nullptr) {
            auto text = text_arg(locale, arg::LOCALE);
            if (!text) return render::BAD_ARGUMENT;
            code = *text;
        }
        *out = publish(fresh_parts(locale_of(code)));
        return render::OK;
    });
}

extern "C" void tavrinel_book_free(TavrinelBook* book) noexcept {
    try {
        // Stays null unless the registry hands the handle over, and deleting null does nothing.
        handles::Handle* removed = nullptr;
        handles::remove(book, TavrinelBook::KIND, removed);
        delete static_cast<TavrinelBook*>(removed);
    } catch (...) {
        // Freeing answers nothing, so nothing is reported either.
    }
}

extern "C" TavrinelBookSnapshot* tavrinel_book_snapshot(const TavrinelBook* book) noexcept {
    // A copy of a held book is held: its formulas wait as the book's do.
    const HeldScope held;
    try {
        handles::Entered<TavrinelBook> in(book);
        if (in.entry() != handles::Entry::Entered) return nullptr;
        return publish(copy_parts(*in));
    } catch (const std::bad_alloc&) {
        // This handler must precede the catch-all, which would turn running out of memory into a
        // null result.
        std::terminate();  // running out of memory ends the process, as everywhere in the interface
    } catch (...) {
        return nullptr;
    }
}

extern "C" int tavrinel_book_restore(TavrinelBook* book, const TavrinelBookSnapshot* snapshot) noexcept {
    const HeldScope held;
    return render::guarded([&] {
        if (book == nullptr || snapshot == nullptr) {
            render::fail(NULL_BOOK_OR_SNAPSHOT_TEXT);
            return render::BAD_ARGUMENT;
        }
        // The source stays entered until the whole restore is done, so it is checked even when it
        // is the target too.
        handles::Entered<TavrinelBook> source(snapshot);
        if (const int rc = entry_failure(source, NULL_BOOK_OR_SNAPSHOT_TEXT); rc != render::OK) return rc;
        // Restoring a handle from itself leaves it as it is.
        if (book == snapshot) return render::OK;
        // The copy is finished before the target is entered, so a failure while copying leaves the
        // target as it was.
        BookParts copy = copy_parts(*source);
        return on_book(book, [&](TavrinelBook& target) {
            // The target stays tied to its own file, whatever the snapshot's was.
            copy.saved_version = target.saved_version;
            // Only the BookParts half is replaced. The registry entry, `shows_stored` and the
            // apart-weighing totals stay the target's, while `held` comes from the snapshot.
            static_cast<BookParts&>(target) = std::move(copy);
            // The filters and other caches still describe the replaced content.
            target.changed();
            return render::OK;
        });
    });
}

extern "C" int tavrinel_book_retained_apart(const TavrinelBookSnapshot* copy, const TavrinelBook* book,
                                            uint64_t* out) noexcept {
    // Weighing computes nothing: a waiting formula stays waiting.
    const ReadScope read({{}, false});
    const HeldScope held;
    return render::guarded([&] {
        if (out == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        // One handle given twice is entered just once here, and nothing is apart from itself.
        if (copy == book)
            return on_book(book, [&](const TavrinelBook&) {
                *out = 0;
                return render::OK;
            });
        handles::Entered<TavrinelBook> source(copy);
        if (const int rc = entry_failure(source, NULL_BOOK_OR_SNAPSHOT_TEXT); rc != render::OK) return rc;
        return on_book(book, [&](const TavrinelBook& b) {
            *out = source->weigh_apart(b);
            return render::OK;
        });
    });
}

extern "C" int tavrinel_book_retained_bytes(const TavrinelBook* book, uint64_t* out) noexcept {
    // With no ReadScope named here, a recalculation's deferred rest is computed on entry before
    // weighing, while a held book is weighed as it stands.
    const HeldScope held;
    return book_call(book, [&](const TavrinelBook& b) {
        if (out == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        *out = b.estimated_retained_bytes();
        return render::OK;
    });
}
