// The documents the preview and content workers are tried on, written once
// for the test program by the committed fixture script, and what python3's
// own readers found in them.
#pragma once

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {

struct Documents {
    std::filesystem::path folder;
    std::string seen;  // JSON: the readers' texts and cells
};

inline const Documents& documents() {
    static const Documents made = [] {
        const auto& folder = tavrinel_testing::scratch_folder("hub-documents");
        auto r = run("/usr/bin/python3",
                     {std::string(TAVRINEL_HUB_TESTS_DIR) + "/data/documents/make_documents.py", folder.native()});
        EXPECT_EQ(r.status, 0) << r.err;
        return Documents{folder, r.out};
    }();
    return made;
}

// One field of the readers' findings, printed by python3 as lines.
inline std::string seen_lines(const std::string& expression) {
    auto r = run("/usr/bin/python3",
                 {"-c", "import json, sys\nseen = json.loads(sys.argv[1])\nsys.stdout.write(" + expression + ")",
                  documents().seen});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

}  // namespace hub_test
