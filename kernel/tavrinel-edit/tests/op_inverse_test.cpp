// The inverse law over generated documents: every valid edit returns an
// inverse that puts the document back exactly, re-applying what the inverse
// returns does the edit again, and an invalid edit changes nothing at all.
#include <gtest/gtest.h>

#include "random_document.h"

namespace tavrinel_edit::testing {
namespace TAVRINEL_FILE_LOCAL {

using path::PathError;
using Kind = PathError::Kind;

// Unwraps the lookup result and then the pointer inside it, without a check. The path must resolve
// in this very document, which holds for paths that Places has just collected from it.
const tm::Paragraph& para_at(const tm::Document& doc, const ParaPath& p) {
    return **path::paragraph(doc, p);
}
// Has the same precondition as para_at: the container must resolve in doc.
const std::vector<tm::Block>& blocks_at(const tm::Document& doc, const ContainerPath& c) {
    return **path::blocks(doc, c);
}

// An edit that must apply to `doc`, or nothing when the variant drawn has no
// valid form here (a join with no paragraph after it, say).
std::optional<Op> valid_op(RandomDocs& r, const tm::Document& doc) {
    // The places are collected again on each call, because an edit can shift indexes or remove the
    // blocks that older paths point to.
    Places at(doc);
    auto para_len = [&](const ParaPath& p) { return units::para_len(para_at(doc, p)); };
    // Twenty numbers are drawn but 18 has no case of its own, so it falls to the default and draws
    // RemoveSections.
    switch (r.below(20)) {
        case 0:
            return Op::SetProperties{r.properties()};
        case 1: {
            // Each part is drawn on its own, so the map may hold both, one or none. An empty map
            // is still a valid edit.
            op::RawParts parts;
            // A property part never takes the name of a part that is not one.
            if (r.chance(60)) parts["docProps/core.xml"] = r.role_part(0);
            if (r.chance(40)) parts["docProps/custom.xml"] = r.role_part(2);
            return Op::SetPropertiesWithParts{std::move(parts), r.properties()};
        }
        case 2: {
            // Ids run from 1 to 4 because number 0 is refused even for a removal. Few ids make
            // later draws replace or remove what earlier ones set.
            auto id = static_cast<std::uint32_t>(1 + r.below(4));
            if (r.chance(30)) return Op::SetNum{id, std::nullopt};
            // A number must refer to an abstract that exists, so without any abstracts there is
            // nothing valid to set.
            if (doc.numbering.abstracts.empty()) return std::nullopt;
            auto it = doc.numbering.abstracts.begin();
            std::advance(it, r.below(doc.numbering.abstracts.size()));
            return Op::SetNum{id, tm::numbering::Num{it->first, {{0, static_cast<std::uint32_t>(r.below(9))}}, {}, {}}};
        }
        case 3: {
            auto id = static_cast<std::uint32_t>(r.below(4));
            if (r.chance(60)) return Op::SetAbstractNum{id, r.abstract_num()};
            // An abstract that some number still refers to may not be removed, so the draw is
            // given up. Removing an id that is not there at all counts as valid.
            for (const auto& [n, num] : doc.numbering.nums)
                if (num.abstract_id == id) return std::nullopt;
            return Op::SetAbstractNum{id, std::nullopt};
        }
        case 4:
            // The cast relies on the three slots having the values 0 to 2.
            return Op::SetHeaderFooter{r.below(doc.sections.size()), r.chance(50),
                                       static_cast<path::HeaderFooterSlot>(r.below(3)), r.maybe_story()};
        case 5:
            return Op::SetSectionProps{r.below(doc.sections.size()), r.section_props(), r.chance(50)};
        case 6:
            // With just two keys, repeated draws add, replace and remove the same items, and each
            // of these needs a different inverse.
            return Op::SetMedia{r.chance(50) ? "img1" : "img2",
                                r.chance(50) ? std::optional(tm::Media{"image/gif", {7}}) : std::nullopt};
        case 7:
            return Op::SetFootnote{std::to_string(1 + r.below(3)), r.maybe_story()};
        case 8: {
            tm::DocSettings s;
            s.auto_hyphenation = r.chance(50);
            s.default_tab = tm::Length{static_cast<std::int64_t>(r.below(4)) * 228600};
            return Op::SetSettings{s};
        }
        case 9: {
            if (at.tables.empty()) return std::nullopt;
            const auto& [c, b] = r.pick(at.tables);
            auto rows = blocks_at(doc, c)[b].table()->rows.size();
            if (rows == 0) return std::nullopt;
            // Each flag is absent in 30 percent of the draws and otherwise true or false with
            // equal chance. The two calls draw separately, so one flag may be set while the other
            // is not.
            auto flag = [&] { return r.chance(30) ? std::nullopt : std::optional(r.chance(50)); };
            return Op::SetRowPagination{c, b, r.below(rows), flag(), flag()};
        }
        case 10: {
            if (at.paragraphs.empty()) return std::nullopt;
            const auto& p = r.pick(at.paragraphs);
            auto n = para_len(p);
            // The start may be the very end of the paragraph, and the length is at most 6 and
            // never runs past the end. With n = 10 and start = 8 two units remain, so the length
            // is 0, 1 or 2. A length of 0 is a plain insertion.
            auto start = r.below(n + 1);
            auto len = r.below(std::min<std::uint64_t>(n - start, 6) + 1);
            return Op::ReplaceInlines{p, start, len, r.inlines(1, 3)};
        }
        case 11: {
            if (at.paragraphs.empty()) return std::nullopt;
            const auto& p = r.pick(at.paragraphs);
            // The added 1 includes the end of the paragraph as a split point, so either half may
            // come out empty.
            return Op::SplitPara{p, r.below(para_len(p) + 1), r.chance(50) ? std::optional(r.head()) : std::nullopt};
        }
        case 12: {
            // A join needs a paragraph directly after this one in the same container. The bound is
            // tested first, since the last block has no neighbour to look at.
            std::vector<ParaPath> joinable;
            for (const auto& p : at.paragraphs) {
                const auto& list = blocks_at(doc, p.container);
                if (p.index + 1 < list.size() && list[p.index + 1].paragraph()) joinable.push_back(p);
            }
            if (joinable.empty()) return std::nullopt;
            return Op::JoinPara{r.pick(joinable)};
        }
        case 13: {
            const auto& c = r.pick(at.containers);
            return Op::InsertBlocks{c, r.below(blocks_at(doc, c).size() + 1), r.blocks(1, r.below(3))};
        }
        case 14: {
            const auto& c = r.pick(at.containers);
            // Takes out at most two blocks and stays inside the container: with n = 3 and start =
            // 2 the count is 0 or 1. A container may end up empty, which is why other cases first
            // check that there are paragraphs at all.
            auto n = blocks_at(doc, c).size();
            auto start = r.below(n + 1);
            return Op::RemoveBlocks{c, start, r.below(std::min<std::uint64_t>(n - start, 2) + 1)};
        }
        case 15:
            if (at.paragraphs.empty()) return std::nullopt;
            return Op::SetParaHead{r.pick(at.paragraphs), r.head()};
        case 16: {
            std::vector<tm::Section> secs;
            // Adds zero, one or two sections. An empty list is a valid edit and needs an inverse
            // too.
            for (auto k = r.below(3); k > 0; --k) secs.push_back(r.section());
            return Op::InsertSections{r.below(doc.sections.size() + 1), std::move(secs)};
        }
        case 17:
            return Op::SetComment{std::to_string(r.below(3)), r.chance(60) ? std::optional(r.comment()) : std::nullopt};
        case 19: {
            op::Comments comments;
            // The same id may be drawn twice, in which case the later comment replaces the earlier
            // one and the map ends up smaller than k.
            for (auto k = r.below(3); k > 0; --k) comments[std::to_string(r.below(4))] = r.comment();
            return Op::SetComments{std::move(comments)};
        }
        default: {
            auto n = doc.sections.size();
            if (n < 2) return std::nullopt;
            auto start = r.below(n);
            // At least one section must remain, as removing them all is refused. The second limit
            // matters when start is 0: with n = 3 the count is then at most 2, although three
            // sections follow.
            return Op::RemoveSections{start, r.below(std::min(n - start, n - 1) + 1)};
        }
    }
}

// Pairs an edit with the exact error it must give, so an edit refused for the wrong reason fails
// the test as well.
struct Refused {
    Op op;
    EditError error;
};

// An edit that must be refused, with the error it must give.
std::optional<Refused> invalid_op(RandomDocs& r, const tm::Document& doc) {
    Places at(doc);
    // The largest 64-bit value makes start plus count wrap round: huge + 2 is 1, which looks like
    // an offset in range. A bounds check that simply added the two would let such an edit through.
    const auto huge = UINT64_MAX;
    auto bad = [](EditError::Kind why) { return EditError{why}; };
    auto err = [](Kind k) { return PathError{k}; };
    auto nsec = doc.sections.size();
    // The paragraph is drawn before the switch, so a document without paragraphs yields nothing
    // here, even for the cases that would not use one.
    if (at.paragraphs.empty()) return std::nullopt;
    const auto& p = r.pick(at.paragraphs);
    auto plen = units::para_len(para_at(doc, p));
    const auto& c = r.pick(at.containers);
    auto cn = blocks_at(doc, c).size();
    switch (r.below(20)) {
        case 0:
            return Refused{Op::SetNum{0, std::nullopt}, bad(EditError::Kind::BadNumbering)};
        case 1:
            // Abstract 99 does not come from valid_op, which sets ids 0 to 3, so this number
            // refers to nothing.
            return Refused{Op::SetNum{3, tm::numbering::Num{99, {}, {}, {}}}, bad(EditError::Kind::BadNumbering)};
        case 2: {
            if (doc.numbering.nums.empty()) return std::nullopt;
            auto used = doc.numbering.nums.begin()->second.abstract_id;
            return Refused{Op::SetAbstractNum{used, std::nullopt}, bad(EditError::Kind::NumberingInUse)};
        }
        case 3:
            // The section index is either nsec, the first one out of range, or huge: a draw of 0
            // leaves nsec, and a draw of 1 adds the difference up to huge.
            return Refused{
                Op::SetHeaderFooter{nsec + r.below(2) * (huge - nsec), r.chance(50), path::HeaderFooterSlot::Even, {}},
                bad(EditError::Kind::NoSection)};
        case 4:
            return Refused{Op::SetSectionProps{nsec, {}, true}, bad(EditError::Kind::NoSection)};
        case 5: {
            // A paragraph block, or one past the end of the container.
            for (std::uint64_t i = 0; i < cn; ++i)
                if (blocks_at(doc, c)[i].paragraph() && r.chance(50))
                    return Refused{Op::SetRowPagination{c, i, 0, true, true}, bad(EditError::Kind::NoTable)};
            // Reached when the container has no paragraph or the draws passed over each one. An
            // index past the end gives NoTable too, not a path error.
            return Refused{Op::SetRowPagination{c, cn, 0, true, true}, bad(EditError::Kind::NoTable)};
        }
        case 6: {
            if (at.tables.empty()) return std::nullopt;
            const auto& [tc, b] = r.pick(at.tables);
            auto rows = blocks_at(doc, tc)[b].table()->rows.size();
            // The row count is the first index out of range, and for a table without rows that is
            // 0.
            return Refused{Op::SetRowPagination{tc, b, rows, true, {}}, bad(EditError::Kind::NoRow)};
        }
        case 7: {
            auto start = r.below(plen + 1);
            // Whatever the start, the range ends one unit past the paragraph: with plen = 5 and
            // start = 2 the length is 4 and the end is 6.
            return Refused{Op::ReplaceInlines{p, start, plen - start + 1, r.inlines(1, 2)}, err(Kind::Offset)};
        }
        case 8:
            // The end wraps round to 1, so the start has to be checked on its own for this to be
            // refused.
            return Refused{Op::ReplaceInlines{p, huge, 2, {}}, err(Kind::Offset)};
        case 9:
            return Refused{Op::SplitPara{p, plen + 1, {}}, err(Kind::Offset)};
        case 10: {
            // The block count of the container used as an index points just behind its last block.
            // Splitting, setting the head and replacing inlines each report NoBlock for it.
            auto past = p.container.para(blocks_at(doc, p.container).size());
            switch (r.below(3)) {
                case 0:
                    return Refused{Op::SplitPara{past, 0, {}}, err(Kind::NoBlock)};
                case 1:
                    return Refused{Op::SetParaHead{past, r.head()}, err(Kind::NoBlock)};
                default:
                    return Refused{Op::ReplaceInlines{past, 0, 0, r.inlines(1, 2)}, err(Kind::NoBlock)};
            }
        }
        case 11: {
            if (at.tables.empty()) return std::nullopt;
            const auto& [tc, b] = r.pick(at.tables);
            // Addresses a table as if it were a paragraph. The block exists, so the error is
            // NotParagraph and not NoBlock.
            auto tp = tc.para(b);
            switch (r.below(4)) {
                case 0:
                    return Refused{Op::SplitPara{tp, 0, {}}, err(Kind::NotParagraph)};
                case 1:
                    return Refused{Op::SetParaHead{tp, r.head()}, err(Kind::NotParagraph)};
                case 2:
                    return Refused{Op::JoinPara{tp}, err(Kind::NotParagraph)};
                default:
                    return Refused{Op::ReplaceInlines{tp, 0, 0, {}}, err(Kind::NotParagraph)};
            }
        }
        case 12: {
            // The last block of a container, or a paragraph before a table.
            for (const auto& q : at.paragraphs) {
                const auto& list = blocks_at(doc, q.container);
                // Here the first paragraph itself is fine and what follows it is wrong, which has
                // an error of its own.
                if (q.index + 1 == list.size() || list[q.index + 1].table())
                    return Refused{Op::JoinPara{q}, bad(EditError::Kind::NoNextParagraph)};
            }
            return std::nullopt;
        }
        case 13:
            // Joining past the end reports NotParagraph, unlike the edits in case 10, which report
            // NoBlock for such a path.
            return Refused{Op::JoinPara{c.para(cn + r.below(2))}, err(Kind::NotParagraph)};
        case 14:
            return Refused{Op::InsertBlocks{c, cn + 1, r.blocks(1, 1)}, err(Kind::NoBlock)};
        case 15: {
            auto start = r.below(cn + 1);
            // Either the range ends one block too far, or the count is huge. In the second case a
            // start of 2 would wrap to an end of 1, so the sum alone cannot be trusted.
            return Refused{Op::RemoveBlocks{c, start, r.chance(50) ? cn - start + 1 : huge}, err(Kind::NoBlock)};
        }
        case 16:
            // Position nsec would append and is valid, so nsec + 1 is the nearest position that
            // must be refused.
            return Refused{Op::InsertSections{nsec + 1, {r.section()}}, err(Kind::NoRoot)};
        case 17:
            switch (r.below(3)) {
                case 0:
                    // The range fits the document, but removing it would leave no section at all.
                    return Refused{Op::RemoveSections{0, nsec}, err(Kind::NoRoot)};
                case 1:
                    return Refused{Op::RemoveSections{huge, 2}, err(Kind::NoRoot)};
                default:
                    // A count of zero does not excuse a start outside the document.
                    return Refused{Op::RemoveSections{nsec + 1, 0}, err(Kind::NoRoot)};
            }
        case 18: {
            // Containers that do not resolve pass their resolution error on.
            ContainerPath gone{path::Footnote{"missing"}, {}};
            // The step into a table names a block that does not exist, so the path fails at the
            // cell although its root, the first body, is there.
            ContainerPath no_cell{path::Body{0}, {{huge, 0, 0}}};
            switch (r.below(4)) {
                case 0:
                    return Refused{Op::ReplaceInlines{gone.para(0), 0, 0, r.inlines(1, 1)}, err(Kind::NoRoot)};
                case 1:
                    return Refused{Op::InsertBlocks{no_cell, 0, r.blocks(1, 1)}, err(Kind::NoCell)};
                case 2:
                    // Nothing would be removed, yet the container must still resolve before the
                    // edit can count as valid.
                    return Refused{Op::RemoveBlocks{ContainerPath{path::Body{nsec}, {}}, 0, 0}, err(Kind::NoRoot)};
                default:
                    // The container is looked up before the table, so the error is NoCell and not
                    // NoTable.
                    return Refused{Op::SetRowPagination{no_cell, 0, 0, {}, {}}, err(Kind::NoCell)};
            }
        }
        default: {
            op::RawParts parts;
            // One acceptable part goes along with the bad one. If the edit stored parts while
            // still checking them, the comparison of the documents would show it.
            parts["docProps/core.xml"] = r.role_part(0);
            if (r.chance(50))
                parts["word/extra.xml"] = r.role_part(1);  // the name of a part that is not a property part
            else
                parts["word/other.xml"] = tm::RawPart{"application/xml", {1}, "", "other"};
            return Refused{Op::SetPropertiesWithParts{std::move(parts), r.properties()},
                           bad(EditError::Kind::PartWithoutRole)};
        }
    }
}

// Kept small enough for a sanitizer build to run in seconds.
constexpr std::uint64_t SEQUENCES = 1500;
// At 1500 sequences this gives up to 18000 draws for each test, fewer edits in practice because
// some draws yield nothing.
constexpr int OPS_PER_SEQUENCE = 12;

TEST(OpInverse, ValidSequencesUndoAndRedoExactly) {
    // Counts the applied edits by variant index. The size follows the variant type, so a newly
    // added kind of edit gets a counter and fails the last check until valid_op draws it.
    std::array<std::uint64_t, std::variant_size_v<Op::Value>> applied{};
    for (std::uint64_t seed = 1; seed <= SEQUENCES; ++seed) {
        RandomDocs r(seed);
        auto doc = r.document();
        const auto original = doc;
        std::vector<Op> inverses;
        for (int k = 0; k < OPS_PER_SEQUENCE; ++k) {
            auto op = valid_op(r, doc);
            if (!op) continue;
            // Whole copies are compared, so a difference anywhere in the document is caught right
            // at the step that caused it.
            const auto before = doc;
            auto inv = op->apply(doc);
            ASSERT_TRUE(inv) << "seed " << seed << " op " << k << " variant " << op->tag() << ": "
                             << inv.error().debug();
            ++applied[op->tag()];
            const auto after = doc;
            // Each edit is undone and redone at once. Applying the inverse must itself return an
            // edit that leads back to the state after the first application.
            auto redo = inv->apply(doc);
            ASSERT_TRUE(redo) << "seed " << seed << " op " << k << " variant " << op->tag();
            ASSERT_TRUE(doc == before) << "seed " << seed << " op " << k << " variant " << op->tag();
            auto again = redo->apply(doc);
            ASSERT_TRUE(again) << "seed " << seed << " op " << k;
            ASSERT_TRUE(doc == after) << "seed " << seed << " op " << k << " variant " << op->tag();
            // Kept from the second application, so the long undo below runs on inverses that came
            // out of a redo, not on the first ones, which have been used already.
            inverses.push_back(std::move(*again));
        }
        const auto final_doc = doc;
        std::vector<Op> redos;
        // An inverse fits just the state its edit left behind, so they run from the last to the
        // first.
        for (auto it = inverses.rbegin(); it != inverses.rend(); ++it) {
            auto redo = it->apply(doc);
            ASSERT_TRUE(redo) << "seed " << seed;
            redos.push_back(std::move(*redo));
        }
        ASSERT_TRUE(doc == original) << "seed " << seed;
        // The redos were collected while undoing: edits 1, 2, 3 were undone as 3, 2, 1 and stored
        // in that order. Walking the list backwards replays them as 1, 2, 3.
        for (auto it = redos.rbegin(); it != redos.rend(); ++it) ASSERT_TRUE(it->apply(doc)) << "seed " << seed;
        ASSERT_TRUE(doc == final_doc) << "seed " << seed;
    }
    // Rows are drawn by the table tests.
    for (std::size_t v = 0; v < applied.size(); ++v)
        if (v != 19 && v != 20) EXPECT_GT(applied[v], 0u) << "variant " << v << " never drawn";
}

TEST(OpInverse, RefusedEditsChangeNothing) {
    std::array<std::uint64_t, std::variant_size_v<Op::Value>> refused{};
    for (std::uint64_t seed = 1; seed <= SEQUENCES; ++seed) {
        // The smallest product, 7919, is above the 1500 seeds of the other test, so no seed is
        // shared. The messages print the factor, so repeating a failure means multiplying it
        // again.
        RandomDocs r(seed * 7919);
        auto doc = r.document();
        for (int k = 0; k < OPS_PER_SEQUENCE; ++k) {
            // About half of the steps apply a valid edit instead, so refusals are tried on
            // documents that have already been changed and not just on fresh ones.
            if (r.chance(50)) {
                if (auto op = valid_op(r, doc)) ASSERT_TRUE(op->apply(doc)) << "seed " << seed;
                continue;
            }
            auto bad = invalid_op(r, doc);
            if (!bad) continue;
            const auto before = doc;
            auto got = bad->op.apply(doc);
            ASSERT_FALSE(got) << "seed " << seed << " op " << k << " variant " << bad->op.tag();
            ++refused[bad->op.tag()];
            // A wrong error is recorded and the run goes on, whereas a changed document stops the
            // test, since later steps would start from a damaged state.
            EXPECT_EQ(got.error(), bad->error) << "seed " << seed << " variant " << bad->op.tag() << ": "
                                               << got.error().debug() << " want " << bad->error.debug();
            ASSERT_TRUE(doc == before) << "seed " << seed << " op " << k << " variant " << bad->op.tag();
        }
    }
    // Every variant that can fail was refused at least once.
    for (std::size_t v : {1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 18})
        EXPECT_GT(refused[v], 0u) << "variant " << v << " never refused";
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::testing
