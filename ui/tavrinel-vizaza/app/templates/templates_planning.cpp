// The planning, team and register templates: project budget, sales plan,
// KPI, events, hours log, vacations, purchases, suppliers, contracts,
// requests and assets.
#include <string>

#include "tavrinel-base/try.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/templates/template_steps.h"

namespace tavrinel_vizaza::app::templates {

using namespace steps;

namespace {
// Groups thousands and shows no decimals. The rouble sign belongs to the format code, so the cell
// stays a number that sums can use.
constexpr char RUB[] = "#,##0 ₽";
// Format codes keep their plain letters and a decimal point, while the inputs and formulas below
// use a decimal comma, semicolons and Russian function names.
constexpr char DATE[] = "dd.mm.yyyy";
// One spelling shared by the purchases, contracts and requests samples, so the same counterparty
// reads alike in all three.
constexpr char PROPRIETOR[] = "ИП Морозов";
}  // namespace

// Puts five sample lines in rows 2 to 6 and their total in row 7. Deviation is fact minus plan, so
// a positive figure is an overspend: row 3 gives 390000 - 350000 = 40000.
Done tpl_project_budget(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Статья", "План", "Факт", "Отклонение", "Исполнение"}));
    const char* lines[][3] = {{"Разработка", "1200000", "1080000"},
                              {"Дизайн", "350000", "390000"},
                              {"Тестирование", "280000", "210000"},
                              {"Маркетинг", "450000", "470000"},
                              {"Резерв", "120000", "0"}};
    for (std::uint32_t k = 0; k < 5; ++k) {
        // Data starts under the heading, so index k lives in sheet row k + 2. The formula text
        // needs that same number: k = 0 yields "=C2-B2".
        const std::string n = std::to_string(k + 2);
        TAVRINEL_TRY(row(a, k + 2,
                         {lines[k][0], lines[k][1], lines[k][2], "=C" + n + "-B" + n,
                          "=ЕСЛИ(B" + n + "=0;0;C" + n + "/B" + n + ")"}));
    }
    // The total's share is recomputed from the two sums, not averaged over the lines: 2150000 /
    // 2400000 shows as 90%. A zero plan yields 0 in place of a division error.
    TAVRINEL_TRY(row(a, 7, {"Итого", "=СУММ(B2:B6)", "=СУММ(C2:C6)", "=C7-B7", "=ЕСЛИ(B7=0;0;C7/B7)"}));
    TAVRINEL_TRY(fmt(a, "B2:D7", RUB));
    TAVRINEL_TRY(fmt(a, "E2:E7", "0%"));
    TAVRINEL_TRY(header(a, "A1:E1", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A7:E7"));
    widths(a, {180, 120, 120, 120, 110});
    // The range stops at row 6, which keeps the total out of the rule. With the sample figures
    // rows 3 and 5 match.
    return compare_rule(a, "D2:D6", GREATER, "0");
}

// The share comes before the deviation here, the reverse of the budget, so the rouble format goes
// on in two pieces around column D.
Done tpl_sales_plan(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Менеджер", "План", "Факт", "Выполнение", "Отклонение"}));
    const char* lines[][3] = {{"Смирнов А. А.", "1500000", "1620000"},
                              {"Орлова Н. В.", "1200000", "980000"},
                              {"Лебедев К. С.", "900000", "945000"},
                              {"Фёдорова М. И.", "1100000", "1010000"}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 2);
        TAVRINEL_TRY(row(a, k + 2, {lines[k][0], lines[k][1], lines[k][2], "=C" + n + "/B" + n, "=C" + n + "-B" + n}));
    }
    // The samples give 4555000 / 4700000, shown as 97%, and a deviation of -145000.
    TAVRINEL_TRY(row(a, 6, {"Итого", "=СУММ(B2:B5)", "=СУММ(C2:C5)", "=C6/B6", "=C6-B6"}));
    TAVRINEL_TRY(fmt(a, "B2:C6", RUB));
    TAVRINEL_TRY(fmt(a, "D2:D6", "0%"));
    TAVRINEL_TRY(fmt(a, "E2:E6", RUB));
    TAVRINEL_TRY(header(a, "A1:E1", 0xFCE4D6));
    TAVRINEL_TRY(total(a, "A6:E6"));
    widths(a, {150, 120, 120, 110, 120});
    // A shortfall is what counts in sales, so the test is below zero: rows 3 and 5, at -220000 and
    // -90000, match.
    return compare_rule(a, "E2:E5", LESS, "0");
}

// Contribution is weight times completion: revenue reaches 13,2 / 12 = 110%, and 40% of that is
// 44%. The score adds the contributions, about 103% for the samples. It reads as a share of the
// plan while the weights add up to 100%, which B6 lets the user see.
Done tpl_kpi(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Показатель", "Вес", "План", "Факт", "Выполнение", "Вклад"}));
    TAVRINEL_TRY(row(a, 2, {"Выручка, млн ₽", "40%", "12", "13,2", "=D2/C2", "=B2*E2"}));
    TAVRINEL_TRY(row(a, 3, {"Новые клиенты", "25%", "40", "34", "=D3/C3", "=B3*E3"}));
    TAVRINEL_TRY(row(a, 4, {"Удержание клиентов", "20%", "0,9", "0,93", "=D4/C4", "=B4*E4"}));
    TAVRINEL_TRY(row(a, 5, {"NPS", "15%", "50", "56", "=D5/C5", "=B5*E5"}));
    // The empty strings hold the places of C to E, so that the last sum lands in F. Plan and fact
    // have no total because their units differ from row to row.
    TAVRINEL_TRY(row(a, 6, {"Итог", "=СУММ(B2:B5)", "", "", "", "=СУММ(F2:F5)"}));
    TAVRINEL_TRY(fmt(a, "B2:B6", "0%"));
    TAVRINEL_TRY(fmt(a, "E2:F6", "0%"));
    TAVRINEL_TRY(header(a, "A1:F1", 0xFCE4D6));
    TAVRINEL_TRY(total(a, "A6:F6"));
    widths(a, {170, 70, 80, 80, 100, 90});
    return {};
}

Done tpl_events(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Мероприятие", "Дата", "Ответственный", "Бюджет", "Готовность"}));
    TAVRINEL_TRY(row(a, 2, {"Конференция клиентов", "20.11.2026", "Волкова Т. А.", "850000", "60%"}));
    TAVRINEL_TRY(row(a, 3, {"Новогодний корпоратив", "25.12.2026", "Зайцев Р. О.", "420000", "30%"}));
    TAVRINEL_TRY(row(a, 4, {"Выставка «Офис-2026»", "05.11.2026", "Павлова Е. Д.", "310000", "90%"}));
    TAVRINEL_TRY(row(a, 5, {"Обучение продажам", "12.10.2026", "Голубев С. М.", "95000", "100%"}));
    // The count is joined to fixed text, giving "4 мероприятия"; the noun form suits four rows and
    // does not follow the number. Readiness is a plain average, 70%, not weighted by budget.
    TAVRINEL_TRY(row(a, 6, {"Итого", "", "=СЧЁТЗ(A2:A5)&\" мероприятия\"", "=СУММ(D2:D5)", "=СРЗНАЧ(E2:E5)"}));
    TAVRINEL_TRY(fmt(a, "B2:B5", DATE));
    TAVRINEL_TRY(fmt(a, "D2:D6", RUB));
    TAVRINEL_TRY(fmt(a, "E2:E6", "0%"));
    TAVRINEL_TRY(header(a, "A1:E1", 0xFCE4D6));
    TAVRINEL_TRY(total(a, "A6:E6"));
    widths(a, {200, 100, 150, 120, 100});
    return {};
}

// The amount is worked out per entry, so one person may have different rates on different rows.
// Half hours are typed with a decimal comma: 7,5 at 2000 gives 15000.
Done tpl_hours_log(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Дата", "Сотрудник", "Проект", "Часы", "Ставка", "Сумма"}));
    TAVRINEL_TRY(row(a, 2, {"12.10.2026", "Николаев Д. А.", "Сайт", "6", "2500", "=D2*E2"}));
    TAVRINEL_TRY(row(a, 3, {"12.10.2026", "Егорова О. П.", "CRM", "8", "2200", "=D3*E3"}));
    TAVRINEL_TRY(row(a, 4, {"13.10.2026", "Николаев Д. А.", "CRM", "4", "2500", "=D4*E4"}));
    TAVRINEL_TRY(row(a, 5, {"13.10.2026", "Тихонов В. В.", "Сайт", "7,5", "2000", "=D5*E5"}));
    TAVRINEL_TRY(row(a, 6, {"14.10.2026", "Егорова О. П.", "Сайт", "5", "2200", "=D6*E6"}));
    // The rate has no total, since a sum of rates means nothing. Hours come to 30,5 and amounts to
    // 68600.
    TAVRINEL_TRY(row(a, 7, {"", "Итого", "", "=СУММ(D2:D6)", "", "=СУММ(F2:F6)"}));
    TAVRINEL_TRY(fmt(a, "A2:A6", DATE));
    TAVRINEL_TRY(fmt(a, "E2:F7", RUB));
    TAVRINEL_TRY(header(a, "A1:F1", 0xE2EFDA));
    TAVRINEL_TRY(total(a, "A7:F7"));
    widths(a, {100, 150, 110, 70, 90, 110});
    return {};
}

// The yearly allowance of 28 stands both in the last heading and in the formula under it; change
// the two together.
Done tpl_vacations(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Сотрудник", "Начало", "Конец", "Дней", "Остаток из 28"}));
    const char* lines[][3] = {{"Белов А. Н.", "06.07.2026", "19.07.2026"},
                              {"Комарова И. С.", "03.08.2026", "23.08.2026"},
                              {"Мельников Г. Ю.", "01.06.2026", "14.06.2026"},
                              {"Соловьёва Л. К.", "14.09.2026", "27.09.2026"}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 2);
        // Both end dates are days of leave, hence the +1: 06.07 to 19.07 are 13 days apart but
        // take 14, leaving 28 - 14 = 14.
        TAVRINEL_TRY(row(a, k + 2, {lines[k][0], lines[k][1], lines[k][2], "=C" + n + "-B" + n + "+1", "=28-D" + n}));
    }
    // The totals check each other: 63 days taken and 49 left make 4 × 28.
    TAVRINEL_TRY(row(a, 6, {"Итого", "", "", "=СУММ(D2:D5)", "=СУММ(E2:E5)"}));
    TAVRINEL_TRY(fmt(a, "B2:C5", DATE));
    TAVRINEL_TRY(header(a, "A1:E1", 0xE2EFDA));
    TAVRINEL_TRY(total(a, "A6:E6"));
    widths(a, {160, 100, 100, 70, 110});
    return {};
}

Done tpl_purchases(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Позиция", "Количество", "Цена", "Сумма", "Поставщик", "Срок"}));
    TAVRINEL_TRY(row(a, 2, {"Ноутбук", "5", "89000", "=B2*C2", "ООО «Техника»", "01.11.2026"}));
    TAVRINEL_TRY(row(a, 3, {"Монитор 27″", "8", "24500", "=B3*C3", "ООО «Техника»", "01.11.2026"}));
    TAVRINEL_TRY(row(a, 4, {"Кресло офисное", "10", "15800", "=B4*C4", PROPRIETOR, "15.11.2026"}));
    TAVRINEL_TRY(row(a, 5, {"Бумага А4, пачка", "60", "390", "=B5*C5", "ООО «Канцмир»", "20.10.2026"}));
    TAVRINEL_TRY(row(a, 6, {"Картридж", "12", "4200", "=B6*C6", "ООО «Канцмир»", "20.10.2026"}));
    // Nothing is given for E and F, though the total style below still spans the row up to F. The
    // amounts add up to 872800.
    TAVRINEL_TRY(row(a, 7, {"Итого", "=СУММ(B2:B6)", "", "=СУММ(D2:D6)"}));
    TAVRINEL_TRY(fmt(a, "C2:D7", RUB));
    TAVRINEL_TRY(fmt(a, "F2:F6", DATE));
    TAVRINEL_TRY(header(a, "A1:F1", 0xFCE4D6));
    TAVRINEL_TRY(total(a, "A7:F7"));
    widths(a, {170, 90, 100, 120, 150, 100});
    return {};
}

// The score is a weighted sum of marks: the first supplier gets 0,4 × 8 + 0,3 × 7 + 0,2 × 9 + 0,1
// × 6 = 7,7, the other two 7,3. Weights are not normalised, so they have to add up to 100%.
Done tpl_suppliers(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Критерий", "Вес", "Поставщик А", "Поставщик Б", "Поставщик В"}));
    TAVRINEL_TRY(row(a, 2, {"Цена", "40%", "8", "6", "9"}));
    TAVRINEL_TRY(row(a, 3, {"Качество", "30%", "7", "9", "6"}));
    TAVRINEL_TRY(row(a, 4, {"Сроки поставки", "20%", "9", "7", "6"}));
    TAVRINEL_TRY(row(a, 5, {"Условия оплаты", "10%", "6", "8", "7"}));
    // The $ pins the weight column: a formula copied to the right for one more supplier still
    // weighs by B while the marks column moves.
    TAVRINEL_TRY(row(a, 6,
                     {"Итог", "=СУММ(B2:B5)", "=СУММПРОИЗВ($B2:$B5;C2:C5)", "=СУММПРОИЗВ($B2:$B5;D2:D5)",
                      "=СУММПРОИЗВ($B2:$B5;E2:E5)"}));
    TAVRINEL_TRY(fmt(a, "B2:B6", "0%"));
    TAVRINEL_TRY(fmt(a, "C6:E6", "0.00"));
    TAVRINEL_TRY(header(a, "A1:E1", 0xE2EFDA));
    TAVRINEL_TRY(total(a, "A6:E6"));
    widths(a, {160, 70, 110, 110, 110});
    return {};
}

// The status is computed from the end date and today's date, so the same row can change its status
// without an edit.
Done tpl_contracts(App& a) {
    TAVRINEL_TRY(row(a, 1, {"№", "Контрагент", "Дата", "Сумма", "Действует до", "Статус"}));
    const char* lines[][5] = {{"1", "ООО «Ромашка»", "15.01.2026", "450000", "31.12.2026"},
                              {"2", "АО «Вектор»", "01.03.2026", "1200000", "28.02.2027"},
                              {"3", PROPRIETOR, "10.04.2025", "90000", "09.04.2026"},
                              {"4", "ООО «Север»", "20.06.2026", "320000", "19.06.2027"}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 2);
        // The comparison is strict, so a contract is still valid on its last day. The count in row
        // 6 and the rule at the end match these two words literally; reword them in all places at
        // once.
        TAVRINEL_TRY(row(a, k + 2,
                         {lines[k][0], lines[k][1], lines[k][2], lines[k][3], lines[k][4],
                          "=ЕСЛИ(E" + n + "<СЕГОДНЯ();\"Истёк\";\"Действует\")"}));
    }
    TAVRINEL_TRY(row(a, 6, {"", "Итого", "", "=СУММ(D2:D5)", "", "=СЧЁТЕСЛИ(F2:F5;\"Действует\")&\" действуют\""}));
    TAVRINEL_TRY(fmt(a, "C2:C5", DATE));
    TAVRINEL_TRY(fmt(a, "E2:E5", DATE));
    TAVRINEL_TRY(fmt(a, "D2:D6", RUB));
    TAVRINEL_TRY(header(a, "A1:F1", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A6:F6"));
    widths(a, {40, 170, 100, 120, 110, 110});
    // The operand carries its own quotes because it is a text literal, unlike the bare 0 of the
    // number rules.
    return compare_rule(a, "F2:F5", EQUAL, "\"Истёк\"");
}

Done tpl_requests(App& a) {
    TAVRINEL_TRY(row(a, 1, {"№", "Дата", "Клиент", "Тема", "Статус", "Дней в работе"}));
    const char* lines[][5] = {{"101", "01.10.2026", "ООО «Ромашка»", "Подключение", "Закрыта"},
                              {"102", "05.10.2026", "АО «Вектор»", "Ошибка в отчёте", "В работе"},
                              {"103", "09.10.2026", PROPRIETOR, "Счёт", "Новая"},
                              {"104", "12.10.2026", "ООО «Север»", "Обучение", "В работе"}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 2);
        // A closed request shows empty text; for the others the number of days since their date
        // grows by one daily.
        TAVRINEL_TRY(row(a, k + 2,
                         {lines[k][0], lines[k][1], lines[k][2], lines[k][3], lines[k][4],
                          "=ЕСЛИ(E" + n + "=\"Закрыта\";\"\";СЕГОДНЯ()-B" + n + ")"}));
    }
    // The count takes whatever is not closed, so new requests and those in work are both open: 3
    // of the 4 samples. The word has to match the one tested in the row formula.
    TAVRINEL_TRY(
        row(a, 6, {"", "Итого", "=СЧЁТЗ(C2:C5)&\" заявки\"", "", "=СЧЁТЕСЛИ(E2:E5;\"<>Закрыта\")&\" открыты\""}));
    TAVRINEL_TRY(fmt(a, "B2:B5", DATE));
    TAVRINEL_TRY(header(a, "A1:F1", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A6:F6"));
    widths(a, {50, 100, 150, 160, 100, 110});
    return {};
}

Done tpl_assets(App& a) {
    TAVRINEL_TRY(row(a, 1, {"Инв. №", "Наименование", "Ответственный", "Дата ввода", "Стоимость"}));
    TAVRINEL_TRY(row(a, 2, {"ТМЦ-0001", "Ноутбук «Орион» 14", "Григорьев П. А.", "12.02.2025", "92000"}));
    TAVRINEL_TRY(row(a, 3, {"ТМЦ-0002", "МФУ «Скриба» М428", "Жукова С. Н.", "03.03.2025", "38500"}));
    TAVRINEL_TRY(row(a, 4, {"ТМЦ-0003", "Стол переговорный", "Романов Е. И.", "15.05.2025", "27000"}));
    TAVRINEL_TRY(row(a, 5, {"ТМЦ-0004", "Проектор «Люмен» W06", "Киселёва А. В.", "01.09.2025", "64000"}));
    TAVRINEL_TRY(row(a, 6, {"ТМЦ-0005", "Сейф", "Григорьев П. А.", "10.01.2026", "18900"}));
    // The count runs over the names in B and gives "5 ед.", an abbreviation that fits any number.
    // The costs add up to 240400.
    TAVRINEL_TRY(row(a, 7, {"", "Итого", "=СЧЁТЗ(B2:B6)&\" ед.\"", "", "=СУММ(E2:E6)"}));
    TAVRINEL_TRY(fmt(a, "D2:D6", DATE));
    TAVRINEL_TRY(fmt(a, "E2:E7", RUB));
    TAVRINEL_TRY(header(a, "A1:E1", 0xDDEBF7));
    TAVRINEL_TRY(total(a, "A7:E7"));
    widths(a, {90, 170, 150, 100, 110});
    return {};
}

}  // namespace tavrinel_vizaza::app::templates
