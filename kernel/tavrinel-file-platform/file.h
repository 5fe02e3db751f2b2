#pragma once
// An open file handle. A handle made by `create_pending` also remembers the folder
// and name it was created under, which stand in for renaming and deleting through
// the handle itself.

#include <string>

namespace tavrinel_file_platform {

class File {
  public:
    File() = default;
    explicit File(int fd) : fd_(fd) {}
    File(int fd, int dir_fd, std::string name) : fd_(fd), dir_fd_(dir_fd), name_(std::move(name)) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // The folder (an open descriptor) and name a pending file was created under; -1 otherwise.
    int dir_fd() const { return dir_fd_; }
    const std::string& name() const { return name_; }
    void set_origin(int dir_fd, std::string name);
    void close();
    // Gives the descriptor to the caller, who closes it from now on.
    int release();

  private:
    int fd_ = -1;
    int dir_fd_ = -1;
    std::string name_;
};

}  // namespace tavrinel_file_platform
