/*
 * Turns paragraphs into list items, moves them between levels, restarts numbering and switches
 * automatic hyphenation. The functions in `lists` only compute: they read the document and return
 * the paragraph heads that should change. The Editor methods choose the list, have those heads
 * computed, and apply them in a single step through apply_heads. A paragraph belongs to a list
 * through a numbering instance, which in turn names an abstract definition holding the levels, so
 * new ones are written in that order before the heads that refer to them.
 */
#include "tavrinel-edit/commands/lists.h"

#include <algorithm>
#include <array>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {

namespace lists {

namespace {

using tm::numbering::NumFormat;

constexpr std::array<const char*, 3> BULLETS{"\u2022", "\u25E6", "\u25AA"};
constexpr std::array<NumFormat, 3> NUMBER_FORMATS{NumFormat::Decimal, NumFormat::LowerLetter, NumFormat::LowerRoman};

std::optional<std::string_view> style_of(const tm::Paragraph& p) {
    return p.style ? std::optional<std::string_view>(*p.style) : std::nullopt;
}

// Gives each rule a copy of the paragraph's head to edit. The result is kept only if the rule
// returns true and the head really differs; paragraphs that cannot be found are skipped.
template <class Rule>
std::vector<HeadChange> heads(const tm::Document& doc, const std::vector<path::ParaPath>& paras, Rule&& rule) {
    std::vector<HeadChange> out;
    for (const auto& path : paras) {
        auto para = path::paragraph(doc, path);
        if (!para) continue;
        auto head = op::ParaHead::of(**para);
        auto before = head;
        if (rule(path, **para, head) && head != before) out.emplace_back(path, std::move(head));
    }
    return out;
}

}  // namespace

std::optional<NumRef> list_ref(const tm::Document& doc, const path::ParaPath& para) {
    auto p = path::paragraph(doc, para);
    if (!p) return std::nullopt;
    // Resolved through the style, so a paragraph can be in a list without numbering of its own. An
    // id of 0, or one the document does not define, means no list.
    auto resolved = doc.styles.resolve_para(style_of(**p), (*p)->props);
    if (!resolved.numbering || resolved.numbering->num_id == 0) return std::nullopt;
    if (!doc.numbering.nums.contains(resolved.numbering->num_id)) return std::nullopt;
    return resolved.numbering;
}

ListKind kind_of(const tm::Document& doc, std::uint32_t num, std::uint8_t level) {
    auto found = doc.numbering.level(num, level);
    if (!found) return ListKind::None;
    return found->format == NumFormat::Bullet ? ListKind::Bullet : ListKind::Numbered;
}

tm::numbering::AbstractNum new_definition(ListKind kind) {
    tm::numbering::AbstractNum def;
    for (std::uint8_t level = 0; level <= MAX_LEVEL; ++level) {
        tm::numbering::Level l;
        if (kind == ListKind::Bullet) {
            l.format = NumFormat::Bullet;
            // The three signs repeat with depth, so level 3 has the same bullet as level 0. Number
            // formats cycle the same way.
            l.text = BULLETS[level % 3];
        } else {
            l.format = NUMBER_FORMATS[level % 3];
            // The text names its level counted from one: level 0 gets "%1." with decimal numbers,
            // level 1 gets "%2." with small letters.
            l.text = "%" + std::to_string(level + 1) + ".";
        }
        // Level 0 is indented by one step and level 2 by three, while the first-line offset is the
        // same at every level.
        l.para_props.indent_left = tm::Length{(level + 1) * INDENT_STEP};
        l.para_props.indent_first = tm::Length{HANGING_FIRST};
        def.levels.emplace(level, std::move(l));
    }
    return def;
}

std::optional<std::uint32_t> equal_instance(const tm::numbering::NumberingDefs& defs, const tm::numbering::Num& num) {
    // Compares whole instances and gives the first equal one found.
    for (const auto& [id, existing] : defs.nums)
        if (existing == num) return id;
    return std::nullopt;
}

std::vector<HeadChange> set_list_heads(const tm::Document& doc, const std::vector<path::ParaPath>& paras, bool on,
                                       std::optional<NumRef> target, std::uint32_t new_num) {
    return heads(doc, paras, [&](const path::ParaPath& path, const tm::Paragraph& para, op::ParaHead& head) {
        if (on) {
            auto own = list_ref(doc, path);
            NumRef ref = target ? *target : NumRef{new_num, 0};
            // A paragraph already in some list keeps its depth when it changes to another; one
            // from outside starts at the level in the reference.
            if (own) ref.level = own->level;
            head.props.numbering = ref;
            // The level's own indents take over.
            head.props.indent_left.reset();
            head.props.indent_first.reset();
            return true;
        }
        // Asks what the style gives without the paragraph's own properties. If the style brings
        // numbering, clearing the paragraph's own would let that show through again, so an
        // explicit id 0 is written, which list_ref reads as no list.
        auto from_style = doc.styles.resolve_para(style_of(para), tm::ParaProps{});
        if (from_style.numbering)
            head.props.numbering = NumRef{0, 0};
        else
            head.props.numbering.reset();
        return true;
    });
}

std::vector<HeadChange> level_heads(const tm::Document& doc, const std::vector<path::ParaPath>& paras,
                                    std::int8_t delta) {
    return heads(doc, paras, [&](const path::ParaPath& path, const tm::Paragraph& para, op::ParaHead& head) {
        if (auto ref = list_ref(doc, path)) {
            // Stops at both ends: level 0 with delta -1 stays 0. The list itself does not change,
            // and a reference that came from the style is now written on the paragraph.
            int level = std::clamp(int(ref->level) + int(delta), 0, int(MAX_LEVEL));
            head.props.numbering = NumRef{ref->num_id, static_cast<std::uint8_t>(level)};
            return true;
        }
        // Outside a list the left indent moves by whole steps instead, starting from the resolved
        // value so that an indent from the style counts. A negative result becomes 0.
        auto indent = doc.styles.resolve_para(style_of(para), para.props).indent_left.emu + delta * INDENT_STEP;
        head.props.indent_left = tm::Length{indent < 1 ? 0 : indent};
        return true;
    });
}

std::vector<HeadChange> restart_heads(const tm::Document& doc, const std::vector<path::ParaPath>& paras,
                                      std::uint32_t list, std::uint32_t new_num) {
    return heads(doc, paras, [&](const path::ParaPath& path, const tm::Paragraph&, op::ParaHead& head) {
        auto ref = list_ref(doc, path);
        // Items of other lists in between are passed over, and each changed item keeps its level.
        if (!ref || ref->num_id != list) return false;
        head.props.numbering = NumRef{new_num, ref->level};
        return true;
    });
}

}  // namespace lists

