/*
 * Serves comments and tracked changes to C callers and stamps new comments with a date from a
 * replaceable clock. A comment is addressed by its index in an order rebuilt from the document on
 * every call, so an index taken before an edit may name another comment after it. Editing calls
 * check their texts, enter the document, turn an index into an identifier where one is given, and
 * run the editor's method, mostly inside doc::command, whose status goes back to the caller.
 * Revisions are addressed in the same way, by their place in the list the editor returns.
 */
#include "tavrinel-ffi/doc/review.h"

#include <time.h>

#include <cstdio>
#include <mutex>
#include <set>

#include "tavrinel-edit/core/units.h"
#include "tavrinel-ffi/doc/caret.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-ffi/doc/keys.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::edit {

namespace text_model = tavrinel_text_model;
namespace path = tavrinel_edit::path;

namespace {

// Guards clock_override, which set_clock may replace on one thread while now_iso reads it on
// another.
std::mutex clock_lock;
std::function<std::int64_t()> clock_override;

std::int64_t realtime_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The seconds are widened to 64 bits before the multiplication, so a narrower time_t cannot
    // overflow here. Nanoseconds since 1970 fit in 64 signed bits until the year 2262.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::string iso_of(std::int64_t unix_nanoseconds) {
    const std::int64_t seconds = unix_nanoseconds < 0 ? 0 : unix_nanoseconds / 1'000'000'000;
    // Days to the civil date (the proleptic Gregorian calendar), without the C library's time zone.
    std::int64_t days = seconds / 86400;
    // The time of day comes from this remainder: 32707 gives 32707 / 3600 = 9 hours, 545 % 60 = 5
    // minutes and 32707 % 60 = 7 seconds, printed as 09:05:07.
    const std::int64_t in_day = seconds % 86400;
    // Moves day zero from 1970-01-01 to 0000-03-01. With years starting in March the leap day is
    // the last day of a year, so it shifts no month within it. 2025-03-12 is day 20159 and becomes
    // 739627.
    days += 719468;
    // An era is 400 years, or 146097 days, after which the calendar repeats. 739627 gives era 5
    // and leaves day 9142 of the era. The days are never negative here, so plain division rounds
    // the right way.
    const std::int64_t era = days / 146097;
    const std::int64_t doe = days - era * 146097;
    // The year of the era, 0 to 399: the leap days passed so far are taken out before dividing by
    // 365. For day 9142 that is (9142 - 6 + 0 - 0) / 365 = 25.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // The day of the year counted from 1 March: 9142 - (9125 + 6 - 0) = 11.
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March run in a pattern of 153 days to five months, so this gives 0 for March and
    // 11 for February. Day 11 gives month 0 and, in the next line, day 12.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the year that began the March before, so they belong to the next
    // civil year. In the example, 25 + 5 * 400 + 0 = 2025.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char out[32];
    std::snprintf(out, sizeof out, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(in_day / 3600),
                  static_cast<long long>(in_day / 60 % 60), static_cast<long long>(in_day % 60));
    return out;
}

std::string now_iso() {
    std::function<std::int64_t()> clock;
    {
        // The function is copied under the lock and called after its release, so a replacement
        // clock may take its time or call set_clock itself without a deadlock.
        std::lock_guard hold(clock_lock);
        clock = clock_override;
    }
    return iso_of(clock ? clock() : realtime_ns());
}

namespace {

// The reference markers of a block list in document order, table cells
// entered; a path is made only where a marker is.
void collect(const text_model::Document& doc, const std::vector<text_model::Block>& list,
             const path::ContainerPath& here, std::set<std::string, std::less<>>& seen,
             std::vector<OrderedComment>& out) {
    // Walks depth first and shares `seen` and `out` with its recursive calls, so document order
    // holds across nested tables.
    for (std::uint64_t i = 0; i < list.size(); ++i) {
        if (const text_model::Paragraph* para = list[i].paragraph()) {
            std::uint64_t unit = 0;
            for (const text_model::Inline& item : para->inlines) {
                // The order of the tests matters: a marker whose identifier has no comment is
                // dropped before it reaches `seen`, and a second marker for the same comment fails
                // the insert. The first marker found therefore sets the anchor.
                if (const auto* ref = item.as<text_model::Inline::CommentRef>();
                    ref && doc.comments.contains(ref->id) && seen.insert(ref->id).second)
                    out.push_back({ref->id, here.para(i).at(unit)});
                // Counted for every inline, markers included, and after the test above, so an
                // anchor is the unit where its marker begins. After one text of 5 units the marker
                // stands at unit 5.
                unit += tavrinel_edit::units::inline_units(item);
            }
            continue;
        }
        // A block that is not a paragraph is taken to be a table and dereferenced unchecked; a
        // third kind of block would need its own branch before this line.
        const auto& table = *list[i].table();
        for (std::uint64_t r = 0; r < table.rows.size(); ++r)
            for (std::uint64_t c = 0; c < table.rows[r].cells.size(); ++c)
                collect(doc, table.rows[r].cells[c].blocks, here.cell(i, r, c), seen, out);
    }
}

}  // namespace

