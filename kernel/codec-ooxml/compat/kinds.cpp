/*
 * Holds the fixed table of DOCX features that a compatibility report can name, and decides which
 * package parts a row applies to. Three constexpr builders turn a line of literals into a Kind:
 * one for elements, one for elements with a counter of their own, one for package parts known by a
 * name prefix. A row's position is its identity, so a new kind goes at the end and KIND_COUNT has
 * to grow with it: with too few rows the array ends in empty Kinds, with too many it does not
 * compile. admits then relates a row's scope to the role of a part.
 */
#include "codec-ooxml/compat/kinds.h"

#include "codec-ooxml/compat/rules.h"

namespace codec_ooxml::compat {

namespace {

using enum WhenKept;
using enum Scope;
using enum Unit;

// Builds a row for one or more element names. names and parents are lists split by "|", as in
// "w:tcPr|w:tblPr", while markup is text for display with commas and ellipses. The two can differ:
// the fields row displays w:fldSimple and w:instrText but names w:instrText alone, because
// w:fldSimple has a row of its own. Keep the "|" form in names, and do not copy markup into it.
constexpr Kind el(std::string_view key, std::string_view label, std::string_view markup, std::string_view names,
                  std::string_view parents, Filter filter, Scope scope, Unit unit, WhenKept when_kept,
                  std::string_view note = {}) {
    // Designated initialisers have to follow the order in which Kind declares its members, so
    // moving a member there means moving it in all three builders. The text members are views that
    // own nothing. The table passes string literals and the constants below, which live as long as
    // the program; a view of a temporary string would dangle.
    return Kind{.when_kept = when_kept,
                .matcher = Matcher::Elements,
                .scope = scope,
                .unit = unit,
                .key = key,
                .label = label,
                .markup = markup,
                .names = names,
                .parents = parents,
                .filter = filter,
                .counter = nullptr,
                .note = note};
}

// Builds a row whose amount comes from a function instead of from the elements alone. The headers
// row uses it: it displays header and footer references but names w:sectPr, and leaves to
// shown_header_refs how much a section adds. The sections row names w:sectPr as well, through el,
// so the same element serves two rows with different amounts.
constexpr Kind counted(std::string_view key, std::string_view label, std::string_view markup, std::string_view name,
                       Counter counter, Scope scope, Unit unit, WhenKept when_kept) {
    // parents, filter and note are not named here and take their defaults, so a counted row can
    // set neither a parent nor a filter. Any such condition has to be part of the counter itself.
    return Kind{.when_kept = when_kept,
                .matcher = Matcher::Counted,
                .scope = scope,
                .unit = unit,
                .key = key,
                .label = label,
                .markup = markup,
                .names = name,
                .counter = counter};
}

// Builds a row that is found by the name of a package part and not by anything inside it. The
// prefixes in the table are in lower case although the markup beside them keeps the usual
// spelling: word/vbaProject.bin is displayed, word/vbaproject is the prefix. A prefix has no file
// extension, so word/commentsextended covers commentsExtended.xml.
constexpr Kind parts(std::string_view key, std::string_view label, std::string_view markup, std::string_view prefixes,
                     Unit unit) {
    // The outcome and the scope are the same for each part row, so the builder sets them and the
    // caller gives only the unit. Matcher is written in full because a bare Parts already means
    // the Unit of that name, brought in by using enum; adding Matcher to those declarations would
    // make the word ambiguous.
    return Kind{.when_kept = Omit,
                .matcher = Matcher::Parts,
                .scope = MainOnly,
                .unit = unit,
                .key = key,
                .label = label,
                .markup = markup,
                .names = prefixes};
}

// The note follows its label in a sentence, and Russian participles agree in gender, hence two
// forms of one message: shown as an empty frame, kept in the DOCX as it was. This one fits the
// chart row, whose label "Диаграмма" is feminine.
constexpr std::string_view SHOWN_EMPTY_FEMININE = "показана пустой рамкой; в DOCX сохранится как была";
// Goes with the SmartArt row, whose label begins with the masculine "Рисунок". A change of wording
// has to be made in both forms, and a new row has to pick the one that suits its label.
constexpr std::string_view SHOWN_EMPTY_MASCULINE = "показан пустой рамкой; в DOCX сохранится как был";
// Says that the stored value is shown and is not updated. The verb agrees with the word for value
// and not with the label, so one text serves both field rows. In the table a note goes with
// ListSimplified rows; the rows listed as unchanged or omitted leave it empty.
constexpr std::string_view STORED_VALUE = "показано сохранённое значение, не обновляется";

}  // namespace

// Row numbers are the indices the scans and reports keep: never reorder.
const std::array<Kind, KIND_COUNT> KINDS = {{
    el("text", "Текст", "w:p", "w:p", "", nullptr, MainOnly, Paragraphs, ListUnchanged),
    el("tables", "Таблицы", "w:tbl", "w:tbl", "", nullptr, MainAndStories, Tables, ListUnchanged),
    el("styles", "Стили", "w:style", "w:style", "", nullptr, StylesOnly, Styles, ListUnchanged),
    counted("headers", "Колонтитулы", "w:headerReference, w:footerReference", "w:sectPr", shown_header_refs, MainOnly,
            Pieces, ListUnchanged),
    el("notes", "Сноски", "w:footnote, w:endnote", "w:footnote", "", is_real_note, MainAndStories, Pieces,
       ListUnchanged),
    el("endnotes", "Концевые сноски", "w:endnote", "w:endnote", "", is_real_note, MainAndStories, Pieces,
       ListUnchanged),
    el("images", "Рисунки", "pic:pic", "pic:pic", "", nullptr, MainAndStories, Objects, ListUnchanged),
    el("links", "Гиперссылки", "w:hyperlink", "w:hyperlink", "", nullptr, MainAndStories, Pieces, ListUnchanged),
    el("comments", "Примечания", "w:comment", "w:comment", "", nullptr, MainAndStories, Pieces, ListUnchanged),
    el("bookmarks", "Закладки", "w:bookmarkStart", "w:bookmarkStart", "", is_user_bookmark, MainAndStories, Pieces,
       ListUnchanged),
    el("lists", "Списки", "w:numPr", "w:numPr", "w:pPr", nullptr, MainAndStories, Paragraphs, ListUnchanged),
    el("sections", "Разделы и поля страницы", "w:sectPr", "w:sectPr", "", nullptr, MainAndStories, Pieces,
       ListUnchanged),
    el("chart", "Диаграмма", "c:chart", "c:chart", "", nullptr, MainAndStories, Objects, ListSimplified,
       SHOWN_EMPTY_FEMININE),
    el("smartart", "Рисунок SmartArt", "dgm:relIds", "dgm:relIds", "", nullptr, MainAndStories, Objects, ListSimplified,
       SHOWN_EMPTY_MASCULINE),
    el("ole", "Внедрённый объект (OLE)", "w:object", "w:object", "", nullptr, MainAndStories, Objects, ListSimplified,
       "показан картинкой-превью, не открывается"),
    el("math", "Формулы", "m:oMath", "m:oMath", "", nullptr, MainAndStories, Objects, ListSimplified,
       "показаны обычным текстом"),
    el("fields", "Поля (дата, ссылки, оглавление и др.)", "w:fldSimple, w:instrText", "w:instrText", "",
       is_static_instr, MainAndStories, Pieces, ListSimplified, STORED_VALUE),
    el("fields-simple", "Простые поля", "w:fldSimple", "w:fldSimple", "", is_static_simple, MainAndStories, Pieces,
       ListSimplified, STORED_VALUE),
    el("sdt", "Элементы управления содержимым", "w:sdt", "w:sdt", "", nullptr, MainAndStories, Pieces, ListSimplified,
       "показаны как обычный текст"),
    el("highlight", "Выделение цветом", "w:highlight", "w:highlight", "w:rPr", not_none, NotSettings, Places, Omit),
    el("smallcaps", "Малые прописные", "w:smallCaps", "w:smallCaps", "", is_set, NotSettings, Places, Omit),
    el("caps", "Все прописные", "w:caps", "w:caps", "", is_set, NotSettings, Places, Omit),
    el("char-spacing", "Разрядка (межзнаковый интервал)", "w:spacing", "w:spacing", "w:rPr", non_zero, NotSettings,
       Places, Omit),
    el("char-scale", "Масштаб знаков", "w:w", "w:w", "w:rPr", not_100, NotSettings, Places, Omit),
    el("char-position", "Смещение знаков вверх/вниз", "w:position", "w:position", "w:rPr", non_zero, NotSettings,
       Places, Omit),
    el("kerning", "Кернинг", "w:kern", "w:kern", "w:rPr", non_zero, NotSettings, Places, Omit),
    el("char-shading", "Заливка текста", "w:shd", "w:shd", "w:rPr", visible_shading, NotSettings, Places, Omit),
    el("char-border", "Рамка вокруг текста", "w:bdr", "w:bdr", "w:rPr", visible_border, NotSettings, Places, Omit),
    el("hidden", "Скрытый текст", "w:vanish", "w:vanish", "w:rPr", is_set, NotSettings, Places, Omit),
    el("emphasis", "Знаки ударения", "w:em", "w:em", "w:rPr", not_none, NotSettings, Places, Omit),
    el("text-effects", "Объём, контур и тень текста", "w:emboss, w:imprint, w:outline, w:shadow",
       "w:emboss|w:imprint|w:outline|w:shadow", "", nullptr, NotSettings, Places, Omit),
    el("w14-effects", "Эффекты текста Word 2010+ (свечение, градиент)", "w14:glow, w14:textOutline…",
       "w14:glow|w14:shadow|w14:reflection|w14:textOutline|w14:textFill|w14:props3d", "", nullptr, NotSettings, Places,
       Omit),
    el("fit-text", "Вписать текст в ширину", "w:fitText", "w:fitText", "", nullptr, NotSettings, Places, Omit),
    el("para-shading", "Заливка абзаца", "w:shd", "w:shd", "w:pPr", visible_shading, NotSettings, Paragraphs, Omit),
    el("para-border", "Границы абзаца", "w:pBdr", "w:pBdr", "", any_visible_border, NotSettings, Paragraphs, Omit),
    el("frame", "Рамки абзацев (буквица, врезки)", "w:framePr", "w:framePr", "", nullptr, NotSettings, Paragraphs,
       Omit),
    el("tabs", "Позиции табуляции", "w:tabs", "w:tabs", "w:pPr", nullptr, NotSettings, Paragraphs, Omit),
    el("keep-next", "Не отрывать от следующего", "w:keepNext", "w:keepNext", "", is_set, NotSettings, Paragraphs, Omit),
    el("keep-lines", "Не разрывать абзац", "w:keepLines", "w:keepLines", "", is_set, NotSettings, Paragraphs, Omit),
    el("page-break-before", "С новой страницы", "w:pageBreakBefore", "w:pageBreakBefore", "", is_set, NotSettings,
       Paragraphs, Omit),
    el("outline-level", "Уровень структуры", "w:outlineLvl", "w:outlineLvl", "", heading_level, NotSettings, Paragraphs,
       Omit),
    el("contextual-spacing", "Без интервала между абзацами одного стиля", "w:contextualSpacing", "w:contextualSpacing",
       "", is_set, NotSettings, Paragraphs, Omit),
    el("bidi", "Направление справа налево", "w:bidi", "w:bidi", "w:pPr", nullptr, NotSettings, Paragraphs, Omit),
    el("text-direction", "Направление текста", "w:textDirection", "w:textDirection", "", not_horizontal, NotSettings,
       Places, Omit),
    el("v-align", "Вертикальное выравнивание в ячейках", "w:vAlign", "w:vAlign", "w:tcPr", not_top, MainAndStories,
       Cells, Omit),
    el("tbl-layout", "Фиксированная ширина столбцов", "w:tblLayout", "w:tblLayout", "w:tblPr", fixed_layout,
       NotSettings, Tables, Omit),
    el("tbl-style-pr", "Условное оформление стилей таблиц (шапка, полосы)", "w:tblStylePr", "w:tblStylePr", "", nullptr,
       StylesOnly, Styles, Omit),
    el("tbl-style", "Стиль таблицы", "w:tblStyle", "w:tblStyle", "w:tblPr", nullptr, MainAndStories, Tables, Omit),
    el("cell-shading", "Заливка ячеек", "w:shd", "w:shd", "w:tcPr", visible_shading, NotSettings, Cells, Omit),
    el("cell-borders", "Границы ячеек", "w:tcBorders", "w:tcBorders", "", any_visible_border, NotSettings, Cells, Omit),
    el("tbl-borders", "Границы таблицы", "w:tblBorders", "w:tblBorders", "w:tblPr", any_visible_border, NotSettings,
       Tables, Omit),
    el("grid-span", "Объединённые ячейки (по горизонтали)", "w:gridSpan", "w:gridSpan", "", nullptr, MainAndStories,
       Cells, Omit),
    el("v-merge", "Объединённые ячейки (по вертикали)", "w:vMerge", "w:vMerge", "", nullptr, MainAndStories, Cells,
       Omit),
    el("cell-margins", "Поля ячеек", "w:tcMar, w:tblCellMar", "w:tcMar|w:tblCellMar", "w:tcPr|w:tblPr",
       any_non_zero_width, NotSettings, Places, Omit),
    el("cell-spacing", "Интервал между ячейками", "w:tblCellSpacing", "w:tblCellSpacing", "", non_zero_width,
       NotSettings, Tables, Omit),
    el("row-exceptions", "Особое оформление отдельных строк таблицы", "w:tblPrEx", "w:tblPrEx", "", has_children,
       MainAndStories, Pieces, Omit),
    el("no-wrap", "Запрет переноса в ячейке", "w:noWrap", "w:noWrap", "w:tcPr", is_set, MainAndStories, Cells, Omit),
    el("floating-table", "Плавающие таблицы (обтекание)", "w:tblpPr", "w:tblpPr", "", nullptr, MainAndStories, Tables,
       Omit),
    el("row-height", "Высота строк", "w:trHeight", "w:trHeight", "w:trPr", non_zero, MainAndStories, Pieces, Omit),
    el("tbl-align", "Выравнивание таблицы", "w:jc", "w:jc", "w:tblPr", not_start, NotSettings, Tables, Omit),
    el("tbl-indent", "Отступ таблицы", "w:tblInd", "w:tblInd", "", non_zero_width, NotSettings, Tables, Omit),
    el("tbl-width", "Ширина таблицы в процентах", "w:tblW", "w:tblW", "", percent_width, MainAndStories, Tables, Omit),
    el("columns", "Колонки", "w:cols", "w:cols", "", is_multi_column, MainAndStories, Pieces, Omit),
    el("column-break", "Разрывы колонок", "w:br", "w:br", "", is_column_break, MainAndStories, Pieces, Omit),
    el("line-numbers", "Нумерация строк", "w:lnNumType", "w:lnNumType", "w:sectPr", nullptr, MainAndStories, Pieces,
       Omit),
    el("page-borders", "Границы страницы", "w:pgBorders", "w:pgBorders", "", any_visible_border, MainAndStories, Pieces,
       Omit),
    el("title-page", "Особый колонтитул первой страницы", "w:titlePg", "w:titlePg", "", is_set, MainAndStories, Pieces,
       Omit),
    el("page-v-align", "Вертикальное выравнивание страницы", "w:vAlign", "w:vAlign", "w:sectPr", not_top,
       MainAndStories, Pieces, Omit),
    el("page-numbering", "Формат и начало номеров страниц", "w:pgNumType", "w:pgNumType", "", nullptr, MainAndStories,
       Pieces, Omit),
    el("note-props", "Параметры сносок", "w:footnotePr, w:endnotePr", "w:footnotePr|w:endnotePr", "", nullptr,
       MainAndStories, Pieces, Omit),
    el("background", "Цвет страницы", "w:background", "w:background", "", coloured_background, MainAndStories, NoAmount,
       Omit),
    el("ins", "Записанные исправления: вставки", "w:ins", "w:ins", "", nullptr, MainAndStories, Places, Omit),
    el("del", "Записанные исправления: удаления", "w:del", "w:del", "", nullptr, MainAndStories, Places, Omit),
    el("moves", "Записанные исправления: перемещения", "w:moveFrom, w:moveTo", "w:moveFrom|w:moveTo", "", nullptr,
       MainAndStories, Places, Omit),
    el("format-changes", "Записанные исправления оформления", "w:rPrChange, w:pPrChange…",
       "w:rPrChange|w:pPrChange|w:sectPrChange|w:tblPrChange|w:trPrChange|w:tcPrChange|w:numberingChange", "", nullptr,
       MainAndStories, Places, Omit),
    el("shapes", "Фигуры и надписи", "wps:wsp", "wps:wsp", "", nullptr, MainAndStories, Objects, Omit),
    el("shape-groups", "Группы фигур и полотна", "wpg:wgp, wpc:wpc", "wpg:wgp|wpc:wpc", "", nullptr, MainAndStories,
       Objects, Omit),
    el("vml", "Рисунки VML (старые надписи и фигуры)", "w:pict", "w:pict", "", nullptr, MainAndStories, Objects, Omit),
    el("floating", "Плавающие объекты (обтекание текстом)", "wp:anchor", "wp:anchor", "", nullptr, MainAndStories,
       Objects, Omit),
    el("smart-tags", "Смарт-теги", "w:smartTag", "w:smartTag", "", nullptr, MainAndStories, Places, Omit),
    el("custom-xml", "Пользовательская XML-разметка", "w:customXml", "w:customXml", "", nullptr, MainAndStories, Places,
       Omit),
    el("permissions", "Разрешения на правку фрагментов", "w:permStart", "w:permStart", "", nullptr, MainAndStories,
       Places, Omit),
    el("ruby", "Фонетические подсказки", "w:ruby", "w:ruby", "", nullptr, MainAndStories, Places, Omit),
    el("bdo", "Принудительное направление текста", "w:dir, w:bdo", "w:dir|w:bdo", "", nullptr, MainAndStories, Places,
       Omit),
    el("alt-chunk", "Вложенные документы", "w:altChunk, w:subDoc", "w:altChunk|w:subDoc", "", nullptr, MainAndStories,
       Pieces, Omit),
    el("ptab", "Абсолютные позиции табуляции", "w:ptab", "w:ptab", "", nullptr, MainAndStories, Places, Omit),
    el("sym", "Символы шрифтов (Symbol, Wingdings)", "w:sym", "w:sym", "", nullptr, MainAndStories, Places, Omit),
    el("hyphens", "Мягкие и неразрывные дефисы", "w:softHyphen, w:noBreakHyphen", "w:softHyphen|w:noBreakHyphen", "",
       nullptr, MainAndStories, Places, Omit),
    el("picture-bullets", "Маркеры-рисунки", "w:lvlPicBulletId", "w:lvlPicBulletId", "", nullptr, NumberingOnly, Pieces,
       Omit),
    el("track-revisions", "Режим записи исправлений", "w:trackRevisions", "w:trackRevisions", "", is_set, SettingsOnly,
       NoAmount, Omit),
    el("protection", "Защита документа", "w:documentProtection", "w:documentProtection", "", nullptr, SettingsOnly,
       NoAmount, Omit),
    el("write-protection", "Пароль на изменение", "w:writeProtection", "w:writeProtection", "", nullptr, SettingsOnly,
       NoAmount, Omit),
    el("auto-hyphenation", "Автоматические переносы", "w:autoHyphenation", "w:autoHyphenation", "", is_set,
       SettingsOnly, NoAmount, Omit),
    el("mirror-margins", "Зеркальные поля", "w:mirrorMargins", "w:mirrorMargins", "", is_set, SettingsOnly, NoAmount,
       Omit),
    el("gutter-top", "Переплёт сверху", "w:gutterAtTop", "w:gutterAtTop", "", is_set, SettingsOnly, NoAmount, Omit),
    el("even-odd", "Разные колонтитулы чётных и нечётных страниц", "w:evenAndOddHeaders", "w:evenAndOddHeaders", "",
       is_set, SettingsOnly, NoAmount, Omit),
    el("doc-vars", "Переменные документа", "w:docVars", "w:docVars", "", nullptr, SettingsOnly, NoAmount, Omit),
    el("template", "Привязанный шаблон", "w:attachedTemplate", "w:attachedTemplate", "", nullptr, SettingsOnly,
       NoAmount, Omit),
    el("mail-merge", "Слияние (рассылка)", "w:mailMerge", "w:mailMerge", "", nullptr, SettingsOnly, NoAmount, Omit),
    el("book-fold", "Печать брошюрой", "w:bookFoldPrinting", "w:bookFoldPrinting", "", is_set, SettingsOnly, NoAmount,
       Omit),
    el("embed-fonts", "Внедрённые шрифты", "w:embedTrueTypeFonts", "w:embedTrueTypeFonts", "", is_set, SettingsOnly,
       NoAmount, Omit),
    el("compat-mode", "Режим совместимости Word", "w:compatSetting", "w:compatSetting", "", is_compat_mode,
       SettingsOnly, NoAmount, Omit),
    parts("vba", "Макросы VBA", "word/vbaProject.bin", "word/vbaproject", NoAmount),
    parts("custom-xml-parts", "Пользовательские XML-данные", "customXml/item*.xml", "customxml/item", Parts),
    parts("glossary", "Стандартные блоки (экспресс-блоки)", "word/glossary/", "word/glossary/document", NoAmount),
    parts("font-parts", "Файлы внедрённых шрифтов", "word/fonts/", "word/fonts/", Parts),
    parts("comments-ext", "Отметки «решено» у примечаний", "word/commentsExtended.xml", "word/commentsextended",
          NoAmount),
}};

// Tells whether a row with this scope applies to a part with this role. The answer rests on these
// two values alone, not on the row's names or filter. For a styles part, NotSettings gives true
// and MainAndStories gives false: shading of cells set in a style is within reach of its row,
// while vertical alignment of cells set there is not.
bool admits(Scope scope, PartRole role) {
    // Scopes can be written bare thanks to using enum, but roles need their full name: a bare
    // Styles is already the Unit used in the table, and PartRole has a Styles too.
    switch (scope) {
        // Keeps stories out, so the text row leaves aside paragraphs that stand in a story part,
        // although such a part holds w:p elements as well.
        case MainOnly:
            return role == PartRole::Main;
        // The usual scope for content that can stand in the body or in a story alike, such as
        // tables, images and links. Definitions in the styles and numbering parts stay out.
        case MainAndStories:
            return role == PartRole::Main || role == PartRole::Story;
        // Stated as an exclusion, so it takes in the main part, stories, styles and numbering, and
        // would also take in a role added to PartRole later. Formatting rows use it, because run
        // and paragraph properties occur in style and list definitions as well as in the text.
        case NotSettings:
            return role != PartRole::Settings;
        // For elements whose place is the styles part: the style definitions themselves and the
        // conditional formatting of table styles.
        case StylesOnly:
            return role == PartRole::Styles;
        // For document-wide switches. The rows with this scope have the unit NoAmount, since a
        // setting is either there or not and has no number worth giving.
        case SettingsOnly:
            return role == PartRole::Settings;
        // Used by the picture bullets row alone, as w:lvlPicBulletId belongs to a list level
        // definition.
        case NumberingOnly:
            return role == PartRole::Numbering;
    }
    // Reached only by a value that has no case above. The switch has no default label, so a
    // compiler that checks switches over enums can point out a new Scope left unhandled; until it
    // gets a case, rows with that scope would apply to no part.
    return false;
}

}  // namespace codec_ooxml::compat
