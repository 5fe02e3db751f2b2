// Random deletions over documents seeded with balanced markers: after each
// deletion and its repair no marker is left unpaired, no text went with the
// repair, and one undo restores the document exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "marker_docs.h"
#include "seeded_document.h"
#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/markers.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using history::StepKind;
using testing::all_text;
using testing::chance;
using testing::I;
using testing::marker_faults;
using testing::pick;
using testing::Rng;
using testing::seeded_document;

// The test draws these by number, casting a pick from 0 to 2, so the values must stay contiguous
// from zero. A kind added here is not drawn until that upper bound moves with it.
enum class Kind { Chars, RangeInParagraph, RangeOverParagraphs };

// Deletes a random range the way the editor's deletions do, then repairs.
Result<bool> random_deletion(Editor& ed, Rng& rng, Kind kind, std::string& text_before_repair) {
    // The candidates are the paragraphs of the body walk and those of the default header of
    // section 0, so deletions happen in two separate stories. The list must not be empty, as the
    // pick below goes up to all.size() - 1.
    std::vector<path::ParaPath> all = ed.walk_order(path::ContainerPath{path::Body{0}, {}});
    auto header = path::paragraphs_of(ed.doc, path::Header{0, path::HeaderFooterSlot::Default});
    all.insert(all.end(), header.begin(), header.end());
    path::ParaPath first = all[pick(rng, 0, all.size() - 1)];
    auto len = ed.len_of(first);
    auto a = pick(rng, 0, len);
    return ed.run(StepKind::DeleteSelection, false, [&](Tx& tx) -> Result<Selection> {
        // Taken before the edit, so fix_markers is told where in tx.inverse the entries of this
        // deletion begin.
        std::size_t recorded = tx.inverse.size();
        auto caret = first.at(a);
        if (kind == Kind::Chars) {
            // The range may be empty, and it covers at most 6 units, cut off at the paragraph's
            // end. This branch leaves the repair to delete_chars and returns early, so
            // text_before_repair stays empty.
            auto b = pick(rng, a, std::min(len, a + 6));
            TAVRINEL_LET(at, delete_chars(tx, first, a, b));
            return Selection::caret(at);
        }
        if (kind == Kind::RangeInParagraph) {
            if (auto r = tx.replace(first, a, pick(rng, 0, len - a), {}); !r) return std::unexpected(r.error());
        } else {
            // The last paragraph of a run of paragraphs after `first` in its container.
            auto list = *path::blocks(tx.doc, first.container);
            // Each following paragraph that passes the chance moves the end of the range, and the
            // walk stops at the first block that is no paragraph. With paragraphs at 2, 3 and 4
            // and a table at 5, a start at 2 gives a last of 2, 3 or 4, never a range over the
            // table.
            std::uint64_t last = first.index;
            for (auto i = first.index + 1; i < list->size() && (*list)[i].paragraph(); ++i)
                if (chance(rng, 60)) last = i;
            path::ParaPath end = first.container.para(last);
            auto b = pick(rng, 0, ed.len_of(end));
            // No later paragraph was chosen, so there is nothing to join and the range runs to the
            // end of this paragraph.
            if (last == first.index) {
                if (auto r = tx.replace(first, a, len - a, {}); !r) return std::unexpected(r.error());
            } else {
                // The edits go from the back to the front so that the paths still to be used stay
                // valid. With first at 2 and last at 5, the head of 5 is cut, blocks 3 and 4 go,
                // the tail of 2 is cut, and the join then takes in the old paragraph 5, which by
                // now stands at 3.
                TAVRINEL_TRY(tx.replace(end, 0, b, {}));
                if (last > first.index + 1)
                    TAVRINEL_TRY(
                        tx.apply(op::Op::RemoveBlocks{first.container, first.index + 1, last - first.index - 1}));
                TAVRINEL_TRY(tx.replace(first, a, len - a, {}));
                if (auto r = tx.apply(op::Op::JoinPara{first}); !r) return std::unexpected(r.error());
            }
        }
        // Taken between the deletion and the repair, so that a later difference in text can only
        // come from the repair.
        text_before_repair = all_text(tx.doc);
        TAVRINEL_LET(at, fix_markers(tx, recorded, caret));
        return Selection::caret(at);
    });
}