// Returns each comment of the document exactly once, so the result is as long as doc.comments, and
// each identifier in it can be looked up there. Callers rely on both.
std::vector<OrderedComment> comments_in_order(const text_model::Document& doc) {
    std::vector<OrderedComment> out;
    std::set<std::string, std::less<>> seen;
    if (doc.comments.empty()) return out;
    // A root whose blocks cannot be found is skipped. Comments marked nowhere else are then picked
    // up by the loop below, without an anchor.
    for (const path::Root& root : roots_of(doc))
        if (auto list = path::root_blocks(doc, root)) collect(doc, **list, path::ContainerPath{root, {}}, seen, out);
    for (const auto& [id, comment] : doc.comments)
        if (!seen.contains(id)) out.push_back({id, std::nullopt});
    return out;
}

void testing::set_clock(std::function<std::int64_t()> clock) {
    std::lock_guard hold(clock_lock);
    clock_override = std::move(clock);
}

}  // namespace tavrinel_ffi::edit

namespace {

namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
namespace render = tavrinel_ffi::render;
namespace path = tavrinel_edit::path;
namespace text_model = tavrinel_text_model;
using doc::ErrorText;

constexpr char NOT_UTF8_TEXT[] = "путь не UTF-8 / path is not UTF-8";

// A NUL-terminated text, NULL as empty; false with the failure recorded.
bool c_text(const char* text, std::string& out) {
    // A std::string cannot be made from a null pointer, hence the test. `out` is filled even when
    // the check then fails.
    out = text == nullptr ? std::string() : std::string(text);
    if (tavrinel_unicode::utf::valid_utf8(out)) return true;
    render::fail(NOT_UTF8_TEXT);
    return false;
}

int no_comment(std::uint32_t index) {
    render::fail("нет примечания " + std::to_string(index) + " / no comment " + std::to_string(index));
    return render::BAD_ARGUMENT;
}

// The index of an identifier in the given order, or -1 when it is not there. The search is linear,
// and the result holds for that order only.
std::int32_t position_of(const std::vector<edit::OrderedComment>& order, std::string_view id) {
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i].id == id) return static_cast<std::int32_t>(i);
    return -1;
}

// Handle and index checked together: a handle that is not live is reported as the index.
template <class Body>
int on_comment(TavrinelDoc* handle, std::uint32_t index, Body&& body) {
    tavrinel_ffi::handles::Entered<TavrinelDoc> in(handle);
    // A busy handle gets a status of its own, apart from the bad index reported below for one that
    // is not live.
    if (in.entry() == tavrinel_ffi::handles::Entry::Busy) {
        render::fail(tavrinel_ffi::handles::BUSY_TEXT);
        return render::PANIC;
    }
    if (in.entry() != tavrinel_ffi::handles::Entry::Entered) return no_comment(index);
    TavrinelDoc& d = *in;
    // `order` owns its strings and outlives the call to `body`, so the identifier passed on stays
    // valid even when `body` deletes that comment from the document.
    const auto order = edit::comments_in_order(d.editor.doc);
    if (index >= order.size()) return no_comment(index);
    return body(d, order[index].id);
}

// Adds a comment or reply by `add` and writes its place in the order.
template <class Add>
int added(TavrinelDoc& d, std::int32_t* index, Add&& add) {
    std::string id;
    // The command's result is a plain bool, so the new identifier leaves through the captured
    // `id`, which stays empty on failure.
    const int status = doc::command(d, ErrorText::Display, [&]() -> tavrinel_edit::Result<bool> {
        auto made = add();
        if (!made) return std::unexpected(made.error());
        id = *made;
        return true;
    });
    if (status != render::OK) return status;
    // The order is built again because the new comment may land in the middle: placed between
    // comments 0 and 1 it gets index 1, and the former 1 becomes 2. On failure `index` is left
    // unwritten.
    if (index != nullptr) *index = position_of(edit::comments_in_order(d.editor.doc), id);
    return render::OK;
}

