/*
 * Checks that the index of installed fonts is kept in a file between starts, is read back only
 * while the searched folders are unchanged, and is made again otherwise. Each call of look stands
 * for one program start: it builds a new SystemFaces over a folder list and a kept path, and
 * reports whether the kept index was used and which faces were found. The file at that path is
 * what links one call to the next, so the order of the calls is part of each test. The later tests
 * take SystemIndex by itself through build, encode and decode.
 */
#include "tavrinel-layout/system_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tavrinel-layout/system_faces.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace tavrinel_layout::font;

const fs::path DEJAVU = "/usr/share/fonts/truetype/dejavu";

// What one start saw: whether its index came from the kept file, and which of the three test faces
// it found.
struct Found {
    bool kept, sans, sans_bold, serif;
};

Found look(const std::vector<fs::path>& dirs, const fs::path& kept) {
    // A new object for each call, so nothing in memory carries over from the start before.
    SystemFaces faces(dirs, kept);
    const bool was_kept = faces.index_was_kept();
    // Each style asked finds its own face, or the nearest other.
    const auto styled = [&](bool bold) {
        const auto id = faces.find("DejaVu Sans", bold, false);
        // find may answer with the nearest style, so an id alone proves little. With the bold file
        // removed, asking for bold can still return the regular face, and the flag comparison
        // turns that into false.
        return id && faces.face(*id) && faces.face(*id)->bold == bold;
    };
    return {was_kept, styled(false), styled(true), faces.find("DejaVu Serif", false, false).has_value()};
}

