// A recovery store folder whose entries (names, lease contents, sidecars,
// folders and links among them) come from the input, as another process or a
// damaged disk may leave them: pruning, availability, the quota walk, a new
// lease and the release of one copy onto another name must all end cleanly,
// and pruning never removes anything but lease files.
//   entries: kind byte (bit 0 folder, bit 1 link to the previous entry),
//   name length, name, content length, content; then the sidecar text.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-core/recovery.h"

namespace {

namespace recovery = tavrinel_core::recovery;
namespace fs = std::filesystem;

// One folder for the whole run, emptied before each input.
struct Folder {
    std::string path;
    Folder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavrinel-recovery-fuzz-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder store;
    const std::string& dir = store.path;
    if (dir.empty()) return 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);

    std::size_t at = 0;
    std::vector<std::string> names;
    while (at + 2 <= size && names.size() < 32) {
        std::uint8_t kind = data[at];
        std::size_t n = data[at + 1];
        if (at + 2 + n + 1 > size) break;
        std::string name(reinterpret_cast<const char*>(data + at + 2), n);
        std::size_t length = data[at + 2 + n];
        at += 3 + n;
        std::string_view content(reinterpret_cast<const char*>(data + at), std::min(length, size - at));
        at += content.size();
        for (char& c : name)
            if (c == '/' || c == '\0') c = '_';
        if (name.empty() || name == "." || name == ".." || fs::exists(fs::symlink_status(dir + "/" + name))) continue;
        std::string path = dir + "/" + name;
        if ((kind & 2) && !names.empty()) {
            if (symlink(names.back().c_str(), path.c_str()) != 0) continue;
        } else if (kind & 1) {
            if (mkdir(path.c_str(), 0700) != 0) continue;
        } else {
            std::ofstream(path, std::ios::binary) << content;
        }
        names.push_back(name);
    }
    std::string_view sidecar(reinterpret_cast<const char*>(data + at), size - at);

    auto before = listing(dir);
    (void)recovery::prune_unused_leases(dir);
    for (const std::string& name : before)
        if (!listing(dir).contains(name) && !name.starts_with(recovery::LEASE_PREFIX)) std::abort();
    for (const std::string& name : names) {
        (void)recovery::kind(name);
        (void)recovery::available(dir + "/" + name);
    }
    (void)recovery::with_quota(dir + "/" + (names.empty() ? std::string("v2-x-1.kzx") : names.front()), sidecar.size(),
                               recovery::QUOTA_BYTES, recovery::QUOTA_FILES,
                               [] { return std::expected<void, recovery::IoError>(); });
    if (auto lease = recovery::Lease::create(dir)) {
        (void)lease->registered();
        (void)lease->has_payloads();
        if (names.size() >= 1)
            (void)recovery::release(dir + "/" + names.front(), lease->copy_path(recovery::CopyKind::Text, 1), sidecar);
    }
    if (names.size() >= 2) (void)recovery::release(dir + "/" + names[0], dir + "/" + names[1], sidecar);
    return 0;
}
