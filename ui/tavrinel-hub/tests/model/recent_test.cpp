/*
 * Checks that Recent::folder gives the name of the last directory before the file, skipping a
 * doubled slash. It is empty for a file in the root or a bare name, and an invalid byte shows as
 * U+FFFD.
 */
#include "tavrinel-hub/model/recent.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

TEST(RecentFolder, TheFolderThatHoldsTheDocument) {
    struct Case {
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {"/home/u/Документы/a.docx", "Документы"},
        {"/a.docx", ""},
        {"a.docx", ""},
        {"/d/\xFF\x41/a.docx",
         "\xEF\xBF\xBD"
         "A"},
        {"/d//a.docx", "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        tavrinel_hub::recents::Recent r;
        r.path = c.path;
        EXPECT_EQ(r.folder(), c.folder);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
