#pragma once
// The built-in file dialog every window program opens, imports, saves and
// exports through: its state, the operations that change it, the folder
// listing and the texts of a file list. The listing, the places and the
// metadata reads are the only file-system code (filedialog_listing.cpp), so
// another system replaces that one file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/textfield.h"

namespace tavrinel_ui::widgets {
struct Ui;
}

namespace tavrinel_ui::filedialog {

using Path = std::filesystem::path;

struct Filter {
    std::string label;
    std::vector<std::string> extensions;  // lower-cased, without the dot

    // Extensions are lower-cased here, once.
    static Filter make(std::string label, const std::vector<std::string>& extensions);
    // By the final component's last extension; a leading dot starts none.
    bool accepts(std::string_view path_or_name) const;
    friend bool operator==(const Filter&, const Filter&) = default;
};

struct Options {
    std::string title;
    std::string badge;
    Filter filter;
    std::string file_name;
    std::vector<Filter> types;
    bool save = false;

    static Options open(std::string title, std::string badge, Filter filter);
    static Options save_as(std::string title, std::string badge, Filter filter, std::string file_name);
    // The types offered; the first becomes the shown filter (an empty list
    // leaves the filter as it was).
    static Options with_types(Options options, std::vector<Filter> filters);
};

struct Entry {
    std::optional<std::uint64_t> modified;  // seconds since 1970, UTC
    std::string name;                       // the system name as lossy UTF-8
    Path path;                              // the system name's own bytes
    std::uint64_t size = 0;
    bool is_dir = false;
    bool is_file = false;  // a regular file itself, not a link, FIFO or device
};

struct Place {
    std::string label;
    std::string icon;
    std::optional<Path> path;  // none: the recent documents (first), else missing (drawn disabled)
};

enum class Action : std::uint8_t { Pending = 0, Cancel = 1, Open = 2, Save = 3 };

struct FileDialogOutcome {
    Action action = Action::Pending;
    Path path;  // Open and Save only
    friend bool operator==(const FileDialogOutcome&, const FileDialogOutcome&) = default;
};

// More entries than this in one folder are not kept: a folder of millions
// would otherwise block the window and grow without bound.
inline constexpr std::size_t max_entries = 100'000;
inline constexpr std::string_view truncated_message = "Показаны первые 100 000 / first 100,000 shown";

struct Listing {
    std::vector<Entry> entries;  // sorted
    bool truncated = false;      // the folder held more than max_entries
};

// Folders first, then files, each by lower-cased name; names beginning with
// "." are left out. Metadata is read without following or opening the item.
std::expected<Listing, std::string> read_dir(const Path& folder);
// The six sidebar places, read from the environment and the file system.
std::vector<Place> places();
// Metadata of one path, following links; none when it cannot be read.
std::optional<Entry> metadata(const Path& path);
// Whether anything (a dangling link too) is at the path.
bool exists_no_follow(const Path& path);
bool is_folder(const Path& path);
// Where a save dialog opens: the folder asked for when it can be written
// to, else the Documents folder, else the home folder; never the recent
// list unless there is no folder at all.
std::optional<Path> save_start(std::optional<Path> asked);

std::string date_text(std::uint64_t seconds);
std::string size_text(std::uint64_t bytes);
std::string type_name(const Entry& entry);

// The path as lossy UTF-8, as it is copied; and as the toolbar shows it,
// "/ › home › user".
std::string path_text(const Path& path);
std::string location_text(const Path& path);
std::optional<Path> parent_of(const Path& path);
std::string lossy_utf8(std::string_view bytes);
// The name lower-cased as the listing sorts by it.
std::string sort_key(std::string_view name);

// The list's column widths for D, the width from the text start to the
// right edge of the size column: below 482 the type column gives up to 40,
// then the date column up to 30, so the name keeps 160 down to 412.
struct Columns {
    float name, type, date;
    friend bool operator==(const Columns&, const Columns&) = default;
};
Columns columns(float d);

class FileDialog {
  public:
    std::optional<std::size_t> selection;
    std::vector<Entry> entries;
    std::vector<std::optional<Path>> back;
    std::vector<Path> recent;
    Options options;
    std::string name;
    // The theme slot the name's selected text is drawn over.
    std::size_t name_selection = widgets::slot::selection;
    // The name's caret and selection; follows `name` when that is set from elsewhere.
    textfield::LineEdit name_edit;
    std::optional<Path> location;
    std::optional<std::string> message;
    std::optional<std::string> copy_request;
    std::optional<Path> pending_replace;
    float scroll = 0;

    FileDialog(Options options, std::optional<Path> start, std::vector<Path> recent);

    void load(std::optional<Path> where);
    void go(std::optional<Path> where);
    void go_back();
    FileDialogOutcome activate(std::size_t row);
    void set_type(std::size_t index);
    std::expected<Path, std::string> save_path() const;
    FileDialogOutcome save();

    // One frame of the modal dialog over the whole window (filedialog_frame.cpp).
    FileDialogOutcome frame(widgets::Ui& ui, geom::Rect area);

    const Entry* selected() const { return selection && *selection < entries.size() ? &entries[*selection] : nullptr; }

  private:
    void clear_edit_state();
    FileDialogOutcome take_keys(widgets::Ui& ui);
    FileDialogOutcome take_paste(std::string_view text);
    void edit_name(ui::Interaction& ia);
};

}  // namespace tavrinel_ui::filedialog
