/*
 * Decides which application a file belongs to and where that application's program lies.
 * `detect_app` looks at the content first: a PDF signature, then for a ZIP package its leading
 * mimetype entry, then the folder names in its central directory. When the content says nothing or
 * can't be read, the extension decides through the `APPS` table. `kind_from_path` goes by the name
 * alone. The steps pass application identifiers to one another, and `app_executable` turns such an
 * identifier into a path.
 */
#include "tavrinel-broker/apps.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-broker/paths.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_broker {

namespace fs = std::filesystem;
using tavrinel_base::load_le16;
using tavrinel_base::load_le32;

namespace {

// Extensions stand here in lower case and without the dot, because `by_extension` compares them
// exactly. If two lists shared one, the earlier row of `APPS` would win.
constexpr std::string_view WRITE_EXT[] = {"docx", "docm", "dotx", "dotm", "doc", "dot", "odt",
                                          "ott",  "rtf",  "kzx",  "kzxf", "kzt", "txt", "md"};
constexpr std::string_view VIZAZA_EXT[] = {"xlsx", "xlsm", "xltx", "xltm", "csv", "tsv"};
constexpr std::string_view SLIDES_EXT[] = {"pptx", "pptm", "potx", "ppt", "odp", "otp", "kjx"};
constexpr std::string_view DRAW_EXT[] = {"kgx", "vsdx", "odg", "svg", "drawio"};
constexpr std::string_view PAINT_EXT[] = {"kwi", "png", "jpg", "jpeg", "bmp", "gif", "webp", "tiff"};
constexpr std::string_view PDF_EXT[] = {"pdf"};
constexpr std::string_view MATH_EXT[] = {"kuq", "kuqf", "mml", "tex"};
constexpr std::string_view NOTES_EXT[] = {"klx"};
constexpr std::string_view MAIL_EXT[] = {"khx", "eml", "mbox", "ics", "vcf"};
constexpr std::string_view BASE_EXT[] = {"kcx", "sqlite"};
constexpr std::string_view FORMS_EXT[] = {"kyx"};

struct Mimetype {
    std::string_view prefix;
    std::string_view app;
};

// Prefix tests in this order, so template types match their documents.
constexpr Mimetype MIMETYPES[] = {
    {"application/vnd.quobrix.write", "write"},
    {"application/vnd.quobrix.vizaza", "vizaza"},
    {"application/vnd.quobrix.slides", "slides"},
    {"application/vnd.oasis.opendocument.text", "write"},
    {"application/vnd.oasis.opendocument.spreadsheet", "vizaza"},
    {"application/vnd.oasis.opendocument.presentation", "slides"},
};

constexpr std::uint8_t LOCAL_SIG[] = {0x50, 0x4B, 0x03, 0x04};
constexpr std::uint8_t END_SIG[] = {0x50, 0x4B, 0x05, 0x06};
// Compared with a little-endian load, so it stands for the bytes 50 4B 01 02.
constexpr std::uint32_t CENTRAL_SIG = 0x02014B50;
// The fixed parts of the two records; names, extra fields and comments of variable length come
// after them.
constexpr std::size_t END_RECORD = 22;
constexpr std::size_t CENTRAL_RECORD = 46;

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Unicode's White_Space characters. The zero-width space U+200B is not one of them.
bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view text) {
    // The prefixes are ASCII, so only a leading trim changes a result; the
    // white space of a mimetype is ASCII in practice, but the rule is Unicode's.
    std::size_t pos = 0;
    while (pos < text.size()) {
        // `next` runs ahead over one character and `pos` follows only if that was white space, so
        // the result starts at the first other character.
        std::size_t next = pos;
        if (!is_space(tavrinel_unicode::utf::next_utf8(text, next))) break;
        pos = next;
    }
    return text.substr(pos);
}

// Reads the first local header of a ZIP file. The entry must be stored (method 0) and be named
// "mimetype", so that its text can be taken straight from the head without inflating.
std::optional<std::string_view> from_mimetype(std::span<const std::uint8_t> head) {
    // The size tests come before the reads they guard: 30 bytes for the fixed header, 38 once the
    // eight-byte name is compared.
    if (head.size() < 30 || load_le16(head.data() + 8) != 0 || load_le16(head.data() + 26) != 8 || head.size() < 38 ||
        as_text(head.subspan(30, 8)) != "mimetype")
        return std::nullopt;
    // Content follows the 30 fixed bytes, the 8 of the name and the extra field: with no extra
    // field and a length of 39 it is bytes 38 to 76.
    std::size_t start = 38 + load_le16(head.data() + 28);
    std::size_t length = load_le32(head.data() + 18);
    // Comparing with what remains after `start` avoids a sum that could wrap. An entry reaching
    // past the head is given up here, which leaves the decision to the directory.
    if (start > head.size() || length > head.size() - start) return std::nullopt;
    std::string content = display_text(as_text(head.subspan(start, length)));
    std::string_view trimmed = trim(content);
    for (const auto& m : MIMETYPES)
        if (trimmed.starts_with(m.prefix)) return m.app;
    return std::nullopt;
}

