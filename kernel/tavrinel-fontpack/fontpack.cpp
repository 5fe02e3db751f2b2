#include "tavrinel-fontpack/fontpack.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "tavrinel-cipher/hashes/sha256.h"

namespace tavrinel_fontpack {

namespace {

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    for (std::uint8_t b : bytes) out += digits[b >> 4], out += digits[b & 15];
    return out;
}

std::optional<std::filesystem::path> program_folder() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty()) return std::nullopt;
    return self.parent_path();
}

// Large buffers are worth large pages; below this they are not.
constexpr std::size_t LARGE_PAGE_THRESHOLD = 4 << 20;

}  // namespace

// A font's bytes in pages of their own, filled in one go: faulting tens of
// megabytes in page by page costs more than hashing them.
class Bundle::Storage {
  public:
    explicit Storage(std::size_t size) : size_(size) {
        if (size == 0) return;
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        data_ = static_cast<std::uint8_t*>(p);
        if (size >= LARGE_PAGE_THRESHOLD) ::madvise(p, size, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        ::madvise(p, size, MADV_POPULATE_WRITE);
#endif
    }
    ~Storage() {
        if (data_) ::munmap(data_, size_);
    }
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    bool ok() const {
        return data_ != nullptr || size_ == 0;
    }
    std::span<std::uint8_t> bytes() {
        return {data_, size_};
    }

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_;
};

namespace {

class File {
  public:
    explicit File(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The length of a readable regular file.
    std::optional<std::uint64_t> size() const {
        struct stat st;
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    // Fills out exactly; false when the file is shorter or a read fails.
    bool read(std::span<std::uint8_t> out) const {
        std::size_t got = 0;
        while (got < out.size()) {
            ssize_t r = ::read(fd_, out.data() + got, out.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }

  private:
    int fd_;
};

// Named as the manifest names it: the folder can hold a user's own folder names.
std::string differs(std::string_view name) {
    return std::string(name) + ": file differs from the font bundle (size or SHA-256)";
}

}  // namespace

std::vector<std::filesystem::path> search_dirs() {
    std::vector<std::filesystem::path> out;
    if (const char* env = std::getenv(std::string(FONTS_DIR_VARIABLE).c_str())) out.emplace_back(env);
    if (auto folder = program_folder()) {
        out.push_back(*folder / "fonts");
        out.push_back(*folder / "../Resources/fonts");
        out.push_back(*folder / "../../../Quobrix Vav.app/Contents/Resources/fonts");
    }
    out.emplace_back("/Applications/Quobrix Vav.app/Contents/Resources/fonts");
    return out;
}

Bundle::Bundle(std::span<const Row> rows, Folders folders) : rows_(rows), folders_(std::move(folders)) {}

Bundle::~Bundle() = default;

std::size_t Bundle::files_hashed() const {
    std::lock_guard guard(lock_);
    return hashed_;
}

std::expected<std::span<const std::uint8_t>, std::string> Bundle::get(std::string_view name) {
    const Row* row = nullptr;
    for (const Row& r : rows_)
        if (r.name == name) row = &r;
    if (!row) return std::unexpected(std::string(name) + ": not in the font bundle");
    if (!row->embedded.empty()) return row->embedded;

    // Held through the reads and the digest, so concurrent first requests
    // read and verify a font once.
    std::lock_guard guard(lock_);
    if (auto hit = cache_.find(name); hit != cache_.end()) return std::span<const std::uint8_t>(hit->second->bytes());

    std::vector<std::string> looked;
    std::optional<std::string> first_bad;
    for (const auto& folder : folders_()) {
        auto path = folder / std::string(name);
        File file(path);
        auto size = file.size();
        if (!size) {
            looked.push_back(folder.string());
            continue;
        }
        // A copy that fails its check does not hide a good one further on;
        // the size is checked before anything is read.
        if (*size != row->size) {
            first_bad = first_bad.value_or(differs(name));
            continue;
        }
        auto stored = std::make_unique<Storage>(static_cast<std::size_t>(row->size));
        if (!stored->ok() || !file.read(stored->bytes())) {
            first_bad = first_bad.value_or(differs(name));
            continue;
        }
        ++hashed_;
        if (hex(tavrinel_cipher::sha256::sha256(stored->bytes())) != row->digest) {
            first_bad = first_bad.value_or(differs(name));
            continue;
        }
        std::span<const std::uint8_t> view(stored->bytes());
        cache_.emplace(std::string(name), std::move(stored));
        return view;
    }
    if (first_bad) return std::unexpected(*first_bad);
    std::string text = std::string(name) + ": font bundle folder not found (looked in ";
    for (std::size_t i = 0; i < looked.size(); ++i) text += (i ? ", " : "") + looked[i];
    return std::unexpected(text + ")");
}

std::expected<std::span<const std::uint8_t>, std::string> get(std::string_view name) {
    // Never destroyed: callers hold views into its cache until the process ends.
    static Bundle* bundle = new Bundle(manifest(), search_dirs);
    return bundle->get(name);
}

}  // namespace tavrinel_fontpack
