#pragma once
// The file view's open page: the recent files, then the workbooks and CSV
// files directly in the home's five usual folders, newest first. The folders
// are read when the page opens and then at most every REFRESH_MS on a
// thread of their own, so a slow folder never stalls a frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/geom.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace open_page {

// A listing older than this is read again while the page is shown.
inline constexpr std::uint64_t REFRESH_MS = 2000;
// The rows a tall page shows.
inline constexpr std::size_t MAX_ROWS = 14;
inline constexpr float ROW_TOP = 134;
inline constexpr float ROW_PITCH = 36;
inline constexpr float MAX_ROW_WIDTH = 900;
inline constexpr std::string_view EMPTY_TEXT = "Книг .xlsx и таблиц .csv в этих папках нет";
inline constexpr std::string_view FOLDERS[] = {"Documents", "Downloads", "Desktop", "Документы", "Загрузки"};

struct Candidate {
    std::uint64_t key = 0;  // recent files the largest, else the file's time
    std::filesystem::path path;
    friend bool operator==(const Candidate&, const Candidate&) = default;
};

struct Found {
    std::filesystem::path path;
    std::optional<std::uint64_t> modified;
};

// One folder's files, in the order they were read; none when unreadable.
using ReadFolder = std::function<std::optional<std::vector<Found>>(const std::filesystem::path&)>;

// ".xlsx" or ".csv" in any ASCII case.
bool accepted(const std::filesystem::path& path);

// The page's list: the recents in their order, then each folder's accepted
// files not listed yet, sorted by key, largest first, stably.
std::vector<Candidate> candidates(const std::vector<std::string>& recents, const std::optional<std::string>& home,
                                  const ReadFolder& read);

// The toolkit's listing of one folder: its regular files only (a link, FIFO
// or device is never listed, so never opened from here).
std::optional<std::vector<Found>> read_folder(const std::filesystem::path& folder);

// Rows shown in a page area this high.
std::size_t visible_rows(float page_height);

// The listing kept between frames and the thread reading the next one.
struct Lister;
void drop(App& app);

// Draws the page in the page area `c`; a click opens the file.
void frame(App& app, Pass& pass, const tavrinel_ui::geom::Rect& c);

}  // namespace open_page
}  // namespace tavrinel_vizaza::app
