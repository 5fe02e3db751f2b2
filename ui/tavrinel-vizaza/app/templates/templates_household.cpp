// The household, loan and payment templates: budget, expenses, to-do, loan
// and the payment calendar.
#include <string>

#include "tavrinel-base/try.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/templates/template_steps.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app::templates {

using namespace steps;

namespace {
constexpr char RUB[] = "#,##0 ₽";
constexpr char RUB2[] = "#,##0.00 ₽";
constexpr char DATE[] = "dd.mm.yyyy";
}  // namespace

Done budget(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Статья", "Январь", "Февраль", "Март", "Итого"}));
    TAVRINEL_TRY(row(a, 2, {"Зарплата", "85000", "85000", "92000", "=СУММ(B2:D2)"}));
    TAVRINEL_TRY(row(a, 3, {"Подработка", "12000", "8000", "15000", "=СУММ(B3:D3)"}));
    TAVRINEL_TRY(row(a, 4, {"Итого доходов", "=СУММ(B2:B3)", "=СУММ(C2:C3)", "=СУММ(D2:D3)", "=СУММ(E2:E3)"}));
    TAVRINEL_TRY(row(a, 5, {"Жильё и коммунальные", "28000", "28000", "26500", "=СУММ(B5:D5)"}));
    TAVRINEL_TRY(row(a, 6, {"Продукты", "24000", "22500", "25800", "=СУММ(B6:D6)"}));
    TAVRINEL_TRY(row(a, 7, {"Транспорт", "6500", "7200", "6800", "=СУММ(B7:D7)"}));
    TAVRINEL_TRY(row(a, 8, {"Связь и интернет", "1800", "1800", "1800", "=СУММ(B8:D8)"}));
    TAVRINEL_TRY(row(a, 9, {"Развлечения", "9000", "6500", "11000", "=СУММ(B9:D9)"}));
    TAVRINEL_TRY(row(a, 10, {"Итого расходов", "=СУММ(B5:B9)", "=СУММ(C5:C9)", "=СУММ(D5:D9)", "=СУММ(E5:E9)"}));
    // 97000 of income less 69300 of expenses leaves 27700 for January, and the last column gives
    // 89800, the sum of the three months.
    TAVRINEL_TRY(row(a, 11, {"Остаток", "=B4-B10", "=C4-C10", "=D4-D10", "=E4-E10"}));
    TAVRINEL_TRY(fmt(a, "B2:E11", RUB));
    TAVRINEL_TRY(header(a, "A1:E1", 0xE2EFDA));
    TAVRINEL_TRY(total(a, "A4:E4"));
    TAVRINEL_TRY(total(a, "A10:E10"));
    TAVRINEL_TRY(total(a, "A11:E11"));
    widths(a, {190, 104, 104, 104, 112});
    return compare_rule(a, "B11:E11", LESS, tavrinel_vizaza::fill::number_input(0));
}

