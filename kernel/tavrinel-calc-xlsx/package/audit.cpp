/*
 * Builds the notices that tell the user what of a workbook is kept, lost or not shown. audit()
 * collects them in a fixed order: macros, the facts of the sheets, workbook labels, external
 * links, and last the archive entries that nothing has claimed. That last pass looks through the
 * notices gathered before it, so that a loss is not told twice, and therefore has to stay at the
 * end. The codes come from the static tables and literals here, and notice_codes() gathers them
 * for reading notices back from a snapshot. The functions for damaged packages build single
 * notices and take no part in audit().
 */
#include "tavrinel-calc-xlsx/package/audit.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "codec-ooxml/package/opc.h"
#include "tavrinel-archive/cfb.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/package/content_types.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc_xlsx::compat {

namespace {

// Ties the name of a worksheet element to a notice code and its sentence. element_notices goes
// from the element to the code and later from the code back to the label, so a code may stand just
// once in the table; a second entry's label would not be found.
struct ElementKind {
    std::string_view element;
    std::string_view code;
    std::string_view label;
};

constexpr std::array<ElementKind, 11> ELEMENT_KINDS = {{
    {"picture", "images", "Фоновый рисунок листа"},
    {"controls", "controls", "Кнопки и элементы управления (формы, ActiveX)"},
    {"scenarios", "scenarios", "Сценарии «что если»"},
    {"smartTags", "smarttags", "Смарт-теги"},
    {"oleObjects", "ole", "Внедрённые объекты (OLE)"},
    {"cellWatches", "watch", "Окно контрольного значения"},
    {"ignoredErrors", "errors", "Отключённые индикаторы ошибок (зелёные треугольники вернутся)"},
    {"legacyDrawingHF", "vml", "Рисунки в колонтитулах"},
    {"webPublishItems", "web", "Публикация в веб"},
    {"customSheetViews", "views", "Пользовательские представления"},
    {"customProperties", "props", "Пользовательские свойства листа"},
}};
// Heads the one notice that lists the elements missing from the table above by name.
constexpr std::string_view OTHER_ELEMENTS = "Прочие настройки листа";

// A part matches when its content type or its name contains one of the markers. Slots left over
// stay empty and have to be skipped, because an empty string is found in any text.
struct PartRule {
    std::array<std::string_view, 4> markers;
    std::string_view code;
    std::string_view label;
};

// The order matters, as part_kind takes the first rule that matches. A part
// "xl/embeddings/image1.emf" fits both the "ole" and the "images" rule and becomes "ole", which
// stands earlier.
constexpr std::array<PartRule, 18> PART_RULES = {{
    {{"vbaProject", "vbaproject"}, "macros", "Макросы VBA"},
    {{"ctrlProp", "ctrlprop", "activeX", "activex"}, "controls", "Кнопки и элементы управления (формы, ActiveX)"},
    {{"slicer"}, "slicers", "Срезы"},
    {{"timeline"}, "timelines", "Временные шкалы"},
    {{"threadedComment", "threadedcomment", "person"},
     "threads",
     "Ветки комментариев (останутся простыми примечаниями)"},
    {{"sheetMetadata", "metadata", "rdrich", "richData"},
     "dynamic",
     "Метаданные динамических массивов и данных в ячейках"},
    {{"connections", "queryTable", "querytable"}, "queries", "Подключения к данным и запросы"},
    {{"printerSettings", "printersettings"}, "printer", "Настройки принтера из Excel"},
    {{"customXml", "customxml"}, "customxml", "Пользовательские XML-данные"},
    {{"custom-properties", "customProperty", "customproperty"}, "props", "Пользовательские свойства"},
    {{"oleObject", "embeddings", "package"}, "ole", "Внедрённые объекты (OLE)"},
    {{"vmlDrawing", "vml"}, "vml", "Старые рисунки VML (кнопки, рисунки колонтитулов)"},
    {{"image", "media"}, "images", "Картинки вне рисунков листа (фон, колонтитулы)"},
    {{"webextension", "taskpane"}, "addins", "Надстройки Office"},
    {{"chartsheet"}, "chartsheets", "Листы диаграмм"},
    {{"dialogsheet", "macrosheet"}, "xlm", "Листы макросов Excel 4.0 и диалогов"},
    {{"volatileDependencies", "volatiledependencies"}, "rtd", "Данные реального времени (RTD)"},
    {{"revision", "usernames"}, "revisions", "Журнал исправлений общей книги"},
}};
constexpr PartKind OTHER_PARTS = {"parts", "Прочие части пакета"};

// Endings of content types whose parts get no notice even when unclaimed. They are compared from
// the end, so the vendor prefix is left out: "spreadsheetml.styles+xml" fits the full type of the
// styles part.
constexpr std::array<std::string_view, 14> REGENERATED = {
    "spreadsheetml.sheet.main+xml",
    "spreadsheetml.template.main+xml",
    "ms-excel.sheet.macroEnabled.main+xml",
    "ms-excel.template.macroEnabled.main+xml",
    "spreadsheetml.worksheet+xml",
    "spreadsheetml.sharedStrings+xml",
    "spreadsheetml.styles+xml",
    "spreadsheetml.comments+xml",
    "spreadsheetml.table+xml",
    "officedocument.theme+xml",
    "package.core-properties+xml",
    "officedocument.extended-properties+xml",
    "package.relationships+xml",
    "spreadsheetml.calcChain+xml",
};

// A code written as a literal in a notice has to stand here or in one of the tables, otherwise
// notice_codes() does not give it. Overlap with the tables does no harm, since duplicates are
// removed there.
constexpr std::array<std::string_view, 15> FIXED_CODES = {
    "macros",   "charts",   "shapes",   "pictures", "cond",    "ext",    "outline", "dynamic",
    "elements", "workbook", "external", "parts",    "damaged", "images", "formats",
};

// A legacy drawing is read for this check only, each entry up to this size.
constexpr std::uint64_t VML_CAP = std::uint64_t{64} << 20;
// All legacy drawings of one package together: the package layer's cap, so
// many large entries cannot multiply the inflation work.
constexpr std::uint64_t VML_BUDGET = codec_ooxml::opc::Package::PART_CAP;

// Case mapping and the upper-case test work on characters, not bytes, and a Cyrillic letter takes
// two bytes in UTF-8. The loop relies on next_utf8 to move pos forward.
std::u32string code_points(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) out.push_back(tavrinel_unicode::utf::next_utf8(text, pos));
    return out;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) tavrinel_unicode::utf::append_utf8(out, c);
    return out;
}

