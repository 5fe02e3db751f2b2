// The worker's engine over dictionary folders nobody should have: affix
// files of random bytes, huge word lists, a user dictionary that is a FIFO,
// a link or on a full disk.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "tavrinel-core/dictionary/store.h"
#include "tavrinel-vizaza/bridge/spelling_worker/engine.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace sw = tavrinel_vizaza::spelling_worker;
namespace store = tavrinel_core::dictionary_store;
using sw::Failure;
using Clock = std::chrono::steady_clock;

// Two Folders can live at once without sharing a path: the process id keeps parallel test
// processes apart, and the counter keeps instances within one process apart. Members are
// initialised in declaration order, so root has to stand before user, which is built from it.
struct Folder {
    fs::path root =
        fs::temp_directory_path() / ("spell-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::path user = root / "dictionaries";
    Folder() {
        fs::create_directories(user);
        ::unsetenv("TAVRINEL_DICTIONARIES");
    }
    ~Folder() {
        // With an error_code, remove_all reports a file system error there instead of throwing. An
        // exception leaving a destructor would end the whole test process.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// The stream is a temporary, so it is flushed and closed at the end of this statement and the next
// line already finds the bytes on disk. The string_view carries its length, so zero bytes inside
// random content are written too.
void write(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The output of mt19937 for a given seed is fixed by the C++ standard, so a case that fails can be
// repeated with the same bytes. Each byte is the low eight bits of one draw.
std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xFF);
    return out;
}

// Gives the folder identity that the requests carry. If the store cannot read the folder or
// reports no source, the result is a default Source, not a failure.
sw::Source source_of(const fs::path& folder) {
    auto custom = store::read_custom(folder);
    return custom && custom->source.folder ? *custom->source.folder : sw::Source{};
}

TEST(SpellingEngineHostile, AnAffixFileOfRandomBytes) {
    struct Case {
        const char* name;
        std::string aff;
    };
    // In the last case the SFX header announces 99,999 rules and one follows, while the PFX header
    // announces 4,000,000,000 and none follows. That second count is above 2,147,483,647, the
    // largest signed 32-bit value.
    const Case cases[] = {
        {"4 KiB, seed 1", random_bytes(4096, 1)},
        {"64 KiB, seed 2", random_bytes(65'536, 2)},
        {"1 MiB, seed 3", random_bytes(1 << 20, 3)},
        {"a valid head, then random", "SET UTF-8\nTRY abc\nSFX A Y 1\n" + random_bytes(8192, 4)},
        {"rules that promise more lines than follow", "SET UTF-8\nSFX A Y 99999\nSFX A 0 s .\nPFX B Y 4000000000\n"},
    };
    for (const Case& c : cases) {
        Folder f;
        write(f.user / "x.aff", c.aff);
        // The word list is sound and the same for each case, so only the affix file varies. The
        // entry "word" has no flag and therefore needs no affix rule to be known.
        write(f.user / "x.dic", "3\ncat/A\ndog/B\nword\n");
        sw::Engine engine(std::vector<fs::path>{});
        const auto began = Clock::now();
        auto loaded = engine.run(sw::request::Load{f.user});
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(10)) << c.name;
        // Both outcomes are allowed. A refusal has to be InvalidData and must leave the engine
        // without dictionaries, which the check after it shows by answering NotLoaded.
        if (!loaded) {
            EXPECT_EQ(loaded.error(), Failure::InvalidData) << c.name;
            EXPECT_EQ(engine.run(sw::request::Check{{{"cat", 1}}, {}}).error(), Failure::NotLoaded) << c.name;
            continue;
        }
        // Loaded as far as it parsed: checking works and knows the plain word.
        auto checked = engine.run(sw::request::Check{{{"word qzx", 1}}, {}});
        ASSERT_TRUE(checked) << c.name;
        const auto& miss = std::get<sw::reply::Checked>(*checked).miss;
        ASSERT_TRUE(miss) << c.name;
        // The end offset is exclusive. In "word qzx" the miss runs from 5 to 8, so substr(5, 3)
        // gives "qzx".
        EXPECT_EQ(miss->cell.text.substr(miss->start, miss->end - miss->start), "qzx") << c.name;
    }
}

TEST(SpellingEngineHostile, AWordListOf200MiB) {
    Folder f;
    write(f.user / "big.aff", "SET UTF-8\n");
    {
        // Real words, written here: 200 MiB of them.
        std::ofstream out(f.user / "big.dic", std::ios::binary);
        out << "30000000\n";
        std::string block;
        // A line is ten bytes of Cyrillic in UTF-8, the digits and a newline. The block stops
        // growing once it holds at least 1,048,576 bytes, so 200 copies come to at least
        // 209,715,200.
        for (int i = 0; block.size() < (1u << 20); ++i) block += "слово" + std::to_string(i) + "\n";
        for (int i = 0; i < 200; ++i) out << block;
    }
    // The inner scope has closed the stream by now, so nothing is left in its buffer and the size
    // is final.
    ASSERT_GE(fs::file_size(f.user / "big.dic"), 200u << 20);
    sw::Engine engine(std::vector<fs::path>{});
    const auto began = Clock::now();
    auto loaded = engine.run(sw::request::Load{f.user});
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(2)) << "refused by its size before reading";
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), Failure::Limit);
}