// Finds the end record in the file's tail, loads the central directory it points to and looks for
// the top folders of Office packages.
std::optional<std::string_view> from_directory(const DetectSource& source) {
    std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(source.size, ZIP_TAIL));
    if (tail_size < END_RECORD) return std::nullopt;
    std::vector<std::uint8_t> tail(tail_size);
    if (!source.read_at(source.context, source.size - tail_size, tail)) return std::nullopt;
    // The search runs backwards from the last place a whole record fits, since an archive comment
    // may follow the record. Zero is tested before the decrement, as `at` is unsigned and would
    // wrap.
    std::size_t at = tail_size - END_RECORD;
    for (;; --at) {
        if (starts_with(std::span(tail).subspan(at), END_SIG)) break;
        if (at == 0) return std::nullopt;
    }
    const std::uint8_t* end = tail.data() + at;
    std::uint32_t entries = std::min<std::uint32_t>(load_le16(end + 10), MAX_ZIP_ENTRIES);
    // Both 32-bit fields are widened to 64 bits, so their sum below can't wrap. The size limit
    // also bounds the allocation.
    std::uint64_t dir_size = load_le32(end + 12);
    std::uint64_t dir_offset = load_le32(end + 16);
    if (dir_size > MAX_ZIP_DIRECTORY || dir_offset + dir_size > source.size) return std::nullopt;
    std::vector<std::uint8_t> dir(static_cast<std::size_t>(dir_size));
    if (!source.read_at(source.context, dir_offset, dir)) return std::nullopt;
    bool word = false, xl = false, ppt = false;
    std::size_t pos = 0;
    // The subtraction can't wrap, because the loop ends as soon as `pos` passes the end of the
    // directory.
    for (std::uint32_t i = 0; i < entries && dir.size() - pos >= CENTRAL_RECORD; ++i) {
        const std::uint8_t* record = dir.data() + pos;
        if (load_le32(record) != CENTRAL_SIG) break;
        std::size_t name_len = load_le16(record + 28);
        std::size_t extra_len = load_le16(record + 30);
        std::size_t comment_len = load_le16(record + 32);
        std::size_t name_start = pos + CENTRAL_RECORD;
        // A name that runs past the directory is cut at its end, so its prefix still counts.
        std::string_view raw = as_text(std::span(dir).subspan(name_start, std::min(name_len, dir.size() - name_start)));
        // The prefixes are ASCII, which replacement never changes.
        word = word || raw.starts_with("word/");
        xl = xl || raw.starts_with("xl/");
        ppt = ppt || raw.starts_with("ppt/");
        // An entry "word/document.xml" without extra field or comment takes 46 + 17 bytes, so the
        // next record starts 63 bytes on.
        pos = name_start + name_len + extra_len + comment_len;
        if (pos > dir.size()) break;
    }
    // Precedence is fixed here and doesn't depend on entry order: a package with both "ppt/" and
    // "word/" goes to "write".
    if (word) return "write";
    if (xl) return "vizaza";
    if (ppt) return "slides";
    return std::nullopt;
}

// Adapts a `File` to the reader callback of `DetectSource`; `context` must point to one. A short
// read counts as failure, so the parser doesn't see bytes that were not filled.
bool read_file_at(const void* context, std::uint64_t offset, std::span<std::uint8_t> buffer) {
    auto got = static_cast<const File*>(context)->read_at(offset, buffer);
    return got && *got == buffer.size();
}

}  // namespace

// `app_of` uses the numeric value of an `AppKind` as the index, so the rows must keep the order of
// the enumeration.
const std::array<App, 11> APPS{{
    {"write", "Duver", "Документы и тексты", "W", WRITE_EXT, "tavrinel-write", AppKind::Write},
    // The name app_executable builds from the identifier: the one installed.
    {"vizaza", "Vizaza", "Таблицы и расчёты", "S", VIZAZA_EXT, "tavrinel-vizaza", AppKind::Vizaza},
    {"slides", "Slides", "Презентации", "P", SLIDES_EXT, std::nullopt, AppKind::Slides},
    {"draw", "Draw", "Схемы и векторная графика", "D", DRAW_EXT, std::nullopt, AppKind::Draw},
    {"paint", "Paint", "Изображения и рисование", "Pt", PAINT_EXT, std::nullopt, AppKind::Paint},
    {"pdf", "PDF", "Чтение и работа с PDF", "P", PDF_EXT, std::nullopt, AppKind::Pdf},
    {"math", "Math", "Формулы и уравнения", "Σ", MATH_EXT, std::nullopt, AppKind::Math},
    {"notes", "Notes", "Заметки и записные книжки", "N", NOTES_EXT, std::nullopt, AppKind::Notes},
    {"mail", "Mail", "Почта и календарь", "M", MAIL_EXT, std::nullopt, AppKind::Mail},
    {"base", "Base", "Базы данных", "B", BASE_EXT, std::nullopt, AppKind::Base},
    {"forms", "Forms", "Формы и опросы", "F", FORMS_EXT, std::nullopt, AppKind::Forms},
}};