Done expenses(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Дата", "Категория", "Сумма", "Комментарий"}));
    TAVRINEL_TRY(row(a, 2, {"01.11.2026", "Продукты", "3450", "Неделя"}));
    TAVRINEL_TRY(row(a, 3, {"02.11.2026", "Транспорт", "1200", "Проездной"}));
    TAVRINEL_TRY(row(a, 4, {"03.11.2026", "Дом", "5600", "Коммунальные"}));
    TAVRINEL_TRY(row(a, 5, {"05.11.2026", "Продукты", "2890", ""}));
    TAVRINEL_TRY(row(a, 6, {"07.11.2026", "Здоровье", "1750", "Аптека"}));
    TAVRINEL_TRY(row(a, 7, {"09.11.2026", "Отдых", "4200", "Кино и кафе"}));
    TAVRINEL_TRY(row(a, 8, {"12.11.2026", "Продукты", "3120", ""}));
    TAVRINEL_TRY(row(a, 9, {"15.11.2026", "Транспорт", "650", "Такси"}));
    // Columns count from zero while rows count from one: 5 is column F, which leaves E as an empty
    // gap between the two tables.
    constexpr std::uint32_t F = 5;
    TAVRINEL_TRY(row(a, 1, F, {"Категория", "Итого"}));
    // The same words as in the drop-down list below; a category spelt otherwise would add up to 0.
    const char* categories[] = {"Продукты", "Транспорт", "Дом", "Здоровье", "Отдых"};
    for (std::uint32_t k = 0; k < 5; ++k) {
        const std::string n = std::to_string(k + 2);
        // Reaches row 40, so entries added below the samples are counted as well. Продукты gives
        // 3450 + 2890 + 3120 = 9460.
        const std::string sum = "=СУММЕСЛИ($B$2:$B$40;F" + n + ";$C$2:$C$40)";
        TAVRINEL_TRY(row(a, k + 2, F, {categories[k], sum}));
    }
    TAVRINEL_TRY(row(a, 7, F, {"Всего", "=СУММ(G2:G6)"}));
    TAVRINEL_TRY(fmt(a, "A2:A40", DATE));
    TAVRINEL_TRY(fmt(a, "C2:C40", RUB));
    TAVRINEL_TRY(fmt(a, "G2:G7", RUB));
    TAVRINEL_TRY(header(a, "A1:D1", 0xE2EFDA));
    TAVRINEL_TRY(header(a, "F1:G1", 0xE2EFDA));
    TAVRINEL_TRY(total(a, "F7:G7"));
    widths(a, {96, 120, 96, 160, 24, 120, 100});
    return drop_down(a, "B2:B40", "Продукты;Транспорт;Дом;Здоровье;Отдых");
}

Done todo(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Задача", "Срок", "Приоритет", "Статус", "Осталось дней"}));
    TAVRINEL_TRY(row(a, 2, {"Оплатить интернет", "10.11.2026", "Высокий", "Готово"}));
    TAVRINEL_TRY(row(a, 3, {"Записаться к врачу", "20.11.2026", "Средний", "В работе"}));
    TAVRINEL_TRY(row(a, 4, {"Подготовить отчёт", "30.11.2026", "Высокий", "Не начато"}));
    TAVRINEL_TRY(row(a, 5, {"Купить подарок", "15.12.2026", "Низкий", "Не начато"}));
    TAVRINEL_TRY(row(a, 6, {"Продлить страховку", "10.01.2027", "Средний", "Не начато"}));
    for (std::uint32_t r = 2; r <= 6; ++r) {
        const std::string n = std::to_string(r);
        // A finished task shows nothing; otherwise the cell holds the days to the deadline, so
        // 20.11.2026 seen on 15.11.2026 gives 5, and a date gone by gives a negative number.
        TAVRINEL_TRY(put(a, "E" + n, "=ЕСЛИ(D" + n + "=\"Готово\";\"\";B" + n + "-СЕГОДНЯ())"));
    }
    TAVRINEL_TRY(fmt(a, "B2:B41", DATE));
    TAVRINEL_TRY(fmt(a, "E2:E41", "0"));
    TAVRINEL_TRY(header(a, "A1:E1", 0xEDE7F6));
    widths(a, {200, 96, 96, 100, 110});
    TAVRINEL_TRY(drop_down(a, "D2:D41", "Не начато;В работе;Готово"));
    // Picks out overdue tasks. Finished ones hold empty text, which a spreadsheet doesn't order
    // below a number.
    return compare_rule(a, "E2:E41", LESS, "0");
}

