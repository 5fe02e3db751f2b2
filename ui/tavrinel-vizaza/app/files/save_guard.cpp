/*
 * Decides whether a save may go ahead or must first be put to the user, and writes the book once
 * that is settled. A request commits the open edit, weighs the workbook's notices and macro count
 * against the format the path names, and ends in a written file, an error or a question kept in
 * App::save_guard. Each option of that question carries its own target path and action, so the
 * answer needs no second look at the path. Direct saves and answers meet in save_at, which updates
 * the saved path, the dirty flag and the recent files after a successful write. A close waiting on
 * the save travels inside the question until it is answered.
 */
#include "tavrinel-vizaza/app/files/save_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app::save_guard {

namespace fs = std::filesystem;

namespace {

// Numbered copies are tried this far after the 999 the question offers,
// which only a folder filled on purpose reaches.
constexpr std::uint64_t LAST_RESORT_COPIES = 1'000'000;

// The file name's extension: after its last dot, unless that dot starts the name.
std::optional<std::string> extension_of(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // rfind finds index 1 in "..", so the dot-at-start test would miss it and the name is excluded
    // by itself. "book." still has an extension, an empty one, while ".xlsx" has none.
    if (dot == std::string::npos || dot == 0 || name == "..") return std::nullopt;
    return name.substr(dot + 1);
}

std::string ascii_lower(std::string text) {
    // Bytes of multi-byte UTF-8 characters lie outside A–Z and pass through unchanged.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The metadata query; any failure counts as a free name.
bool taken(const fs::path& path) {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as taken and a copy
    // is not given its name.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string stem_of(const fs::path& path) {
    const std::string name = path.filename().string();
    // A path that ends in a separator has no file name; the copy then gets this default stem.
    if (name.empty()) return "Книга";
    const auto ext = extension_of(name);
    // The extra 1 removes the dot: "a.b.xlsm" gives "a.b", and "book." with its empty extension
    // gives "book". The copy's name on disk is built from the files::shown form, not from the raw
    // name.
    return files::shown(ext ? name.substr(0, name.size() - ext->size() - 1) : name);
}

std::string shown_name(const fs::path& path) {
    return files::shown(path.filename().string());
}

}  // namespace

std::optional<std::uint8_t> flavor_of(const fs::path& path) {
    const auto ext = extension_of(path.filename().string());
    if (!ext) return std::nullopt;
    // The index is the result, so this order must match XLSX, XLSM, XLTX and XLTM in the header.
    // "Отчёт.XLSM" is lowered to "xlsm", found at index 1 and returned as XLSM.
    static constexpr std::array<std::string_view, 4> NAMES = {"xlsx", "xlsm", "xltx", "xltm"};
    const std::string lower = ascii_lower(*ext);
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        if (lower == NAMES[i]) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

fs::path copy_path(const fs::path& path, bool skip_plain) {
    const fs::path folder = path.parent_path();
    const std::string stem = stem_of(path);
    const fs::path plain = folder / (stem + ".xlsx");
    // The plain name is tried for sources that are not .xlsx themselves: "book.xlsm" gives
    // "book.xlsx" if that is free. For "book.xlsx" the caller sets skip_plain, because the plain
    // name would be the source itself.
    if (!skip_plain && !taken(plain)) return plain;
    // Number 1 is written without a digit: 1 gives "book (копия).xlsx", 2 gives "book (копия
    // 2).xlsx".
    const auto numbered = [&](std::uint64_t n) {
        return folder / (stem + " (копия" + (n < 2 ? std::string() : " " + std::to_string(n)) + ").xlsx");
    };
    // The lowest free number wins, so gaps are filled: with "(копия)" and "(копия 3)" present the
    // result is "(копия 2)". Each step costs one lstat.
    for (std::uint64_t n = 1; n <= LAST_RESORT_COPIES; ++n)
        if (const fs::path candidate = numbered(n); !taken(candidate)) return candidate;
    return numbered(LAST_RESORT_COPIES + 1);
}

std::string vba_phrase(std::uint64_t modules) {
    // Russian picks the noun form by the last digit, except that 11 to 14 take the plural of
    // "many". So 21 gives "модуль", 22 gives "модуля", and 12, 112 and 0 give "модулей".
    const std::uint64_t last = modules % 10, last_two = modules % 100;
    std::string_view word = "модулей";
    if (last == 1 && last_two != 11)
        word = "модуль";
    else if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14))
        word = "модуля";
    return std::to_string(modules) + " " + std::string(word) + " VBA";
}

