/*
 * Works out how many bytes each undo or redo step keeps alive and drops steps once the history
 * exceeds its limits. The heap overloads walk a step's contents and add to one counter passed down
 * through them, and step_weight adds the fixed costs on top. The resulting weights sit in
 * undo_weights and redo_weights, index for index beside the steps, and trimming sums those stored
 * numbers instead of walking the steps again. A weight can still grow later: charge_lineage adds
 * what a kept copy has come to hold alone as the live book moves away from it.
 */
#include "tavrinel-vizaza/app/history_budget.h"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace {

// Texts this short live inside the string object and own no block.
const std::size_t INLINE_TEXT = std::string().capacity();

constexpr std::uint64_t CHANGE_SIZE = 128;
constexpr std::uint64_t STYLE_SIZE = 104;
constexpr std::uint64_t MERGED_CELL_SIZE = 64;
constexpr std::uint64_t RANGE_SIZE = 16;
constexpr std::uint64_t RULE_SIZE = 104;
constexpr std::uint64_t LINE_SIZE = 4;
constexpr std::uint64_t FILTER_STATE_BOX = 160;
constexpr std::uint64_t VALUE_LIST_ENTRY = 56;
constexpr std::uint64_t TEXT_ENTRY = 24;
constexpr std::uint64_t SET_TEXT_ENTRY = 48;
constexpr std::uint64_t COLUMN_ENTRY = 28;
constexpr std::uint64_t COND_ENTRY = 104;
constexpr std::uint64_t RESTYLED_SIZE = sizeof(step::Restyled);
constexpr std::uint64_t RECODED_SIZE = sizeof(step::Recoded);
constexpr std::uint64_t RUN_SIZE = sizeof(TavrinelStyleRun);

// Capacity is counted, not length, because the whole block stays allocated; the extra byte is the
// terminating zero. A text with a capacity of 40 counts as a block of 41.
void text(const std::string& s, memory::Counter& c) {
    if (s.capacity() > INLINE_TEXT) c.allocation(s.capacity() + 1);
}

// The element size is passed in, not taken from T, so the caller decides between a fixed constant
// and sizeof. Spare capacity counts too.
template <typename T>
void buffer(const std::vector<T>& v, std::uint64_t element, memory::Counter& c) {
    c.allocation(v.capacity(), element);
}

// An ordered map or set of n entries: three words of tree per entry.
void tree(std::size_t n, std::uint64_t entry, memory::Counter& c) {
    if (n == 0) return;
    c.allocation(3 * std::uint64_t(n), entry);
}

void image(const Snap& s, memory::Counter& c) {
    text(s.input, c);
    text(s.format, c);
    if (s.style) {
        c.add(STYLE_SIZE);
        text(s.style->font, c);
    }
}

}  // namespace

// The vector's block covers the Change records themselves, so the loop adds only what the two
// images of each change own outside them.
void heap(const std::vector<Change>& changes, memory::Counter& c) {
    buffer(changes, CHANGE_SIZE, c);
    for (const Change& ch : changes) {
        image(ch.before, c);
        image(ch.after, c);
    }
}

// The stored figure is trusted and the copy is not walked again. charge_lineage raises that same
// figure, so weighing the step afresh later gives the raised weight.
void heap(const book::Kept& copy, memory::Counter& c) {
    c.add(copy.bytes);
    c.add(SHARED_HOLDER);
}

void heap(const AutoFilter& f, memory::Counter& c) {
    tree(f.hidden_texts.size(), VALUE_LIST_ENTRY, c);
    // Two levels of tree: one entry per column, and under each a set with a tree of its own, whose
    // texts may own blocks as well.
    for (const auto& [col, set] : f.hidden_texts) {
        tree(set.size(), SET_TEXT_ENTRY, c);
        for (const auto& t : set) text(t, c);
    }
    tree(f.none_selected.size(), COLUMN_ENTRY, c);
    tree(f.conds.size(), COND_ENTRY, c);
    for (const auto& [col, cond] : f.conds)
        if (const auto* custom = std::get_if<book::filter::Custom>(&cond)) {
            text(custom->text1, c);
            if (custom->text2) text(*custom->text2, c);
        }
}

