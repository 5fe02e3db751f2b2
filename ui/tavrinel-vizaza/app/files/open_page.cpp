/*
 * Draws the page that lists recent and found files and opens the one clicked. On each frame,
 * listing supplies the current candidates, and frame draws as many as fit. The first listing is
 * read on the window thread; later ones are built by a worker that leaves its result in Shared
 * under the mutex, where the next frame picks it up. The worker gets copies of the recent paths
 * and the home folder, so it never touches App. The state between frames lives in App's
 * open_lister until drop resets it.
 */
#include "tavrinel-vizaza/app/files/open_page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app {

namespace fd = tavrinel_ui::filedialog;

namespace open_page {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

namespace {

// Base of the row ids. A row's id comes from its position, so it stays with the place on the page
// and not with a file.
const Id ROWS = Id::of("vizaza.open-page.row");

// The largest key there is, so no modification time can sort ahead of a recent file.
constexpr std::uint64_t RECENT_KEY = std::numeric_limits<std::uint64_t>::max();

// Folds just A to Z; other bytes, including those of UTF-8 letters, must match exactly.
bool ascii_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Equal exactly when the paths are equal component by component.
std::string components(const std::filesystem::path& p) {
    // The zero byte cannot occur in a path, so it marks where a part ends: "ab/c" and "a/bc" give
    // different keys, while "a//b" and "a/b" give the same one.
    std::string out;
    for (const auto& part : p) {
        out += part.native();
        out.push_back('\0');
    }
    return out;
}

// The hand-over point between worker and window thread. result is empty until the worker fills it,
// and both sides hold the object through a shared_ptr.
struct Shared {
    std::mutex mutex;
    std::optional<std::vector<Candidate>> result;
};

std::optional<std::string> home_folder() {
    const char* home = std::getenv("HOME");
    if (!home) return std::nullopt;
    return std::string(home);
}

std::vector<std::string> recent_paths(const App& app) {
    std::vector<std::string> out;
    out.reserve(app.recent_files.size());
    for (const auto& r : app.recent_files) out.push_back(r.path);
    return out;
}

}  // namespace

// worker is declared last and so destroyed first: its join is over before the other members go.
// read_at is the app.now at which the latest reading was started, not when it ended.
struct Lister {
    std::vector<Candidate> shown;
    std::uint64_t read_at = 0;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::jthread worker;  // joined when the listing is dropped
};

bool accepted(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    // A size below 2 means no extension or a lone dot, as in "a.". A file named just ".xlsx" has
    // no extension for std::filesystem and is refused too.
    if (ext.size() < 2 || path.stem().empty()) return false;
    const std::string_view bare = std::string_view(ext).substr(1);
    return ascii_equal(bare, "xlsx") || ascii_equal(bare, "csv");
}

std::vector<Candidate> candidates(const std::vector<std::string>& recents, const std::optional<std::string>& home,
                                  const ReadFolder& read) {
    std::vector<Candidate> out;
    std::unordered_set<std::string> seen;
    // Recent files skip the accepted test, so an .xlsm opened earlier is listed although the
    // folder scan would pass it over.
    for (const std::string& r : recents) {
        out.push_back({RECENT_KEY, std::filesystem::path(r)});
        seen.insert(components(out.back().path));
    }
    if (home) {
        for (const std::string_view folder : FOLDERS) {
            auto found = read(std::filesystem::path(*home) / std::filesystem::path(std::string(folder)));
            // An unreadable or missing folder is skipped and the others still count.
            if (!found) continue;
            for (Found& f : *found) {
                if (!accepted(f.path)) continue;
                // insert reports false for a path already seen, which keeps a recent file from
                // appearing again through its folder.
                if (!seen.insert(components(f.path)).second) continue;
                // A file without a known time gets key 0 and sorts to the end.
                out.push_back({f.modified.value_or(0), std::move(f.path)});
            }
        }
    }
    // Stability matters because the recents share one key: they keep their given order, and files
    // with equal times keep the order of reading.
    std::ranges::stable_sort(out, [](const Candidate& a, const Candidate& b) { return a.key > b.key; });
    return out;
}

std::optional<std::vector<Found>> read_folder(const std::filesystem::path& folder) {
    auto listing = fd::read_dir(folder);
    if (!listing) return std::nullopt;
    std::vector<Found> out;
    out.reserve(listing->entries.size());
    for (fd::Entry& e : listing->entries)
        if (e.is_file) out.push_back({std::move(e.path), e.modified});
    return out;
}

// A height of 400 gives (400 + 64 - 134) / 36 = 9.17, so 9 rows; 600 gives 14.7, so 14. The
// negated test turns NaN as well as too small a height into one row, and the limit is applied
// while still a float, since converting an oversized float to an integer is undefined.
std::size_t visible_rows(float page_height) {
    const float fit = std::floor((page_height + 64 - ROW_TOP) / ROW_PITCH);
    if (!(fit >= 1)) return 1;
    return std::min(MAX_ROWS, static_cast<std::size_t>(std::min(fit, static_cast<float>(MAX_ROWS))));
}

// Dropping the last reference joins a running worker, so this can wait for a folder read to
// finish. The next frame of the page then reads in place again.
void drop(App& app) {
    app.open_lister.reset();
}

namespace {

// The listing to show this frame: read in place when the page opens, then
// taken from the thread, which starts again once the last one is REFRESH_MS old.
const std::vector<Candidate>& listing(App& app) {
    if (!app.open_lister) {
        auto made = std::make_shared<Lister>();
        made->shown = candidates(recent_paths(app), home_folder(), read_folder);
        made->read_at = app.now;
        app.open_lister = std::move(made);
        return app.open_lister->shown;
    }
    Lister& l = *app.open_lister;
    bool finished = false;
    {
        std::lock_guard lock(l.shared->mutex);
        if (l.shared->result) {
            l.shown = std::move(*l.shared->result);
            l.shared->result.reset();
            finished = true;
        }
    }
    // The thread has left its result and is returning.
    if (finished && l.worker.joinable()) l.worker.join();
    // A joinable worker is one whose result has not been collected, so at most one runs per
    // listing. Started at 10,000, the next reading begins at 12,000 or later, once the previous
    // result is in.
    if (!l.worker.joinable() && app.now >= l.read_at + REFRESH_MS) {
        l.read_at = app.now;
        l.worker = std::jthread([shared = l.shared, recents = recent_paths(app), home = home_folder()] {
            auto read = candidates(recents, home, read_folder);
            // The folders are read before the lock is taken, so the window thread waits at most
            // for the move of the result.
            std::lock_guard lock(shared->mutex);
            shared->result = std::move(read);
        });
    }
    return l.shown;
}

}  // namespace

void frame(App& app, Pass& pass, const Rect& c) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    ui.painter.text(c.x, 64, "Открыть книгу", TextStyle{24, Weight::SemiBold}, ui.color(colour::text));
    ui.painter.text(c.x, 100,
                    "Книги Excel (.xlsx) и таблицы CSV — недавние и из папок «Документы», «Загрузки», «Рабочий "
                    "стол». Файл можно и перетащить в окно.",
                    TextStyle{12}, ui.color(colour::text_secondary));
    const std::vector<Candidate>& list = listing(app);
    if (list.empty()) {
        ui.painter.text(c.x, ROW_TOP, EMPTY_TEXT, TextStyle{13}, ui.color(colour::text_muted));
        return;
    }
    const std::size_t n = std::min(list.size(), visible_rows(c.h));
    const float width = std::min(c.w, MAX_ROW_WIDTH);
    // The click is kept as a copy of the path and acted on after the loop, when the rows are drawn
    // and list is no longer needed.
    std::optional<std::filesystem::path> chosen;
    for (std::size_t i = 0; i < n; ++i) {
        const Rect row{c.x, ROW_TOP + ROW_PITCH * static_cast<float>(i), width, 34};
        const Id id = ROWS.with(i);
        const auto hit = ia.hit_focusable(id, row, Cursor::Hand);
        const std::string name = fd::lossy_utf8(list[i].path.filename().native());
        ia.name(id, name);
        if (hit.hovered) ui.painter.fill_rrect(row, 6, ui.color(colour::hover_soft));
        const Rect badge{c.x + 8, row.y + 7, 20, 20};
        ui.painter.fill_rrect(badge, 4, ui.color(colour::brand));
        ui.painter.text_center(badge, "S", TextStyle{11, Weight::SemiBold}, tavrinel_ui::widgets::rgba(0xffffffff));
        ui.painter.text_left({c.x + 38, row.y, 360, 34}, name, TextStyle{13}, ui.color(colour::text));
        // A recent file named without a folder has no parent, so the second column stays empty.
        if (list[i].path.has_parent_path()) {
            const TextStyle small = TextStyle{11};
            // The elided text gets 10 less than its box: at width 900 it is cut to 480 and drawn
            // in 490. On a narrow page both are held at zero.
            const std::string folder = ui.painter.fonts.elide(fd::path_text(list[i].path.parent_path()), small,
                                                              std::max(0.f, width - 420), false);
            ui.painter.text_left({c.x + 400, row.y, std::max(0.f, width - 410), 34}, folder, small,
                                 ui.color(colour::text_muted));
        }
        if (hit.clicked) chosen = list[i].path;
    }
    if (!chosen) return;
    // The file is opened by its own bytes; only its shown name was made text.
    const std::string path = chosen->native();
    const std::string shown = fd::path_text(*chosen);
    auto opened = app.open_here_or_new(path, pass.requests);
    if (!opened)
        app.say("Не открылось: " + opened.error(), true);
    else if (*opened)
        app.say("Открыто: " + shown, false);
    else
        app.say("Открывается в новом окне: " + shown, false);
    // The view closes after a failure too; the message from say tells the outcome.
    app.file_view = false;
    pass.requests.repaint = true;
}

}  // namespace open_page
}  // namespace tavrinel_vizaza::app
