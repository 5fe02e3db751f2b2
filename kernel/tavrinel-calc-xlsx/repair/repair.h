// A repaired copy of a package whose formulas failed to import: the plan
// ties every formula to decide to a proven byte range of the stored XML, and
// applying it rewrites only those ranges, the cached values of the repaired
// cells and the calculation settings, then reads the result again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/convert/report.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::repair {

// Byte offsets into a part's stored text; start == end inserts.
struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

struct Shared {
    std::uint32_t group = 0;  // the "si" of the cell's formula
    tavrinel_xml::Element f;  // the stored "f" element
    friend bool operator==(const Shared&, const Shared&) = default;
};

struct Change {
    import::Issue issue;
    std::string part;
    std::optional<std::string> suggestion;
    std::optional<Range> cached;  // the whole "v" element
    std::optional<Shared> shared;
    // The content of the "f" or "definedName" element; the whole "f"
    // element of a shared-group member.
    Range range;
    friend bool operator==(const Change&, const Change&) = default;
};

// Every limit a plan keeps, so that an untrusted package cannot make it
// hold more than this in memory.
inline constexpr std::size_t MAX_ISSUES = 2048;
inline constexpr std::size_t MAX_CHANGES = 2048;
inline constexpr std::uint64_t MAX_PACKAGE_BYTES = std::uint64_t{256} << 20;

struct Plan {
    std::vector<Change> changes;  // defined names, then sheets in workbook order, document order
    std::string workbook;         // the workbook part's name
    std::map<std::string, std::vector<std::uint8_t>> parts;  // every entry, as stored and unpacked

    // The plan, or a Russian message.
    static std::expected<Plan, std::string> make(std::span<const std::uint8_t> package);

    // One formula text per change, in plan order: the new package's bytes,
    // proven by reading them again, or a Russian message. The plan stays as
    // it was either way.
    std::expected<std::vector<std::uint8_t>, std::string> apply(std::span<const std::string> texts) const;
};

// A decimal comma taken for a union, as in (1,5): the formula with such
// commas made points, when that parses and unites no values.
std::optional<std::string> decimal_suggestion(std::string_view formula);

namespace msg {
inline constexpr std::string_view NO_ISSUES = "В книге нет ошибок импорта формул";
inline constexpr std::string_view TOO_MANY_ISSUES = "Более 2048 ошибок: разделите восстановление книги";
inline constexpr std::string_view SIZE_OVERFLOW = "Размер пакета превышен";
inline constexpr std::string_view TOO_LARGE = "Пакет восстановления превышает 256 МиБ";
inline constexpr std::string_view SIGNED =
    "Подписанный пакет: исправление нарушит подпись. Создайте неподписанную копию в исходном редакторе";
inline constexpr std::string_view REPEATED_PART = "Повторяющаяся часть ZIP";
inline constexpr std::string_view SIGNATURE_RELATIONSHIP = "Пакет с цифровой подписью нельзя исправлять без её снятия";
inline constexpr std::string_view NO_WORKBOOK = "Нет workbook.xml";
inline constexpr std::string_view NAME_CHILDREN = "Вложенные элементы имени не поддержаны";
inline constexpr std::string_view BAD_SCOPE = "Неверная область имени";
inline constexpr std::string_view SCOPE_OUTSIDE = "Область имени вне книги";
inline constexpr std::string_view SHEET_WITHOUT_NAME = "Лист без имени";
inline constexpr std::string_view SHEET_WITHOUT_LINK = "Лист без связи";
inline constexpr std::string_view NO_SHEET_PART = "Нет части листа";
inline constexpr std::string_view NO_READ_SHEET = "Нет прочитанного листа";
inline constexpr std::string_view FORMULA_CHILDREN = "Вложенные элементы формулы не поддержаны";
inline constexpr std::string_view REPEATED_CACHE = "Повторяющийся кэш ячейки";
inline constexpr std::string_view SHARED_UNRESOLVED = "Общая формула не разрешена";
inline constexpr std::string_view BAD_GROUP = "Неверный индекс общей формулы";
inline constexpr std::string_view NO_SINGLE_PLACE = ": формула не имеет однозначного места для исправления";
inline constexpr std::string_view TOO_MANY_CHANGES = "Более 2048 формул с учётом общей группы: восстановление отменено";
inline constexpr std::string_view GROUP_MEMBER = "Связанная формула: проверьте её перед созданием копии.";
inline constexpr std::string_view GROUP_NOTE =
    " В копии эта группа станет отдельными формулами. Каждая ячейка проверяется отдельно.";

inline constexpr std::string_view TEXT_COUNT = "Число исправлений не совпадает с планом";
inline constexpr std::string_view EMPTY_OR_CONTROL = ": введите непустую формулу без управляющих символов";
inline constexpr std::string_view REPEATED_CALC = "Повторяющиеся настройки пересчёта";
inline constexpr std::string_view PART_NOT_UTF8 = "Часть не UTF-8";
inline constexpr std::string_view OVERLAPPING = "Пересекающиеся исправления";
inline constexpr std::string_view READ_BACK = "Повторное чтение изменило исправленную формулу";
}  // namespace msg

}  // namespace tavrinel_calc_xlsx::repair
