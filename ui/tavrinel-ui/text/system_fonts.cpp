#include "tavrinel-ui/text/system_fonts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <tuple>

#include "tavrinel-base/ascii.h"

namespace tavrinel_ui::text {

namespace fs = std::filesystem;

namespace {

void push_absolute(std::vector<fs::path>& out, std::string_view entry) {
    if (entry.empty() || entry.front() != '/') return;
    out.push_back(fs::path(entry) / "fonts");
}

struct ScriptRow {
    std::array<std::pair<char32_t, char32_t>, 4> ranges;
    std::array<std::string_view, 7> keywords;
};

constexpr std::pair<char32_t, char32_t> none{1, 0};

// In the order they are tried: a character takes the first row that has it.
constexpr std::array<ScriptRow, 9> scripts = {{
    {{{{0x0590, 0x05FF}, none, none, none}}, {"hebrew", "arial hb", "arial unicode"}},
    {{{{0x0600, 0x06FF}, {0x0750, 0x077F}, none, none}}, {"arabic", "geezapro", "segoeui", "arial unicode"}},
    {{{{0x10A0, 0x10FF}, {0x2D00, 0x2D2F}, none, none}}, {"georgian", "kefa", "arial unicode", "sylfaen"}},
    {{{{0x0530, 0x058F}, none, none, none}}, {"armenian", "mshtakan", "arial unicode"}},
    {{{{0x0900, 0x097F}, none, none, none}}, {"devanagari", "kohinoor", "nirmala", "mangal"}},
    {{{{0x0E00, 0x0E7F}, none, none, none}}, {"thai", "thonburi", "ayuthaya", "arial unicode"}},
    {{{{0xAC00, 0xD7AF}, {0x3130, 0x318F}, {0x1100, 0x11FF}, none}},
     {"applesdgothic", "malgun", "notosanskr", "notosanscjk", "arial unicode"}},
    {{{{0x3040, 0x30FF}, none, none, none}}, {"hiragino", "notosansjp", "notosanscjk", "yu gothic", "msgothic"}},
    {{{{0xF900, 0xFAFF}, {0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0x2E80, 0x2FDF}}},
     {"pingfang", "hiragino", "notosanscjk", "notosanssc", "msyh", "simsun", "arial unicode"}},
}};

constexpr std::array<std::string_view, 12> priority_keywords = {"noto",   "pingfang", "hiragino",      "arial unicode",
                                                                "dejavu", "segoeui",  "msyh",          "yu gothic",
                                                                "malgun", "nirmala",  "applesdgothic", "sfns"};

constexpr std::array<std::string_view, 14> styled_keywords = {"bold",   "black", "heavy",   "semibold", "medium",
                                                              "light",  "thin",  "italic",  "oblique",  "condensed",
                                                              "narrow", "mono",  "display", "ui-"};

bool has_font_extension(const fs::path& path) {
    const std::string ext = tavrinel_base::ascii::to_lower(path.extension().string());
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

}  // namespace

std::string lower_file_name(const fs::path& path) {
    return tavrinel_base::ascii::to_lower(path.filename().string());
}

std::vector<fs::path> system_font_dirs() {
    std::vector<fs::path> out;
    const char* data_dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share";
    while (true) {
        const auto colon = dirs.find(':');
        push_absolute(out, dirs.substr(0, colon));
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    const char* home = std::getenv("HOME");
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home)
        push_absolute(out, data_home);
    else if (home && *home)
        push_absolute(out, std::string(home) + "/.local/share");
    if (home && *home && home[0] == '/') out.push_back(fs::path(home) / ".fonts");
    return out;
}

void collect_font_files(const fs::path& dir, unsigned depth, std::vector<fs::path>& out) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    collect_font_files(dir, depth, out, seen);
}

void collect_font_files(const fs::path& dir, unsigned depth, std::vector<fs::path>& out,
                        std::set<std::pair<std::uint64_t, std::uint64_t>>& seen) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (!seen.insert({st.st_dev, st.st_ino}).second) return;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const fs::path& path = it->path();
        struct stat entry {};
        const bool known = ::stat(path.c_str(), &entry) == 0;
        if (known && S_ISDIR(entry.st_mode)) {
            if (depth < max_font_dir_depth) collect_font_files(path, depth + 1, out, seen);
            continue;
        }
        if (has_font_extension(path)) out.push_back(path);
    }
}

void sort_by_preference(std::vector<fs::path>& files) {
    struct Keyed {
        std::size_t priority;
        bool styled;
        std::string name;
        fs::path path;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(files.size());
    for (auto& path : files) {
        std::string name = lower_file_name(path);
        std::size_t priority = priority_keywords.size();
        for (std::size_t i = 0; i < priority_keywords.size(); ++i)
            if (name.find(priority_keywords[i]) != std::string::npos) {
                priority = i;
                break;
            }
        bool styled =
            std::ranges::any_of(styled_keywords, [&](std::string_view k) { return name.find(k) != std::string::npos; });
        keyed.push_back({priority, styled, std::move(name), std::move(path)});
    }
    std::ranges::stable_sort(keyed, [](const Keyed& a, const Keyed& b) {
        return std::tie(a.priority, a.styled, a.name) < std::tie(b.priority, b.styled, b.name);
    });
    for (std::size_t i = 0; i < files.size(); ++i) files[i] = std::move(keyed[i].path);
}

std::span<const std::string_view> script_keywords(char32_t c) {
    for (const auto& row : scripts)
        for (const auto& [lo, hi] : row.ranges)
            if (c >= lo && c <= hi) {
                auto used = std::ranges::find(row.keywords, std::string_view{}) - row.keywords.begin();
                return std::span(row.keywords).first(static_cast<std::size_t>(used));
            }
    return {};
}

std::optional<std::vector<std::uint8_t>> read_font_file(const fs::path& path, std::uint64_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<std::uint64_t>(st.st_size) <= limit) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file that shrinks while it is read is skipped, not parsed short.
        if (got == bytes.size()) result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

}  // namespace tavrinel_ui::text