// The first character upper- or lower-cased by the Unicode mapping.
std::string first_cased(std::string_view text, bool upper) {
    std::u32string cps = code_points(text);
    if (cps.empty()) return std::string(text);
    // A string and not one character, because the upper case of a single character can be several
    // code points.
    std::u32string head;
    if (upper)
        tavrinel_unicode::casing::append_upper(head, cps[0]);
    else
        tavrinel_unicode::casing::append_lower(head, cps[0]);
    return utf8(head) + utf8(std::u32string_view(cps).substr(1));
}

// Picks the Russian noun form for a count. 1 and 21 take the first form, 2 to 4 and 22 the second,
// and 0, 5 and 11 to 14 the third. The tests on n % 100 keep 11 to 14 out of the first two, and
// 111 likewise.
std::string_view plural_modules(std::uint64_t n) {
    if (n % 10 == 1 && n % 100 != 11) return "модуль";
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return "модуля";
    return "модулей";
}

// Takes what std::string::append accepts as a single argument, so numbers go through
// std::to_string first.
template <class... T>
std::string cat(const T&... pieces) {
    std::string out;
    (out.append(pieces), ...);
    return out;
}

// The caller must have checked that vba_project is set, as it is dereferenced here. With no module
// names known the text still speaks of one module and leaves the list of names out.
Notice macro_notice(const Passthrough& record) {
    const std::uint64_t n = std::max<std::uint64_t>(record.modules.size(), 1);
    std::uint64_t bytes = 0;
    for (const auto& p : record.vba_project->parts) bytes += p.data.size();
    std::string names;
    for (const std::string& m : record.modules) names += (names.empty() ? "" : ", ") + m;
    std::string text = cat("Макросы VBA — ", std::to_string(n), " ", plural_modules(n));
    if (!names.empty()) text += cat(": ", names);
    // Rounds the size up to whole kilobytes: 1 and 1024 bytes both give 1, 1025 gives 2, and no
    // bytes give 0.
    text += cat(" (", std::to_string((bytes + 1023) / 1024), " КБ)");
    return {std::move(text), "macros", false};
}

