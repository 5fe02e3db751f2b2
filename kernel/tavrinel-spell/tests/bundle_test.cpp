/*
 * Tests which folders are searched for dictionaries, in what order, and which word-list pairs a
 * folder is found to hold. Scratch folders supply the files and a scoped guard sets
 * TAVRINEL_DICTIONARIES; both undo themselves on scope exit. The guard has to be constructed
 * before the search functions are called, as its value decides the first candidate. Tests of the
 * chosen folder pass their own system list and program folder, so dictionaries installed on the
 * machine cannot change the answer.
 */
#include "tavrinel-spell/bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace tavrinel_spell::bundle;

// The path depends only on the name, so two live folders must not share one: the first to be
// destroyed would delete the other's files. The constructor also clears what an interrupted run
// left behind.
class Folder {
  public:
    explicit Folder(const std::string& name) : path_(fs::path(::testing::TempDir()) / ("spell-bundle-" + name)) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }
    // The temporary stream closes at the end of the statement, so the file exists on return. A
    // name may contain a subfolder, but that has to be made with dir() first.
    void file(const std::string& name) const { std::ofstream(path_ / name) << "x"; }
    void dir(const std::string& name) const { fs::create_directories(path_ / name); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

class EnvGuard {
  public:
    explicit EnvGuard(const char* value) {
        // The old value is copied before setenv or unsetenv runs, since either may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv("TAVRINEL_DICTIONARIES")) old_ = old;
        if (value)
            setenv("TAVRINEL_DICTIONARIES", value, 1);
        else
            unsetenv("TAVRINEL_DICTIONARIES");
    }
    ~EnvGuard() {
        if (old_)
            setenv("TAVRINEL_DICTIONARIES", old_->c_str(), 1);
        else
            unsetenv("TAVRINEL_DICTIONARIES");
    }

  private:
    // Empty when the variable was unset, which the destructor restores differently from a variable
    // set to an empty string.
    std::optional<std::string> old_;
};

TEST(Bundle, PairsListsCompletePairsInByteOrder) {
    struct Case {
        const char* name;
        std::vector<const char*> files, dirs;
        std::vector<std::string> want;
    };
    // The rules are not symmetric: x.dic as a folder spoils the pair, while y.aff may be one.
    // Extensions match by exact case, and only the last one is cut off, so a.b.aff gives a.b. Byte
    // order puts Z (0x5A) before e (0x65).
    for (const auto& [name, files, dirs, want] : std::initializer_list<Case>{
             {"one complete", {"ru_RU.aff", "ru_RU.dic", "en_US.aff", "de.dic"}, {}, {"ru_RU"}},
             {"upper-case extension", {"x.AFF", "x.dic"}, {}, {}},
             {"no stem", {".aff", ".dic"}, {}, {}},
             {"dotted stem", {"a.b.aff", "a.b.dic"}, {}, {"a.b"}},
             {"dic is a folder", {"x.aff"}, {"x.dic"}, {}},
             {"aff may be a folder", {"y.dic"}, {"y.aff"}, {"y"}},
             {"byte order",
              {"ru_RU.aff", "ru_RU.dic", "en_US.aff", "en_US.dic", "Z_TEST.aff", "Z_TEST.dic"},
              {},
              {"Z_TEST", "en_US", "ru_RU"}},
             {"stem not UTF-8", {"\xFF.aff", "\xFF.dic", "ok.aff", "ok.dic"}, {}, {"ok"}},
         }) {
        Folder f("pairs");
        for (const char* n : files) f.file(n);
        for (const char* n : dirs) f.dir(n);
        EXPECT_EQ(pairs(f.path()), want) << name;
    }
    EXPECT_TRUE(pairs("/nonexistent/spell-folder").empty());
}

TEST(Bundle, PairsFollowsLinks) {
    Folder target("target");
    target.file("t.dic");
    Folder f("links");
    f.file("t.aff");
    fs::create_symlink(target.path() / "t.dic", f.path() / "t.dic");
    // A link whose target is missing does not count as a file, so m is left out although m.aff is
    // real.
    fs::create_symlink(target.path() / "missing.dic", f.path() / "m.dic");
    f.file("m.aff");
    EXPECT_EQ(pairs(f.path()), (std::vector<std::string>{"t"}));
}

TEST(Bundle, CandidatesEnvironmentFirstThenBesideTheProgramThenTheSystem) {
    fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
    {
        EnvGuard env("/some/where");
        auto c = candidates();
        ASSERT_EQ(c.size(), 6u);
        EXPECT_EQ(c[0], fs::path("/some/where"));
        EXPECT_EQ(c[1], exe / "dictionaries");
        EXPECT_EQ(c[2], exe / "../Resources/dictionaries");
        EXPECT_EQ(c[3], exe / "../share/quobrix/dictionaries");
        EXPECT_EQ(c[4], fs::path("/usr/share/hunspell"));
        EXPECT_EQ(c[5], fs::path("/usr/share/myspell/dicts"));
    }
    // The cast gives both elements the type const char*; with a bare nullptr the loop's list type
    // could not be deduced. Unset and empty must both drop the environment entry, leaving the
    // three program folders.
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        EnvGuard env(empty);
        EXPECT_EQ(candidates({}).size(), 3u);
        // A program whose path could not be read has no folders beside it.
        EXPECT_TRUE(candidates({}, fs::path()).empty());
    }
}

