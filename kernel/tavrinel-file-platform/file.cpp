/*
 * Manages ownership of up to two descriptors, the file and the folder it was created in, with -1
 * meaning none. Moves hand both over and leave the source at -1, so each descriptor is closed
 * once.
 */
#include "tavrinel-file-platform/file.h"

#include <unistd.h>

#include <utility>

namespace tavrinel_file_platform {

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), dir_fd_(std::exchange(other.dir_fd_, -1)), name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
    // Without this check, a self-move would close the descriptors it is meant to keep.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        dir_fd_ = std::exchange(other.dir_fd_, -1);
        name_ = std::move(other.name_);
    }
    return *this;
}

File::~File() {
    close();
}

// Takes ownership of dir_fd and closes the folder held before; -1 forgets the origin.
void File::set_origin(int dir_fd, std::string name) {
    if (dir_fd_ >= 0) ::close(dir_fd_);
    dir_fd_ = dir_fd;
    name_ = std::move(name);
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    if (dir_fd_ >= 0) ::close(dir_fd_);
    // Resetting to -1 makes a repeated close, including the destructor's, do nothing.
    fd_ = dir_fd_ = -1;
    name_.clear();
}

int File::release() {
    if (dir_fd_ >= 0) ::close(dir_fd_);
    dir_fd_ = -1;
    name_.clear();
    return std::exchange(fd_, -1);
}

}  // namespace tavrinel_file_platform