// Matches exactly. An identifier without a row, such as the "hub" that `app_executable` knows,
// gives nullopt.
std::optional<AppKind> app_from_id(std::string_view id) {
    for (const auto& app : APPS)
        if (app.id == id) return app.kind;
    return std::nullopt;
}

const App& app_of(AppKind kind) {
    return APPS[static_cast<std::size_t>(kind)];
}

std::optional<std::string_view> by_extension(std::string_view extension) {
    if (extension.empty()) return std::nullopt;
    for (const auto& app : APPS)
        for (auto ext : app.extensions)
            if (ext == extension) return app.id;
    return std::nullopt;
}

namespace {

// The bytes after the last dot of the last component, as they are.
std::string_view raw_extension(std::string_view path) {
    // Only ".." has no extension among the dot names; "." has no dot after
    // its first character either.
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // Without a slash `rfind` gives npos, and adding 1 wraps to 0, so the whole path is the name.
    std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name == "..") return {};
    // "a.tar.gz" gives "gz"; ".docx" gives nothing, as its only dot is the first character;
    // "report." gives an empty extension.
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace

// Folds case by Unicode's rules, unlike `kind_from_path`, which folds ASCII letters only.
std::string extension_of(std::string_view path) {
    return tavrinel_unicode::casing::to_lower_utf8(display_text(raw_extension(path)));
}

// Doesn't touch the disk: "A.DOCX" becomes "docx", then "write", then `AppKind::Write`.
std::optional<AppKind> kind_from_path(std::string_view path) {
    std::string_view extension = raw_extension(path);
    // Unicode lower-casing would let a sign such as KELVIN (U+212A) stand for
    // a letter of the table.
    if (extension.empty() || !tavrinel_unicode::utf::valid_utf8(extension)) return std::nullopt;
    auto id = by_extension(tavrinel_base::ascii::to_lower(extension));
    if (!id) return std::nullopt;
    return app_from_id(*id);
}

std::optional<std::string_view> detect_content(const DetectSource& source) {
    if (source.head.size() < 4) return std::nullopt;
    if (as_text(source.head.first(4)) == "%PDF") return "pdf";
    if (!starts_with(source.head, LOCAL_SIG)) return std::nullopt;
    // Tried first because it needs only the head already in memory, while the directory costs
    // further reads.
    if (auto app = from_mimetype(source.head)) return app;
    return from_directory(source);
}

// Content outranks the name: a PDF called "a.docx" gives "pdf". Failures to open, query or read
// the file fall back to the extension.
std::optional<std::string_view> detect_app(const fs::path& path) {
    std::string extension = extension_of(path.native());
    auto fallback = [&] { return by_extension(extension); };
    // A blocking open of a FIFO would wait for a writer. The status is then taken from the open
    // file, so it describes the same file that is read.
    auto file = File::open_nonblocking(path);
    if (!file) return fallback();
    // A FIFO or a device named like a document is judged by its name alone.
    auto status = file->status();
    if (!status || !status->regular) return fallback();
    std::uint8_t head[DETECT_HEAD];
    auto got = file->read_once(0, head);
    if (!got) return fallback();
    // Only the bytes actually read are passed on; the rest of `head` is uninitialised. The source
    // borrows `head` and `file`, so it is good only within this call.
    DetectSource source{std::span<const std::uint8_t>(head, *got), status->size, read_file_at, &*file};
    if (auto app = detect_content(source)) return app;
    return fallback();
}

// Prefers a program lying in `folder` itself, then one in a neighbouring macOS bundle.
fs::path app_executable(const fs::path& folder, std::string_view app) {
    // No suffix on this system.
    std::string file_name = "tavrinel-" + std::string(app);
    fs::path candidate = folder / file_name;
    if (is_plain_file(candidate)) return candidate;
    struct Bundle {
        std::string_view app;
        std::string_view name;
    };
    static constexpr Bundle BUNDLES[] = {
        {"vizaza", "Quobrix Vizaza.app"}, {"write", "Quobrix Duver.app"}, {"hub", "Quobrix Vav.app"}};
    for (const auto& bundle : BUNDLES) {
        if (bundle.app != app) continue;
        // From "/A/X.app/Contents/MacOS" the two parent steps reach "/A/X.app", and the result
        // lies in the other bundle under "/A". The folder names are checked first, so other
        // layouts keep the plain candidate. This path is returned without a test that it exists.
        fs::path contents = folder.parent_path();
        fs::path root = contents.parent_path();
        if (folder.filename() == "MacOS" && contents.filename() == "Contents" && root.extension() == ".app")
            return root.parent_path() / bundle.name / "Contents" / "MacOS" / file_name;
    }
    // Returned even though no plain file was found there, so the caller gets a path in every case
    // and must expect that starting it can fail.
    return candidate;
}

}  // namespace tavrinel_broker
