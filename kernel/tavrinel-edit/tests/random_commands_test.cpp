// Long random command sequences over documents with tables, sections and
// markers: the editor stays sound after every command, a failed command
// changes nothing, and undoing everything gives back the document exactly.
#include <gtest/gtest.h>

#include "editor_invariants.h"
#include "random_commands.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using testing::editor_faults;
using testing::RandomCommands;
using testing::Rng;
using testing::seeded_document;

TEST(RandomCommands, StaySoundAndUndoToTheOriginal) {
    Rng rng(20261218);
    int recorded = 0;
    for (int d = 0; d < 60; ++d) {
        Editor ed(seeded_document(rng));
        // Deletions of most of the body are large here: the memo goes aside with
        // the step and must come back right on every undo and redo.
        if (d % 3 == 0) ed.memo.large_edit = 1;
        const auto original = ed.doc;
        ASSERT_TRUE(editor_faults(ed).empty()) << d << ": " << editor_faults(ed)[0];
        RandomCommands commands(rng);
        std::vector<std::string> log;
        for (int step = 0; step < 120; ++step) {
            const auto before = ed.doc;
            const auto selection = ed.selection;
            Result<bool> result = false;
            log.push_back(commands.run(ed, result));
            const std::string where =
                "document " + std::to_string(d) + " step " + std::to_string(step) + " (" + log.back() + ")";
            if (!result) {
                EXPECT_EQ(ed.doc, before)
                    << where << ": a failed command changed the document: " << result.error().debug();
                EXPECT_EQ(ed.selection, selection) << where;
            } else {
                recorded += *result;
            }
            auto faults = editor_faults(ed);
            ASSERT_TRUE(faults.empty()) << where << ": " << faults[0];
        }
        const auto edited = ed.doc;
        // Tracking is a mode outside the history: undoing leaves it switched.
        auto original_now = original;
        original_now.settings.track_changes = edited.settings.track_changes;
        // Twice both ways: a redone step must undo as well as a fresh one.
        for (int round = 0; round < 2; ++round) {
            const std::string where = "document " + std::to_string(d) + " round " + std::to_string(round);
            while (ed.undo()) ASSERT_TRUE(editor_faults(ed).empty()) << where << " undoing: " << editor_faults(ed)[0];
            ASSERT_EQ(ed.doc, original_now) << where << ": undoing everything";
            while (ed.redo()) ASSERT_TRUE(editor_faults(ed).empty()) << where << " redoing: " << editor_faults(ed)[0];
            ASSERT_EQ(ed.doc, edited) << where << ": redoing everything";
        }
    }
    EXPECT_GT(recorded, 2000);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