// Joins the paragraphs with newlines, leaving out tables and inlines other than text.
std::string content_text(const text_model::Comment& comment) {
    std::string out;
    // A flag rather than a test for empty `out`, so that empty paragraphs keep their line: an
    // empty one followed by "a" gives "\na".
    bool first = true;
    for (const text_model::Block& block : comment.blocks) {
        const text_model::Paragraph* p = block.paragraph();
        if (p == nullptr) continue;
        if (!first) out += '\n';
        first = false;
        for (const text_model::Inline& item : p->inlines)
            if (const auto* t = item.as<text_model::Inline::Text>()) out += t->text;
    }
    return out;
}

}  // namespace

extern "C" int tavrinel_doc_add_comment(TavrinelDoc* doc, const char* text, const char* author, const char* initials,
                                        int32_t* index) noexcept {
    return render::guarded([&] {
        tavrinel_edit::editor::refs::CommentInput input;
        // The single & evaluates all three calls even when one fails. They record the same
        // message, so it does not matter which of them failed.
        const bool ok = c_text(text, input.text) & c_text(author, input.author) & c_text(initials, input.initials);
        if (!ok) return render::BAD_ARGUMENT;
        input.date = edit::now_iso();
        return doc::on_doc(
            doc, [&](TavrinelDoc& d) { return added(d, index, [&] { return d.editor.add_comment(input); }); });
    });
}

extern "C" int tavrinel_doc_reply_comment(TavrinelDoc* doc, uint32_t parent, const char* text, const char* author,
                                          const char* initials, int32_t* index) noexcept {
    return render::guarded([&] {
        tavrinel_edit::editor::refs::CommentInput input;
        const bool ok = c_text(text, input.text) & c_text(author, input.author) & c_text(initials, input.initials);
        if (!ok) return render::BAD_ARGUMENT;
        input.date = edit::now_iso();
        // `parent` is an index in the order before the reply exists; the index that `added` writes
        // belongs to the order after it.
        return on_comment(doc, parent, [&](TavrinelDoc& d, const std::string& id) {
            return added(d, index, [&] { return d.editor.reply_comment(id, input); });
        });
    });
}

extern "C" int tavrinel_doc_delete_comment(TavrinelDoc* doc, uint32_t index) noexcept {
    return render::guarded([&] {
        return on_comment(doc, index, [&](TavrinelDoc& d, const std::string& id) {
            return doc::command(d, ErrorText::Display, [&] { return d.editor.delete_comment(id); });
        });
    });
}

extern "C" int tavrinel_doc_set_comment_done(TavrinelDoc* doc, uint32_t index, uint8_t done) noexcept {
    return render::guarded([&] {
        return on_comment(doc, index, [&](TavrinelDoc& d, const std::string& id) {
            return doc::command(d, ErrorText::Display, [&] { return d.editor.set_comment_done(id, done != 0); });
        });
    });
}

extern "C" int tavrinel_doc_set_comment_text(TavrinelDoc* doc, uint32_t index, const char* text,
                                             size_t length) noexcept {
    return render::guarded([&] {
        // The text is checked once, before the document is entered, so a bad text is reported
        // ahead of a bad index.
        const auto checked = doc::text_argument(text, length);
        if (!checked) return render::BAD_ARGUMENT;
        return on_comment(doc, index, [&](TavrinelDoc& d, const std::string& id) {
            return doc::command(d, ErrorText::Display, [&] { return d.editor.set_comment_text(id, *checked); });
        });
    });
}

extern "C" uint32_t tavrinel_doc_comment_count(const TavrinelDoc* doc) noexcept {
    return doc::doc_value<std::uint32_t>(doc, 0, [](TavrinelDoc& d) {
        // Equals the length of comments_in_order without building it. A larger size is capped
        // rather than wrapped to a small number.
        return static_cast<std::uint32_t>(std::min<std::size_t>(d.editor.doc.comments.size(), UINT32_MAX));
    });
}

extern "C" int tavrinel_doc_comment_state(const TavrinelDoc* doc, uint32_t index, int32_t* parent, uint8_t* done,
                                          int32_t* page, int64_t* x, int64_t* y) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        // All five outputs are required, and none is written until the index has passed as well.
        if (!parent || !done || !page || !x || !y) {
            render::fail(render::NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        const auto order = edit::comments_in_order(d.editor.doc);
        if (index >= order.size()) return no_comment(index);
        // The lookup cannot miss, as the order was just made from this map. The parent is given as
        // an index in the same order, -1 for a comment with no parent or one whose parent is not
        // in the document.
        const text_model::Comment& comment = d.editor.doc.comments.at(order[index].id);
        *parent = comment.parent ? position_of(order, *comment.parent) : -1;
        *done = comment.resolved ? 1 : 0;
        *page = -1;
        *x = *y = 0;
        // A comment without a marker, or whose anchor has no caret box, keeps page -1 and position
        // 0, 0. The call still succeeds, so callers must test the page.
        if (order[index].anchor)
            if (const auto box = tavrinel_ffi::edit::caret_box(d, *order[index].anchor)) {
                *page = static_cast<std::int32_t>(box->page);
                *x = box->x;
                *y = box->y;
            }
        return render::OK;
    });
}