// Holds two independent judges against each other: the checker in the test helpers and
// orphan_fixes must both find nothing to object to in a fresh document. The deletion test relies
// on this, since a fault already in the seed would be blamed on a deletion.
TEST(MarkerRepairRandom, SeededDocumentsAreSound) {
    Rng rng(7);
    for (int i = 0; i < 200; ++i) {
        auto doc = seeded_document(rng);
        auto faults = marker_faults(doc);
        ASSERT_TRUE(faults.empty()) << i << ": " << faults[0];
        // All sections go into one scan, because a pair may open in one section and close in
        // another.
        std::vector<path::Root> body;
        for (std::uint64_t s = 0; s < doc.sections.size(); ++s) body.emplace_back(path::Body{s});
        EXPECT_TRUE(markers::orphan_fixes(doc, body, {}).empty()) << i;
    }
}

TEST(MarkerRepairRandom, CheckerFindsEachKindOfOrphan) {
    const std::pair<const char*, const char*> cases[] = {
        {"F S x", "body: field left open"},
        {"F S S E", "body: stray field separator"},
        {"x E", "body: field end without begin"},
        {"L L /L", "body: nested link start"},
        {"/L", "body: link end without start"},
        {"L x", "body: link left open at paragraph end"},
        {"I:1 /D:1", "body: revision end out of nesting"},
        {"I:1 x", "body: revision left open at paragraph end"},
        {"B1 x", "body: bookmark 1 has one end only"},
        {"C:a x R:a", "body: comment a anchored at one end only"},
        {"R:zz", "marker of missing comment zz"},
    };
    for (auto [p, want] : cases) {
        tm::Document doc;
        doc.sections.emplace_back();
        doc.sections[0].blocks = testing::blocks({p});
        doc.comments["a"] = testing::comment();
        auto faults = marker_faults(doc, false);
        // Looks for the expected fault among those reported instead of comparing the whole list,
        // so a case may raise other faults too.
        EXPECT_NE(std::find(faults.begin(), faults.end(), want), faults.end()) << p;
    }
    tm::Document unreferenced;
    unreferenced.sections.emplace_back();
    unreferenced.comments["a"] = testing::comment();
    EXPECT_EQ(marker_faults(unreferenced), std::vector<std::string>{"comment a has no reference"});
}

// Tries 150 documents times 12 steps, 1800 deletions. The floor at the end demands more than 1000
// that reported a change, so the test cannot pass on empty ranges alone.
TEST(MarkerRepairRandom, DeletionsLeaveNoOrphansAndUndoAtOnce) {
    Rng rng(20261217);
    int deletions = 0;
    for (int d = 0; d < 150; ++d) {
        Editor ed(seeded_document(rng));
        for (int step = 0; step < 12; ++step) {
            auto kind = static_cast<Kind>(pick(rng, 0, 2));
            // Full copies of the document and the selection from before the step; the undo below
            // must bring back exactly these.
            auto before = ed.doc;
            auto selection = ed.selection;
            std::string text_before_repair;
            auto r = random_deletion(ed, rng, kind, text_before_repair);
            ASSERT_TRUE(r) << "document " << d << " step " << step << ": " << r.error().debug();
            if (!*r) continue;
            ++deletions;
            auto faults = marker_faults(ed.doc);
            ASSERT_TRUE(faults.empty()) << "document " << d << " step " << step << ": " << faults[0];
            // For Chars the text before the repair was not recorded, so there is nothing to
            // compare with.
            if (kind != Kind::Chars) {
                EXPECT_EQ(all_text(ed.doc), text_before_repair) << "repair removed only markers";
            }
            // clamp may yield no position, so that is asserted before its result is dereferenced.
            // Clamping must then change nothing.
            ASSERT_TRUE(ed.clamp(ed.selection.focus));
            EXPECT_EQ(*ed.clamp(ed.selection.focus), ed.selection.focus) << "caret inside its paragraph";
            // Only some steps are undone, so undo is also tried on top of several earlier
            // deletions. The redo brings the document back to its state after the deletion, from
            // which the next step goes on.
            if (chance(rng, 30)) {
                auto after = ed.doc;
                ASSERT_TRUE(ed.undo());
                ASSERT_EQ(ed.doc, before) << "document " << d << " step " << step;
                EXPECT_EQ(ed.selection, selection);
                ASSERT_TRUE(ed.redo());
                ASSERT_EQ(ed.doc, after);
            }
        }
    }
    EXPECT_GT(deletions, 1000);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