std::string translated(std::string_view element) {
    if (element == "dataConsolidate") return "параметры консолидации";
    if (element == "sortState") return "состояние сортировки";
    return std::string(element);
}

// Groups the unknown elements by code, so there is one notice for a code and not one for an
// element. The names "picture", "sortState" and "dataConsolidate" give two notices: one under
// "elements" listing the last two, and one under "images". The map sorts by code, which sets the
// order of the notices. Its views point into facts and the static table, which both outlive it.
void element_notices(const SheetFacts& facts, std::vector<Notice>& out) {
    std::map<std::string_view, std::vector<std::string_view>> by_code;
    for (const std::string& name : facts.unknown_elements) {
        auto kind = std::ranges::find(ELEMENT_KINDS, std::string_view(name), &ElementKind::element);
        by_code[kind == ELEMENT_KINDS.end() ? std::string_view("elements") : kind->code].push_back(name);
    }
    for (const auto& [code, names] : by_code) {
        std::string sentence;
        if (code == "elements") {
            sentence = cat(OTHER_ELEMENTS, ": ");
            for (std::size_t i = 0; i < names.size(); ++i) sentence += (i ? ", " : "") + translated(names[i]);
        } else {
            // The lookup cannot fail: a code other than "elements" was taken from this very table.
            sentence = std::string(std::ranges::find(ELEMENT_KINDS, code, &ElementKind::code)->label);
        }
        out.push_back({sheet_prefixed(facts.name, sentence) + " — не сохранится", code, false});
    }
}

// Names each kind of condition once, in sorted order, but gives the ranges as they stand in the
// facts and no more than the first three. Five conditions of one kind thus show one kind and three
// ranges.
std::string cond_sentence(const SheetFacts& facts) {
    std::vector<std::string_view> kinds;
    for (const auto& [kind, range] : facts.unsupported_conds) kinds.push_back(kind);
    std::ranges::sort(kinds);
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    std::string kind_list, ranges;
    // The separator closes one pair of quotes and opens the next, while the outer pair comes from
    // the final text: kinds a and b read as «a», «b».
    for (std::size_t i = 0; i < kinds.size(); ++i) kind_list += cat(i ? "», «" : "", kinds[i]);
    for (std::size_t i = 0; i < facts.unsupported_conds.size() && i < 3; ++i)
        ranges += cat(i ? " " : "", facts.unsupported_conds[i].second);
    return cat("Условное форматирование «", kind_list, "» (", ranges, ") — ",
               facts.conds_kept_raw ? "сохраняется сырым XML, в окне не отображается" : "не сохранится");
}

// Looks for marker words in the raw XML without parsing it. Several can match, and their labels
// follow the order of the table; when none does, a general label is used, so the sentence is not
// left without a subject.
std::string ext_sentence(std::string_view ext) {
    constexpr std::pair<std::string_view, std::string_view> MARKERS[] = {
        {"sparklineGroup", "спарклайны"},
        {"conditionalFormatting", "правила УФ Excel 2010"},
        {"dataValidation", "проверки данных со ссылками на другие листы"},
        {"slicer", "срезы"},
    };
    std::string labels;
    for (const auto& [marker, label] : MARKERS)
        if (ext.find(marker) != std::string_view::npos) labels += cat(labels.empty() ? "" : ", ", label);
    if (labels.empty()) labels = "расширения Excel 2010+";
    return first_cased(labels, true) +
           " — сохраняются сырым XML, в окне не отображаются; при вставке строк их адреса не сдвигаются";
}

// Turns the facts of one sheet into notices. The kept flag does more than describe:
// unclaimed_notices leaves out a part kind whose code already has a notice with kept false, so
// changing a flag or a code here can make a second notice appear or go away.
void sheet_notices(const SheetFacts& f, std::vector<Notice>& out) {
    auto add = [&](std::string sentence, std::string_view code, bool kept) {
        out.push_back({sheet_prefixed(f.name, sentence), code, kept});
    };
    if (f.charts > 0)
        add(cat("Диаграммы (", std::to_string(f.charts),
                ") — сохраняются как есть, без правок; в окне не видны, при печати — заместитель"),
            "charts", true);
    if (f.shapes)
        add("Фигуры, группы и надписи — сохраняются как есть, без правок; в окне не видны, при печати — заместитель",
            "shapes", true);
    if (f.pictures) add("Картинки — сохраняются как есть; в окне пока не видны, при печати видны", "pictures", true);
    // The flag that picks the wording in cond_sentence also sets kept, so text and flag agree.
    if (!f.unsupported_conds.empty()) add(cond_sentence(f), "cond", f.conds_kept_raw);
    if (f.ext_xml) add(ext_sentence(*f.ext_xml), "ext", true);
    if (f.outline)
        add("Группировка строк и столбцов — сохранится, в окне — поля структуры (Данные → Структура)", "outline", true);
    // Marked as not kept although the formulas stay, because they come back as ordinary array
    // formulas. A leftover metadata part, also coded "dynamic", then adds no notice of its own.
    if (f.dynamic_formulas > 0)
        add(cat("Формулы динамических массивов (", std::to_string(f.dynamic_formulas),
                ") — сохранятся как формулы массива (Ctrl+Shift+Enter)"),
            "dynamic", false);
    element_notices(f, out);
}