namespace {

const tavrinel_ui::text::TextStyle NOTICE_STYLE{12};

std::vector<std::string> notice_rows(const tavrinel_ui::text::Fonts& fonts, const GuardNotice& n, float width) {
    // Both measuring and drawing wrap through here, so the height reserved for a list matches its
    // rows as long as the width passed is the same. The 24 leaves room for the icon column, and
    // the clamp keeps a very narrow width from going negative.
    return fonts.wrap(n.text, NOTICE_STYLE, std::max(0.f, width - 24), NOTICE_MAX_LINES);
}

float row_lines(const std::vector<std::string>& lines) {
    // The result is in pixels, not a line count: 19 for one line, 57 for three. Text that wraps to
    // nothing still takes one line, which leaves room for its icon.
    return static_cast<float>(std::max<std::size_t>(1, lines.size())) * NOTICE_LINE;
}

}  // namespace

float notice_height(const std::vector<GuardNotice>& notices, const tavrinel_ui::text::Fonts& fonts, float width) {
    float total = 0;
    // The gap is added after the last notice too: two one-line notices need 2 × (19 + 4) = 46.
    for (const GuardNotice& n : notices) total += row_lines(notice_rows(fonts, n, width)) + NOTICE_GAP;
    return total;
}

std::size_t notice_lines(tavrinel_ui::widgets::Ui& ui, const std::vector<GuardNotice>& notices, float x, float y,
                         float width, float height, bool macros_kept) {
    const tavrinel_ui::ui::Id base = tavrinel_ui::ui::Id::of("vizaza.save_guard.notice");
    float top = y;
    for (std::size_t i = 0; i < notices.size(); ++i) {
        const GuardNotice& n = notices[i];
        const std::vector<std::string> lines = notice_rows(ui.painter.fonts, n, width);
        const float text_height = row_lines(lines);
        // Drawing stops at the first row that does not fit, even if a later one is shorter, so the
        // count is everything from this row on: of 5 notices stopped at index 3, 2 are left. The
        // gap below a row is not part of the test.
        if (top + text_height > y + height) {
            const std::size_t left = notices.size() - i;
            ui.painter.text(x + 22, top + 4, "…и ещё " + std::to_string(left), NOTICE_STYLE,
                            ui.color(colour::text_secondary));
            return left;
        }
        // Macros are the one kind whose fate depends on the chosen option, so the caller can turn
        // their cross into a check without touching the notice itself.
        const bool kept = n.kept || (n.kind == MACROS_KIND && macros_kept);
        ui.painter.icon(kept ? "check" : "close", x + 7 + 6.5f, top + 10, 13,
                        ui.color(kept ? colour::success : colour::danger));
        for (std::size_t l = 0; l < lines.size(); ++l)
            ui.painter.text(x + 22, top + 4 + NOTICE_LINE * static_cast<float>(l), lines[l], NOTICE_STYLE,
                            ui.color(colour::text));
        // The verdict is put into words here, because the painted row shows it by icon and colour
        // alone.
        ui.interaction.label(base.with(i), {x, top, width, text_height + NOTICE_GAP},
                             (kept ? "сохранится " : "не сохранится ") + n.text);
        top += text_height + NOTICE_GAP;
    }
    return 0;
}

