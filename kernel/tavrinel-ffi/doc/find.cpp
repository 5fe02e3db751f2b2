/*
 * Finds a plain string in a document's body and drives the editor's selection and commands with
 * the matches, for find, replace and replace all. `find_all` decodes the pattern, then
 * `Search::walk` flattens each paragraph into characters with `chars_of` and compares them in
 * `scan`. An index into the flattened paragraph serves as a unit offset, so a match can be handed
 * to the editor as a selection. Matches go stale with an edit: a single replacement searches again
 * afterwards, while replace all works from the last match back to the first.
 */
#include "tavrinel-ffi/doc/find.h"

#include <limits>
#include <string>

#include "tavrinel-edit/core/units.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::edit {

namespace text_model = tavrinel_text_model;
namespace path = tavrinel_edit::path;
namespace utf = tavrinel_unicode::utf;

namespace {

// Stands for a picture, field or other non-text inline: no character a
// caller can pass in a UTF-8 pattern equals it.
constexpr char32_t NOT_TEXT = 0xFFFFFFFF;

// Appends one element per unit, which keeps indexes equal to unit offsets. Folded, "Ab", a tab, an
// inline of 2 units and "c" become a, b, tab, NOT_TEXT twice, c, so "c" is found at 5.
void chars_of(const text_model::Paragraph& para, bool folded, std::vector<char32_t>& out) {
    out.clear();
    for (const text_model::Inline& item : para.inlines) {
        if (const auto* t = item.as<text_model::Inline::Text>()) {
            const std::string& bytes = t->text;
            for (std::size_t at = 0; at < bytes.size();) {
                const auto b = static_cast<unsigned char>(bytes[at]);
                if (b < 0x80) {
                    // Most text is ASCII: no decoding, and folding only A to Z.
                    ++at;
                    out.push_back(folded && b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
                    continue;
                }
                // `next_utf8` moves `at` past the character; the loop has no other step here.
                const char32_t c = utf::next_utf8(bytes, at);
                out.push_back(folded ? fold(c) : c);
            }
        } else if (item.as<text_model::Inline::Tab>()) {
            out.push_back(U'\t');
        } else if (const auto* b = item.as<text_model::Inline::Break>()) {
            // A pattern can hit breaks too: U+2028 matches a line break, a form feed any other
            // kind.
            out.push_back(b->kind == text_model::BreakType::Line ? U'\u2028' : U'\f');
        } else {
            // The placeholders keep the offsets behind the inline right and stop a match from
            // reaching across it.
            out.insert(out.end(), tavrinel_edit::units::inline_units(item), NOT_TEXT);
        }
    }
}

// `pattern` must not be empty: its first character is read unconditionally and a match moves on by
// its length. `find_all` returns early for that case.
void scan(const path::ContainerPath& container, std::uint64_t index, const std::vector<char32_t>& text,
          const std::u32string& pattern, bool whole_words, std::vector<Match>& out) {
    const std::size_t n = pattern.size();
    if (text.size() < n) return;
    const char32_t first = pattern[0];
    for (std::size_t j = 0; j + n <= text.size();) {
        if (text[j] != first) {
            ++j;
            continue;
        }
        bool equal = true;
        for (std::size_t k = 0; k < n && equal; ++k) equal = text[j + k] == pattern[k];
        // Only the neighbours outside the match count, and a paragraph's edge is a boundary. In
        // "cat concat cat_" the pattern "cat" matches at 0 alone: "n" stands before 7 and "_"
        // after 14.
        if (equal && whole_words) {
            const bool before = j > 0 && is_word_char(text[j - 1]);
            const bool after = j + n < text.size() && is_word_char(text[j + n]);
            equal = !before && !after;
        }
        if (!equal) {
            ++j;
            continue;
        }
        out.push_back({container.para(index), j, j + n});
        // Continues behind the match, so "aa" in "aaa" is found once, at 0 to 2. A rejected
        // candidate moves on by one character instead.
        j += n;
    }
}

// The state of one `find_all` call. `pattern` has to be folded the same way as `folded` asks for
// the text, or nothing with capitals would compare equal.
struct Search {
    std::u32string pattern;
    bool folded = false, whole_words = false;
    std::vector<char32_t> text;  // reused from paragraph to paragraph
    std::vector<Match> out;

    // The paragraphs in the order `paragraphs_of` gives them, table cells
    // entered; a path is made only for a match.
    void walk(const std::vector<text_model::Block>& list, const path::ContainerPath& here) {
        // `i` counts tables as well as paragraphs, because paths address blocks by their place in
        // this list. Tables inside cells are reached by recursion; sharing `text` is fine, as
        // `scan` is done with it before the next paragraph is flattened.
        for (std::uint64_t i = 0; i < list.size(); ++i) {
            if (const text_model::Paragraph* para = list[i].paragraph()) {
                chars_of(*para, folded, text);
                scan(here, i, text, pattern, whole_words, out);
                continue;
            }
            // A block that is not a paragraph is taken to be a table, without a check.
            const auto& table = *list[i].table();
            for (std::uint64_t r = 0; r < table.rows.size(); ++r)
                for (std::uint64_t c = 0; c < table.rows[r].cells.size(); ++c)
                    walk(table.rows[r].cells[c].blocks, here.cell(i, r, c));
        }
    }
};

}  // namespace

// Gives exactly one character for one, since a longer result would shift the offsets `chars_of`
// builds. U+0130 has a two-character lower case, "i" and a combining dot, and folds to "i" alone.
char32_t fold(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + (U'a' - U'A');
    if (c < 0xC0) return c;
    std::u32string lower;
    tavrinel_unicode::casing::append_lower(lower, c);
    return lower.empty() ? c : lower.front();
}

bool is_word_char(char32_t c) {
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
    // NOT_TEXT lands here, so a word right beside a picture still counts as whole.
    if (c > 0x10FFFF) return false;
    return tavrinel_unicode::props::is_alphabetic(c) || tavrinel_unicode::props::is_numeric(c);
}

std::vector<Match> find_all(const text_model::Document& doc, std::string_view pattern, std::int32_t flags) {
    // No pattern means no matches, and it keeps `scan` within its precondition.
    if (pattern.empty()) return {};
    Search search;
    search.folded = (flags & MATCH_CASE) == 0;
    search.whole_words = (flags & WHOLE_WORDS) != 0;
    for (std::size_t at = 0; at < pattern.size();) {
        const char32_t c = utf::next_utf8(pattern, at);
        search.pattern.push_back(search.folded ? fold(c) : c);
    }
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s)
        search.walk(doc.sections[s].blocks, path::ContainerPath{path::Body{s}, {}});
    // A member is not moved implicitly on return; without `std::move` the whole list would be
    // copied.
    return std::move(search.out);
}

}  // namespace tavrinel_ffi::edit