std::string lossy(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(text, pos));
    return out;
}

// Only comment shapes, which the writer makes again from the comments.
bool comments_only(std::string_view text) {
    // A drawing without the marker passes as well, since nothing in it names another kind of
    // object.
    constexpr std::string_view MARKER = "ObjectType=\"";
    std::size_t at = text.find(MARKER);
    while (at != std::string_view::npos) {
        const std::size_t piece = at + MARKER.size();
        // The closing quote is part of the comparison, so a longer value that merely begins with
        // "Note" does not pass. At the end of the text substr gives a shorter piece, which
        // compares unequal.
        if (text.substr(piece, 5) != "Note\"") return false;
        at = text.find(MARKER, piece);
    }
    return true;
}

// Counts by kind the archive entries that are neither claimed nor regenerated, then writes one
// notice for a kind. It reads out as well as adding to it, so the notices of the sheets and the
// macros must already be there.
void unclaimed_notices(std::span<const std::uint8_t> bytes, const drawing::ContentTypes& types,
                       const Passthrough& record, const PartSet& claimed, std::vector<Notice>& out) {
    auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
    // Falls back to recovery when the archive does not open normally. If that fails too, the
    // function adds nothing and the notices gathered so far stand.
    if (!zip) zip = tavrinel_archive::zip::ZipArchive::recover(bytes);
    if (!zip) return;
    // The budget belongs to the archive and not to one entry, so the extractions in the loop below
    // draw on it together.
    const auto archive = tavrinel_archive::zip::ZipArchive::with_budget(std::move(*zip), VML_BUDGET);
    std::map<std::string_view, std::pair<std::string_view, std::uint64_t>> counts;
    for (const auto& entry : archive.entries()) {
        std::string_view name = entry.name;
        if (name.ends_with('/')) continue;
        while (name.starts_with('/')) name.remove_prefix(1);
        // The claimed set is asked with the name in lower case and without leading slashes, so
        // names have to be put into it in a form that matches this one. The content type is looked
        // up with the case left as it is.
        const std::string key = tavrinel_base::ascii::to_lower(name);
        if (key == "[content_types].xml" || key.ends_with(".rels") || claimed.contains(key)) continue;
        const std::string type = types.of(name);
        if (regenerated(type)) continue;
        if (key.ends_with(".vml")) {
            auto data = archive.extract(entry, VML_CAP, false);
            // A drawing that cannot be extracted, for instance because it exceeds the cap, is
            // passed over without a notice, just like one that holds comment shapes alone.
            if (!data || comments_only(lossy(*data))) continue;
        }
        const PartKind kind = part_kind(type, name);
        // macro_notice has already spoken for these parts when the project is in the record.
        if (kind.code == "macros" && record.vba_project) continue;
        // The first part of a kind creates the entry with a count of 0 and the next line raises
        // it, so first and later parts take the same path.
        auto [it, fresh] = counts.try_emplace(kind.code, kind.label, 0);
        ++it->second.second;
    }
    for (const auto& [code, item] : counts) {
        // A sheet with a "picture" element already has an "images" notice with kept false, so a
        // leftover "xl/media/image3.png" is not reported again. A notice with kept true does not
        // silence the loss of parts under the same code.
        const bool reported = std::ranges::any_of(out, [&](const Notice& n) { return n.code == code && !n.kept; });
        if (reported) continue;
        std::string text(item.first);
        // The count is shown from two parts on; a single part gets the bare label.
        if (item.second >= 2) text += cat(" (", std::to_string(item.second), " ч.)");
        out.push_back({text + " — не сохранится", code, false});
    }
}

}  // namespace

