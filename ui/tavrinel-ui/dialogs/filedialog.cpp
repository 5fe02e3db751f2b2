/*
 * Holds the file dialog's navigation, file-type and save logic, along with the texts its list
 * shows. Going to a folder pushes the current location onto back and then runs load(), which
 * replaces the entries; a location of none stands for the recent documents. Activating a row
 * enters a folder, returns an Open outcome, or in a save dialog takes over the file's name and
 * continues in save(). Saving builds the target with save_path() and needs a second call before it
 * yields a path that already exists. Failures end up in message, and the outcome stays Pending.
 */
#include "tavrinel-ui/dialogs/filedialog.h"

#include <algorithm>
#include <array>
#include <utility>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ui::filedialog {

namespace {

namespace utf = tavrinel_unicode::utf;
using tavrinel_unicode::props::trim_white_space;

// The final component of a slash-separated text: trailing slashes are not
// part of it, and the root or an empty text has none.
std::string_view final_component(std::string_view s) {
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    const auto slash = s.rfind('/');
    return slash == std::string_view::npos ? s : s.substr(slash + 1);
}

// The lower-cased text after the last dot, none without one or when the
// only dot leads the name (.profile).
std::optional<std::string> extension_of(std::string_view component) {
    const auto dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return tavrinel_unicode::casing::to_lower_utf8(component.substr(dot + 1));
}

struct TypeText {
    std::string_view extension, text;
};

// Matched exactly against a lower-cased extension, so the extensions here must be lower case.
constexpr std::array type_texts = {
    TypeText{"md", "Markdown"},
    TypeText{"doc", "Word 97–2003"},
    TypeText{"docx", "Документ Word"},
    TypeText{"kzx", "Документ Quobrix"},
    TypeText{"odt", "OpenDocument"},
    TypeText{"rtf", "Rich Text"},
    TypeText{"pdf", "PDF"},
    TypeText{"txt", "Текст"},
    TypeText{"xls", "Таблица"},
    TypeText{"xlsx", "Таблица"},
    TypeText{"ods", "Таблица"},
    TypeText{"kvx", "Таблица"},
    TypeText{"ppt", "Презентация"},
    TypeText{"pptx", "Презентация"},
    TypeText{"odp", "Презентация"},
    TypeText{"kjx", "Презентация"},
    TypeText{"png", "Изображение"},
    TypeText{"jpg", "Изображение"},
    TypeText{"jpeg", "Изображение"},
    TypeText{"gif", "Изображение"},
    TypeText{"svg", "Изображение"},
    TypeText{"webp", "Изображение"},
};

constexpr std::array<std::string_view, 12> months = {"янв", "фев", "мар", "апр", "мая", "июн",
                                                     "июл", "авг", "сен", "окт", "ноя", "дек"};

// numerator / denominator to `decimals` places, a tie going to the even
// digit, with "," for the decimal point. Exact: no floating point.
std::string rounded(std::uint64_t numerator, std::uint64_t denominator, int decimals) {
    // 128 bits hold any 64-bit count times ten. Ties go to the even digit: 1536 / 1024 = 1.5
    // becomes 2, and 2560 / 1024 = 2.5 also becomes 2.
    unsigned __int128 n = numerator;
    for (int i = 0; i < decimals; ++i) n *= 10;
    unsigned __int128 q = n / denominator;
    const unsigned __int128 r2 = (n % denominator) * 2;
    if (r2 > denominator || (r2 == denominator && (q & 1) != 0)) ++q;
    char digits[48];
    std::size_t at = sizeof digits;
    // Digits are written from the right. Running on while place <= decimals keeps a zero before
    // the comma for values below one; with one decimal, q = 12 comes out as "1,2".
    for (int place = 0; q != 0 || place <= decimals; ++place) {
        if (place == decimals && decimals > 0) digits[--at] = ',';
        digits[--at] = static_cast<char>('0' + static_cast<int>(q % 10));
        q /= 10;
    }
    return std::string(digits + at, sizeof digits - at);
}

std::string two_digits(unsigned v) {
    return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    if (utf::valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    // The loop has no step of its own and relies on next_utf8 to move pos forward.
    for (std::size_t pos = 0; pos < bytes.size();) utf::append_utf8(out, utf::next_utf8(bytes, pos));
    return out;
}

std::string path_text(const Path& path) {
    return lossy_utf8(path.native());
}

std::string location_text(const Path& path) {
    const std::string text = path_text(path);
    std::string out;
    std::string_view rest = text;
    // The root gets its own segment, since the empty parts that slashes produce are skipped below:
    // "/home/u" becomes "/ › home › u", and doubled slashes add nothing.
    if (!rest.empty() && rest.front() == '/') out.push_back('/');
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (!part.empty()) {
            if (!out.empty()) out += " › ";
            out += part;
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return out;
}

std::optional<Path> parent_of(const Path& path) {
    // Works on the native bytes, not the lossy text, so the result still names the real folder.
    // "/home/u/" gives "/home", "/home" gives "/", and "/" or a bare name gives none.
    std::string_view s = path.native();
    while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
    const auto slash = s.rfind('/');
    if (s.size() <= 1 || slash == std::string_view::npos) return std::nullopt;
    if (slash == 0) return Path("/");
    return Path(std::string(s.substr(0, slash)));
}

Filter Filter::make(std::string label, const std::vector<std::string>& extensions) {
    Filter f{std::move(label), {}};
    for (const std::string& e : extensions) f.extensions.push_back(tavrinel_unicode::casing::to_lower_utf8(e));
    return f;
}

bool Filter::accepts(std::string_view path_or_name) const {
    const std::string_view component = final_component(path_or_name);
    // The last dot of ".." is not its first character, so extension_of would report an empty
    // extension for it instead of none. A filter with no extensions accepts nothing.
    if (component.empty() || component == "..") return false;
    const auto ext = extension_of(component);
    return ext && std::ranges::find(extensions, *ext) != extensions.end();
}

Options Options::open(std::string title, std::string badge, Filter filter) {
    return {std::move(title), std::move(badge), std::move(filter), {}, {}, false};
}

Options Options::save_as(std::string title, std::string badge, Filter filter, std::string file_name) {
    return {std::move(title), std::move(badge), std::move(filter), std::move(file_name), {}, true};
}

Options Options::with_types(Options options, std::vector<Filter> filters) {
    // The first filter is copied before the list is moved from on the next line.
    if (!filters.empty()) options.filter = filters.front();
    options.types = std::move(filters);
    return options;
}

std::string date_text(std::uint64_t seconds) {
    // Days to the proleptic Gregorian civil date, eras of 400 years from
    // 0000-03-01; every u64 second lands well inside int64 days.
    const std::int64_t days = static_cast<std::int64_t>(seconds / 86400);
    const unsigned in_day = static_cast<unsigned>(seconds % 86400);
    // Shifts the count to start at 0000-03-01. With years starting in March the leap day falls
    // last, so the month formulas below need no leap-year case. For 0 seconds: z = 719468, era 4,
    // doe 135080, yoe 369, year 1969, doy 306, mp 10, which is day 1 of month 1.
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t year = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year that began before them, so the civil
    // year is one higher: 1969 becomes 1970 in the example above.
    if (month <= 2) ++year;
    return std::to_string(day) + " " + std::string(months[static_cast<std::size_t>(month - 1)]) + " " +
           std::to_string(year) + ", " + two_digits(in_day / 3600) + ":" + two_digits(in_day / 60 % 60);
}

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t kib = 1024, mib = kib * 1024, gib = mib * 1024;
    if (bytes < kib) return std::to_string(bytes) + " Б";
    if (bytes < mib) return rounded(bytes, kib, 0) + " КБ";
    if (bytes < gib) return rounded(bytes, mib, 1) + " МБ";
    return rounded(bytes, gib, 1) + " ГБ";
}

std::string type_name(const Entry& entry) {
    if (entry.is_dir) return "Папка";
    const auto ext = extension_of(final_component(entry.name));
    if (!ext) return "Файл";
    for (const TypeText& t : type_texts)
        if (t.extension == *ext) return std::string(t.text);
    return "Файл";
}

FileDialog::FileDialog(Options opts, std::optional<Path> start, std::vector<Path> recent_paths)
    : recent(std::move(recent_paths)), options(std::move(opts)) {
    name = options.file_name;
    // The suggestion is selected, so that typing a name replaces it.
    name_edit.set_text(name);
    name_edit.anchor = 0;
    load(options.save ? save_start(std::move(start)) : std::move(start));
}

// Resets the per-folder state before filling the list, so a failed read leaves it empty with a
// message. The history is left alone: go() and go_back() maintain back themselves.
void FileDialog::load(std::optional<Path> where) {
    selection.reset();
    scroll = 0;
    message.reset();
    entries.clear();
    if (!where) {
        for (const Path& p : recent) {
            // Recent paths that have no final name or whose metadata cannot be read are left out
            // without a message.
            if (final_component(p.native()).empty()) continue;
            auto meta = metadata(p);
            if (!meta) continue;
            // Makes activate() treat each recent entry as a document, never as a folder to enter.
            meta->is_dir = false;
            entries.push_back(std::move(*meta));
        }
    } else if (auto listed = read_dir(*where)) {
        entries = std::move(listed->entries);
        if (listed->truncated) message = std::string(truncated_message);
    } else {
        message = std::move(listed.error());
    }
    // Moved only here because the listing above still reads it. It is set even when read_dir
    // failed, so location names the folder the message is about.
    location = std::move(where);
}

void FileDialog::go(std::optional<Path> where) {
    // Must come before load(), which overwrites location.
    back.push_back(location);
    load(std::move(where));
}

void FileDialog::go_back() {
    if (back.empty()) return;
    std::optional<Path> to = std::move(back.back());
    back.pop_back();
    load(std::move(to));
}

// Dropping pending_replace means the next save() onto an existing path asks again.
void FileDialog::clear_edit_state() {
    selection.reset();
    pending_replace.reset();
    message.reset();
}

FileDialogOutcome FileDialog::activate(std::size_t row) {
    if (row >= entries.size()) return {};
    const Entry entry = entries[row];
    if (entry.is_dir) {
        go(entry.path);
        return {};
    }
    // In a save dialog the chosen file goes through save(), so picking an existing file still asks
    // before replacing it.
    if (options.filter.accepts(entry.name)) {
        if (!options.save) return {Action::Open, entry.path};
        name = entry.name;
        return save();
    }
    message = "«" + entry.name + "»: этот формат здесь не открывается — нужен " + options.filter.label;
    return {};
}

void FileDialog::set_type(std::size_t index) {
    if (index >= options.types.size()) return;
    Filter chosen = options.types[index];
    // Only an extension that one of the offered types accepts is swapped: with pdf chosen,
    // "report.docx" becomes "report.pdf", while "notes.v2" stays as typed and gets its extension
    // in save_path().
    const bool known = std::ranges::any_of(options.types, [&](const Filter& f) { return f.accepts(name); });
    if (known && !chosen.extensions.empty()) {
        const auto dot = name.rfind('.');
        if (dot != std::string::npos && dot != 0) name = name.substr(0, dot) + "." + chosen.extensions.front();
    }
    options.filter = std::move(chosen);
    selection.reset();
    pending_replace.reset();
    message.reset();
}

std::expected<Path, std::string> FileDialog::save_path() const {
    const std::string trimmed(trim_white_space(name));
    if (trimmed.empty()) return std::unexpected(std::string("Введите имя файла"));
    // Separators must be refused before the join below: a name starting with "/" would replace the
    // folder altogether, and others could lead out of it.
    if (trimmed.find('\0') != std::string::npos || trimmed.find('/') != std::string::npos ||
        trimmed.find('\\') != std::string::npos || trimmed == "." || trimmed == "..")
        return std::unexpected("«" + trimmed + "»: недопустимое имя файла");
    if (!location) return std::unexpected(std::string("Выберите папку слева — в «Недавние» сохранить нельзя"));
    // An extension belonging to any offered type is kept, even if another type is selected.
    // Otherwise the filter's first extension is appended, not substituted: with docx, "notes.v2"
    // becomes "notes.v2.docx".
    const bool known = options.filter.accepts(trimmed) ||
                       std::ranges::any_of(options.types, [&](const Filter& f) { return f.accepts(trimmed); });
    std::string file = trimmed;
    if (!known && !options.filter.extensions.empty()) file += "." + options.filter.extensions.front();
    return *location / file;
}

FileDialogOutcome FileDialog::save() {
    auto target = save_path();
    if (!target) {
        message = std::move(target.error());
        return {};
    }
    // The first call for an existing target stores it and asks; a second call with the same full
    // path returns Save. A different name or folder does not match the stored path and asks
    // afresh. Dangling links count as existing.
    if (!exists_no_follow(*target) || pending_replace == *target) return {Action::Save, *target};
    message =
        "«" + lossy_utf8(target->filename().native()) + "» уже есть. Нажмите «Сохранить» ещё раз, чтобы заменить его";
    pending_replace = *target;
    return {};
}

}  // namespace tavrinel_ui::filedialog
