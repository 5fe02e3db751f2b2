// The page over hostile dictionaries folders and a worker answering noise:
// each ends with its text, nothing outside the folder touched, no word lost.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "dictionary_folders.h"
#include "tavrinel-core/dictionary/temporary.h"
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_view.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_hub::dictionary_worker;
namespace fs = std::filesystem;
namespace dj = ds::journal;

using hub_test::write_bytes;

// Polls at least once before asking busy(), then every 2 ms. Running out of the 120 seconds adds a
// failure but lets the caller go on.
void settle(DictionaryView& view) {
    auto until = std::chrono::steady_clock::now() + 120s;
    do {
        view.poll();
        if (!view.busy()) return;
        std::this_thread::sleep_for(2ms);
    } while (std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << "no reply";
}

tavrinel_hub::content_worker::WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--dictionary-worker"}, hub_test::TEST_DEADLINE};
}

// A pending addition of "w" with a receipt beside it that names `leaf`.
void forge_receipt(const fs::path& folder, const std::string& leaf) {
    auto stamp = *ds::read_custom(folder).value().source.folder;
    auto intent = dj::prepare_add_id(folder, stamp, dj::new_id().value(), "w");
    // A failed ASSERT leaves only this helper, so the case would run on without a receipt.
    ASSERT_TRUE(intent.has_value());
    // The receipt gets the real record and the list's present bytes; the leaf is the forged part.
    auto payload = ds::journal::read_file(folder, stamp, folder / "custom.dic", 1 << 20);
    ASSERT_TRUE(payload.has_value());
    write_bytes(dj::temporary::receipt_path(folder, intent->record.id).value(),
                dj::temporary::encode(intent->record, leaf, *payload));
}