extern "C" int tavrinel_doc_comment_text(const TavrinelDoc* doc, uint32_t index, int32_t field, char* dst,
                                         size_t capacity, size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        const auto order = edit::comments_in_order(d.editor.doc);
        if (index >= order.size()) return no_comment(index);
        if (field < 0 || field > 3) {
            render::fail("which 0–3");
            return render::BAD_ARGUMENT;
        }
        const text_model::Comment& c = d.editor.doc.comments.at(order[index].id);
        // 0 is the content, 1 the author, 2 the initials and 3 the date, which is empty when the
        // comment has none.
        const std::string text = field == 0   ? content_text(c)
                                 : field == 1 ? c.author
                                 : field == 2 ? c.initials
                                              : c.date.value_or("");
        return doc::write_text(text, dst, capacity, length);
    });
}

extern "C" bool tavrinel_doc_tracking(const TavrinelDoc* doc) noexcept {
    // Tracking is on exactly when the editor holds an author. The flag saved in the document's
    // settings is read separately below.
    return doc::doc_value(doc, false, [](TavrinelDoc& d) { return d.editor.author.has_value(); });
}

extern "C" bool tavrinel_doc_saved_tracking(const TavrinelDoc* doc) noexcept {
    return doc::doc_value(doc, false, [](TavrinelDoc& d) { return d.editor.doc.settings.track_changes; });
}

extern "C" int tavrinel_doc_set_tracking(TavrinelDoc* doc, const char* author, size_t length) noexcept {
    return render::guarded([&] {
        const auto checked = doc::text_argument(author, length);
        if (!checked) return render::BAD_ARGUMENT;
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            // A name that is empty or all white space turns tracking off. Any other is stored
            // untrimmed, so " A " keeps its spaces.
            if (tavrinel_unicode::props::trim_white_space(*checked).empty())
                d.editor.set_tracking(std::nullopt);
            else
                d.editor.set_tracking(std::string(*checked));
            return render::OK;
        });
    });
}

extern "C" uint32_t tavrinel_doc_revision_count(const TavrinelDoc* doc) noexcept {
    return doc::doc_value<std::uint32_t>(doc, 0, [](TavrinelDoc& d) {
        return static_cast<std::uint32_t>(std::min<std::size_t>(d.editor.revisions().size(), UINT32_MAX));
    });
}

extern "C" int tavrinel_doc_revision_info(const TavrinelDoc* doc, uint32_t index, int32_t* kind, char* dst,
                                          size_t capacity, size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        const auto spans = d.editor.revisions();
        if (index >= spans.size()) {
            render::fail("нет исправления " + std::to_string(index) + " / no revision " + std::to_string(index));
            return render::BAD_ARGUMENT;
        }
        const auto& span = spans[index];
        std::string covered = span.text;
        // Tabs part the three fields of the result, author, date and text, so a tab within the
        // covered text would look like another field. Newlines go too, which turns "a\tb\nc" into
        // "a b c".
        for (char& c : covered)
            if (c == '\t' || c == '\n') c = ' ';
        // Written before the text, so the kind is set whatever write_text returns.
        if (kind != nullptr) *kind = static_cast<std::int32_t>(span.kind);
        return doc::write_text(span.author + '\t' + span.date.value_or("") + '\t' + covered, dst, capacity, length);
    });
}

extern "C" int tavrinel_doc_select_revision(TavrinelDoc* doc, uint8_t forward, uint8_t* found) noexcept {
    // Cleared before the document is entered, so a call that never reaches it still leaves 0.
    if (found != nullptr) *found = 0;
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        bool selected = false;
        const int status = doc::command(d, ErrorText::Display, [&]() -> tavrinel_edit::Result<bool> {
            auto moved = d.editor.select_revision(forward != 0);
            // doc::command returns a status, not the bool, so whether a revision was selected is
            // carried out through `selected`. Finding none is success with `found` 0.
            if (moved) selected = *moved;
            return moved;
        });
        if (found != nullptr) *found = status == render::OK && selected ? 1 : 0;
        return status;
    });
}

extern "C" int tavrinel_doc_resolve_revisions(TavrinelDoc* doc, uint8_t accept, uint8_t all) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        return doc::command(d, ErrorText::Display, [&] {
            // With `all` set the selection plays no part; otherwise the editor works on what is
            // selected, for instance by tavrinel_doc_select_revision.
            return all != 0 ? d.editor.resolve_all(accept != 0) : d.editor.resolve_selected(accept != 0);
        });
    });
}
