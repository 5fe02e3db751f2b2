// Transactions: edits kept with their inverses, and rollback.
#include <gtest/gtest.h>

#include "tavrinel-edit/tx.h"
#include "tavrinel-edit/units.h"

namespace tavrinel_edit::editor {
namespace {

using op::Op;
using path::ContainerPath;
using path::PathError;
using I = tm::Inline;

tm::Paragraph para(std::string s) {
  tm::Paragraph p;
  if (!s.empty()) p.inlines.push_back(I::Text{std::move(s), {}});
  return p;
}

ContainerPath body() { return ContainerPath{path::Body{0}, {}}; }

tm::Document sample() {
  tm::Document doc;
  tm::Section s;
  s.blocks = {para("hello "), para("world")};
  doc.sections.push_back(s);
  return doc;
}

TEST(Tx, ApplyKeepsEditAndInverse) {
  auto doc = sample();
  Tx tx(doc);
  ASSERT_TRUE(tx.apply(Op::JoinPara{body().para(0)}));
  ASSERT_EQ(tx.ops.size(), 1u);
  EXPECT_EQ(tx.inverse[0], Op(Op::SplitPara{body().para(0), 6, op::ParaHead{}}));
  // A refused edit leaves the lists as they were.
  auto bad = tx.apply(Op::JoinPara{body().para(0)});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), PathError::invalid("за абзацем нет абзаца / no paragraph follows"));
  EXPECT_EQ(tx.ops.size(), 1u);
  EXPECT_EQ(tx.inverse.size(), 1u);
}

TEST(Tx, Replace) {
  struct Case {
    const char* what;
    std::uint64_t start, len;
    std::vector<tm::Inline> inlines;
    std::size_t ops;
    std::string text;
  };
  const Case cases[] = {
      {"empty range, nothing to insert", 2, 0, {}, 0, "hello "},
      {"empty range inserts", 0, 0, {I::Text{"oh ", {}}}, 1, "oh hello "},
      {"range removed", 0, 2, {}, 1, "llo "},
  };
  for (const auto& c : cases) {
    auto doc = sample();
    Tx tx(doc);
    ASSERT_TRUE(tx.replace(body().para(0), c.start, c.len, c.inlines)) << c.what;
    EXPECT_EQ(tx.ops.size(), c.ops) << c.what;
    EXPECT_EQ(doc.sections[0].blocks[0].paragraph()->text(), c.text) << c.what;
  }
}

TEST(Tx, Len) {
  auto doc = sample();
  Tx tx(doc);
  EXPECT_EQ(tx.len(body().para(1)), 5u);
  EXPECT_EQ(tx.len(body().para(2)).error(), PathError{PathError::Kind::NoBlock});
  EXPECT_EQ(tx.len(ContainerPath{path::Body{3}, {}}.para(0)).error(), PathError{PathError::Kind::NoRoot});
}

TEST(Tx, RollbackRestoresNewestFirst) {
  auto doc = sample();
  const auto before = doc;
  Tx tx(doc);
  // Each edit depends on the one before it, so only newest-first order works.
  ASSERT_TRUE(tx.apply(Op::JoinPara{body().para(0)}));
  ASSERT_TRUE(tx.replace(body().para(0), 6, 5, {I::Text{"there", {}}}));
  ASSERT_TRUE(tx.apply(Op::SplitPara{body().para(0), 3, {}}));
  ASSERT_TRUE(tx.apply(Op::InsertBlocks{body(), 0, {para("first")}}));
  EXPECT_TRUE(tx.rollback());
  EXPECT_EQ(doc, before);
  EXPECT_TRUE(tx.ops.empty());
  EXPECT_TRUE(tx.inverse.empty());
}

TEST(Tx, RollbackPassesOverAFailingInverseAndSaysSo) {
  auto doc = sample();
  Tx tx(doc);
  ASSERT_TRUE(tx.replace(body().para(1), 0, 0, {I::Text{"big ", {}}}));
  tx.ops.push_back(Op::JoinPara{body().para(5)});
  tx.inverse.push_back(Op::JoinPara{body().para(5)});  // cannot apply
  EXPECT_FALSE(tx.rollback());
  EXPECT_EQ(doc, sample());  // the older inverse still ran
}

}  // namespace
}  // namespace tavrinel_edit::editor