namespace {

namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
namespace render = tavrinel_ffi::render;
namespace path = tavrinel_edit::path;

void put_found(std::uint8_t* found, bool value) {
    if (found != nullptr) *found = value ? 1 : 0;
}

// Both ends must agree: a selection that merely contains or touches a match does not count.
bool is_selected(const TavrinelDoc& d, const edit::Match& m) {
    const auto [start, end] = d.editor.selection.range();
    return start == m.para.at(m.start) && end == m.para.at(m.end);
}

// Selects the next (or previous) match on an entered handle.
int select_next(TavrinelDoc& d, std::string_view pattern, std::int32_t flags, std::uint8_t* found) {
    // Searches the document as it is now and takes the nearest match in the wanted direction,
    // wrapping round at the end or the start.
    const std::vector<edit::Match> matches = edit::find_all(d.editor.doc, pattern, flags);
    const auto [sel_start, sel_end] = d.editor.selection.range();
    const edit::Match* chosen = nullptr;
    if (!matches.empty()) {
        // With matches at 0 to 3 and 10 to 13 in one paragraph and the first selected, the
        // selection ends at 3, so the second is chosen. From there nothing starts at 13 or later
        // and the front one is taken again.
        if ((flags & edit::BACKWARDS) == 0) {
            for (const edit::Match& m : matches)
                if (m.para.at(m.start) >= sel_end) {
                    chosen = &m;
                    break;
                }
            if (chosen == nullptr) chosen = &matches.front();
        } else {
            // The comparison is strict, so a selected match does not find itself again. A caret at
            // 12 goes back to the match starting at 10, although it ends behind the caret.
            for (auto m = matches.rbegin(); m != matches.rend(); ++m)
                if (m->para.at(m->start) < sel_start) {
                    chosen = &*m;
                    break;
                }
            if (chosen == nullptr) chosen = &matches.back();
        }
    }
    if (chosen != nullptr) {
        if (auto set = d.editor.set_selection(chosen->para.at(chosen->start), chosen->para.at(chosen->end)); !set)
            return doc::editor_failure(set.error(), true);
    }
    // No match is still a success, told apart only by `found`, which is written after the layout
    // has worked.
    if (!d.relayout()) return render::IO_FAILED;
    put_found(found, chosen != nullptr);
    return render::OK;
}

// One replacement of the selected match, as one editor command.
tavrinel_edit::Result<bool> replace_selection(tavrinel_edit::editor::Editor& ed, std::string_view replacement) {
    if (replacement.empty()) return ed.delete_selection();
    return ed.insert_text(replacement);
}

// Lifts the history's step limit for one command and puts it back after,
// dropping the oldest steps past it then.
class HistoryLimitLifted {
  public:
    explicit HistoryLimitLifted(tavrinel_edit::history::History& history) : history_(history), limit_(history.limit) {
        history_.limit = std::numeric_limits<std::uint64_t>::max();
    }
    // Runs on every way out, a refused replacement included. With a limit of 100 and a full stack,
    // one new step makes 101 and the oldest goes.
    ~HistoryLimitLifted() {
        history_.limit = limit_;
        while (history_.undo.size() > limit_) history_.undo.pop_front();
    }
    HistoryLimitLifted(const HistoryLimitLifted&) = delete;
    HistoryLimitLifted& operator=(const HistoryLimitLifted&) = delete;