// Gives no question in two cases: an .xlsx target with nothing lost, and an .xlsm target of a book
// without macros with nothing lost besides macros; accepted losses silence both. Macro projects
// going to .xlsm or .xltm, templates and unknown formats ask every time. The copy goes first in
// the options and `selected` starts at 0, so the default answer leaves the source file alone.
std::optional<SaveGuard> plan(const fs::path& path, const std::vector<GuardNotice>& notices, std::uint64_t macro_count,
                              bool losses_accepted, bool close_after_save) {
    const std::string name = shown_name(path);
    bool lost = false, any_lost = false;
    // Two tallies are needed: plain XLSX drops macros, so there a macros notice counts as a loss,
    // while the .xlsm branch weighs the other kinds alone.
    for (const GuardNotice& n : notices) {
        if (n.kept) continue;
        any_lost = true;
        if (n.kind != MACROS_KIND) lost = true;
    }
    const std::string vba = vba_phrase(macro_count);
    const auto flavour = flavor_of(path);
    // An absent flavour compares unequal to XLSX, so "data.csv" may get the plain name
    // "data.xlsx". This looks at the file system, and the name found is stored in the option as
    // the path to write.
    const fs::path copy = copy_path(path, flavour == XLSX);
    const std::string copy_name = shown_name(copy);
    const std::string beside = "Рядом появится «" + copy_name + "»; «" + name + "» останется как есть.";
    SaveOption copy_option{.label = "Сохранить копию «" + copy_name + "»",
                           .detail = "Исходный файл не изменится; дальше вы работаете с копией.",
                           .outcome = beside,
                           .action = 0,
                           .flavour = XLSX,
                           .path = copy.string()};
    SaveGuard guard{.title = "Сохранение «" + name + "»",
                    .intro = std::string(INTRO_TEXT),
                    .options = {},
                    .selected = 0,
                    .acknowledged = false,
                    .close_after_save = close_after_save};
    const std::string overwritten = "Файл «" + name + "» перезаписан в своём формате.";
    // With no format to write back, the copy is the single option, and the question comes even
    // when there are no notices. An extension "CSV" is shown as ".csv".
    if (!flavour) {
        const auto ext = extension_of(path.filename().string());
        guard.intro = "Quobrix Vizaza 0.9 не умеет записывать формат ." + ascii_lower(ext.value_or("")) +
                      " — книга сохранится копией в XLSX. Что не сохранится:";
        guard.options.push_back(std::move(copy_option));
        return guard;
    }
    const std::string target = path.string();
    if (*flavour == XLSX) {
        // One accepted loss covers later saves as well; see where answer_save_guard sets the flag.
        if (!any_lost || losses_accepted) return std::nullopt;
        guard.options.push_back(std::move(copy_option));
        guard.options.push_back({.label = "Сохранить «" + name + "»",
                                 .detail = "Перечисленное с ✕ пропадёт из файла.",
                                 .outcome = "Файл «" + name + "» перезаписан; пункты с ✕ в нём больше не будут.",
                                 .action = 3,
                                 .flavour = XLSX,
                                 .path = target});
        return guard;
    }
    if (macro_count > 0 && (*flavour == XLSM || *flavour == XLTM)) {
        // The outcome must be replaced before the option is moved into the list.
        copy_option.outcome = "Рядом появится «" + copy_name + "». «" + name + "» с " + vba +
                              " не изменится; дальше вы работаете с копией.";
        guard.options.push_back(std::move(copy_option));
        guard.options.push_back(
            {.label = "Сохранить «" + name + "» с макросами",
             .detail = "Макросы VBA переносятся в файл без изменений; Quobrix их не выполняет и не правит.",
             .outcome = "«" + name + "»: данные из Quobrix и " + vba +
                        " как в исходном файле. Excel откроет книгу с макросами.",
             .action = 1,
             .flavour = *flavour,
             .path = target});
        // The one option that needs the tick: answer_save_guard refuses it until `acknowledged` is
        // set.
        guard.options.push_back({.label = "Заменить «" + name + "» без макросов",
                                 .detail = "Перезаписать исходный файл. Макросы будут удалены.",
                                 .outcome = "⚠ " + vba +
                                            " будут удалены безвозвратно. Кнопки макросов на листе перестанут "
                                            "работать. Отменить это после закрытия книги нельзя.",
                                 .action = 2,
                                 .flavour = *flavour,
                                 .path = target,
                                 .needs_acknowledgement = true});
        return guard;
    }
    if (*flavour == XLSM) {
        // The book has no macros here, so a macros notice alone is no reason to ask.
        if (!lost || losses_accepted) return std::nullopt;
        guard.options.push_back(std::move(copy_option));
        guard.options.push_back({.label = "Сохранить «" + name + "»",
                                 .detail = "Перечисленное с ✕ пропадёт из файла.",
                                 .outcome = overwritten,
                                 .action = 1,
                                 .flavour = XLSM,
                                 .path = target});
        return guard;
    }
    // A template without macros always asks: it stays a template.
    guard.options.push_back(std::move(copy_option));
    // Reached for .xltx, and for .xltm when the book has no macros; losses_accepted is not
    // consulted.
    guard.options.push_back({.label = "Сохранить шаблон «" + name + "»",
                             .detail = "Шаблон останется шаблоном: Excel создаст по нему новую книгу.",
                             .outcome = overwritten,
                             .action = 1,
                             .flavour = *flavour,
                             .path = target});
    return guard;
}

}  // namespace tavrinel_vizaza::app::save_guard

