// A temporary folder tree for the file dialog tests, removed afterwards,
// with files whose sizes and times the test sets.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace ui_test {

class FolderFixture {
  public:
    FolderFixture() {
        std::string pattern = testing::TempDir() + "filedialog-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        root = pattern;
    }
    ~FolderFixture() {
        std::error_code ec;
        // Folders a test made unreadable must open again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 root, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
        std::filesystem::remove_all(root, ec);
    }
    FolderFixture(const FolderFixture&) = delete;
    FolderFixture& operator=(const FolderFixture&) = delete;

    std::filesystem::path folder(const std::string& rel, std::optional<std::int64_t> mtime = {}) const {
        const auto p = root / rel;
        std::filesystem::create_directories(p);
        if (mtime) touch(p, *mtime);
        return p;
    }
    std::filesystem::path file(const std::string& rel, std::size_t size = 0,
                               std::optional<std::int64_t> mtime = {}) const {
        const auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(size, 'x');
        if (mtime) touch(p, *mtime);
        return p;
    }
    static void touch(const std::filesystem::path& p, std::int64_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    std::filesystem::path root;
};

// Sets an environment variable for one scope, restoring the old value.
class EnvOverride {
  public:
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace ui_test
