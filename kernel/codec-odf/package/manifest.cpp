/*
 * Walks the text before a manifest's root element by hand, without an XML parser, and reports
 * where its DOCTYPE stands. external_declaration steps over white space, comments and
 * instructions, hands a DOCTYPE to doctype, and lets root_check compare the declared name with the
 * element that follows. A position is passed along by reference and moves forward as pieces are
 * accepted. Offsets count from the start of the text, a byte order mark included, so a caller can
 * apply them to the same bytes.
 */
#include "codec-odf/package/manifest.h"

#include "codec-odf/package/reading.h"
#include "tavrinel-base/try.h"
#include "tavrinel-unicode/utf.h"

namespace codec_odf::read::manifest {

namespace {

constexpr std::string_view UNCLOSED_MARKUP = "manifest.xml: обрыв комментария или инструкции";
constexpr std::string_view SECOND_DOCTYPE = "manifest.xml: повторная декларация DTD";
constexpr std::string_view NO_SEPARATOR = "manifest.xml: нет разделителя в декларации DTD";
constexpr std::string_view NO_ROOT = "manifest.xml: декларация DTD без корня";
constexpr std::string_view NOT_EXTERNAL = "manifest.xml: разрешена только внешняя декларация DTD";
constexpr std::string_view UNQUOTED = "manifest.xml: идентификатор DTD без кавычек";
constexpr std::string_view UNCLOSED_LITERAL = "manifest.xml: незакрытый идентификатор DTD";
constexpr std::string_view BAD_CHARACTER = "manifest.xml: запрещённый символ в декларации DTD";
constexpr std::string_view BAD_END = "manifest.xml: внутреннее подмножество или повреждённая декларация DTD";
constexpr std::string_view ROOT_MISMATCH = "manifest.xml: корень не совпадает с декларацией DTD";

constexpr std::string_view BOM = "\xEF\xBB\xBF";

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// May return the size of the text, so callers test the position before they index with it.
std::size_t skip_space(std::string_view text, std::size_t pos) {
    while (pos < text.size() && space(text[pos])) ++pos;
    return pos;
}

// XML 1.0 Char; the text is valid UTF-8, checked by the reader.
bool xml_chars(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        bool ok = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
                  (c >= 0x10000 && c <= 0x10FFFF);
        if (!ok) return false;
    }
    return true;
}

// Expects `pos` at the "<" of the DOCTYPE. For the text <!DOCTYPE m SYSTEM "a"> at 0 it yields
// begin 0, root "m" and end 23, and leaves `pos` at 23 as well.
std::expected<Declaration, OdtError> doctype(std::string_view text, std::size_t& pos) {
    Declaration d;
    d.begin = pos;
    // The length of "<!DOCTYPE", which the caller has already matched.
    pos += 9;
    if (pos >= text.size() || !space(text[pos])) return fail(NO_SEPARATOR);
    pos = skip_space(text, pos);
    std::size_t name = pos;
    while (pos < text.size() && !space(text[pos]) && text[pos] != '>' && text[pos] != '[') ++pos;
    if (pos == name) return fail(NO_ROOT);
    if (pos == text.size()) return fail(NO_SEPARATOR);
    d.root = std::string(text.substr(name, pos - name));
    // A name that ran into ">" or "[" ends up here: a declaration without an external identifier
    // is refused.
    if (!space(text[pos])) return fail(NO_SEPARATOR);
    pos = skip_space(text, pos);
    std::string_view keyword = text.substr(pos, 6);
    if (keyword != "PUBLIC" && keyword != "SYSTEM") return fail(NOT_EXTERNAL);
    pos += 6;
    if (pos >= text.size() || !space(text[pos])) return fail(NO_SEPARATOR);
    pos = skip_space(text, pos);
    if (keyword == "PUBLIC") {
        TAVRINEL_LET(public_id, literal(text, pos));
        if (!package::public_id(public_id)) return fail(package::BAD_PUBLIC_ID);
        // PUBLIC takes two identifiers with space between them, SYSTEM only the one read below.
        TAVRINEL_TRY(separator(text, pos));
    }
    TAVRINEL_TRY(literal(text, pos));
    pos = skip_space(text, pos);
    // An internal subset opens with "[" at this place, so it fails here and no entity declarations
    // get through.
    if (pos >= text.size() || text[pos] != '>') return fail(BAD_END);
    d.end = ++pos;
    return d;
}

std::expected<std::optional<Declaration>, OdtError> root_check(std::string_view text, std::size_t pos,
                                                               std::optional<Declaration> found) {
    // With no DOCTYPE there is no name to compare, and the root is left to the parser.
    if (!found) return std::nullopt;
    if (pos >= text.size() || text[pos] != '<') return fail(ROOT_MISMATCH);
    std::size_t end = text.find_first_of("\t\n\r />", pos + 1);
    if (end == std::string_view::npos) end = text.size();
    // Compared as written, prefix included, without resolving namespaces.
    if (text.substr(pos + 1, end - pos - 1) != found->root) return fail(ROOT_MISMATCH);
    return found;
}

}  // namespace

std::expected<std::optional<Declaration>, OdtError> external_declaration(std::string_view text) {
    std::size_t pos = text.size() > 2 && text.starts_with(BOM) ? BOM.size() : 0;
    std::optional<Declaration> found;
    for (;;) {
        pos = skip_space(text, pos);
        std::string_view rest = text.substr(pos);
        if (rest.empty()) break;
        if (rest.starts_with("<!--")) {
            // Searching behind the opening four characters keeps its own dashes from counting as
            // the end. A DOCTYPE inside a comment is skipped with it.
            std::size_t close = text.find("-->", pos + 4);
            if (close == std::string_view::npos) return fail(UNCLOSED_MARKUP);
            pos = close + 3;
        } else if (rest.starts_with("<?")) {
            std::size_t close = text.find("?>", pos + 2);
            if (close == std::string_view::npos) return fail(UNCLOSED_MARKUP);
            pos = close + 2;
        } else if (rest.starts_with("<!DOCTYPE")) {
            if (found) return fail(SECOND_DOCTYPE);
            TAVRINEL_TRY_SET(found, doctype(text, pos));
        } else {
            break;
        }
    }
    return root_check(text, pos, std::move(found));
}

// The result is a view into `text` and lives no longer than it. The closing quote must be of the
// same kind as the opening one, so the other kind may stand inside. On failure `pos` stays where
// it was.
std::expected<std::string_view, OdtError> literal(std::string_view text, std::size_t& pos) {
    if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) return fail(UNQUOTED);
    std::size_t close = text.find(text[pos], pos + 1);
    if (close == std::string_view::npos) return fail(UNCLOSED_LITERAL);
    std::string_view content = text.substr(pos + 1, close - pos - 1);
    if (!xml_chars(content)) return fail(BAD_CHARACTER);
    pos = close + 1;
    return content;
}

std::expected<void, OdtError> separator(std::string_view text, std::size_t& pos) {
    if (pos >= text.size() || !space(text[pos])) return fail(NO_SEPARATOR);
    pos = skip_space(text, pos);
    return {};
}

}  // namespace codec_odf::read::manifest
