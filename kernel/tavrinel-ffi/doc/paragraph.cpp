// Paragraph formatting through the interface: alignment, indents and
// spacing, paragraph styles and the list of styles, tab stops, lists and
// automatic hyphenation.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "tavrinel-base/try.h"
#include "tavrinel-ffi/doc/format.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-ffi/files/recovery_snapshot.h"
#include "tavrinel-unicode/utf.h"

namespace {

namespace doc = tavrinel_ffi::doc;
namespace render = tavrinel_ffi::render;
namespace text_model = tavrinel_text_model;
namespace op = tavrinel_edit::op;
namespace path = tavrinel_edit::path;
namespace ts = tavrinel_text_model::styles;
using doc::ErrorText;
using tavrinel_edit::history::StepKind;

// The most stops that tavrinel_doc_set_tabs takes in one call.
constexpr std::size_t MAX_TABS = 64;
// What automatic space before or after a paragraph amounts to: 14 pt.
constexpr std::int64_t AUTO_SPACING = 177800;
// Bounds of the multiple under the automatic line rule, both ends allowed; line_ok applies them.
constexpr std::uint32_t MIN_MULTIPLE = 24, MAX_MULTIPLE = 2400;

constexpr char NO_CARET_PARA_TEXT[] = "нет абзаца у курсора / no caret paragraph";

// The interface's line rules against the model's, which numbers the two
// lengths the other way round; read both ways.
constexpr std::array<std::pair<std::uint32_t, ts::LineRule::Kind>, 3> LINE_RULES{{
    {0, ts::LineRule::Kind::Auto},
    {1, ts::LineRule::Kind::AtLeast},
    {2, ts::LineRule::Kind::Exact},
}};

// A kind missing from the table reads as 0, the code of the automatic rule.
std::uint32_t rule_code(ts::LineRule::Kind kind) {
    for (const auto& [code, k] : LINE_RULES)
        if (k == kind) return code;
    return 0;
}

// The automatic rule stores the value as a multiple, the other two as a length with a multiple of
// 0. The narrowing to 32 bits loses nothing once line_ok has held the value between 24 and 2400,
// so that check has to come first.
ts::LineRule line_rule(std::uint32_t code, std::int64_t value) {
    for (const auto& [c, kind] : LINE_RULES) {
        if (c != code) continue;
        if (kind == ts::LineRule::Kind::Auto) return ts::LineRule::automatic(static_cast<std::uint32_t>(value));
        return {kind, 0, text_model::Length{value}};
    }
    return {};
}

// Records the message and gives the bad argument status, so a check can fail in one return.
int fail(std::string text) {
    render::fail(std::move(text));
    return render::BAD_ARGUMENT;
}

// The meaning of line_value depends on the rule: a bounded multiple for rule 0, a length of at
// least 1 for rules 1 and 2. Any other rule is refused.
bool line_ok(const TavrinelParaProps& p) {
    if (p.line_rule == 0) return p.line_value >= MIN_MULTIPLE && p.line_value <= MAX_MULTIPLE;
    return (p.line_rule == 1 || p.line_rule == 2) && p.line_value >= 1;
}

// The view points into the paragraph's own string, so it must not outlive the paragraph or a
// change of its style.
std::optional<std::string_view> style_of(const text_model::Paragraph& p) {
    return p.style ? std::optional<std::string_view>(*p.style) : std::nullopt;
}

// The caret's paragraph, or null when the caret is not in one.
const text_model::Paragraph* caret_paragraph(const TavrinelDoc& d) {
    // Goes by the focus end of the selection, so with a range selected it is the paragraph where
    // the caret stands. The pointer leads into the document and should not be kept across an edit.
    auto para = path::paragraph(d.editor.doc, d.editor.selection.focus.para);
    return para ? *para : nullptr;
}

// The stops as they take effect: those of the styles combined with the paragraph's direct ones.
// Both tavrinel_doc_tab_count and tavrinel_doc_tab_at use it, so their indices agree.
std::vector<ts::TabStop> resolved_tabs(const TavrinelDoc& d, const text_model::Paragraph& para) {
    return d.editor.doc.styles.resolve_para_in(std::nullopt, style_of(para), nullptr, para.props).tabs;
}

std::uint32_t tab_kind(ts::TabAlign align) {
    switch (align) {
        case ts::TabAlign::Center:
            return 1;
        case ts::TabAlign::Right:
            return 2;
        case ts::TabAlign::Decimal:
            return 3;
        default:
            return 0;  // left, bar and clear
    }
}

std::uint32_t tab_leader(ts::TabLeader leader) {
    switch (leader) {
        case ts::TabLeader::None:
            return 0;
        case ts::TabLeader::Hyphen:
            return 2;
        case ts::TabLeader::Underscore:
            return 3;
        default:
            return 1;  // dot and middle dot
    }
}

// The direct tab list that makes the paragraph show exactly `stops`: a clear
// stop for each inherited one the caller did not place, then the caller's.
std::vector<ts::TabStop> direct_tabs(const std::vector<ts::TabStop>& inherited, const std::vector<ts::TabStop>& stops) {
    // With inherited stops at 100 and 200 and the caller's at 200 and 300, the result is a clear
    // stop at 100, then 200 and 300. The inherited stop at 200 needs no clearing, because the
    // caller's takes its place.
    std::vector<ts::TabStop> out;
    for (const ts::TabStop& old : inherited) {
        const bool placed =
            std::any_of(stops.begin(), stops.end(), [&](const ts::TabStop& s) { return s.pos == old.pos; });
        if (!placed) out.push_back({old.pos, ts::TabAlign::Clear, old.leader});
    }
    out.insert(out.end(), stops.begin(), stops.end());
    // Stable, so stops at the same position keep the caller's order.
    std::stable_sort(out.begin(), out.end(), [](const ts::TabStop& a, const ts::TabStop& b) { return a.pos < b.pos; });
    return out;
}

tavrinel_edit::Result<void> replace_tabs(TavrinelDoc& d, tavrinel_edit::editor::Tx& tx,
                                         const std::vector<ts::TabStop>& stops) {
    for (const auto& s : d.editor.selected_paragraphs()) {
        TAVRINEL_LET(para, path::paragraph(tx.doc, s.para));
        // Resolved with empty properties, so only what the styles give counts as inherited. With
        // the paragraph's own properties here, its old direct stops would be answered with clear
        // stops instead of just being replaced.
        const auto inherited = tx.doc.styles.resolve_para_in(std::nullopt, style_of(*para), nullptr, {}).tabs;
        std::vector<ts::TabStop> list = direct_tabs(inherited, stops);
        const op::ParaHead head = op::ParaHead::of(*para);
        op::ParaHead changed = head;
        // Nothing to show and nothing to cancel: no direct stops at all.
        if (list.empty())
            changed.props.tabs.reset();
        else
            changed.props.tabs = std::move(list);
        // A paragraph whose head comes out the same gets no operation, so setting the same stops
        // twice changes nothing the second time.
        if (changed != head) TAVRINEL_TRY(tx.apply(op::Op::SetParaHead{s.para, std::move(changed)}));
    }
    return {};
}

template <class Run>
int para_command(const TavrinelDoc* doc, ErrorText errors, Run&& run) {
    // For commands that have no arguments to refuse; the others check theirs first and call
    // doc::command themselves.
    return doc::doc_call(doc, [&](TavrinelDoc& d) { return doc::command(d, errors, [&] { return run(d.editor); }); });
}

// A value on the caret's paragraph; a NULL handle records its text.
template <class T, class Body>
T caret_value(const TavrinelDoc* doc, T none, Body&& body) {
    T out = none;
    const int status = doc::doc_call(doc, [&](TavrinelDoc& d) {
        out = body(d);
        return render::OK;
    });
    // Anything but OK gives none, so a failed call looks the same as a document that has no such
    // value.
    return status == render::OK ? out : none;
}

}  // namespace