TEST(SpellingEngineHostile, AUserDictionaryThatIsNoPlainFile) {
    Folder outside;
    write(outside.root / "real.dic", "qzx\n");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // custom.dic
    };
    // An ASSERT inside a lambda returns from that lambda only, which it may do because the lambda
    // returns void. The link cases use outside by reference, and it outlives each Folder made in
    // the loop.
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link", [&](const fs::path& p) { fs::create_symlink(outside.root / "real.dic", p); }},
        {"a dangling link", [&](const fs::path& p) { fs::create_symlink(outside.root / "none.dic", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        Folder f;
        write(f.user / "tiny.aff", "SET UTF-8\n");
        write(f.user / "tiny.dic", "1\ncat\n");
        // The source is taken while the folder still has no custom.dic, before the hostile entry
        // is made. The requests below thus carry the folder's own identity, and the failure
        // expected is InvalidData rather than Changed.
        const sw::Source src = source_of(f.user);
        c.make(f.user / "custom.dic");
        sw::Engine engine(std::vector<fs::path>{});
        const auto began = Clock::now();
        auto loaded = engine.run(sw::request::Load{f.user});
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(loaded.error(), Failure::InvalidData) << c.name;
        auto added = engine.run(sw::request::AddWord{f.user, src, "zzq"});
        ASSERT_FALSE(added) << c.name;
        EXPECT_EQ(added.error(), Failure::InvalidData) << c.name;
        auto prepared = engine.run(sw::request::Prepare{f.user, src, "1-1-1", "zzq"});
        // Prepare may accept or refuse here. What must hold is that a prepared word never gets
        // through Commit while the entry is in place.
        if (prepared) {
            const auto& p = std::get<sw::reply::Prepared>(*prepared);
            auto committed = engine.run(sw::request::Commit{f.user, src, "1-1-1", "zzq", p.snapshot});
            ASSERT_FALSE(committed) << c.name;
            EXPECT_EQ(committed.error(), Failure::InvalidData) << c.name;
        }
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(3)) << c.name << ": nothing waits on the FIFO";
        EXPECT_EQ(read(outside.root / "real.dic"), "qzx\n") << c.name << ": the link's target is not written";
        // symlink_status looks at the entry itself and not at its target, so even the dangling
        // link is reported as a symlink. Both link cases fall to the last branch.
        EXPECT_EQ(fs::symlink_status(f.user / "custom.dic").type(),
                  std::string_view(c.name) == "a FIFO"     ? fs::file_type::fifo
                  : std::string_view(c.name) == "a folder" ? fs::file_type::directory
                                                           : fs::file_type::symlink)
            << c.name << ": left as it was";
    }
}

TEST(SpellingEngineHostile, AFullDiskLosesNoWord) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    Folder f;
    const fs::path disk = f.root / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) GTEST_SKIP() << "no tmpfs here";
    // Locals are destroyed in reverse order, so this unmounts the disk before f removes its tree,
    // which contains the mount point. It is declared after the mount succeeded, so a skipped test
    // unmounts nothing.
    struct Unmount {
        fs::path p;
        ~Unmount() { ::umount(p.c_str()); }
    } unmount{disk};
    const fs::path user = disk / "dictionaries";
    fs::create_directory(user);
    write(user / "custom.dic", "кот\n");
    sw::Engine engine(std::vector<fs::path>{});
    ASSERT_TRUE(engine.run(sw::request::Load{user}));
    const sw::Source src = source_of(user);
    {
        std::ofstream fill(disk / "filler", std::ios::binary);
        const std::string block(512, 'z');
        // The loop ends when the stream fails, which happens once the 64 KiB file system takes no
        // more. The filler is closed at the end of the scope but stays on the disk.
        while (fill.write(block.data(), block.size())) {}
    }
    auto added = engine.run(sw::request::AddWord{user, src, "пёс"});
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), Failure::Io);
    EXPECT_EQ(read(user / "custom.dic"), "кот\n") << "the old list whole";
    // The journaled way needs room as well, so it already fails at Prepare and there is no
    // snapshot to commit.
    auto prepared = engine.run(sw::request::Prepare{user, src, "1-1-1", "пёс"});
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error(), Failure::Io);
    // Room again: the word goes in once.
    fs::remove(disk / "filler");
    auto again = engine.run(sw::request::AddWord{user, src, "пёс"});
    ASSERT_TRUE(again);
    EXPECT_EQ(read(user / "custom.dic"), "кот\nпёс\n");
    // The lock file may stay after an addition. Any other name, such as a temporary file or a
    // journal entry from the failed attempts, fails the test.
    for (const auto& e : fs::directory_iterator(user)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "custom.dic" || name == ".custom.dic.lock") << "left behind " << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
