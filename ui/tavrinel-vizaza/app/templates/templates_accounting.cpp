// The accounting and savings templates: cash book, VAT, depreciation,
// break-even, trip expenses, savings and subscriptions.
#include "tavrinel-base/try.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/templates/template_steps.h"

namespace tavrinel_vizaza::app::templates {

using namespace steps;

namespace {
// Fills the empty sheet of a new workbook with worked accounting examples whose results are live
// formulas. The generators share one order: rows first, as typed text with Russian function names
// and semicolons, then number formats, header and total styles, column widths and, in some, a rule
// on a result. Row numbers start at one, so row 2 is the row that formulas call B2 or E2. The
// addresses are plain text, so adding a line means moving the formulas, the formats and the total
// together.
constexpr char RUB[] = "#,##0 ₽";
constexpr char RUB2[] = "#,##0.00 ₽";
constexpr char DATE[] = "dd.mm.yyyy";
}  // namespace

Done tpl_cashbook(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Дата", "Документ", "Приход", "Расход", "Остаток"}));
    TAVRINEL_TRY(row(a, 2, {"01.10.2026", "Остаток на начало", "", "", "15000"}));
    // The balance is the one above plus income less expense, so the column runs 15000, 63000,
    // 18000, 54500, 46500.
    TAVRINEL_TRY(row(a, 3, {"02.10.2026", "ПКО № 41 — выручка", "48000", "", "=E2+C3-D3"}));
    TAVRINEL_TRY(row(a, 4, {"02.10.2026", "РКО № 17 — сдача в банк", "", "45000", "=E3+C4-D4"}));
    TAVRINEL_TRY(row(a, 5, {"05.10.2026", "ПКО № 42 — выручка", "36500", "", "=E4+C5-D5"}));
    TAVRINEL_TRY(row(a, 6, {"06.10.2026", "РКО № 18 — под отчёт", "", "8000", "=E5+C6-D6"}));
    // The sums start at row 3 because row 2 is the opening balance; 15000 + 84500 − 53000 gives
    // the 46500 that E7 takes from the last line.
    TAVRINEL_TRY(row(a, 7, {"", "Итого", "=СУММ(C3:C6)", "=СУММ(D3:D6)", "=E6"}));
    TAVRINEL_TRY(fmt(a, "A2:A6", DATE));
    TAVRINEL_TRY(fmt(a, "C2:E7", RUB2));
    TAVRINEL_TRY(header(a, "A1:E1", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A7:E7"));
    widths(a, {100, 230, 110, 110, 110});
    return compare_rule(a, "E2:E6", LESS, "0");
}

Done tpl_vat(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Позиция", "Без НДС", "Ставка", "НДС", "С НДС"}));
    // Tax is rounded on its own line, so the total adds up the kopecks shown: 20000 + 9000 + 1200
    // + 0 = 30200.
    TAVRINEL_TRY(row(a, 2, {"Услуги", "100000", "20%", "=ОКРУГЛ(B2*C2;2)", "=B2+D2"}));
    TAVRINEL_TRY(row(a, 3, {"Товары", "45000", "20%", "=ОКРУГЛ(B3*C3;2)", "=B3+D3"}));
    TAVRINEL_TRY(row(a, 4, {"Продукты питания", "12000", "10%", "=ОКРУГЛ(B4*C4;2)", "=B4+D4"}));
    TAVRINEL_TRY(row(a, 5, {"Экспорт", "30000", "0%", "=ОКРУГЛ(B5*C5;2)", "=B5+D5"}));
    TAVRINEL_TRY(row(a, 6, {"Итого", "=СУММ(B2:B5)", "", "=СУММ(D2:D5)", "=СУММ(E2:E5)"}));
    TAVRINEL_TRY(fmt(a, "B2:B6", RUB2));
    TAVRINEL_TRY(fmt(a, "C2:C5", "0%"));
    TAVRINEL_TRY(fmt(a, "D2:E6", RUB2));
    TAVRINEL_TRY(header(a, "A1:E1", 0xE2EFDA));
    TAVRINEL_TRY(total(a, "A6:E6"));
    widths(a, {170, 120, 70, 110, 120});
    return {};
}

Done tpl_depreciation(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Объект", "Стоимость", "Срок, мес.", "В месяц", "За год", "Остаточная через год"}));
    TAVRINEL_TRY(row(a, 2, {"Сервер", "480000", "60", "=ОКРУГЛ(B2/C2;2)", "=D2*12", "=B2-E2"}));
    // 2400000 / 84 rounds to 28571.43 a month; the year is twelve times that rounded figure,
    // 342857.16, which leaves 2057142.84.
    TAVRINEL_TRY(row(a, 3, {"Автомобиль", "2400000", "84", "=ОКРУГЛ(B3/C3;2)", "=D3*12", "=B3-E3"}));
    TAVRINEL_TRY(row(a, 4, {"Станок", "1150000", "120", "=ОКРУГЛ(B4/C4;2)", "=D4*12", "=B4-E4"}));
    TAVRINEL_TRY(row(a, 5, {"Мебель", "210000", "84", "=ОКРУГЛ(B5/C5;2)", "=D5*12", "=B5-E5"}));
    TAVRINEL_TRY(row(a, 6, {"Итого", "=СУММ(B2:B5)", "", "=СУММ(D2:D5)", "=СУММ(E2:E5)", "=СУММ(F2:F5)"}));
    TAVRINEL_TRY(fmt(a, "B2:B6", RUB));
    TAVRINEL_TRY(fmt(a, "D2:F6", RUB2));
    TAVRINEL_TRY(header(a, "A1:F1", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A6:F6"));
    widths(a, {150, 120, 80, 110, 120, 150});
    return {};
}

Done tpl_breakeven(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Показатель", "Значение", "Единица", "Как считается"}));
    TAVRINEL_TRY(row(a, 2, {"Постоянные затраты в месяц", "600000", "₽", "аренда, зарплата, связь"}));
    TAVRINEL_TRY(row(a, 3, {"Цена за единицу", "2500", "₽"}));
    TAVRINEL_TRY(row(a, 4, {"Переменные затраты на единицу", "1300", "₽", "сырьё, упаковка, доставка"}));
    TAVRINEL_TRY(row(a, 5, {"Маржинальный доход на единицу", "=B3-B4", "₽", "цена − переменные"}));
    // Rounded up because a part of a unit can't be sold: 600000 / 1200 is exactly 500, while
    // monthly costs of 610000 would give 508.33 and so 509.
    TAVRINEL_TRY(
        row(a, 6, {"Точка безубыточности", "=ОКРУГЛВВЕРХ(B2/B5;0)", "шт.", "постоянные ÷ маржинальный доход"}));
    TAVRINEL_TRY(row(a, 7, {"Точка безубыточности", "=B6*B3", "₽", "штуки × цена"}));
    TAVRINEL_TRY(row(a, 8, {"План продаж", "650", "шт."}));
    // A plan of zero gives 0 instead of a division by zero; with 650 planned and 500 needed the
    // margin is 150 / 650, shown as 23%.
    TAVRINEL_TRY(row(a, 9, {"Запас прочности", "=ЕСЛИ(B8=0;0;(B8-B6)/B8)", "%", "(план − точка) ÷ план"}));
    // Column B mixes roubles, units and a percentage, so its formats are set piece by piece.
    TAVRINEL_TRY(fmt(a, "B2:B5", RUB));
    TAVRINEL_TRY(fmt(a, "B7", RUB));
    TAVRINEL_TRY(fmt(a, "B6", "#,##0"));
    TAVRINEL_TRY(fmt(a, "B8", "#,##0"));
    TAVRINEL_TRY(fmt(a, "B9", "0%"));
    TAVRINEL_TRY(header(a, "A1:D1", 0xFCE4D6));
    widths(a, {240, 120, 70, 250});
    return {};
}

Done tpl_trips(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Дата", "Статья", "Документ", "Сумма"}));
    TAVRINEL_TRY(row(a, 2, {"12.10.2026", "Билеты Москва — Казань", "Электронный билет", "8400"}));
    TAVRINEL_TRY(row(a, 3, {"12.10.2026", "Гостиница, 2 ночи", "Счёт № 551", "9800"}));
    TAVRINEL_TRY(row(a, 4, {"13.10.2026", "Такси", "Чек", "1250"}));
    TAVRINEL_TRY(row(a, 5, {"14.10.2026", "Суточные, 3 дня", "Приказ № 12", "2100"}));
    TAVRINEL_TRY(row(a, 6, {"", "Итого расходов", "", "=СУММ(D2:D5)"}));
    TAVRINEL_TRY(row(a, 7, {"", "Аванс", "", "20000"}));
    // 21550 spent less the 20000 advance leaves 1550 to pay out; an advance of 25000 would give
    // −3450, money to return, which the rule at the end picks out.
    TAVRINEL_TRY(row(a, 8, {"", "К доплате (+) / к возврату (−)", "", "=D6-D7"}));
    TAVRINEL_TRY(fmt(a, "A2:A5", DATE));
    TAVRINEL_TRY(fmt(a, "D2:D8", RUB2));
    TAVRINEL_TRY(header(a, "A1:D1", 0xE2EFDA));
    TAVRINEL_TRY(total(a, "A6:D6"));
    widths(a, {100, 250, 150, 110});
    return compare_rule(a, "D8", LESS, "0");
}

Done tpl_savings(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Месяц", "Взнос", "Накоплено", "Осталось", "Прогресс", "Цель", "300000"}));
    // The first month starts from its own deposit, as the row above holds headings. The target in
    // G1 is addressed with $ signs, so the formula can be copied down without losing it.
    TAVRINEL_TRY(row(a, 2, {"Январь", "25000", "=B2", "=$G$1-C2", "=C2/$G$1"}));
    TAVRINEL_TRY(row(a, 3, {"Февраль", "25000", "=C2+B3", "=$G$1-C3", "=C3/$G$1"}));
    TAVRINEL_TRY(row(a, 4, {"Март", "30000", "=C3+B4", "=$G$1-C4", "=C4/$G$1"}));
    TAVRINEL_TRY(row(a, 5, {"Апрель", "20000", "=C4+B5", "=$G$1-C5", "=C5/$G$1"}));
    TAVRINEL_TRY(row(a, 6, {"Май", "30000", "=C5+B6", "=$G$1-C6", "=C6/$G$1"}));
    // Only deposits are summed. The other columns repeat May, since adding running totals would
    // count deposits again: 130000 saved, 170000 left, 43%.
    TAVRINEL_TRY(row(a, 7, {"Итого", "=СУММ(B2:B6)", "=C6", "=D6", "=E6"}));
    TAVRINEL_TRY(fmt(a, "B2:D7", RUB));
    TAVRINEL_TRY(fmt(a, "E2:E7", "0%"));
    TAVRINEL_TRY(fmt(a, "G1", RUB));
    TAVRINEL_TRY(header(a, "A1:G1", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A7:G7"));
    widths(a, {110, 100, 110, 110, 90, 60, 110});
    return {};
}

Done tpl_subscriptions(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Сервис", "В месяц", "В год", "Списание"}));
    TAVRINEL_TRY(row(a, 2, {"Музыка", "199", "=B2*12", "5-е число"}));
    TAVRINEL_TRY(row(a, 3, {"Кино и сериалы", "399", "=B3*12", "12-е число"}));
    TAVRINEL_TRY(row(a, 4, {"Облачное хранилище", "149", "=B4*12", "20-е число"}));
    TAVRINEL_TRY(row(a, 5, {"Мобильная связь", "650", "=B5*12", "1-е число"}));
    TAVRINEL_TRY(row(a, 6, {"Домашний интернет", "700", "=B6*12", "25-е число"}));
    // The sums are 2097 a month and 25164 a year, so the second is twelve times the first.
    TAVRINEL_TRY(row(a, 7, {"Итого", "=СУММ(B2:B6)", "=СУММ(C2:C6)"}));
    TAVRINEL_TRY(fmt(a, "B2:C7", RUB));
    TAVRINEL_TRY(header(a, "A1:D1", 0xE2EFDA));
    TAVRINEL_TRY(total(a, "A7:D7"));
    widths(a, {180, 100, 110, 120});
    return {};
}

}  // namespace tavrinel_vizaza::app::templates