Done loan(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Сумма кредита", "1500000"}));
    TAVRINEL_TRY(row(a, 2, {"Ставка, % годовых", "0,12"}));
    TAVRINEL_TRY(row(a, 3, {"Срок, месяцев", "12"}));
    // The loan goes in negative so that the payment comes out positive. The yearly 0,12 becomes
    // 0.01 a month, which gives 12 payments of about 133273.18.
    TAVRINEL_TRY(row(a, 4, {"Ежемесячный платёж", "=ПЛТ(B2/12;B3;-B1)"}));
    TAVRINEL_TRY(row(a, 5, {"Переплата", "=B4*B3-B1"}));
    TAVRINEL_TRY(row(a, 7, {"№", "Платёж", "Проценты", "Основной долг", "Остаток долга"}));
    // Rows 8 to 19 are the 12 payments of the term typed in B3; column A holds the payment number,
    // r − 7, which the interest and principal formulas take as their period.
    for (std::uint32_t r = 8; r <= 19; ++r) {
        const std::string n = std::to_string(r);
        // The first line starts from the loan itself, because the cell above holds a heading.
        // Payment 1 is 15000 interest and 118273.18 principal, leaving 1381726.82; after payment
        // 12 the balance is zero but for rounding.
        const std::string balance = r == 8 ? "=$B$1-D8" : "=E" + std::to_string(r - 1) + "-D" + n;
        TAVRINEL_TRY(row(a, r,
                         {std::to_string(r - 7), "=$B$4", "=ПРПЛТ($B$2/12;A" + n + ";$B$3;-$B$1)",
                          "=ОСПЛТ($B$2/12;A" + n + ";$B$3;-$B$1)", balance}));
    }
    TAVRINEL_TRY(fmt(a, "B1", RUB));
    TAVRINEL_TRY(fmt(a, "B2", "0.0%"));
    TAVRINEL_TRY(fmt(a, "B4:B5", RUB2));
    TAVRINEL_TRY(fmt(a, "B8:E19", RUB2));
    TAVRINEL_TRY(header(a, "A7:E7", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A4:B4"));
    widths(a, {170, 130, 120, 130, 130});
    return {};
}

Done payments(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Дата", "Статья", "Поступления", "Выплаты", "Остаток"}));
    TAVRINEL_TRY(row(a, 2, {"01.10.2026", "Остаток на начало", "", "", "250000"}));
    TAVRINEL_TRY(row(a, 3, {"03.10.2026", "Оплата от покупателя", "180000", "", "=E2+C3-D3"}));
    TAVRINEL_TRY(row(a, 4, {"05.10.2026", "Аренда офиса", "", "120000", "=E3+C4-D4"}));
    // The balance falls to 310000 − 390000 = −80000 here, so the rule at the end picks this line
    // out; the next income brings it back to 160000.
    TAVRINEL_TRY(row(a, 5, {"10.10.2026", "Зарплата за сентябрь", "", "390000", "=E4+C5-D5"}));
    TAVRINEL_TRY(row(a, 6, {"15.10.2026", "Оплата от покупателя", "240000", "", "=E5+C6-D6"}));
    TAVRINEL_TRY(row(a, 7, {"25.10.2026", "Налоги и взносы", "", "140000", "=E6+C7-D7"}));
    TAVRINEL_TRY(row(a, 8, {"28.10.2026", "Оплата от покупателя", "95000", "", "=E7+C8-D8"}));
    // The sums leave out the opening balance in row 2: 250000 + 515000 − 650000 gives the closing
    // 115000.
    TAVRINEL_TRY(row(a, 9, {"", "Итого", "=СУММ(C3:C8)", "=СУММ(D3:D8)", "=E8"}));
    TAVRINEL_TRY(fmt(a, "A2:A8", DATE));
    TAVRINEL_TRY(fmt(a, "C2:E9", RUB));
    TAVRINEL_TRY(header(a, "A1:E1", 0xFCE4D6));
    TAVRINEL_TRY(total(a, "A9:E9"));
    widths(a, {100, 220, 120, 120, 120});
    return compare_rule(a, "E2:E9", LESS, "0");
}

}  // namespace tavrinel_vizaza::app::templates