TEST(Bundle, SystemFoldersComeAfterOursAndEachFolderWithPairsIsListed) {
    Folder ours("ours");
    ours.file("ru_RU.aff");
    ours.file("ru_RU.dic");
    Folder hunspell("hunspell");
    hunspell.file("en_US.aff");
    hunspell.file("en_US.dic");
    Folder myspell("myspell");
    myspell.file("de_DE.aff");
    myspell.file("de_DE.dic");
    Folder empty("nothing");
    // A program folder of the test's own: other tests put dictionaries
    // beside the real one.
    Folder program("program-bare");
    const std::vector<fs::path> system = {hunspell.path(), myspell.path()};
    const std::vector<fs::path> only_empty = {empty.path(), fs::path("/nonexistent/spell-folder")};
    struct Case {
        const char* what;
        const char* env;
        std::vector<fs::path> system;
        std::optional<fs::path> first;
        std::vector<fs::path> all;
    };
    // The c_str() pointers reach into folders declared above, which outlive the loop. In each row
    // the single answer is the first entry of the full list, or nullopt when that list is empty.
    for (const auto& c : std::initializer_list<Case>{
             {"ours, then both system folders",
              ours.path().c_str(),
              system,
              ours.path(),
              {ours.path(), hunspell.path(), myspell.path()}},
             {"no folder of ours: the system's", nullptr, system, hunspell.path(), {hunspell.path(), myspell.path()}},
             {"an empty folder of ours is passed over",
              empty.path().c_str(),
              system,
              hunspell.path(),
              {hunspell.path(), myspell.path()}},
             {"nothing anywhere", nullptr, only_empty, std::nullopt, {}},
         }) {
        EnvGuard env(c.env);
        EXPECT_EQ(bundled_dir(c.system, program.path()), c.first) << c.what;
        EXPECT_EQ(installed_dirs(c.system, program.path()), c.all) << c.what;
    }
}

TEST(Bundle, BundledDirSkipsUnusableCandidatesThenFindsTheFolderBesideTheProgram) {
    Folder full("full");
    full.file("en_US.aff");
    full.file("en_US.dic");
    Folder empty("empty");
    // Stands in for the program's folder, which tests running beside this one share.
    Folder program("program");
    {
        EnvGuard env(full.path().c_str());
        EXPECT_EQ(bundled_dir({}, program.path()), full.path());
    }
    // An empty or missing folder falls through to the folders beside the
    // program, which hold no dictionaries yet.
    for (const auto& p : {empty.path(), fs::path("/nonexistent/spell-folder")}) {
        EnvGuard env(p.c_str());
        EXPECT_EQ(bundled_dir({}, program.path()), std::nullopt) << p;
    }
    {
        full.file("file-not-folder");
        EnvGuard env((full.path() / "file-not-folder").c_str());
        EXPECT_EQ(bundled_dir({}, program.path()), std::nullopt);
    }
    // Created only now, because the blocks above need a program folder without dictionaries.
    program.dir("dictionaries");
    program.file("dictionaries/xx.aff");
    program.file("dictionaries/xx.dic");
    {
        EnvGuard env(empty.path().c_str());
        EXPECT_EQ(bundled_dir({}, program.path()), program.path() / "dictionaries");
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