extern "C" int tavrinel_doc_set_alignment(TavrinelDoc* doc, uint32_t code) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        // Also guards the array index below: the table is ordered by code, 0 left, 1 center, 2
        // right and 3 justify.
        if (code > 3) return fail("выравнивание 0–3 / alignment 0–3: " + std::to_string(code));
        static constexpr ts::Alignment ALIGNMENTS[] = {ts::Alignment::Left, ts::Alignment::Center, ts::Alignment::Right,
                                                       ts::Alignment::Justify};
        // Only align is filled in; the other properties stay unset.
        text_model::ParaProps props;
        props.align = ALIGNMENTS[code];
        return doc::command(d, ErrorText::KindName, [&] { return d.editor.set_para_props(props); });
    });
}

extern "C" int tavrinel_doc_para_props(const TavrinelDoc* doc, TavrinelParaProps* out) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (!out) return fail(doc::NULL_POINTER_TEXT);
        const text_model::Paragraph* para = caret_paragraph(d);
        if (!para) return fail(NO_CARET_PARA_TEXT);
        // Styles and direct properties are resolved together, so the caller gets the values in
        // effect, not just those set on the paragraph.
        const ts::ResolvedPara r =
            d.editor.doc.styles.resolve_para_in(std::nullopt, style_of(*para), nullptr, para->props);
        *out = TavrinelParaProps{};
        // All six bits: 1, 2 and 4 for the indents, 8 and 16 for the spacing, 32 for the line.
        // They are the bits tavrinel_doc_set_para_props reads, so handing the result back
        // unchanged sets all six, and automatic spacing then becomes a fixed 14 pt.
        out->mask = 63;
        out->indent_left = r.indent_left.emu;
        out->indent_right = r.indent_right.emu;
        out->indent_first = r.indent_first.emu;
        out->space_before = r.space_before_auto ? AUTO_SPACING : r.space_before.emu;
        out->space_after = r.space_after_auto ? AUTO_SPACING : r.space_after.emu;
        out->line_rule = rule_code(r.line.kind);
        out->line_value = r.line.kind == ts::LineRule::Kind::Auto ? std::int64_t{r.line.multiple} : r.line.height.emu;
        return render::OK;
    });
}

extern "C" int tavrinel_doc_set_para_props(TavrinelDoc* doc, const TavrinelParaProps* props) noexcept {
    return render::guarded([&] {
        if (!props) return fail(doc::NULL_POINTER_TEXT);
        // Works on a copy, so the values that were checked are the ones that get applied.
        const TavrinelParaProps p = *props;
        // Fields whose bit is not set are not checked, so they may hold anything. Indents may be
        // negative; spacing may not.
        if ((p.mask & 32) && !line_ok(p)) return fail("неверный междустрочный интервал / invalid line spacing");
        if (((p.mask & 8) && p.space_before < 0) || ((p.mask & 16) && p.space_after < 0))
            return fail("отрицательный интервал / negative spacing");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            text_model::ParaProps set;
            if (p.mask & 1) set.indent_left = text_model::Length{p.indent_left};
            if (p.mask & 2) set.indent_right = text_model::Length{p.indent_right};
            if (p.mask & 4) set.indent_first = text_model::Length{p.indent_first};
            // The automatic flag is switched off along with the value, because while it is on the
            // automatic amount is shown in place of the length.
            if (p.mask & 8) set.space_before = text_model::Length{p.space_before}, set.space_before_auto = false;
            if (p.mask & 16) set.space_after = text_model::Length{p.space_after}, set.space_after_auto = false;
            if (p.mask & 32) set.line = line_rule(p.line_rule, p.line_value);
            return doc::command(d, ErrorText::Display, [&] { return d.editor.set_para_props(set); });
        });
    });
}

extern "C" int tavrinel_doc_set_para_style(TavrinelDoc* doc, const char* style) noexcept {
    return render::guarded([&] {
        if (style && !tavrinel_unicode::utf::valid_utf8(style))
            return fail(tavrinel_ffi::recovery_snapshot::PATH_NOT_UTF8_TEXT);
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            const std::string_view id = style ? style : "";
            // Left empty for a null or empty style, which passes set_para_style no style at all.
            std::optional<std::string> chosen;
            if (!id.empty()) {
                // An unknown identifier is refused before any command starts, so the document
                // stays as it was.
                if (!d.editor.doc.styles.styles.contains(id)) return fail("нет стиля / no style: " + std::string(id));
                chosen = std::string(id);
            }
            return doc::command(d, ErrorText::KindName, [&] { return d.editor.set_para_style(chosen); });
        });
    });
}

extern "C" uint32_t tavrinel_doc_style_count(const TavrinelDoc* doc) noexcept {
    return doc::doc_value<std::uint32_t>(doc, 0, [](TavrinelDoc& d) {
        return static_cast<std::uint32_t>(std::min<std::size_t>(d.editor.doc.styles.styles.size(), UINT32_MAX));
    });
}

extern "C" int tavrinel_doc_style_info(const TavrinelDoc* doc, uint32_t index, TavrinelStyleInfo* out) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (!out) return fail(doc::NULL_OUT_TEXT);
        const auto& styles = d.editor.doc.styles.styles;
        // Indices follow the map's order, so adding or removing a style can shift those after it.
        if (index >= styles.size()) {
            const std::string n = std::to_string(index);
            return fail("нет стиля " + n + " / no style " + n);
        }
        // The map keeps its identifiers in ascending byte order.
        const ts::Style& style = std::next(styles.begin(), index)->second;
        *out = TavrinelStyleInfo{};
        // The field's full size is passed, because id and name are fixed arrays inside the
        // caller's struct.
        doc::fixed_text(out->id, sizeof out->id, style.id);
        doc::fixed_text(out->name, sizeof out->name, style.name);
        out->kind = static_cast<std::uint32_t>(style.kind);
        out->is_default = style.is_default ? 1 : 0;
        return render::OK;
    });
}

