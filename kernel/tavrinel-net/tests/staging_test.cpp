/*
 * Runs updater::unpack on packages generated by a python3 script and checks both what it returns
 * and what it leaves on disk. A table of packages comes first, each result reduced to one line of
 * text so that accepted and refused packages are compared alike. Two accepted packages are then
 * unpacked again to check names, contents and permissions, and two malformed ones are judged by
 * the start of their error. The updates folder is cleared before each unpack into it, since
 * leftovers from one package would distort the checks on the next.
 */
#include "tavrinel-net/updater/staging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace updater = tavrinel_net::updater;
namespace fs = std::filesystem;

namespace TAVRINEL_FILE_LOCAL {

// The empty braces are the end-of-stream iterator, so the whole file is read. A file that cannot
// be opened gives an empty vector.
std::vector<std::uint8_t> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every path under `root`, one per line.
std::string listing(const fs::path& root) {
    std::vector<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(root)) paths.push_back(fs::relative(e.path(), root).string());
    // Directory iteration has no specified order, so the paths are sorted to make the text
    // comparable. Folders get a line of their own as well as files.
    std::sort(paths.begin(), paths.end());
    std::string out;
    for (const auto& p : paths) out += p + "\n";
    return out;
}

// Packages made by python3's zipfile; every hostile one is refused with its
// reason and writes nothing outside the staging folder.
TEST(Staging, PackagesAndTheirRefusals) {
    tavrinel_testing::TempDir dir{"tavrinel-staging"};
    fs::create_directories(dir / "packages");
    const std::string make =
        std::string("python3 '") + TAVRINEL_TEST_DATA + "/make_packages.py' '" + (dir / "packages").string() + "'";
    TAVRINEL_REQUIRE_REFERENCE(std::system(make.c_str()) == 0, "python3");
    // unpack compares this with the version in the package's inventory, which is what
    // other-version.zip fails on.
    const auto version = *tavrinel_net::manifest::Version::parse("2.0");
    struct Case {
        const char* package;
        // Either the items joined by "|", with any removals after them, or the full error text.
        // The bracketed reason is part of the comparison, so a package refused for the wrong
        // reason fails its case.
        std::string result;
    };
    const Case cases[] = {
        {"good.zip", "app|lib"},
        {"traversal.zip", "Пакет обновления повреждён (path outside items: ../x)"},
        {"absolute.zip", "Пакет обновления повреждён (path outside items: /etc/x)"},
        {"backslash.zip", "Пакет обновления повреждён (path outside items: app\\x)"},
        {"link-escaping.zip", "Пакет обновления повреждён (symlink escapes its item: app/l)"},
        {"link-inside.zip", "Пакет обновления повреждён (symlinks are not supported on this system)"},
        {"link-absolute.zip", "Пакет обновления повреждён (absolute symlink: app/l)"},
        {"unlisted.zip", "Пакет обновления повреждён (file not in inventory: lib/unlisted)"},
        {"declared-4gib.zip", "Пакет обновления повреждён (larger than an update may be: app/y)"},
        {"changed.zip", "Пакет обновления повреждён (checksum app/y)"},
        {"other-version.zip", "Пакет обновления повреждён (inventory version differs from the signed manifest)"},
        {"no-inventory.zip", "Пакет обновления повреждён (no inventory)"},
        {"empty-item.zip", "Пакет обновления повреждён (empty item doc)"},
        {"unsafe-item.zip", "Пакет обновления повреждён (unsafe item name)"},
        {"program-without-mode.zip", "Пакет обновления повреждён (program not executable: app/bin/x)"},
        {"program-with-mode.zip", "app|lib"},
        {"bad-mode.zip", "Пакет обновления повреждён (mode app/y)"},
        {"removes.zip", "app|lib, removing old-tool"},
        {"removes-a-replaced-item.zip", "Пакет обновления повреждён (item both replaced and removed: lib)"},
        {"removes-unsafe.zip", "Пакет обновления повреждён (unsafe item name)"},
    };
    for (const auto& c : cases) {
        const fs::path staging = dir / "updates" / "staging";
        fs::remove_all(dir / "updates");
        const auto unpacked = updater::unpack(bytes_of(dir / "packages" / c.package), version, staging);
        std::string shown;
        if (unpacked) {
            for (std::size_t i = 0; i < unpacked->items.size(); ++i) shown += (i ? "|" : "") + unpacked->items[i];
            // The first removal brings the ", removing " lead-in and later ones a "|", so items
            // app and lib with removal old-tool give "app|lib, removing old-tool". Without
            // removals nothing is added.
            for (std::size_t i = 0; i < unpacked->removals.size(); ++i)
                shown += (i ? "|" : ", removing ") + unpacked->removals[i];
        } else {
            shown = unpacked.error().russian();
        }
        EXPECT_EQ(shown, c.result) << c.package;
        // Nothing lands beside the staging folder, nor above it.
        EXPECT_FALSE(fs::exists(dir / "x")) << c.package;
        // This is where "../x" would land when resolved against updates/staging.
        EXPECT_FALSE(fs::exists(dir / "updates" / "x")) << c.package;
        // A refused package may leave no updates folder, and iterating over a missing one would
        // throw. If it exists, the staging folder is the only entry allowed in it.
        if (fs::exists(dir / "updates"))
            for (const auto& e : fs::directory_iterator(dir / "updates")) EXPECT_EQ(e.path(), staging) << c.package;
    }
    fs::remove_all(dir / "updates");
    ASSERT_TRUE(updater::unpack(bytes_of(dir / "packages" / "good.zip"), version, dir / "updates" / "staging"));
    // The match is exact, so it also shows that the inventory a package must carry is not left
    // among the staged items.
    EXPECT_EQ(listing(dir / "updates" / "staging"), "app\napp/bin\napp/bin/x\napp/y\nlib\nlib/z\n");
    EXPECT_EQ(bytes_of(dir / "updates" / "staging" / "app" / "bin" / "x"),
              (std::vector<std::uint8_t>{'p', 'r', 'o', 'g', 'r', 'a', 'm'}));
    EXPECT_TRUE(fs::exists(dir / "updates" / "staging" / "lib" / "z"));
    // The permissions are compared exactly, so an extra write or execute bit fails too.
    EXPECT_EQ(fs::status(dir / "updates" / "staging" / "lib" / "z").permissions(), fs::perms(0644));
    // The mode the inventory lists is the one written.
    fs::remove_all(dir / "updates");
    const auto program =
        updater::unpack(bytes_of(dir / "packages" / "program-with-mode.zip"), version, dir / "updates" / "staging");
    ASSERT_TRUE(program);
    EXPECT_EQ(fs::status(dir / "updates" / "staging" / "app" / "bin" / "x").permissions(), fs::perms(0755));
    // The returned files are keyed by their path from the staging root. The flag belongs to the
    // single file: app/bin/x has it and app/y, in the same item, does not.
    EXPECT_TRUE(program->files.at("app/bin/x").executable);
    EXPECT_FALSE(program->files.at("app/y").executable);

    // A bomb: the entry unpacks past the size its inventory gives.
    const auto bomb = updater::unpack(bytes_of(dir / "packages" / "bomb.zip"), version, dir / "bomb");
    // Reading error() is valid only when there is no value, so the test must stop here if the
    // package was accepted.
    ASSERT_FALSE(bomb);
    // Only the prefix naming the entry is fixed; the reason after it is left open and printed on
    // failure.
    EXPECT_TRUE(bomb.error().russian().starts_with("Пакет обновления повреждён (app/big: ")) << bomb.error().russian();
    // Here the archive itself cannot be read, so the error starts with "zip: " and names no entry.
    const auto not_zip = updater::unpack(bytes_of(dir / "packages" / "not-a-zip.zip"), version, dir / "nz");
    ASSERT_FALSE(not_zip);
    EXPECT_TRUE(not_zip.error().russian().starts_with("Пакет обновления повреждён (zip: "))
        << not_zip.error().russian();
}

}  // namespace TAVRINEL_FILE_LOCAL