void put_font(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// A start after each change to the folders reads the kept index only while
// nothing changed, and finds what the folders hold now; the start after it
// keeps the index made again.
TEST(SystemIndexKept, RebuiltWhenAFolderOrFileChanged) {
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(DEJAVU / "DejaVuSerif.ttf") && fs::exists(DEJAVU / "DejaVuSans-Bold.ttf"),
                               "fonts-dejavu-core");
    struct Case {
        const char* what;
        // The change made between the first and the second start; it may touch the searched
        // folder, the listed folder that does not exist yet, or the kept file.
        std::function<void(const fs::path& fonts, const fs::path& later, const fs::path& kept)> change;
        Found second;
    } cases[] = {
        {"nothing changed", [](auto&, auto&, auto&) {}, {true, true, true, false}},
        {"a face added",
         [](auto& f, auto&, auto&) { put_font(DEJAVU / "DejaVuSerif.ttf", f / "DejaVuSerif.ttf"); },
         {false, true, true, true}},
        {"a face added in a subfolder",
         [](auto& f, auto&, auto&) { put_font(DEJAVU / "DejaVuSerif.ttf", f / "deeper" / "DejaVuSerif.ttf"); },
         {false, true, true, true}},
        {"a subfolder made with a face",
         [](auto& f, auto&, auto&) {
             // The new folder alters the entries of "deeper", not those of the listed folder above
             // it, so a check of the top folder alone would miss it.
             fs::create_directories(f / "deeper" / "new");
             put_font(DEJAVU / "DejaVuSerif.ttf", f / "deeper" / "new" / "DejaVuSerif.ttf");
         },
         {false, true, true, true}},
        {"a face removed",
         [](auto& f, auto&, auto&) { fs::remove(f / "deeper" / "DejaVuSans-Bold.ttf"); },
         {false, true, false, false}},
        {"a face written over in place",
         [](auto& f, auto&, auto&) {
             // Truncating and rewriting keeps the file's name and leaves the folder's entries as
             // they were; only the file itself shows the change. The name still says Sans but the
             // content is Serif, hence sans is false and serif true.
             std::ifstream in(DEJAVU / "DejaVuSerif.ttf", std::ios::binary);
             std::ofstream(f / "DejaVuSans.ttf", std::ios::binary | std::ios::trunc) << in.rdbuf();
         },
         {false, false, true, true}},
        {"a listed folder made",
         [](auto&, auto& later, auto&) {
             // This folder was in the list from the first start on, though missing then; its
             // appearing must count as a change.
             fs::create_directories(later);
             put_font(DEJAVU / "DejaVuSerif.ttf", later / "DejaVuSerif.ttf");
         },
         {false, true, true, true}},
        {"the kept copy cut short",
         [](auto&, auto&, auto& kept) { fs::resize_file(kept, fs::file_size(kept) / 2); },
         {false, true, true, false}},
        {"the kept copy not an index",
         [](auto&, auto&, auto& kept) { std::ofstream(kept) << "fonts"; },
         {false, true, true, false}},
        {"the kept copy gone", [](auto&, auto&, auto& kept) { fs::remove(kept); }, {false, true, true, false}},
    };
    for (const Case& c : cases) {
        tavrinel_testing::TempDir dir("system-index");
        // The "cache" folder is not made here: the first start has to create it along with the
        // kept file.
        const fs::path fonts = dir / "fonts", later = dir / "later", kept = dir / "cache" / "installed-fonts";
        fs::create_directories(fonts / "deeper");
        put_font(DEJAVU / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
        put_font(DEJAVU / "DejaVuSans-Bold.ttf", fonts / "deeper" / "DejaVuSans-Bold.ttf");
        const std::vector<fs::path> dirs = {fonts, later};

        // Nothing is kept yet, so this start must search the folders, and it writes the index the
        // second start will meet.
        const Found first = look(dirs, kept);
        EXPECT_FALSE(first.kept) << c.what;
        EXPECT_TRUE(first.sans && first.sans_bold && !first.serif) << c.what;
        // Several changes cut, overwrite or remove this file, so there is no point in going on
        // without it.
        ASSERT_TRUE(fs::exists(kept)) << c.what;

        c.change(fonts, later, kept);
        const Found second = look(dirs, kept);
        EXPECT_EQ(second.kept, c.second.kept) << c.what;
        EXPECT_EQ(second.sans, c.second.sans) << c.what;
        EXPECT_EQ(second.sans_bold, c.second.sans_bold) << c.what;
        EXPECT_EQ(second.serif, c.second.serif) << c.what;

        // Nothing changed since the second start, so the index that one left must now be used, and
        // must hold the new state and not the old one.
        const Found third = look(dirs, kept);
        EXPECT_TRUE(third.kept) << c.what;
        EXPECT_EQ(third.serif, c.second.serif) << c.what;
    }
}

// The kept index is of its folder list: asked for other folders, they are
// searched, and the same folders in another order are another list.
TEST(SystemIndexKept, OfItsOwnFolderList) {
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(DEJAVU / "DejaVuSerif.ttf"), "fonts-dejavu-core");
    tavrinel_testing::TempDir dir("system-index");
    const fs::path sans = dir / "sans", serif = dir / "serif", kept = dir / "installed-fonts";
    fs::create_directories(sans);
    fs::create_directories(serif);
    put_font(DEJAVU / "DejaVuSans.ttf", sans / "DejaVuSans.ttf");
    put_font(DEJAVU / "DejaVuSerif.ttf", serif / "DejaVuSerif.ttf");

    const Found only_sans = look({sans}, kept);
    EXPECT_FALSE(only_sans.kept);
    EXPECT_TRUE(only_sans.sans && !only_sans.serif);
    // The kept index is of {sans} alone; using it here would miss the serif face.
    const Found both = look({sans, serif}, kept);
    EXPECT_FALSE(both.kept);
    EXPECT_TRUE(both.sans && both.serif);
    // This start also replaces the kept index with one for the reversed list, which the next line
    // then finds. Swapping or merging the two calls would break the pair.
    EXPECT_FALSE(look({serif, sans}, kept).kept);
    EXPECT_TRUE(look({serif, sans}, kept).kept);
}

