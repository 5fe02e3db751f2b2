// The package download: streamed to a partial file and hashed on the way.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-net/updater/config.h"

namespace tavrinel_net::updater {

namespace {

namespace fs = std::filesystem;

// An hour is enough for a package on a slow line; curl ends the rest.
constexpr std::uint64_t DOWNLOAD_MAX_SECONDS = 3600;

// The twelve hex digits are the first six bytes of the package's digest, so two packages of the
// same version with different content get different names. `info.package` must be set; download()
// returns before calling this when it is not.
std::string file_name(const UpdateInfo& info, std::string_view extension) {
    return "Quobrix-" + info.version.display() + "-" + hex(info.package->sha256).substr(0, 12) + "." +
           std::string(extension);
}

// The digest of a file of exactly `size` bytes, or nothing.
std::optional<std::array<std::uint8_t, 32>> digest_of(const fs::path& path, std::uint64_t size) {
    std::error_code e;
    // The size is compared first, so a missing file or one of another length is turned down
    // without being read.
    if (fs::file_size(path, e) != size || e) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    tavrinel_cipher::sha256::Sha256 hash;
    std::vector<std::uint8_t> buf(1 << 16);
    std::uint64_t read = 0;
    // A short last read ends the stream but still leaves its bytes in `buf`, so they are hashed
    // before the loop stops. A file of 100000 bytes gives 65536 and then 34464.
    while (in) {
        in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
        const auto n = static_cast<std::size_t>(in.gcount());
        hash.update(std::span<const std::uint8_t>(buf.data(), n));
        read += n;
    }
    if (in.bad() || read != size) return std::nullopt;
    return hash.finish();
}

}  // namespace

std::expected<StagedUpdate, UpdateError> Updater::download(
    const UpdateInfo& info, const std::function<bool(DownloadProgress)>& progress) const {
    if (!info.package) return std::unexpected(UpdateError{UpdateError::Kind::NoPackage, {}, {}, {}, {}});
    const manifest::Package& package = *info.package;
    const fs::path folder = config_.updates_dir / "downloads";
    std::error_code e;
    fs::create_directories(folder, e);
    if (e) return std::unexpected(io("downloads dir", e));
    const fs::path final_path =
        folder / file_name(info, package.kind == manifest::PackageKind::AppsZip ? "zip" : "deb");
    const fs::path partial = folder / file_name(info, "part");
    const StagedUpdate staged{info.version, final_path, package.sha256, package.kind};
    // An earlier complete download is used again only after its content is hashed afresh; an empty
    // optional never equals a digest, so a missing file goes on to the transfer. Progress is
    // reported once, as finished, and its answer is ignored.
    if (digest_of(final_path, package.bytes) == package.sha256) {
        progress({package.bytes, package.bytes});
        return staged;
    }
    // A leftover partial file is cut to nothing, not continued, because the hash has to run from
    // the first byte.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(io("create download", {errno, std::system_category()}));
    auto drop = [&] {
        ::close(fd);
        fs::remove(partial, e);
    };
    tavrinel_cipher::sha256::Sha256 hash;
    // The digest covers exactly what the file took.
    const transport::Writer writer = [&](std::span<const std::uint8_t> piece) -> std::expected<void, std::string> {
        // write() may take less than it is offered, so the loop goes on from where it stopped: if
        // 10000 of 16384 bytes are taken, the next call offers the remaining 6384.
        for (std::size_t done = 0; done < piece.size();) {
            const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::unexpected(n < 0 ? std::string(std::strerror(errno)) : "nothing written");
            hash.update(piece.subspan(done, static_cast<std::size_t>(n)));
            done += static_cast<std::size_t>(n);
        }
        return {};
    };
    transport::GetRequest request;
    request.url = package.url;
    request.max_bytes = package.bytes;
    request.proxy = config_.proxy;
    request.max_time = DOWNLOAD_MAX_SECONDS;
    const auto got = transport_->get(request, writer, [&](std::uint64_t n) { return progress({n, package.bytes}); });
    const auto digest = hash.finish();
    if (!got) {
        drop();
        return std::unexpected(UpdateError{UpdateError::Kind::Net, {}, got.error(), {}, {}});
    }
    // The transport's success is not enough: the byte count and the digest must both match the
    // package before the file can get its final name.
    if (*got != package.bytes || digest != package.sha256) {
        drop();
        return std::unexpected(UpdateError{UpdateError::Kind::PackageMismatch, {}, {}, {}, {}});
    }
    // The content is flushed before the rename, so the final name is never given to data that is
    // still only in memory.
    if (::fsync(fd) != 0) {
        // The error is copied first, since the close and the removal in `drop` may overwrite
        // errno.
        const std::error_code sync_error(errno, std::system_category());
        drop();
        return std::unexpected(io("sync download", sync_error));
    }
    ::close(fd);
    // Both names are in one folder, so this is a single step that also replaces a file there whose
    // digest did not match.
    fs::rename(partial, final_path, e);
    if (e) return std::unexpected(io("finish download", e));
    return staged;
}

}  // namespace tavrinel_net::updater
