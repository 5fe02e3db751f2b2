// The program started as its own spelling worker, fed frames that python's
// struct built: the replies it writes and the frames that end it silently.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tavrinel-vizaza/bridge/spelling_worker/protocol.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace sw = tavrinel_vizaza::spelling_worker;

// Runs the program under test as a spelling worker in a child process and checks its exit status
// and the bytes it writes. `run` has a Python script write the request frames to a file, feeds
// that file to the worker as standard input, and splits the captured output into replies by their
// length prefixes. The tests then decode each reply together with the request it answers, so the
// requests built here have to describe the same frames as the script's.
const fs::path FRAMES = fs::path(TAVRINEL_VIZAZA_TESTS_DIR) / "bridge/spelling_worker/frames.py";

struct Ran {
    // -1 stands for a run that did not end with an ordinary exit, so it cannot be taken for the 0
    // or 1 the tests expect.
    int status = -1;
    // The raw output is kept beside the replies because one to three stray bytes make no reply,
    // yet must still fail a test that expects silence.
    std::string out;
    std::vector<std::string> replies;  // the frames, without their lengths
};

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

Ran run(const std::string& frames_case, const std::vector<std::string>& args = {}) {
    // The process id keeps test programs running side by side apart. Calls within one process
    // share the name, which works because each call removes the folder at its end.
    const fs::path dir = fs::temp_directory_path() / ("spell-program-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string make =
        "/usr/bin/python3 " + quoted(FRAMES.string()) + " " + quoted((dir / "in").string()) + " " + frames_case;
    for (const auto& a : args) make += " " + quoted(a);
    EXPECT_EQ(std::system(make.c_str()), 0) << make;
    // The installed dictionaries are one small pair, not the system's.
    fs::create_directories(dir / "installed");
    std::ofstream(dir / "installed/tiny.aff") << "SET UTF-8\nTRY acdgot\n";
    std::ofstream(dir / "installed/tiny.dic") << "2\ncat\ndog\n";
    const std::string command = "TAVRINEL_DICTIONARIES=" + quoted((dir / "installed").string()) + " " +
                                quoted(TAVRINEL_VIZAZA_PROGRAM) + " --spelling-worker < " +
                                quoted((dir / "in").string()) + " > " + quoted((dir / "out").string()) + " 2>/dev/null";
    Ran r;
    const int status = std::system(command.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir / "out", std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A frame is a four-byte little-endian length and then that many bytes: 03 00 00 00 gives n =
    // 3, and the next frame starts 7 bytes further on. Fewer than four bytes left end the loop.
    for (std::size_t at = 0; at + 4 <= r.out.size();) {
        const std::uint32_t n = static_cast<unsigned char>(r.out[at]) | static_cast<unsigned char>(r.out[at + 1]) << 8 |
                                static_cast<unsigned char>(r.out[at + 2]) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(r.out[at + 3])) << 24;
        r.replies.push_back(r.out.substr(at + 4, n));
        at += 4 + n;
    }
    fs::remove_all(dir);
    return r;
}

TEST(SpellingWorkerProgram, RepliesToEachRequestInOrder) {
    const Ran r = run("replace");
    EXPECT_EQ(r.status, 0) << "the end of input ends it cleanly";
    ASSERT_EQ(r.replies.size(), 1u);
    const sw::Request sent =
        sw::request::ReplaceAll{{{"cat catalog cat", 0, 0, 0, 0}, {"dog", 1, 0, 1, 0}}, "cat", "dog"};
    auto got = sw::accept_reply(r.replies[0], 1, sent);
    ASSERT_TRUE(got);
    const auto& replaced = std::get<sw::reply::Replaced>(*got);
    // Two cells are sent and one comes back, since "dog" holds no "cat". In the other, "catalog"
    // stays as it is because whole words are replaced.
    ASSERT_EQ(replaced.cells.size(), 1u);
    EXPECT_EQ(replaced.cells[0].text, "dog catalog dog");
}

TEST(SpellingWorkerProgram, ALoadAndChecksAfterIt) {
    const fs::path texts = fs::temp_directory_path() / ("spell-texts-" + std::to_string(::getpid()));
    const fs::path folder = fs::temp_directory_path() / ("spell-user-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(texts) << "cat dog\ncat cta\n";
    const Ran r = run("check-texts", {folder.string(), texts.string()});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.replies.size(), 3u);
    auto loaded = sw::accept_reply(r.replies[0], 1, sw::request::Load{folder});
    ASSERT_TRUE(loaded);
    // The user folder is empty, so the one dictionary counted is the tiny pair that `run`
    // installed.
    EXPECT_EQ(std::get<sw::reply::Loaded>(*loaded).dictionaries, 1u);
    auto clean = sw::accept_reply(r.replies[1], 2, sw::request::Check{{{"cat dog", 0, 0, 0, 0}}, {}});
    ASSERT_TRUE(clean);
    EXPECT_FALSE(std::get<sw::reply::Checked>(*clean).miss);
    auto missed = sw::accept_reply(r.replies[2], 3, sw::request::Check{{{"cat cta", 1, 0, 1, 0}}, {}});
    ASSERT_TRUE(missed);
    const auto& miss = *std::get<sw::reply::Checked>(*missed).miss;
    // In "cat cta" the second word covers offsets 4 to 6; the end is one past it, 7.
    EXPECT_EQ(miss.start, 4u);
    EXPECT_EQ(miss.end, 7u);
    EXPECT_EQ(miss.suggestions.at(0), "cat");
    fs::remove_all(folder);
    fs::remove(texts);
}

TEST(SpellingWorkerProgram, ABrokenFrameEndsItWithoutAReply) {
    const char* cases[] = {"version-2", "id-0", "load-and-one-byte", "oversized-length", "cut-length", "cut-body"};
    for (const char* c : cases) {
        const Ran r = run(c);
        EXPECT_EQ(r.status, 1) << c;
        EXPECT_EQ(r.out, "") << c;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