void heap(const FilterState& s, memory::Counter& c) {
    if (s.filter) heap(*s.filter, c);
    tree(s.values.size(), VALUE_LIST_ENTRY, c);
    for (const auto& [col, list] : s.values) {
        buffer(list, TEXT_ENTRY, c);
        for (const auto& t : list) text(t, c);
    }
    tree(s.dates.size(), VALUE_LIST_ENTRY, c);
    for (const auto& [col, list] : s.dates) buffer(list, LINE_SIZE, c);
    buffer(s.hidden_rows, LINE_SIZE, c);
}

// Rule kinds without a branch below add only their ranges. A new kind that owns strings or vectors
// needs its own branch, or its blocks go uncounted without any compile error.
void heap(const CondRule& r, memory::Counter& c) {
    buffer(r.ranges, RANGE_SIZE, c);
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, cond::CellIs>) {
                text(k.formula1, c);
                text(k.formula2, c);
            } else if constexpr (std::is_same_v<K, cond::ContainsText>) {
                text(k.text, c);
            } else if constexpr (std::is_same_v<K, cond::Expression>) {
                text(k.formula, c);
            } else if constexpr (std::is_same_v<K, cond::ColorScale>) {
                buffer(k.points, sizeof(cond::ScalePoint), c);
            } else if constexpr (std::is_same_v<K, cond::IconSet>) {
                text(k.name, c);
                buffer(k.points, sizeof(cond::ScalePoint), c);
            }
        },
        r.kind.v);
}

void heap(const Step& step, memory::Counter& c) {
    // One overload per kind of step. Unlike the rule kinds above, a step kind that no overload
    // accepts stops the build at std::visit.
    struct Walk {
        memory::Counter& c;
        void operator()(const step::Cells& s) const { heap(s.changes, c); }
        void operator()(const step::Styles& s) const {
            buffer(s.areas, RESTYLED_SIZE, c);
            for (const step::Restyled& a : s.areas) {
                buffer(a.runs, RUN_SIZE, c);
                buffer(a.before, STYLE_SIZE, c);
                buffer(a.after, STYLE_SIZE, c);
            }
            buffer(s.codes, RECODED_SIZE, c);
            for (const step::Recoded& a : s.codes) {
                buffer(a.runs, RUN_SIZE, c);
                for (const auto* list : {&a.before, &a.after}) {
                    buffer(*list, TEXT_ENTRY, c);
                    for (const std::string& t : *list) text(t, c);
                }
            }
        }
        void operator()(const step::Lines& s) const {
            if (s.copy) heap(*s.copy, c);
        }
        // now_hidden is optional and its buffer is weighed only when present, while was_hidden is
        // there for every such step.
        void operator()(const step::Hidden& s) const {
            buffer(s.was_hidden, LINE_SIZE, c);
            if (s.now_hidden) buffer(*s.now_hidden, LINE_SIZE, c);
        }
        void operator()(const step::FilterStates& s) const {
            heap(s.changes, c);
            for (const auto* state : {s.before.get(), s.after.get()}) {
                c.add(FILTER_STATE_BOX);
                if (state) heap(*state, c);
            }
        }
        void operator()(const step::Merging& s) const {
            buffer(s.cells, MERGED_CELL_SIZE, c);
            for (const auto& cell : s.cells) image(cell.image, c);
            buffer(s.ranges, RANGE_SIZE, c);
        }
        void operator()(const step::CondRules& s) const {
            for (const auto* list : {&s.before, &s.after}) {
                buffer(*list, RULE_SIZE, c);
                for (const auto& r : *list) heap(r, c);
            }
        }
        void operator()(const step::NoteEdit& s) const {
            for (const auto* n : {&s.before, &s.after})
                if (*n) {
                    text((*n)->text, c);
                    text((*n)->author, c);
                }
        }
        void operator()(const step::WholeBook& s) const {
            heap(s.before, c);
            // One shared copy for both sides is weighed once.
            if (s.after.copy != s.before.copy) heap(s.after, c);
        }
    };
    std::visit(Walk{c}, step);
}

// The pointers lead into the step itself, so they hold only until the step is moved or erased.
// When both sides of a WholeBook share one copy, only the before side is returned, the same side
// that heap weighs, so a raise made through the pointer is not lost on a later weighing.
std::vector<book::Kept*> kept_copies(Step& step) {
    std::vector<book::Kept*> out;
    if (auto* s = std::get_if<step::WholeBook>(&step)) {
        out.push_back(&s->before);
        if (s->after.copy != s->before.copy) out.push_back(&s->after);
    } else if (auto* s = std::get_if<step::Lines>(&step); s && s->copy) {
        out.push_back(&*s->copy);
    }
    return out;
}

// size() counts bytes, not letters: a name of 10 bytes weighs 50.
std::uint64_t name_weight(std::string_view name) {
    return name.empty() ? 24 : name.size() + 40;
}

// An unnamed Cells step with no changes weighs 112 + 0 + 24 + 8 = 144, which is the least such a
// step can cost.
std::uint64_t step_weight(const Step& step, std::string_view name) {
    memory::Counter c;
    c.add(STEP_RECORD);
    heap(step, c);
    c.add(name_weight(name));
    c.add(WEIGHT_ENTRY);
    return c.total;
}

// Charges the bytes that the lineage copy now holds apart from the live book to the first step
// keeping that copy, looking through undo before redo. The copy's figure and the step's weight
// rise by the same amount: with 50 more, bytes of 100 and a weight of 300 become 150 and 350.
void App::charge_lineage() {
    const auto copy = lineage.lock();
    // The lock fails once no step or other owner holds the copy, and then there is nothing left to
    // charge.
    if (!copy) return;
    const auto more = book::retained_apart(*copy, book);
    if (!more || *more == 0) return;
    for (auto [steps, weights] : {std::pair{&undo, &undo_weights}, std::pair{&redo, &redo_weights}})
        for (std::size_t i = 0; i < steps->size() && i < weights->size(); ++i)
            for (book::Kept* k : kept_copies((*steps)[i]))
                if (k->copy == copy) {
                    k->bytes = weight_plus(k->bytes, *more);
                    (*weights)[i] = weight_plus((*weights)[i], *more);
                    // Stops at the first match, so the amount is charged once even if another step
                    // keeps the same copy.
                    return;
                }
}

void App::replayed(Step& step, bool redo) {
    // Must come before lineage is replaced: it settles the account of the old copy, which could
    // not be found afterwards. Then lineage moves to the copy on the side just replayed to; step
    // kinds not handled below leave it as it was.
    charge_lineage();
    if (auto* s = std::get_if<step::WholeBook>(&step))
        lineage = (redo ? s->after : s->before).copy;
    else if (auto* s = std::get_if<step::Lines>(&step); s && !redo && !s->inserted && s->copy)
        lineage = s->copy->copy;
}

// Each round sums the weights afresh and drops one step, so the loop ends. With a byte limit of
// 100 and undo weights 60, 50 and 30, the total of 140 loses the 60 and stops at 80.
void App::enforce_history_limits() {
    // While suspended nothing is trimmed, so the history may stand above its limits until a call
    // made after the suspension ends.
    if (history_suspend > 0) return;
    for (;;) {
        memory::Counter total;
        for (auto w : undo_weights) total.add(w);
        for (auto w : redo_weights) total.add(w);
        const std::size_t count = undo.size() + redo.size();
        // The last remaining step is kept even when it alone is over the byte limit.
        if (count < 2 || (total.total <= history_byte_limit && count <= history_step_limit)) return;
        // The oldest undo step goes first; the redo chain loses its far end
        // once a single undo step is left.
        if (undo.size() >= 2) {
            // Step and weight go together, as charge_lineage pairs the two lists by index.
            undo.erase(undo.begin());
            undo_weights.erase(undo_weights.begin());
            if (!undo_names.empty()) undo_names.erase(undo_names.begin());
        } else {
            redo.erase(redo.begin());
            redo_weights.erase(redo_weights.begin());
            if (!redo_names.empty()) redo_names.erase(redo_names.begin());
        }
        // The count stays at its largest value instead of wrapping to zero.
        if (dropped_steps != ~std::size_t{0}) ++dropped_steps;
    }
}

// Both refusals come before anything is stored, so a failed call leaves the old limits in force.
// Accepted limits apply at once, and lowering them can drop steps right here.
book::Result<> App::set_history_limits(std::uint64_t bytes, std::size_t steps) {
    if (bulk_job) return std::unexpected(std::string(JOB_RUNNING_TEXT));
    if (bytes == 0 || steps == 0) return std::unexpected(std::string(ZERO_LIMITS_TEXT));
    history_byte_limit = bytes;
    history_step_limit = steps;
    enforce_history_limits();
    return {};
}

}  // namespace tavrinel_vizaza::app