// The order on the wire is code, text, kept, while the initializers in this code put the text
// first. take() reads in the same order, so the two have to change together.
void Notice::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, code, text, kept);
}

tavrinel_wire::Result<Notice> Notice::take(tavrinel_wire::Reader& r) {
    static std::once_flag registered;
    // The codes must be registered before the first one is read. call_once lets one thread do it
    // and makes others that arrive meanwhile wait until it is done.
    std::call_once(registered, [] { tavrinel_wire::intern_vocabulary(notice_codes()); });
    Notice n;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, n.code, n.text, n.kept));
    return n;
}

// The list is built on the first call and kept for the life of the program, so the returned span
// stays valid.
std::span<const std::string_view> notice_codes() {
    static const std::vector<std::string_view> codes = [] {
        std::vector<std::string_view> all(FIXED_CODES.begin(), FIXED_CODES.end());
        for (const auto& k : ELEMENT_KINDS) all.push_back(k.code);
        for (const auto& r : PART_RULES) all.push_back(r.code);
        all.push_back(OTHER_PARTS.code);
        // std::unique removes just neighbouring duplicates, so the sort has to come first.
        // "images", for example, stands in the fixed list and in both tables, and comes out once.
        std::ranges::sort(all);
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }();
    return codes;
}

// Compares the whole type, with case. Whatever is not one of the three special types, an empty
// string included, counts as a plain workbook.
Flavor flavor_from_content_type(std::string_view content_type) {
    if (content_type == "application/vnd.ms-excel.sheet.macroEnabled.main+xml") return Flavor::MacroWorkbook;
    if (content_type == "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml")
        return Flavor::Template;
    if (content_type == "application/vnd.ms-excel.template.macroEnabled.main+xml") return Flavor::MacroTemplate;
    return Flavor::Workbook;
}

