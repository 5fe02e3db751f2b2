#pragma once
// Sheet, workbook-structure and range protection: the guard every changing
// workbook function runs, and the edit state of one cell.

#include <cstdint>

#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::sheet_protect {

using sheet::Rect;

inline constexpr char STRUCTURE_TEXT[] =
    "Структура книги защищена: листы нельзя добавлять, удалять, переименовывать, перемещать и скрывать. Снимите "
    "защиту книги (Рецензирование → Защитить книгу).";
inline constexpr char SHEET_TEXT[] =
    "Лист защищён: это действие не разрешено. Снимите защиту листа (Рецензирование → Снять защиту листа).";
inline constexpr char LOCKED_CELL_TEXT[] =
    "Ячейка или диаграмма, которую вы пытаетесь изменить, находится на защищённом листе. Чтобы внести изменение, "
    "снимите защиту листа (Рецензирование → Снять защиту листа). Возможно, потребуется ввести пароль.";
inline constexpr char WRONG_PASSWORD_TEXT[] = "Неверный пароль. Проверьте раскладку клавиатуры и Caps Lock.";
// A stored hash no typed password could match: the file is at fault, not the user.
inline constexpr char SPIN_COUNT_TEXT[] =
    "Пароль не проверить: в файле больше 10 000 000 повторов хеша / cannot check the password: the file's spin "
    "count is above 10,000,000";
inline constexpr char HASH_ALGORITHM_TEXT[] =
    "Пароль не проверить: алгоритм хеша в файле неизвестен / cannot check the password: unknown hash algorithm";
inline constexpr char HASH_BASE64_TEXT[] =
    "Пароль не проверить: хеш или соль в файле не в Base64 / cannot check the password: the file's hash or salt is "
    "not Base64";
inline constexpr char HASH_LENGTH_TEXT[] =
    "Пароль не проверить: хеш в файле не той длины / cannot check the password: the file's hash has the wrong "
    "length";
inline constexpr char SHEET_PROTECTED_TEXT[] = "Лист уже защищён / the sheet is protected";
inline constexpr char BOOK_PROTECTED_TEXT[] = "Книга уже защищена / the workbook is protected";
inline constexpr char DUPLICATE_RANGE_TEXT[] = "Диапазон с таким именем уже есть";
inline constexpr char NOT_IN_RANGE_TEXT[] = "Ячейка не входит в разрешённый диапазон";

// Above this many cells a rectangle is not walked cell by cell: only
// unlocked style entries are counted.
inline constexpr std::uint64_t MAX_WALKED_CELLS = 100'000;

// What a change asks of the protection: cells of a rectangle (0), an action
// the sheet may allow by its bit (1), any other change of the sheet (2), a
// change of the workbook structure (3).
struct Action {
    std::uint8_t kind = 0;
    std::uint32_t bit = 0;
    Rect cells{};

    static Action cells_of(Rect r) { return {0, 0, r}; }
    static Action allowed(std::uint32_t bit) { return {1, bit, {}}; }
    static Action sheet_change() { return {2, 0, {}}; }
    static Action structure() { return {3, 0, {}}; }
};

// 0 when the change may go ahead; otherwise -3 or -6 with the message recorded.
int guard(const TavrinelBook& book, std::uint32_t sheet, const Action& action);

// 0 editable, 1 locked by the sheet's protection, 2 in a password range not unlocked.
std::int32_t edit_state(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col);

}  // namespace tavrinel_ffi::sheet_protect