extern "C" int tavrinel_doc_set_tabs(TavrinelDoc* doc, const TavrinelTabStop* stops, size_t count) noexcept {
    return render::guarded([&] {
        // A count of 0 is valid even with null stops: the empty list makes direct_tabs clear every
        // inherited stop, so the paragraphs show none.
        if (count != 0 && (!stops || count > MAX_TABS)) return fail("неверный список позиций / invalid tab list");
        std::vector<ts::TabStop> list;
        for (std::size_t i = 0; i < count; ++i) {
            const TavrinelTabStop s = stops[i];
            // The whole list is checked before the document is touched, so one bad stop leaves
            // every paragraph unchanged. The casts below need the model's enumerators to be
            // numbered like the interface's codes 0 to 3.
            if (s.position < 0 || s.kind > 3 || s.leader > 3)
                return fail("неверная позиция табуляции / invalid tab stop");
            list.push_back({text_model::Length{s.position}, static_cast<ts::TabAlign>(s.kind),
                            static_cast<ts::TabLeader>(s.leader)});
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const ts::TabStop& a, const ts::TabStop& b) { return a.pos < b.pos; });
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            // All selected paragraphs are changed within one step, not one step for each.
            return doc::built_step(d, StepKind::ParaFormat, false,
                                   [&](tavrinel_edit::editor::Tx& tx) { return replace_tabs(d, tx, list); });
        });
    });
}

extern "C" uint32_t tavrinel_doc_tab_count(const TavrinelDoc* doc) noexcept {
    return caret_value<std::uint32_t>(doc, 0, [](TavrinelDoc& d) -> std::uint32_t {
        const text_model::Paragraph* para = caret_paragraph(d);
        // Counts the stops in effect at the caret, inherited ones included, and gives 0 when the
        // caret is in no paragraph.
        return para ? static_cast<std::uint32_t>(resolved_tabs(d, *para).size()) : 0;
    });
}

extern "C" int tavrinel_doc_tab_at(const TavrinelDoc* doc, uint32_t index, TavrinelTabStop* out) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        const text_model::Paragraph* para = caret_paragraph(d);
        // Without a caret paragraph the list is empty, so every index fails as a missing stop. The
        // list is resolved anew on each call, so an index holds only while the caret and the
        // formatting stay put.
        const std::vector<ts::TabStop> tabs = para ? resolved_tabs(d, *para) : std::vector<ts::TabStop>();
        if (index >= tabs.size()) {
            const std::string n = std::to_string(index);
            return fail("нет позиции " + n + " / no tab stop " + n);
        }
        if (!out) return fail(doc::NULL_POINTER_TEXT);
        *out = TavrinelTabStop{tabs[index].pos.emu, tab_kind(tabs[index].align), tab_leader(tabs[index].leader)};
        return render::OK;
    });
}

extern "C" int tavrinel_doc_set_list(TavrinelDoc* doc, uint32_t kind) noexcept {
    return render::guarded([&] {
        // The bound comes before the cast, so only the kinds 0, 1 and 2 ever reach the editor.
        if (kind > 2) return fail("неверный вид списка / invalid list kind");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            const auto list = static_cast<tavrinel_edit::editor::lists::ListKind>(kind);
            return doc::command(d, ErrorText::Display, [&] { return d.editor.set_list(list); });
        });
    });
}

extern "C" uint32_t tavrinel_doc_list_kind(const TavrinelDoc* doc) noexcept {
    return caret_value<std::uint32_t>(doc, 0, [](TavrinelDoc& d) -> std::uint32_t {
        const auto ref = d.editor.list_ref(d.editor.selection.focus.para);
        // A paragraph outside any list answers 0.
        if (!ref) return 0;
        return static_cast<std::uint32_t>(d.editor.kind_of(ref->num_id, ref->level));
    });
}

extern "C" int tavrinel_doc_list_level(TavrinelDoc* doc, int32_t delta) noexcept {
    // Clamped before the narrowing: a delta of 300 becomes 8, where a plain cast to 8 bits would
    // make it 44.
    const auto step = static_cast<std::int8_t>(std::clamp<std::int32_t>(delta, -8, 8));
    return para_command(doc, ErrorText::Display, [&](auto& ed) { return ed.change_list_level(step); });
}

// A start of 0 is raised to 1, so numbering begins at 1 at the lowest.
extern "C" int tavrinel_doc_restart_list(TavrinelDoc* doc, uint32_t start) noexcept {
    return para_command(doc, ErrorText::Display,
                        [&](auto& ed) { return ed.restart_list(std::max<std::uint32_t>(start, 1)); });
}

extern "C" bool tavrinel_doc_hyphenation(const TavrinelDoc* doc) noexcept {
    // A document that leaves the setting out reads as off, the same answer as for a call that
    // fails.
    return caret_value(doc, false,
                       [](TavrinelDoc& d) { return d.editor.doc.settings.auto_hyphenation.value_or(false); });
}

extern "C" int tavrinel_doc_set_hyphenation(TavrinelDoc* doc, uint8_t on) noexcept {
    // Any value other than 0 switches it on.
    return para_command(doc, ErrorText::Display, [&](auto& ed) { return ed.set_auto_hyphenation(on != 0); });
}
