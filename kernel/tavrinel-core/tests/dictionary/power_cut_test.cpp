// A journaled change cut by a power failure at every step: what the device
// holds afterwards is the bytes flushed through a descriptor and the names
// made, moved or removed before their folder's last flush, plus any first
// few of the later name changes (a file system may write those early, in
// order). Whatever is left, the next program settles it and the list is the
// old one or the new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "journal_support.h"
#include "tavrinel-core/dictionary/journal.h"
#include "tavrinel-file-platform/messages.h"

namespace TAVRINEL_FILE_LOCAL {

namespace store = tavrinel_core::dictionary_store;
namespace journal = store::journal;
namespace fp = tavrinel_file_platform;
namespace fs = std::filesystem;
using dictionary_support::stamp_of;
using test_support::read_file;
using test_support::write_file;

// A failed `fstat` gives 0, so a caller sees "no inode" where it might expect an error; results
// are compared with `folder_inode_` or used as a key.
std::uint64_t inode_of(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

// Calls really run against the folder on disk while the class keeps a second account beside them:
// `names_` is what the folder holds now, `durable_` what it held at its last flush, `changes_` the
// steps between the two in order, and `bytes_` the flushed content by inode. When the power goes,
// `cut` rewrites the real folder from that account, so a later program can read it with an
// ordinary platform.
class PowerCut : public fp::Platform {
  public:
    template <class T>
    using Result = std::expected<T, fp::IoError>;

    // Counted from 1, and the call with this number is the first that does not happen. The default
    // of -1 never matches, since `calls` only grows from 0.
    int cut_at = -1;
    // How many of the name changes after the folder's last flush survive.
    std::size_t kept = 0;
    // These are mutable because the platform's methods are const, yet each of them has to advance
    // the model.
    mutable int calls = 0;
    mutable bool gone = false;
    // How many name changes were pending at the cut. A caller trying rising values of `kept` can
    // stop once it reaches this number, as larger ones give the same image.
    mutable std::size_t unflushed = 0;
    // Whether the device image is one a real device could hold (see `cut`).
    mutable bool faithful = true;

    // Whatever the folder holds at this point counts as already flushed, names and bytes alike, so
    // starting files must be written before the object is made.
    PowerCut(std::string folder, std::string spare) : folder_(std::move(folder)), spare_(std::move(spare)) {
        struct stat st {};
        ::stat(folder_.c_str(), &st);
        folder_inode_ = st.st_ino;
        for (const auto& e : fs::directory_iterator(folder_)) {
            if (!e.is_regular_file()) continue;
            const std::uint64_t ino = inode_at(e.path().string());
            names_[e.path().filename().string()] = ino;
            bytes_[ino] = read_file(e.path().string());
        }
        durable_ = names_;
    }

    Result<fp::Status> status_at(const std::string& p) const override {
        return step([&] { return Platform::status_at(p); });
    }
    Result<fp::Status> status(const fp::File& f) const override {
        return step([&] { return Platform::status(f); });
    }
    Result<fp::File> open_entry(const std::string& p, bool writable) const override {
        return step([&] { return Platform::open_entry(p, writable); });
    }
    Result<fp::File> open_folder(const std::string& p) const override {
        return step([&] { return Platform::open_folder(p); });
    }
    Result<std::string> read_head(const fp::File& f, std::size_t max_bytes) const override {
        return step([&] { return Platform::read_head(f, max_bytes); });
    }
    // The model's `bytes_` is left alone here: written data counts as held by the device only
    // after a flush of that file.
    Result<void> write_all(const fp::File& f, std::string_view d) const override {
        return step([&] { return Platform::write_all(f, d); });
    }
    Result<std::vector<std::string>> list_directory(const std::string& p) const override {
        return step([&] { return Platform::list_directory(p); });
    }
    Result<void> lock_whole(const fp::File& f) const override {
        return step([&] { return Platform::lock_whole(f); });
    }
    Result<fp::Status> status_in(const fp::File& d, const std::string& n) const override {
        return step([&] { return Platform::status_in(d, n); });
    }
    Result<fp::File> create_in(const fp::File& d, const std::string& n, bool must_be_new) const override {
        return step([&]() -> Result<fp::File> {
            auto made = Platform::create_in(d, n, must_be_new);
            if (made && ours(d)) {
                const std::uint64_t ino = inode_of(made->fd());
                // Opening a file that is already there under the same inode changes no name, so it
                // must not enter the list of changes; otherwise `kept` would count a step that no
                // device has to store.
                if (names_.contains(n) && names_[n] == ino) return made;
                names_[n] = ino;
                changes_.push_back({Change::Made, n, {}, ino});
            }
            return made;
        });
    }
    Result<void> rename_in_folder(const fp::File& d, const std::string& from, const std::string& to) const override {
        return step([&] { return moved(d, from, to, [&] { return Platform::rename_in_folder(d, from, to); }); });
    }
    Result<void> rename_replace_in(const fp::File& d, const std::string& from, const std::string& to) const override {
        return step([&] { return moved(d, from, to, [&] { return Platform::rename_replace_in(d, from, to); }); });
    }
    Result<void> remove_in(const fp::File& d, const std::string& n) const override {
        return step([&]() -> Result<void> {
            if (!ours(d)) return Platform::remove_in(d, n);
            // The spare link has to be made before the removal, because afterwards no name leads
            // to the inode. It also keeps the inode number from being given to a new file, which
            // would mix up the maps keyed by it.
            if (names_.contains(n)) keep_spare(n);
            auto done = Platform::remove_in(d, n);
            if (done && names_.erase(n)) changes_.push_back({Change::Removed, n, {}, 0});
            return done;
        });
    }
    Result<void> flush(const fp::File& f) const override {
        return step([&]() -> Result<void> {
            auto done = Platform::flush(f);
            if (!done) return done;
            if (inode_of(f.fd()) == folder_inode_) {
                folder_flushed();
            } else {
                // The content is reread from the file itself and not gathered from the writes, so
                // it is right however the bytes got there. `pread` leaves the descriptor's own
                // position where the caller had it.
                std::string bytes;
                char buffer[65536];
                for (off_t at = 0;;) {
                    const ssize_t n = ::pread(f.fd(), buffer, sizeof buffer, at);
                    if (n <= 0) break;
                    bytes.append(buffer, static_cast<std::size_t>(n));
                    at += n;
                }
                // Keyed by inode and not by name, so bytes flushed under a temporary name still
                // belong to the file after it is renamed over the list.
                bytes_[inode_of(f.fd())] = std::move(bytes);
            }
            return done;
        });
    }
    Result<void> flush_folder(const std::string& p) const override {
        return step([&]() -> Result<void> {
            auto done = Platform::flush_folder(p);
            // A flush by path counts for the model just when the path leads to the watched folder;
            // a parent folder's flush leaves the pending changes pending.
            if (done && inode_at(p) == folder_inode_) folder_flushed();
            return done;
        });
    }

  private:
    // `to` is filled for a move alone, and a removal carries inode 0 because `cut` needs no more
    // than the name to replay it.
    struct Change {
        enum Kind { Made, Moved, Removed } kind;
        std::string name, to;
        std::uint64_t inode;
    };

    static std::uint64_t inode_at(const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    bool ours(const fp::File& d) const { return inode_of(d.fd()) == folder_inode_; }
    std::string in_folder(const std::string& n) const { return folder_ + "/" + n; }

    // A second link outside the folder keeps a file a change unlinks, so the
    // cut can bring it back.
    void keep_spare(const std::string& n) const {
        // `at` throws for a name the model does not know, so callers check `names_` first or take
        // the name from it.
        const std::uint64_t ino = names_.at(n);
        // One link per inode is enough, and a second attempt would fail because the spare's file
        // name is the inode number.
        if (spares_.contains(ino)) return;
        const std::string spare = spare_ + "/" + std::to_string(ino);
        if (::link(in_folder(n).c_str(), spare.c_str()) == 0) spares_[ino] = spare;
    }

    // Shared by both renames. What needs a spare is the file at the target, which a replacing
    // rename would unlink; the moved file lives on under its new name. The model changes only
    // after the real call has succeeded, so a refused rename leaves no trace in it.
    template <class F>
    Result<void> moved(const fp::File& d, const std::string& from, const std::string& to, F call) const {
        if (!ours(d)) return call();
        if (names_.contains(to)) keep_spare(to);
        auto done = call();
        if (done && names_.contains(from)) {
            const std::uint64_t ino = names_[from];
            names_.erase(from);
            names_[to] = ino;
            changes_.push_back({Change::Moved, from, to, ino});
        }
        return done;
    }

    // Once the folder is flushed its present names are the new base, and the pending changes must
    // be dropped so that a cut does not replay them a second time.
    void folder_flushed() const {
        durable_ = names_;
        changes_.clear();
    }

    // Makes the folder what the device would hold after the cut.
    void cut() const {
        gone = true;
        unflushed = changes_.size();
        // Replays the first `kept` changes over the last flushed names. Say `custom.dic` was inode
        // 10, then `tmp` was made as 11 and moved over it: keeping 0 leaves 10 as the list,
        // keeping 1 leaves 10 and also `tmp`, keeping 2 leaves 11 as the list and no `tmp`.
        auto left = durable_;
        for (std::size_t i = 0; i < std::min(kept, changes_.size()); ++i) {
            const Change& c = changes_[i];
            if (c.kind == Change::Made) left[c.name] = c.inode;
            if (c.kind == Change::Removed) left.erase(c.name);
            if (c.kind == Change::Moved) {
                left.erase(c.name);
                left[c.to] = c.inode;
            }
        }
        // Inodes that must still have a name after the cut. If such a file now sits under a name
        // that is about to go, it gets a spare link first, or the unlink could destroy the last
        // way to it.
        std::set<std::uint64_t> wanted;
        for (const auto& [name, ino] : left) wanted.insert(ino);
        for (const auto& [name, ino] : names_) {
            auto at = left.find(name);
            if (at != left.end() && at->second == ino) continue;
            if (wanted.contains(ino)) keep_spare(name);
            ::unlink(in_folder(name).c_str());
        }
        // Wrong names were all unlinked in the loop above before any is linked here, since `link`
        // refuses a name that is taken.
        for (const auto& [name, ino] : left) {
            auto at = names_.find(name);
            if (at != names_.end() && at->second == ino) continue;
            // A fatal assertion returns from `cut` alone, so the calling test has to look at
            // `HasFailure` to stop.
            ASSERT_TRUE(spares_.contains(ino)) << name;
            ASSERT_EQ(::link(spares_.at(ino).c_str(), in_folder(name).c_str()), 0) << name;
            // A name brought back here gives its file a new change time, which
            // a real device would not, and the journal's records hold the
            // stamps of its own files: such an image is not judged. The list
            // brought back is judged, since an addition never compares its stamp.
            if (name != "custom.dic") faithful = false;
        }
        // Bytes never flushed are lost; a file is never written after its flush.
        for (const auto& [name, ino] : left) {
            auto flushed = bytes_.find(ino);
            const std::string keep = flushed == bytes_.end() ? std::string() : flushed->second;
            // A file whose content already matches is not written again, because a write would
            // change its times and so the stamps the journal may compare.
            if (read_file(in_folder(name)) != keep) write_file(in_folder(name), keep);
        }
    }

    // Every override passes through here. With `cut_at` 3, two calls reach the real platform, the
    // third makes the cut and fails, and all later ones fail without being counted or run.
    template <class F>
    auto step(F call) const -> decltype(call()) {
        // The order of the condition matters: once `gone` is set the counter stands still and
        // `cut` cannot run twice.
        if (!gone && ++calls == cut_at) cut();
        if (gone) return std::unexpected(fp::io_error(fp::IoKind::Other, "the power is off"));
        return call();
    }

    std::string folder_, spare_;
    std::uint64_t folder_inode_ = 0;
    mutable std::map<std::string, std::uint64_t> names_, durable_;
    // Both are keyed by inode: `bytes_` holds the flushed content, `spares_` the path of the extra
    // link.
    mutable std::map<std::uint64_t, std::string> bytes_, spares_;
    mutable std::vector<Change> changes_;
};

bool journal_left(const std::string& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(".custom.dic.intent-")) return true;
    return false;
}

// Settles what a cut left the way the next program does: every entry the
// scan offers is applied and finished, or dismissed.
void settle(const std::string& folder, bool apply, const std::string& where) {
    // No platform is passed in this function, so it runs on the default one, as a fresh program
    // would after the power is back.
    auto left = journal::load(folder);
    ASSERT_TRUE(left.has_value()) << where << ": " << left.error().text;
    for (auto& entry : *left) {
        const auto offered = journal::snapshot::of(entry.record());
        // A null pointer means the scan offered something other than an intent. That has nothing
        // to apply, so it is dismissed whatever `apply` says.
        auto* intent = std::get_if<journal::Intent>(&entry.entry);
        if (intent && apply) {
            const auto applied = intent->apply_inner(folder, offered);
            ASSERT_TRUE(applied.has_value()) << where << ": " << applied.error().text;
            // Finishing uses a snapshot asked of the intent after the apply, not `offered`, which
            // was taken before it.
            const auto finished = journal::Recovery{*intent}.dismiss_matching(folder, intent->snapshot());
            ASSERT_TRUE(finished.has_value()) << where << ": " << finished.error().text;
        } else {
            const auto dismissed = entry.dismiss_matching(folder, offered);
            ASSERT_TRUE(dismissed.has_value()) << where << ": " << dismissed.error().text;
        }
    }
}

// An intent as an earlier build wrote it: of version 1, its change applied
// only after an attempt file marks it begun.
std::string earlier_builds_intent(const std::string& folder, const std::string& word) {
    // Starts from today's encoding and turns it into the old one: the four checksum bytes at the
    // end are cut off, the version at offset 4 is overwritten, and a checksum over the changed
    // bytes is put back. Without the last step the record would be refused as damaged and not read
    // as an old one.
    std::string bytes = *journal::encode(store::read_custom(folder)->source, journal::Operation::add(word));
    bytes.resize(bytes.size() - 4);
    // The length is given explicitly because the version's three zero bytes would end a plain C
    // string after the first byte.
    bytes.replace(4, 4, std::string("\x01\x00\x00\x00", 4));
    journal::put_u32(bytes, journal::crc32(bytes));
    return bytes;
}

// Two nested searches without a fixed end. The outer one moves the cut one call later until a run
// completes with the power on; the inner one keeps one more pending name change until none is left
// to keep. Steps added to the journal are therefore covered without touching the test.
TEST(JournalPowerCut, AnAdditionCutAtAnyStepSettlesToTheOldOrTheNewList) {
    // The device is the model's, so a memory file system spares the real flushes.
    test_support::TempDir dir(fs::is_directory("/dev/shm") ? "/dev/shm" : nullptr);
    const std::string folder = dir / "dictionaries", spare = dir / "spare";
    const std::string before = "alpha\nbeta\ngamma\n", after = before + "delta\n";
    struct Case {
        const char* name;
        // Before the power model starts: what the folder already holds.
        bool left_by_an_earlier_build;
    } cases[] = {{"a new intent", false}, {"an earlier build's intent found", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int cuts = 0;
        for (int cut_at = 1;; ++cut_at) {
            bool finished = false;
            for (std::size_t kept = 0;; ++kept) {
                const std::string where = "call " + std::to_string(cut_at) + ", " + std::to_string(kept) + " kept";
                // Each image starts from fresh folders: the previous one was cut and settled, and
                // spare links are named by inode numbers that may come up again.
                fs::remove_all(folder);
                fs::remove_all(spare);
                fs::create_directory(folder);
                fs::create_directory(spare);
                write_file(folder + "/custom.dic", before);
                if (c.left_by_an_earlier_build)
                    write_file(journal::path(folder, "1-2-3")->string(), earlier_builds_intent(folder, "delta"));
                // Built after the starting files, so they count as flushed. A cut at the first
                // call must give back exactly these.
                PowerCut power(folder, spare);
                power.cut_at = cut_at;
                power.kept = kept;
                // Wrapped in a lambda so that an early return on the lost power ends the change
                // and not the test.
                [&] {
                    std::optional<journal::Intent> intent;
                    if (c.left_by_an_earlier_build) {
                        // With the older intent nothing is prepared: it is found by a scan, whose
                        // calls also run on the model and can be cut.
                        auto left = journal::load(folder, power);
                        if (!left || left->size() != 1) return;
                        if (auto* found = std::get_if<journal::Intent>(&left->front().entry)) intent = *found;
                    } else if (auto made = journal::prepare_add_id(folder, stamp_of(folder), "1-2-3", "delta", power)) {
                        intent = std::move(*made);
                    }
                    if (!intent || !intent->apply_inner(folder, std::nullopt, power)) return;
                    (void)journal::Recovery{*intent}.dismiss_matching(folder, intent->snapshot(), power);
                }();
                // The power stayed on, so `cut_at` lies beyond the last call. This is also the
                // check that the uninterrupted change really gives the new list.
                if (!power.gone) {
                    EXPECT_EQ(read_file(folder + "/custom.dic"), after);
                    finished = true;
                    break;
                }
                // An image that cannot be judged still has to move the search on, or end it when
                // all pending changes were kept.
                if (!power.faithful) {
                    if (kept >= power.unflushed) break;
                    continue;
                }
                ++cuts;
                // Applying and dismissing alternate with the sum's parity: call 5 with 0 kept is
                // dismissed, with 1 kept it is applied. Both ways of settling thus get tried
                // across neighbouring images.
                settle(folder, (cut_at + kept) % 2 == 0, where);
                EXPECT_FALSE(journal_left(folder)) << where;
                const std::string list = read_file(folder + "/custom.dic");
                EXPECT_TRUE(list == before || list == after) << where << ": " << list;
                // Fatal failures inside `cut` and `settle` leave those functions only, so both
                // loops ask for them here and below; otherwise one fault would be reported for
                // image after image.
                if (testing::Test::HasFailure() || kept >= power.unflushed) break;
            }
            if (finished || testing::Test::HasFailure()) break;
        }
        // Guards against an empty success, for example if the change gave up early or most images
        // were set aside as unfaithful.
        EXPECT_GT(cuts, 20);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
