/*
 * Renders one named scene off-screen and saves it as a PNG. The headless driver opens the initial
 * workbook, draws a frame, lets the scene act on it and draws again; the picture and the access
 * nodes both come from that last frame. The file is opened only once the whole picture is in
 * memory, so a failed render leaves whatever is at the path untouched.
 */
#include "tavrinel-vizaza/main/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tavrinel-vizaza/main/headless.h"
#include "tavrinel-vizaza/main/open_initial.h"
#include "tavrinel-vizaza/main/scenes.h"

namespace tavrinel_vizaza {

namespace {

// The picture replaces what is at the path. A failed write (a full disk)
// removes what it began, so no cut picture is left.
std::expected<void, std::string> write_picture(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(shown(path) + ": " + std::strerror(errno));
    // Only a plain file is removed after a failure, never a device or the like.
    struct stat st {};
    // If fstat itself fails, the kind of file is unknown and nothing is removed.
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const auto remove_cut = [&] {
        if (plain) ::unlink(path.c_str());
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part: of 10000 bytes with 4096 taken, the next turn offers the
        // remaining 5904.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept first, since close and unlink may overwrite errno.
            const int err = errno;
            ::close(fd);
            remove_cut();
            return std::unexpected(shown(path) + ": " + std::strerror(err));
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so success is not claimed before it.
    if (::close(fd) != 0) {
        const int err = errno;
        remove_cut();
        return std::unexpected(shown(path) + ": " + std::strerror(err));
    }
    return {};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> render_scene(const Opts& opts,
                                                                   std::vector<tavrinel_ui::ui::AccessNode>* nodes) {
    auto driver = headless::Headless::create(opts.size.width, opts.size.height, opts.scale);
    if (!driver) return std::unexpected(driver.error());
    headless::Headless& h = **driver;
    if (auto opened = open_initial(h.app(), opts, false); !opened) return std::unexpected(opened.error());
    // Scenes expect a driver that has already drawn its first frame.
    h.frame();
    // A job's picture shows it before its first count, whatever the machine's speed.
    h.app().hold_jobs = true;
    if (auto ran = scenes::run(h, opts.scene, opts); !ran) return std::unexpected(ran.error());
    h.frame();
    // On any earlier error the caller's vector keeps its old contents.
    if (nodes != nullptr) *nodes = h.nodes();
    return h.png();
}

std::expected<void, std::string> screenshot(const std::string& path, const Opts& opts) {
    auto picture = render_scene(opts, nullptr);
    if (!picture) return std::unexpected(picture.error());
    if (auto written = write_picture(path, *picture); !written) return written;
    // Logical size times scale, halves rounded away from zero: 1001 at 1.5 gives 1501.5, printed
    // as 1502.
    const std::uint64_t w = static_cast<std::uint64_t>(std::llround(opts.size.width * static_cast<double>(opts.scale)));
    const std::uint64_t hgt =
        static_cast<std::uint64_t>(std::llround(opts.size.height * static_cast<double>(opts.scale)));
    std::printf("screenshot saved: %s (%llux%llu)\n", shown(path).c_str(), static_cast<unsigned long long>(w),
                static_cast<unsigned long long>(hgt));
    std::fflush(stdout);
    return {};
}

}  // namespace tavrinel_vizaza