  private:
    tavrinel_edit::history::History& history_;
    std::uint64_t limit_;
};

}  // namespace

extern "C" int tavrinel_doc_find(TavrinelDoc* doc, const char* pattern, size_t pattern_length, int32_t flags,
                                 uint8_t* found) noexcept {
    return render::guarded([&] {
        const auto checked = doc::text_argument(pattern, pattern_length);
        if (!checked) return render::BAD_ARGUMENT;
        // Cleared before the handle is entered, so any later failure leaves 0 there.
        put_found(found, false);
        return doc::on_doc(doc, [&](TavrinelDoc& d) { return select_next(d, *checked, flags, found); });
    });
}

extern "C" int tavrinel_doc_replace(TavrinelDoc* doc, const char* pattern, size_t pattern_length,
                                    const char* replacement, size_t replacement_length, int32_t flags,
                                    uint8_t* found) noexcept {
    return render::guarded([&] {
        const auto wanted = doc::text_argument(pattern, pattern_length);
        const auto with = doc::text_argument(replacement, replacement_length);
        if (!wanted || !with) return render::BAD_ARGUMENT;
        // Replacing goes on forwards whatever the caller asked.
        const std::int32_t forwards = flags & ~edit::BACKWARDS;
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            // Replaces only when the selection is exactly a match; otherwise the call just selects
            // the next one, so the user sees a match before it is changed.
            for (const edit::Match& m : edit::find_all(d.editor.doc, *wanted, forwards)) {
                if (!is_selected(d, m)) continue;
                const int status =
                    doc::command(d, doc::ErrorText::KindName, [&] { return replace_selection(d.editor, *with); });
                if (status != render::OK) return status;
                // The remaining matches were measured before the edit, so the loop must end;
                // `select_next` collects new ones.
                break;
            }
            return select_next(d, *wanted, forwards, found);
        });
    });
}

extern "C" int tavrinel_doc_replace_all(TavrinelDoc* doc, const char* pattern, size_t pattern_length,
                                        const char* replacement, size_t replacement_length, int32_t flags,
                                        int32_t* count) noexcept {
    return render::guarded([&] {
        const auto wanted = doc::text_argument(pattern, pattern_length);
        const auto with = doc::text_argument(replacement, replacement_length);
        if (!wanted || !with) return render::BAD_ARGUMENT;
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            const std::vector<edit::Match> matches = edit::find_all(d.editor.doc, *wanted, flags);
            std::int32_t done = 0;
            const auto put_count = [&] {
                if (count != nullptr) *count = done;
            };
            // What was replaced before a refusal stands and is laid out.
            const auto stopped = [&](const tavrinel_edit::EditError& error) {
                // The relayout's own result is dropped: the editor's error is the answer.
                d.relayout();
                put_count();
                return doc::editor_failure(error, true);
            };
            // The replacements undo as one step: each is folded into the
            // first, with the history's limit lifted until the end so no
            // earlier step is let go halfway.
            auto& history = d.editor.history;
            // The undo size the joining below is measured against. It holds only while nothing
            // leaves the front of the stack, which the lifted limit ensures.
            const std::size_t start = history.undo.size();
            const HistoryLimitLifted lifted(history);
            // Last to first: a replacement never moves the matches before it.
            for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
                doc::testing::hook("step");
                auto set = d.editor.set_selection(m->para.at(m->start), m->para.at(m->end));
                if (!set) return stopped(set.error());
                auto replaced = replace_selection(d.editor, *with);
                // With 5 steps at the start, the first replacement makes 6 and stays; the second
                // makes 7 and is joined into it. This comes before the error check, so a step
                // recorded ahead of a refusal is joined too.
                if (history.undo.size() > start + 1) history.join_last();
                if (!replaced) return stopped(replaced.error());
                ++done;
            }
            // Typing next starts a step of its own, not one with all of these.
            d.editor.last_typed = tavrinel_edit::editor::NOTHING_TYPED;
            put_count();
            // One layout serves all the replacements, and the count is already given if it fails.
            return d.relayout() ? render::OK : render::IO_FAILED;
        });
    });
}