namespace {

using history::Selection;
using history::StepKind;
using lists::ListKind;

// The paragraphs of the selection, each once, in document order.
std::vector<path::ParaPath> selected_paths(const Editor& ed) {
    std::vector<path::ParaPath> out;
    for (const auto& s : ed.selected_paragraphs()) out.push_back(s.para);
    path::dedup_consecutive(out);
    return out;
}

// The list the paragraph before `first` in its root is in, when it is of `kind`.
std::optional<lists::NumRef> continued_list(const Editor& ed, const path::ParaPath& first, ListKind kind) {
    // Searches the whole root and not just the container. A paragraph that is first there, or not
    // found, has no list to continue.
    auto all = path::paragraphs_of(ed.doc, first.container.root);
    auto it = std::find(all.begin(), all.end(), first);
    if (it == all.end() || it == all.begin()) return std::nullopt;
    auto ref = ed.list_ref(*std::prev(it));
    if (!ref || ed.kind_of(ref->num_id, ref->level) != kind) return std::nullopt;
    return ref;
}

Result<void> apply_heads(Tx& tx, std::vector<lists::HeadChange> changes) {
    // Stops at the first operation that fails and passes its error on.
    for (auto& [para, head] : changes) TAVRINEL_TRY(tx.apply(op::Op::SetParaHead{para, std::move(head)}));
    return {};
}

}  // namespace

std::optional<tm::styles::NumRef> Editor::list_ref(const path::ParaPath& para) const {
    return lists::list_ref(doc, para);
}

ListKind Editor::kind_of(std::uint32_t num, std::uint8_t level) const {
    return lists::kind_of(doc, num, level);
}

ListKind Editor::list_kind() const {
    auto ref = list_ref(selection.focus.para);
    return ref ? kind_of(ref->num_id, ref->level) : ListKind::None;
}