// Each row starts from the same sound folder, which make then spoils. Rows with a scan_text end at
// the scan; the others go on to one change, which either fails with change_text or lands in the
// list.
TEST(DictionaryView, HostileFoldersEndWithTheirText) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& folder, const fs::path& outside);
        // The scan's text, or none when the page loads and then adds "ёж".
        std::optional<std::string> scan_text;
        // The addition's text when the page loads.
        std::optional<std::string> change_text;
    };
    const Case cases[] = {
        {"the folder is a link",
         [](const fs::path& folder, const fs::path& outside) {
             // The folder is moved, not copied, so the path given to the page is itself a link to
             // an otherwise sound folder.
             fs::rename(folder, outside / "real");
             fs::create_directory_symlink(outside / "real", folder);
         },
         TEXT_SCAN_FAILED,
         {}},
        {"8,193 entries",
         [](const fs::path& folder, const fs::path&) {
             // custom.dic and other.txt are already there, so 8,191 more files make 8,193 entries.
             for (int i = 0; i < 8193 - 2; ++i) write_bytes(folder / ("f" + std::to_string(i)), "");
         },
         TEXT_SCAN_FAILED,
         {}},
        {"a custom list of 262,145 bytes",
         [](const fs::path& folder, const fs::path&) { write_bytes(folder / "custom.dic", std::string(262'145, 'a')); },
         TEXT_SCAN_FAILED,
         {}},
        {"a custom list that is a FIFO",
         [](const fs::path& folder, const fs::path&) {
             // mkfifo fails on a path that exists, so the list written by the setup has to go
             // first.
             fs::remove(folder / "custom.dic");
             ::mkfifo((folder / "custom.dic").c_str(), 0600);
         },
         TEXT_SCAN_FAILED,
         {}},
        {"an affix file of random bytes",
         [](const fs::path& folder, const fs::path&) {
             // Noise in a pair spoils neither the scan nor an addition: this row has no texts and
             // must take the new word.
             write_bytes(folder / "xx_XX.aff", hub_test::noise(4096));
             write_bytes(folder / "xx_XX.dic", hub_test::noise(4096));
         },
         {},
         {}},
        {"33 intent files",
         [](const fs::path& folder, const fs::path&) {
             // The list itself is sound here; the intent files beside it are enough to fail the
             // scan.
             for (int i = 0; i < 33; ++i)
                 write_bytes(folder / (".custom.dic.intent-1-1-" + std::to_string(i) + ".zqsi"), "x");
         },
         TEXT_SCAN_FAILED,
         {}},
        {"a forged receipt naming another file",
         [](const fs::path& folder, const fs::path&) { forge_receipt(folder, "other.txt"); },
         {},
         TEXT_OVER_FORMAT},
        {"a forged receipt naming a file outside",
         [](const fs::path& folder, const fs::path&) { forge_receipt(folder, "../outside.txt"); },
         {},
         TEXT_OVER_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavrinel_testing::TempDir dir{"hub-dictionary-hostile"};
        auto folder = dir.path() / "dictionaries";
        fs::create_directory(folder);
        write_bytes(folder / "custom.dic", "a\nb\n");
        write_bytes(folder / "other.txt", "kept");
        write_bytes(dir.path() / "outside.txt", "kept");
        c.make(folder, dir.path());
        // Read after make, which may have replaced the list. A FIFO is not a regular file and is
        // passed over, as opening one without a writer would block the test.
        const std::string before =
            fs::is_regular_file(folder / "custom.dic") ? hub_test::read_file(folder / "custom.dic") : "";
        DictionaryView view(start_supervisor(real_worker()));
        view.activate(folder, true);
        settle(view);
        if (c.scan_text) {
            EXPECT_EQ(view.error(), *c.scan_text);
            EXPECT_FALSE(view.dictionaries());
            // add_word returns a text when it refuses and nothing when it takes the change. With
            // no dictionaries loaded it refuses at once.
            EXPECT_EQ(view.add_word("ёж"), TEXT_WAIT);
        } else {
            ASSERT_TRUE(view.dictionaries());
            EXPECT_FALSE(view.error());
            // In the forged rows this holds the pending "w" from forge_receipt, so the change
            // tried is that one and not "ёж".
            if (!view.recovered().empty()) {
                // The left-behind addition is applied from the list.
                EXPECT_FALSE(view.resolve_recovery(view.recovered()[0], true));
            } else {
                EXPECT_FALSE(view.add_word("ёж"));
            }
            // One settle ends at the first poll that leaves the view idle. The further rounds pick
            // up work that a later poll starts, and are short when there is none.
            for (int i = 0; i < 4; ++i) settle(view);
            if (c.change_text) {
                // The refused action stays held with its text, and the list keeps the bytes read
                // before it.
                EXPECT_TRUE(view.held());
                EXPECT_EQ(view.error(), *c.change_text);
                EXPECT_EQ(hub_test::read_file(folder / "custom.dic"), before);
            } else {
                EXPECT_EQ(view.take_notice(), TEXT_CONFIRMED);
                EXPECT_EQ(hub_test::read_file(folder / "custom.dic"), before + "ёж\n");
            }
        }
        EXPECT_EQ(hub_test::read_file(dir.path() / "outside.txt"), "kept");
        // exists follows links, so in the row with the linked folder this reads the file in the
        // moved folder.
        if (fs::exists(folder / "other.txt")) EXPECT_EQ(hub_test::read_file(folder / "other.txt"), "kept");
    }
}

TEST(DictionaryView, AMegabyteOfNoiseForAReply) {
    tavrinel_testing::TempDir dir{"hub-dictionary-hostile"};
    DictionaryView view(start_supervisor(hub_test::worker("dictionary-garbage")));
    // The folder is empty but sound, so the scan's text comes from the reply and not from the
    // disk. The bad reply fails the scan without stopping the view.
    view.activate(dir.path(), true);
    settle(view);
    EXPECT_EQ(view.error(), TEXT_SCAN_FAILED);
    EXPECT_FALSE(view.dictionaries());
    EXPECT_FALSE(view.stopped());
}

}  // namespace TAVRINEL_FILE_LOCAL