namespace tavrinel_vizaza::app {

namespace fs = std::filesystem;

std::vector<save_guard::GuardNotice> App::guard_notices() const {
    std::vector<save_guard::GuardNotice> notices;
    for (const book::Notice& n : book.notices()) notices.push_back({n.key, n.message, n.flag});
    return notices;
}

std::optional<save_guard::SaveGuard> App::plan_save(std::string_view path, bool close_after_save) const {
    return save_guard::plan(fs::path(path), guard_notices(), book::macro_count(book), losses_accepted,
                            close_after_save);
}

save_guard::SaveResult App::request_save_at(std::string_view asked, bool close_after_save) {
    const std::string path(asked);
    // Must come before the plan, so that the notices and macro count weighed, and the book
    // written, are those after the commit.
    commit_edit(0, 0);
    if (auto guard = plan_save(path, close_after_save)) {
        // Nothing has been written yet; the wish to close goes with the question. Before `::` the
        // name save_guard means the namespace, elsewhere in these methods the member.
        save_guard = std::move(*guard);
        return {save_guard::SaveResult::Asked, {}};
    }
    // The plan stays silent for .xlsx and .xlsm alone, so the code passed on is 0 or 1.
    const auto flavour = save_guard::flavor_of(fs::path(path)).value_or(save_guard::XLSX);
    auto written = save_at(path, flavour);
    if (!written) return {save_guard::SaveResult::Failed, std::move(written.error())};
    return {save_guard::SaveResult::Saved, std::move(*written)};
}

std::expected<std::string, std::string> App::answer_save_guard(const save_guard::SaveGuard& guard) {
    // The guard is const and a refusal writes nothing, so a caller can put the same question back
    // with its selection intact.
    if (guard.selected >= guard.options.size()) return std::unexpected(std::string(save_guard::NO_OPTION_TEXT));
    const save_guard::SaveOption& option = guard.options[guard.selected];
    if (option.needs_acknowledgement && !guard.acknowledged)
        return std::unexpected(std::string(save_guard::ACKNOWLEDGE_TEXT));
    // Actions 0 and 3 keep code 0, plain XLSX. Action 1 on an .xlsm gives 1; action 2 on an .xltm
    // gives 3 | 0x100 = 0x103.
    std::uint32_t code = 0;
    if (option.action == 1) code = option.flavour;
    if (option.action == 2) code = option.flavour | save_guard::WITHOUT_MACROS;
    auto written = save_at(option.path, code);
    // Set after any answered save, a copy included. A failed write leaves it as it was, so the
    // question would come again.
    if (written) losses_accepted = true;
    return written;
}

std::expected<std::string, std::string> App::save_at(std::string_view asked, std::uint32_t code) {
    // The path may be a view of `saved_path` itself, which this replaces.
    const std::string path(asked);
    // The low byte is the flavour and the higher bit an option on it: 0x103 still goes to save_as,
    // 0 goes to save_xlsx. Nothing below runs on failure, so the old path and the dirty flag
    // survive.
    const auto done = (code & 0xFF) != 0 ? book.save_as(path, code) : book.save_xlsx(path);
    if (!done) return std::unexpected(done.error());
    saved_path = path;
    dirty = false;
    saved_paths.push_back(path);
    // The comparison is on the text of the paths: "a/./b.xlsx" equals "a/b.xlsx", but links are
    // not resolved.
    const auto same = [&](const RecentFile& r) {
        return fs::path(r.path).lexically_normal() == fs::path(path).lexically_normal();
    };
    // A file already listed keeps its place. A new one goes in front, and the resize drops the
    // oldest position at the back.
    if (std::none_of(recent_files.begin(), recent_files.end(), same)) {
        recent_files.insert(recent_files.begin(), {path, false});
        if (recent_files.size() > files::RECENT_LIMIT) recent_files.resize(files::RECENT_LIMIT);
    }
    display_name.reset();
    return path;
}

}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::app {

void App::confirm_save_guard() {
    if (!save_guard) return;
    // Taken out first and put back on failure, so a failed answer leaves the question open with
    // the same selection and tick.
    save_guard::SaveGuard guard = std::move(*save_guard);
    save_guard.reset();
    auto written = answer_save_guard(guard);
    if (!written) {
        say(std::move(written.error()), true);
        save_guard = std::move(guard);
        return;
    }
    if (guard.close_after_save) close_request = true;
}

std::optional<std::string> App::save_noticed(const save_guard::SaveResult& result) {
    // A question asked is not an error; it gives no message, just as a finished save does.
    if (result.kind == save_guard::SaveResult::Failed) return result.text;
    return std::nullopt;
}

save_guard::SaveResult App::save_dialog_chosen(std::string_view path) {
    // Kept in a local because the member may be cleared before the last test needs it.
    const bool closing = close_after_dialog_save;
    save_guard::SaveResult result = request_save_at(path, closing);
    // A failed save keeps the dialog open, and with it the close waiting on it;
    // a guard asked carries the close itself.
    if (result.kind != save_guard::SaveResult::Failed) close_after_dialog_save = false;
    // With Asked the close waits: the guard received `closing` and the answer to it raises the
    // request.
    if (closing && result.kind == save_guard::SaveResult::Saved) close_request = true;
    return result;
}

}  // namespace tavrinel_vizaza::app