// Gives the names of the streams in a VBA project's compound file that remain after its
// bookkeeping streams are dropped. Bytes that do not open as such a file give an empty list, not
// an error.
std::vector<std::string> vba_modules(std::span<const std::uint8_t> storage) {
    std::vector<std::string> out;
    auto cfb = tavrinel_archive::cfb::Cfb::open(storage);
    if (!cfb) return out;
    for (const auto& entry : cfb->entries()) {
        if (entry.kind != tavrinel_archive::cfb::CfbEntry::STREAM) continue;
        // The upper-case copy serves the comparison; the name goes into the list as the file
        // spells it.
        const std::string upper = tavrinel_base::ascii::to_upper(entry.name);
        if (upper == "PROJECT" || upper == "PROJECTWM" || upper == "PROJECTLK" || upper == "DIR" ||
            upper.starts_with("_VBA_PROJECT") || upper.starts_with("__SRP_"))
            continue;
        // Property sets and their kin start with a control character.
        if (!entry.name.empty() && (entry.name[0] == '\x01' || entry.name[0] == '\x03' || entry.name[0] == '\x05'))
            continue;
        out.push_back(entry.name);
    }
    // Entries of different storages arrive in one list, so a name can turn up twice. Sorting
    // brings equal names together for the removal and makes the order independent of the file's.
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string sheet_prefixed(std::string_view sheet, std::string_view sentence) {
    const std::u32string cps = code_points(sentence);
    // The sentence follows a colon, so its first letter is lowered unless the second is upper
    // case, which marks an abbreviation: "Картинки" becomes "картинки", while "OLE" stays. A
    // sentence shorter than two characters is left alone.
    const bool keep = cps.size() < 2 || tavrinel_unicode::props::is_uppercase(cps[1]);
    return cat("Лист «", sheet, "»: ", keep ? std::string(sentence) : first_cased(sentence, false));
}

bool regenerated(std::string_view content_type) {
    return std::ranges::any_of(REGENERATED, [&](std::string_view s) { return content_type.ends_with(s); });
}

// The name is lowered before the search but the content type is not. A marker with capitals can
// therefore match the type alone, which is why the rules also carry lower-case spellings.
PartKind part_kind(std::string_view content_type, std::string_view name) {
    const std::string key = tavrinel_base::ascii::to_lower(name);
    for (const PartRule& rule : PART_RULES)
        for (std::string_view m : rule.markers)
            if (!m.empty() && (content_type.find(m) != std::string_view::npos || key.find(m) != std::string::npos))
                return {rule.code, rule.label};
    return OTHER_PARTS;
}

// Like the other damage notices, it holds the Russian and the English wording in one text, parted
// by a slash, and has kept set to false.
Notice damaged_part_notice(std::string_view name) {
    return {cat("Часть «", name, "» повреждена (контрольная сумма не совпадает), прочитано как есть / Part «", name,
                "» is damaged (checksum mismatch), read as it stands"),
            "damaged", false};
}

Notice recovered_archive_notice() {
    return {
        "Оглавление архива не найдено (файл обрезан или повреждён), части прочитаны по их заголовкам / The "
        "archive's directory is missing (the file is cut or damaged), the parts were read from their own headers",
        "damaged", false};
}

Notice lost_part_notice(std::string_view name) {
    return {cat("Части «", name, "» нет в файле (он обрезан или повреждён), её содержимое потеряно / Part «", name,
                "» is missing from the file (it is cut or damaged), its content is lost"),
            "damaged", false};
}

Notice property_part_notice(std::string_view name) {
    return {cat("Часть свойств «", name, "» не является правильным XML и не будет сохранена / Property part «", name,
                "» is not well-formed XML and is left out when the workbook is saved"),
            "damaged", false};
}

// Writes the sheet's name into each language's half itself, so it does not go through
// sheet_prefixed.
Notice lost_sheet_notice(std::string_view sheet) {
    return {
        cat("Лист «", sheet, "»: его содержимого нет в файле (он обрезан или повреждён), лист открыт пустым / Sheet «",
            sheet, "»: its content is missing from the file (it is cut or damaged), the sheet opens empty"),
        "damaged", false};
}

Notice lost_strings_notice(std::string_view sheet, std::uint64_t count, std::string_view first_cell) {
    const std::string n = std::to_string(count);
    return {cat("Лист «", sheet, "»: текст ячеек потерян (", n, ", первая ", first_cell,
                "): их общих строк нет в файле / Sheet «", sheet, "»: the text of cells is lost (", n, ", the first ",
                first_cell, "): the file does not hold their shared strings"),
            "damaged", false};
}

// Opens the package for its content types alone and passes the given bytes on, as
// unclaimed_notices opens the archive by itself. A failure here costs the notices on unclaimed
// parts and no others.
std::vector<Notice> audit(std::span<const std::uint8_t> package, const Passthrough& record,
                          std::span<const SheetFacts> sheets, std::span<const std::string> workbook_labels,
                          const PartSet& claimed) {
    auto opened = codec_ooxml::opc::Package::open(package);
    // A package that does not open lists no unclaimed parts.
    if (!opened) return audit(package, nullptr, record, sheets, workbook_labels, claimed);
    const drawing::ContentTypes types = drawing::ContentTypes::read(*opened);
    return audit(package, &types, record, sheets, workbook_labels, claimed);
}

// A null types pointer means that the content types are not known, and the pass over the archive
// is then left out.
std::vector<Notice> audit(std::span<const std::uint8_t> package, const drawing::ContentTypes* types,
                          const Passthrough& record, std::span<const SheetFacts> sheets,
                          std::span<const std::string> workbook_labels, const PartSet& claimed) {
    std::vector<Notice> out;
    if (record.vba_project) out.push_back(macro_notice(record));
    for (const SheetFacts& f : sheets) sheet_notices(f, out);
    for (const std::string& label : workbook_labels) out.push_back({label + " — не сохранится", "workbook", false});
    if (const auto& links = record.external_links) {
        std::uint64_t n = 0;
        std::string_view rest = links->name;
        // The name holds the linked books separated by bars, and empty pieces are not counted:
        // "a||b" gives 2 and an empty name gives 0. Without a further bar, substr takes the whole
        // rest, so the last piece is counted before the loop ends.
        while (true) {
            const auto bar = rest.find('|');
            if (!rest.substr(0, bar).empty()) ++n;
            if (bar == std::string_view::npos) break;
            rest.remove_prefix(bar + 1);
        }
        out.push_back({cat("Связи с другими книгами (", std::to_string(n),
                           ") — сохраняются как есть; формулы показывают сохранённые в файле значения, они не "
                           "обновляются"),
                       "external", true});
    }
    if (types) unclaimed_notices(package, *types, record, claimed, out);
    return out;
}

}  // namespace tavrinel_calc_xlsx::compat