// A copy read back is the index written; any shorter copy reads as none.
TEST(SystemIndexKept, ReadsBackWhatItWrote) {
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(DEJAVU / "DejaVuSans.ttf"), "fonts-dejavu-core");
    // The missing folder checks that a listed folder that does not exist survives the round trip
    // and does not make the index read as out of date.
    const SystemIndex built = SystemIndex::build({DEJAVU, "/no/such/folder"});
    ASSERT_FALSE(built.entries.empty());
    const auto bytes = built.encode();
    const auto read = SystemIndex::decode(bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->dirs, built.dirs);
    EXPECT_EQ(read->files, built.files);
    EXPECT_EQ(read->folders, built.folders);
    EXPECT_EQ(read->file_stamps, built.file_stamps);
    ASSERT_EQ(read->entries.size(), built.entries.size());
    for (std::size_t i = 0; i < built.entries.size(); ++i) {
        EXPECT_EQ(read->entries[i].family, built.entries[i].family);
        EXPECT_EQ(read->entries[i].file, built.entries[i].file);
        EXPECT_EQ(read->entries[i].index, built.entries[i].index);
        EXPECT_EQ(read->entries[i].bold, built.entries[i].bold);
        EXPECT_EQ(read->entries[i].italic, built.entries[i].italic);
    }
    EXPECT_TRUE(read->current());
    // The step spreads at most 97 cuts over the copy, whatever its size: 9700 bytes give a step of
    // 101 and cuts at 0, 101, up to 9696. The full length is never reached, so each cut must fail.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 97)
        EXPECT_FALSE(SystemIndex::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)).has_value())
            << cut;
}

// A kept copy names only files in the folders it searched: one naming a
// file elsewhere is not read, and the folders are indexed again.
TEST(SystemIndexKept, NamesOnlyFilesInItsOwnFolders) {
    struct Case {
        const char* name;
        std::vector<fs::path> dirs;
        fs::path file;
        bool within;
    };
    // The comparison goes by whole path parts: "fonts2" begins with the same letters as "fonts"
    // but is another folder. A path that climbs out with ".." is refused even though it starts
    // with the folder's own parts.
    const Case cases[] = {
        {"in the folder", {"/usr/share/fonts"}, "/usr/share/fonts/a.ttf", true},
        {"in a folder below", {"/usr/share/fonts"}, "/usr/share/fonts/truetype/dejavu/a.ttf", true},
        {"in the second folder", {"/usr/share/fonts", "/home/u/.fonts"}, "/home/u/.fonts/b.otf", true},
        {"a folder with a closing slash", {"/usr/share/fonts/"}, "/usr/share/fonts/a.ttf", true},
        {"a folder sharing the name's start", {"/usr/share/fonts"}, "/usr/share/fonts2/a.ttf", false},
        {"the folder itself", {"/usr/share/fonts"}, "/usr/share/fonts", false},
        {"elsewhere", {"/usr/share/fonts"}, "/etc/shadow", false},
        {"up and out", {"/usr/share/fonts"}, "/usr/share/fonts/../../../etc/shadow", false},
        {"a relative name", {"/usr/share/fonts"}, "a.ttf", false},
        {"no folders", {}, "/usr/share/fonts/a.ttf", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemIndex::within(c.dirs, c.file), c.within) << c.name;

    // The path checks above touch no files, so they come before the need for an installed font.
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(DEJAVU / "DejaVuSans.ttf"), "fonts-dejavu-core");
    SystemIndex built = SystemIndex::build({DEJAVU});
    ASSERT_FALSE(built.files.empty());
    // The unaltered index decodes, so the refusal below can only come from the changed folder
    // list.
    ASSERT_TRUE(SystemIndex::decode(built.encode()).has_value());
    // The files still lie under the dejavu folder, now a sibling of the only folder listed, so
    // none of them is within it.
    built.dirs = {"/usr/share/fonts/truetype/other"};
    EXPECT_FALSE(SystemIndex::decode(built.encode()).has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL
