/*
 * Tests the font bundle on two levels: small generated files with a manifest of their own for the
 * lookup, error and cache rules, and the real manifest against the provisioned fonts. The fixture
 * builds matching bytes, digests and rows in memory but puts nothing on disk; each test writes the
 * copies it needs, good or damaged, and then makes a bundle over a chosen list of folders. The
 * hash counter and the returned pointers serve as evidence of what the bundle did inside, such as
 * skipping a digest or reusing cached bytes.
 */
#include "tavrinel-fontpack/fontpack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-font/face.h"
#include "testing/reference.h"

namespace fs = std::filesystem;
using tavrinel_fontpack::Bundle;
using tavrinel_fontpack::Row;

namespace TAVRINEL_FILE_LOCAL {

// The generator's output sequence is fixed by the C++ standard, so a seed gives the same bytes on
// each run and platform.
std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> out(n);
    std::mt19937 gen(seed);
    for (auto& b : out) b = static_cast<std::uint8_t>(gen());
    return out;
}

std::string hex_digest(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Two hexadecimal digits and the terminating zero that snprintf writes.
    char buf[3];
    for (std::uint8_t b : tavrinel_cipher::sha256::sha256(bytes)) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a bundle opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Two small files in a manifest of their own, under a fresh temporary folder.
class BundleTest : public testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders.
        root_ = fs::temp_directory_path() / ("fontpack-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (int i = 0; i < 2; ++i) {
            // Gives 1000 bytes from seed 1 and 1037 bytes from seed 2, so the two files differ in
            // both length and content.
            bytes_[i] = pattern(1000 + 37 * i, i + 1);
            digests_[i] = hex_digest(bytes_[i]);
            // The row only views the name and digest strings, so the digest must be stored in its
            // member first, and neither string may change while a bundle uses the row.
            rows_[i] = Row{names_[i], digests_[i], bytes_[i].size()};
        }
    }
    void TearDown() override { fs::remove_all(root_); }

    Bundle bundle(std::vector<fs::path> folders) {
        // Bundle holds a mutex and cannot be moved; returning it works because the object is
        // constructed directly in the caller's variable. The folder list is captured by value
        // since the bundle calls the function later, on each lookup that misses the cache.
        return Bundle(rows_, [folders] { return folders; });
    }

    fs::path root_;
    std::string names_[2] = {"Alpha-Regular.ttf", "Beta-Bold.otf"};
    std::vector<std::uint8_t> bytes_[2];
    std::string digests_[2];
    Row rows_[2];
};

TEST_F(BundleTest, NamesMatchExactly) {
    write(root_ / "a" / names_[0], bytes_[0]);
    auto b = bundle({root_ / "a"});
    EXPECT_TRUE(b.get("Alpha-Regular.ttf").has_value());
    // Three of these are near misses of a name that resolves. They are refused by the manifest
    // scan before any folder is searched, so a file system that ignores case cannot let them
    // through.
    for (std::string name : {"alpha-regular.ttf", "Alpha-Regular.TTF", "Alpha-Regular", "Gamma.ttf"}) {
        auto r = b.get(name);
        ASSERT_FALSE(r.has_value()) << name;
        EXPECT_EQ(r.error(), name + ": not in the font bundle");
    }
}

// A damaged copy early in the search order reports itself only when no
// later folder holds a good copy.
TEST_F(BundleTest, DamagedCopyDoesNotHideAGoodOne) {
    auto damaged = bytes_[0];
    // One flipped bit leaves the length at 1000, so the copy passes the size check and only the
    // digest can refuse it.
    damaged[500] ^= 1;
    write(root_ / "first" / names_[0], damaged);
    write(root_ / "second" / names_[0], bytes_[0]);
    auto b = bundle({root_ / "missing", root_ / "first", root_ / "second"});
    auto r = b.get(names_[0]);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_TRUE(std::equal(r->begin(), r->end(), bytes_[0].begin(), bytes_[0].end()));

    // A new bundle is needed here, because the first one would answer from its cache without
    // searching any folder.
    auto only_bad = bundle({root_ / "missing", root_ / "first"});
    auto bad = only_bad.get(names_[0]);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), names_[0] + ": file differs from the font bundle (size or SHA-256)");
}

TEST_F(BundleTest, NoFolderListsEverySearchedFolder) {
    fs::create_directories(root_ / "empty");
    fs::create_directories(root_ / "dir" / names_[1]);  // a folder under the font's name is not a file
    // Three ways to have no file: the folder is absent, it lacks the name, or the name belongs to
    // a directory. All three are listed in search order.
    auto b = bundle({root_ / "none", root_ / "empty", root_ / "dir"});
    auto r = b.get(names_[1]);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), names_[1] + ": font bundle folder not found (looked in " + (root_ / "none").string() + ", " +
                             (root_ / "empty").string() + ", " + (root_ / "dir").string() + ")");
}

TEST_F(BundleTest, WrongLengthFailsBeforeHashing) {
    struct Case {
        const char* what;
        std::ptrdiff_t change;
    } cases[] = {{"one byte longer", 1}, {"one byte shorter", -1}, {"empty", -1037}};
    for (const Case& c : cases) {
        auto bytes = bytes_[1];
        // The second file has 1037 bytes, so the changes give lengths of 1038, 1036 and 0.
        bytes.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(bytes.size()) + c.change), 0);
        write(root_ / "x" / names_[1], bytes);
        auto b = bundle({root_ / "x"});
        auto r = b.get(names_[1]);
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error(), names_[1] + ": file differs from the font bundle (size or SHA-256)") << c.what;
        // A count of zero shows that the size check refused the file before any digest was
        // computed.
        EXPECT_EQ(b.files_hashed(), 0u) << c.what;
    }
}

TEST_F(BundleTest, LaterCallsComeFromTheCache) {
    write(root_ / "a" / names_[0], bytes_[0]);
    auto b = bundle({root_ / "a"});
    auto first = b.get(names_[0]);
    ASSERT_TRUE(first.has_value());
    // With the file gone, the second call can succeed only from memory.
    fs::remove_all(root_ / "a");
    auto second = b.get(names_[0]);
    ASSERT_TRUE(second.has_value());
    // Equal pointers, not just equal bytes, show that views handed out earlier share the cached
    // storage.
    EXPECT_EQ(first->data(), second->data());
    EXPECT_EQ(b.files_hashed(), 1u);
}

TEST_F(BundleTest, ConcurrentFirstUseReadsOnce) {
    write(root_ / "a" / names_[1], bytes_[1]);
    auto b = bundle({root_ / "a"});
    constexpr int threads = 8;
    // Each thread writes only its own slot, and the slots are read after all threads are joined,
    // so the array needs no lock.
    const std::uint8_t* seen[threads] = {};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            auto r = b.get(names_[1]);
            seen[t] = r ? r->data() : nullptr;
        });
    for (auto& th : pool) th.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(seen[t], seen[0]);
    EXPECT_NE(seen[0], nullptr);
    // One hash for eight requests shows that the threads that came later waited for the first and
    // then found its result in the cache.
    EXPECT_EQ(b.files_hashed(), 1u);
}

TEST(SearchDirs, EnvironmentFirstThenBesideTheProgramThenTheFixedFolder) {
    ::setenv("QUOBRIX_FONTS_DIR", "/tmp/somewhere fonts", 1);
    auto dirs = tavrinel_fontpack::search_dirs();
    ::unsetenv("QUOBRIX_FONTS_DIR");
    // Paths compare element by element without being resolved, so the expected entries keep their
    // ".." parts just as search_dirs builds them.
    fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    std::vector<fs::path> want = {"/tmp/somewhere fonts", self / "fonts", self / "../Resources/fonts",
                                  self / "../../../Quobrix Vav.app/Contents/Resources/fonts",
                                  "/Applications/Quobrix Vav.app/Contents/Resources/fonts"};
    EXPECT_EQ(dirs, want);
    // With the variable unset its entry disappears altogether, leaving four folders instead of
    // five.
    EXPECT_EQ(tavrinel_fontpack::search_dirs().size(), want.size() - 1);
}

// The provisioned bundle (tools/fonts) verifies against the built-in
// manifest, and each file parses with the family the layout looks up.
TEST(ShippedBundle, EveryFileVerifiesAndParses) {
    fs::path folder = TAVRINEL_FONTS_BUILD_DIR;
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(folder / "Carlito-Regular.ttf"), "the font bundle (tools/fonts)");
    Bundle b(tavrinel_fontpack::manifest(), [folder] { return std::vector<fs::path>{folder}; });
    const std::pair<const char*, const char*> families[] = {{"Caladea", "Caladea"},
                                                            {"Carlito", "Carlito"},
                                                            {"Gelasio", "Gelasio"},
                                                            {"Inter", "Inter"},
                                                            {"LiberationMono", "Liberation Mono"},
                                                            {"LiberationSans", "Liberation Sans"},
                                                            {"LiberationSerif", "Liberation Serif"},
                                                            {"NotoNaskhArabic", "Noto Naskh Arabic"},
                                                            {"NotoSansArmenian", "Noto Sans Armenian"},
                                                            {"NotoSansDevanagari", "Noto Sans Devanagari"},
                                                            {"NotoSansGeorgian", "Noto Sans Georgian"},
                                                            {"NotoSansThai", "Noto Sans Thai"},
                                                            {"Unicode-TavrinelEmoji", "Noto Emoji"},
                                                            {"Unicode-NotoSansCJKsc", "Noto Sans CJK SC"}};
    ASSERT_EQ(tavrinel_fontpack::manifest().size(), 42u);
    for (const Row& row : tavrinel_fontpack::manifest()) {
        auto bytes = b.get(row.name);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        // The face reads bytes that belong to the bundle's cache, so b has to outlive it;
        // declaring b outside the loop ensures that.
        auto face = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::unowned(*bytes), 0);
        ASSERT_TRUE(face.has_value()) << row.name;
        // Cuts at the last hyphen, so "Unicode-NotoSansCJKsc-Bold.otf" gives
        // "Unicode-NotoSansCJKsc" and the hyphen inside the family part survives.
        std::string stem(row.name.substr(0, row.name.rfind('-')));
        auto it = std::find_if(std::begin(families), std::end(families), [&](auto& f) { return stem == f.first; });
        // Must stop the test here, as the next line dereferences the iterator.
        ASSERT_NE(it, std::end(families)) << row.name;
        EXPECT_EQ(face->family, it->second) << row.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
