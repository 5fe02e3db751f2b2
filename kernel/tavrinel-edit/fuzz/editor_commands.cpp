// Runs a command sequence read from the bytes on a small document: typing
// text and markers, deleting within and across paragraph edges, splitting,
// moving the caret, undo and redo. After every command the caret is a valid
// position; a command that fails leaves the document as it was; undoing
// every step gives the starting document back and redoing every step the
// furthest one.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace {

namespace ed = tavrinel_edit::editor;
namespace path = tavrinel_edit::path;
using tavrinel_edit::EditError;
using tavrinel_edit::refuse;
using tavrinel_edit::Result;
namespace model = tavrinel_text_model;
using tavrinel_edit::editor::Tx;
using tavrinel_edit::history::Selection;
using tavrinel_edit::history::StepKind;

// Bounds the work of one input: every command copies small documents.
constexpr std::size_t MAX_COMMANDS = 64;

class Script {
  public:
    explicit Script(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    // Reading past the end gives 0, so a command whose arguments are cut off still runs: the
    // single byte 1 becomes a deletion with a = b = 0.
    std::uint8_t next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

model::Document starting_document() {
    model::Document doc;
    model::Section s;
    for (const char* text : {"ab", "", "c\xC3\xA9\xF0\x9F\x98\x80"}) {
        model::Paragraph p;
        // The empty string adds no inline, so the middle paragraph has none at all and the
        // commands meet a zero-length paragraph beside multi-byte text.
        if (*text) p.inlines.push_back(model::Inline::Text{text, {}});
        s.blocks.push_back(model::Block{std::move(p)});
    }
    doc.sections.push_back(std::move(s));
    return doc;
}

// The remainder by 8 picks the kind, while the full byte supplies the bookmark id or the letter:
// 15 % 8 is 7 and 15 % 26 is 15, which types "p".
model::Inline typed(std::uint8_t pick) {
    switch (pick % 8) {
        case 0:
            return model::Inline::Tab{};
        case 1:
            return model::Inline::Break{};
        case 2:
            return model::Inline::BookmarkStart{pick, "b"};
        case 3:
            return model::Inline::BookmarkEnd{pick};
        case 4:
            return model::Inline::FieldStart{"PAGE", std::nullopt, {}, false, false};
        case 5:
            return model::Inline::FieldEnd{};
        case 6:
            return model::Inline::Text{"\xD0\xB6", {}};
        default:
            return model::Inline::Text{std::string(1, static_cast<char>('a' + pick % 26)), {}};
    }
}

Result<bool> type(ed::Editor& e, std::uint8_t pick) {
    return e.run(StepKind::Typing, true, [&](Tx& tx) -> Result<Selection> {
        auto at = e.selection.focus;
        TAVRINEL_TRY(tx.replace(at.para, at.offset, 0, {typed(pick)}));
        return Selection::caret(at.para.at(at.offset + 1));
    });
}

Result<bool> delete_range(ed::Editor& e, std::uint8_t a, std::uint8_t b) {
    return e.run(StepKind::DeleteForward, false, [&](Tx& tx) -> Result<Selection> {
        auto para = e.selection.focus.para;
        TAVRINEL_LET(len, tx.len(para));
        // The remainder by len + 1 lets both ends reach the paragraph's end. With len 4, a = 7 and
        // b = 5 give 2 and 0, which the swap turns into the range [0, 2).
        std::uint64_t from = len == 0 ? 0 : a % (len + 1), to = len == 0 ? 0 : b % (len + 1);
        if (from > to) std::swap(from, to);
        TAVRINEL_LET(caret, ed::delete_chars(tx, para, from, to));
        return Selection::caret(caret);
    });
}

Result<bool> join(ed::Editor& e, bool forward) {
    auto caret = e.selection.focus;
    auto other = e.neighbour(caret.para, forward);
    // At the edge of the story there is nothing to join, which counts as success without a step,
    // not as an error.
    if (!other) return false;
    return e.run(forward ? StepKind::DeleteForward : StepKind::DeleteBackward, false,
                 [&](Tx& tx) { return forward ? ed::join_next(tx, caret) : ed::join_previous(tx, *other); });
}

Result<bool> split(ed::Editor& e) {
    return e.run(StepKind::Typing, false, [&](Tx& tx) -> Result<Selection> {
        auto at = e.selection.focus;
        TAVRINEL_TRY(tx.apply(tavrinel_edit::op::Op::SplitPara{at.para, at.offset, std::nullopt}));
        // The lookup must follow the split: the transaction edits e.doc in place, so the neighbour
        // is now the paragraph the split made. If none is found, the error makes run roll the
        // split back.
        auto next = e.neighbour(at.para, true);
        if (!next) return refuse(EditError::Kind::NoNextParagraph);
        return Selection::caret(next->at(0));
    });
}

void move_caret(ed::Editor& e, std::uint8_t para, std::uint8_t offset) {
    auto order = e.walk_order(path::ContainerPath{path::Body{0}, {}});
    if (order.empty()) std::abort();
    const auto& p = order[para % order.size()];
    // Writes the selection directly, so no step is recorded. The remainder by len + 1 allows
    // offsets 0 to len, which leaves just 0 in an empty paragraph.
    e.selection = Selection::caret(p.at(offset % (e.len_of(p) + 1)));
}

void check_caret(const ed::Editor& e) {
    auto clamped = e.clamp(e.selection.focus);
    if (!clamped || !(*clamped == e.selection.focus)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script({data, size});
    ed::Editor e(starting_document());
    // Copied after the constructor has run, since the editor may repair the document it takes over
    // and undo leads back only to the repaired one.
    const model::Document start = e.doc;
    for (std::size_t n = 0; n < MAX_COMMANDS && !script.done(); ++n) {
        const model::Document before = e.doc;
        Result<bool> r = false;
        switch (script.next() % 8) {
            case 0:
                r = type(e, script.next());
                break;
            case 1: {
                // Read in its own statement because C++ does not fix the order in which arguments
                // are evaluated, and one input must give one range under any compiler.
                std::uint8_t a = script.next();
                r = delete_range(e, a, script.next());
                break;
            }
            case 2:
                r = join(e, true);
                break;
            case 3:
                r = join(e, false);
                break;
            case 4:
                r = split(e);
                break;
            case 5: {
                std::uint8_t p = script.next();
                move_caret(e, p, script.next());
                break;
            }
            case 6:
                e.undo();
                break;
            default:
                e.redo();
                break;
        }
        // Tests r for an error, not for the value false. Commands that recorded nothing pass as
        // successes, as do the caret, undo and redo cases, which leave r at its initial value.
        if (!r && !(e.doc == before)) std::abort();
        check_caret(e);
    }
    while (e.redo()) {}
    const model::Document end = e.doc;
    // The loop also stops when the history is lost, and the comparison with start then fails
    // unless the document got back there anyway.
    while (e.undo()) {}
    if (!(e.doc == start)) std::abort();
    while (e.redo()) {}
    if (!(e.doc == end)) std::abort();
    return 0;
}
