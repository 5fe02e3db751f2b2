// Keystroke cost on generated documents of 50, 500 and 2,000 pages: typing a
// character (dirty-field check and insertion), Backspace (dirty-field check,
// deletion and marker repair) and undoing them. Each keystroke is one editor
// transaction, as the commands run it. A keystroke that moves no marker skips
// the repair scan and reuses the dirty-field walk of its paragraph; the
// first keystroke after a caret move shows what the full walk still costs, and
// a keystroke after the memo is made afresh (as after the document changed
// outside the editor) what the memo's counts leave to it. Learning the memo
// and the repair scan itself are timed alone for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "generated_document.h"
#include "tavrinel-edit/core/markers.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace {

namespace tm = tavrinel_text_model;
namespace ed = tavrinel_edit::editor;
namespace path = tavrinel_edit::path;
using I = tm::Inline;
using tavrinel_edit::history::Selection;
using tavrinel_edit::history::StepKind;

using edit_bench::generated;
using edit_bench::text;

// One editor per size, kept across benchmarks: generating is not measured.
ed::Editor& editor_for(int pages) {
    static std::map<int, std::unique_ptr<ed::Editor>> cache;
    auto& slot = cache[pages];
    if (!slot) {
        slot = std::make_unique<ed::Editor>(generated(pages));
        auto roots = tavrinel_edit::markers::scope(slot->doc, path::Body{0});
        if (!tavrinel_edit::markers::orphan_fixes(slot->doc, roots, {}).empty()) std::abort();  // must start sound
    }
    return *slot;
}

// The first paragraph from the middle of the middle section on that `fits`.
template <class Fits>
path::ParaPath middle_paragraph(const ed::Editor& e, Fits fits) {
    std::uint64_t s = e.doc.sections.size() / 2;
    const auto& list = e.doc.sections[s].blocks;
    for (std::uint64_t i = list.size() / 2; i < list.size(); ++i)
        if (const auto* p = list[i].paragraph(); p && fits(*p)) return path::ContainerPath{path::Body{s}, {}}.para(i);
    std::abort();
}

// Inside the text of a paragraph without markers.
path::Pos middle(const ed::Editor& e) {
    auto plain = [](const tm::Paragraph& p) {
        return std::all_of(p.inlines.begin(), p.inlines.end(), [](const I& i) { return i.as<I::Text>() != nullptr; });
    };
    return middle_paragraph(e, plain).at(40);
}

// Just after a comment's only reference mark: Backspace takes the reference,
// so the comment, its anchors and the reference go, after full scans.
path::Pos after_reference(const ed::Editor& e) {
    auto para = middle_paragraph(e, [](const tm::Paragraph& p) {
        return !p.inlines.empty() && p.inlines.back().as<I::CommentRef>() != nullptr;
    });
    return para.at(e.len_of(para));
}

// The end of the middle section's last paragraph: a dirty-field walk from
// there crosses the whole section.
path::Pos section_end(const ed::Editor& e) {
    std::uint64_t s = e.doc.sections.size() / 2;
    path::ParaPath para = path::ContainerPath{path::Body{s}, {}}.para(e.doc.sections[s].blocks.size() - 1);
    return para.at(e.len_of(para));
}

tavrinel_edit::Result<bool> type_char(ed::Editor& e) {
    return e.run(StepKind::Typing, true, [&](ed::Tx& tx) -> tavrinel_edit::Result<Selection> {
        auto at = e.selection.focus;
        if (auto r = ed::mark_dirty(tx, at); !r) return std::unexpected(r.error());
        if (auto r = tx.replace(at.para, at.offset, 0, {text("x")}); !r) return std::unexpected(r.error());
        return Selection::caret(at.para.at(at.offset + 1));
    });
}

tavrinel_edit::Result<bool> backspace(ed::Editor& e) {
    return e.run(StepKind::DeleteBackward, true, [&](ed::Tx& tx) -> tavrinel_edit::Result<Selection> {
        auto at = e.selection.focus;
        auto caret = ed::delete_chars(tx, at.para, at.offset - 1, at.offset);
        if (!caret) return std::unexpected(caret.error());
        return Selection::caret(*caret);
    });
}

using Keystroke = tavrinel_edit::Result<bool> (*)(ed::Editor&);

// What the editor is made to forget before each keystroke: nothing (the
// usual run of keystrokes), the dirty-field walk (as after moving the caret
// to another paragraph) or everything, the memo then learned afresh (as
// after the document changed outside the editor).
// A command that fails after an edit (rolled back, as the editor does) is
// the usual way the editor loses track; it now keeps its memo through one.
enum class Forget { Nothing, Walk, All, FailedCommand };

void fail_a_command(ed::Editor& e) {
    auto at = e.selection.focus;
    (void)e.run(StepKind::Typing, false, [&](ed::Tx& tx) -> tavrinel_edit::Result<Selection> {
        if (auto r = tx.replace(at.para, at.offset, 0, {text("y")}); !r) return std::unexpected(r.error());
        return std::unexpected(path::PathError{path::PathError::Kind::Offset});
    });
}

// A keystroke at the caret, undone untimed, so the document and the history
// stay as they were. The first, untimed, lets the editor learn the document.
void measure_keystroke(benchmark::State& state, path::Pos caret, Keystroke key, Forget forget) {
    auto& e = editor_for(static_cast<int>(state.range(0)));
    e.selection = Selection::caret(caret);
    if (!key(e) || !e.undo()) state.SkipWithError("warm-up failed");
    for (auto _ : state) {
        if (forget != Forget::Nothing) {
            state.PauseTiming();
            if (forget == Forget::Walk) e.memo.field_above.reset();
            if (forget == Forget::All) e.memo.learn(e.doc);
            if (forget == Forget::FailedCommand) fail_a_command(e);
            state.ResumeTiming();
        }
        if (!key(e)) state.SkipWithError("keystroke failed");
        state.PauseTiming();
        e.undo();
        state.ResumeTiming();
    }
}

// Undoing the keystroke, which is done untimed.
void measure_undo(benchmark::State& state, path::Pos caret, Keystroke key) {
    auto& e = editor_for(static_cast<int>(state.range(0)));
    e.selection = Selection::caret(caret);
    for (auto _ : state) {
        state.PauseTiming();
        if (!key(e)) state.SkipWithError("keystroke failed");
        state.ResumeTiming();
        if (!e.undo()) state.SkipWithError("undo failed");
    }
}

ed::Editor& sized(const benchmark::State& state) {
    return editor_for(static_cast<int>(state.range(0)));
}

void BM_Type(benchmark::State& state) {
    measure_keystroke(state, middle(sized(state)), type_char, Forget::Nothing);
}
void BM_TypeAfterMemoReset(benchmark::State& state) {
    measure_keystroke(state, middle(sized(state)), type_char, Forget::All);
}
void BM_TypeAfterCaretMove(benchmark::State& state) {
    measure_keystroke(state, section_end(sized(state)), type_char, Forget::Walk);
}
void BM_Backspace(benchmark::State& state) {
    measure_keystroke(state, middle(sized(state)), backspace, Forget::Nothing);
}
void BM_BackspaceAfterMemoReset(benchmark::State& state) {
    measure_keystroke(state, middle(sized(state)), backspace, Forget::All);
}
void BM_BackspaceAfterFailedCommand(benchmark::State& state) {
    measure_keystroke(state, middle(sized(state)), backspace, Forget::FailedCommand);
}
void BM_BackspaceReference(benchmark::State& state) {
    measure_keystroke(state, after_reference(sized(state)), backspace, Forget::Nothing);
}
void BM_UndoType(benchmark::State& state) {
    measure_undo(state, middle(sized(state)), type_char);
}
void BM_UndoBackspace(benchmark::State& state) {
    measure_undo(state, middle(sized(state)), backspace);
}

// Learning the memo afresh, which the editor does when it is made and
// whoever changes its document outside it must have it do.
void BM_LearnMemo(benchmark::State& state) {
    auto& e = editor_for(static_cast<int>(state.range(0)));
    for (auto _ : state) e.memo.learn(e.doc);
}

// The repair scan alone, which a keystroke runs when it moved a marker.
void BM_RepairScan(benchmark::State& state) {
    auto& e = editor_for(static_cast<int>(state.range(0)));
    auto roots = tavrinel_edit::markers::scope(e.doc, path::Body{0});
    for (auto _ : state) benchmark::DoNotOptimize(tavrinel_edit::markers::orphan_fixes(e.doc, roots, {}));
}

#define SIZES Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Type)->SIZES;
// Each keystroke follows an untimed relearning of the whole document.
#define RELEARNED SIZES->Iterations(40)
BENCHMARK(BM_TypeAfterMemoReset)->RELEARNED;
BENCHMARK(BM_TypeAfterCaretMove)->SIZES;
BENCHMARK(BM_Backspace)->SIZES;
BENCHMARK(BM_BackspaceAfterMemoReset)->RELEARNED;
BENCHMARK(BM_BackspaceAfterFailedCommand)->SIZES;
BENCHMARK(BM_BackspaceReference)->SIZES;
BENCHMARK(BM_UndoType)->SIZES;
BENCHMARK(BM_UndoBackspace)->SIZES;
BENCHMARK(BM_LearnMemo)->SIZES;
BENCHMARK(BM_RepairScan)->SIZES;

}  // namespace

BENCHMARK_MAIN();