Result<bool> Editor::set_list(ListKind kind) {
    last_typed = NOTHING_TYPED;
    typing.reset();
    const auto paras = selected_paths(*this);
    if (paras.empty()) return false;
    // Choosing the kind that every selected paragraph already has removes the list. If even one
    // differs, all of them get the kind.
    if (kind != ListKind::None && std::ranges::all_of(paras, [&](const path::ParaPath& p) {
            auto ref = list_ref(p);
            return ref && kind_of(ref->num_id, ref->level) == kind;
        }))
        kind = ListKind::None;
    std::optional<lists::NumRef> target;
    if (kind != ListKind::None) target = continued_list(*this, paras.front(), kind);
    // Ids are taken only for a new list, so a removal or a continuation works
    // whatever ids a file used.
    const bool fresh = kind != ListKind::None && !target;
    std::uint32_t abstract_id = 0, num_id = 0;
    if (fresh) {
        auto a = lists::free_id(doc.numbering.abstracts);
        auto n = lists::free_id(doc.numbering.nums);
        // Tested before the step begins, so running out of ids leaves the document as it was.
        if (!a || !n) return refuse(EditError::Kind::NumberingIdsExhausted);
        abstract_id = *a;
        num_id = *n;
    }
    // num_id is still 0 when nothing new is made, but then it is not used: a continuation takes
    // `target`, and a removal ignores both.
    auto changes = lists::set_list_heads(doc, paras, kind != ListKind::None, target, num_id);
    const Selection keep = selection;
    return run(StepKind::ParaFormat, false, [&](Tx& tx) -> Result<Selection> {
        if (fresh) {
            // The definition comes first, then the instance that names it, and last the heads that
            // name the instance.
            TAVRINEL_TRY(tx.apply(op::Op::SetAbstractNum{abstract_id, lists::new_definition(kind)}));
            TAVRINEL_TRY(tx.apply(op::Op::SetNum{num_id, tm::numbering::Num{abstract_id, {}, {}, std::nullopt}}));
        }
        TAVRINEL_TRY(apply_heads(tx, std::move(changes)));
        return keep;
    });
}

Result<bool> Editor::change_list_level(std::int8_t delta) {
    last_typed = NOTHING_TYPED;
    const auto paras = selected_paths(*this);
    if (paras.empty()) return false;
    // Worked out from the document before the step; the step itself just applies the result.
    auto changes = lists::level_heads(doc, paras, delta);
    const Selection keep = selection;
    return run(StepKind::ParaFormat, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(apply_heads(tx, std::move(changes)));
        return keep;
    });
}

Result<bool> Editor::restart_list(std::uint32_t start) {
    last_typed = NOTHING_TYPED;
    const path::ParaPath caret = selection.focus.para;
    auto ref = list_ref(caret);
    if (!ref) return refuse(EditError::Kind::NotInList);
    auto old = doc.numbering.nums.find(ref->num_id);
    if (old == doc.numbering.nums.end()) return refuse(EditError::Kind::NoList);
    auto num_id = lists::free_id(doc.numbering.nums);
    if (!num_id) return refuse(EditError::Kind::NumberingIdsExhausted);
    // The new instance shares the old one's abstract definition and level overrides, so the items
    // keep their look. Only the caret's level gets a start value, and a start of 0 is raised to 1.
    tm::numbering::Num fresh{old->second.abstract_id,
                             {{ref->level, std::max<std::uint32_t>(start, 1)}},
                             old->second.level_overrides,
                             std::nullopt};
    auto all = path::paragraphs_of(doc, caret.container.root);
    auto from = std::find(all.begin(), all.end(), caret);
    // Takes the caret's paragraph and what follows it in the same root, so earlier items stay with
    // the old instance and keep their numbers.
    std::vector<path::ParaPath> rest(from, all.end());
    auto changes = lists::restart_heads(doc, rest, ref->num_id, *num_id);
    const Selection keep = selection;
    return run(StepKind::ParaFormat, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.apply(op::Op::SetNum{*num_id, std::move(fresh)}));
        TAVRINEL_TRY(apply_heads(tx, std::move(changes)));
        return keep;
    });
}

Result<bool> Editor::set_auto_hyphenation(bool on) {
    // An unset value counts as off, so switching off what was never set makes no step.
    if (doc.settings.auto_hyphenation.value_or(false) == on) return false;
    last_typed = NOTHING_TYPED;
    // The operation replaces the settings as a whole, so the others are carried over in this copy.
    tm::DocSettings settings = doc.settings;
    settings.auto_hyphenation = on;
    const Selection keep = selection;
    return run(StepKind::ParaFormat, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.apply(op::Op::SetSettings{std::move(settings)}));
        return keep;
    });
}

}  // namespace tavrinel_edit::editor
