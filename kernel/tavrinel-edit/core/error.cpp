/*
 * Turns an EditError into text in two forms, one for display and one for debugging. Both let a
 * path error describe itself and wrap the phrase from reason_of for every other kind. The phrases
 * are bilingual, Russian first and English after the slash.
 */
#include "tavrinel-edit/core/error.h"

namespace tavrinel_edit {

namespace {

// The result points to a string literal, so it stays valid for the whole run and nobody frees it.
const char* reason_of(EditError::Kind kind) {
    using K = EditError::Kind;
    // There is no default label, which lets a compiler with switch warnings point out a newly
    // added kind that has no phrase.
    switch (kind) {
        // A path error has no phrase of its own; display and debug handle it before calling here.
        case K::Path:
            break;
        case K::BadNumbering:
            return "неверное определение списка / invalid numbering definition";
        case K::NumberingInUse:
            return "определение списка используется / numbering definition in use";
        case K::NumberingIdsExhausted:
            return "нет свободного номера списка / numbering IDs exhausted";
        case K::NotInList:
            return "абзац не в списке / not a list paragraph";
        case K::NoList:
            return "нет списка / no list";
        case K::NoSection:
            return "нет раздела / no section";
        case K::NoTable:
            return "нет таблицы / no table";
        case K::NoRow:
            return "нет строки / no row";
        case K::EmptyTable:
            return "пустая таблица / empty table";
        case K::OutsideTable:
            return "курсор вне таблицы / caret outside table";
        case K::OneCell:
            return "выделите несколько ячеек одной таблицы / select cells of one table";
        case K::NoNextParagraph:
            return "за абзацем нет абзаца / no paragraph follows";
        case K::PartWithoutRole:
            return "часть свойств без роли / property part without a role";
        case K::EmptyPicture:
            return "пустой рисунок / empty picture";
        case K::UnsupportedPicture:
            return "неподдержанный тип рисунка / unsupported picture";
        case K::NoPicture:
            return "рисунок не выделен / no picture selected";
        case K::PictureSize:
            return "размер рисунка / picture size";
        case K::PictureGone:
            return "рисунок не найден / picture not found";
        case K::SectionBreakBodyOnly:
            return "разрыв раздела — в основном тексте / body only";
        case K::SectionBreakInTable:
            return "разрыв раздела не ставится в таблицу / not in a table";
        case K::FootnoteBodyOnly:
            return "сноску ставят в основной текст / footnotes go into the body";
        case K::BadColumns:
            // The limits are plain text, not built from a constant, as is the 40 in the bookmark
            // name phrase.
            return "колонок от 1 до 16 / 1–16 columns";
        case K::CaretInLink:
            return "курсор внутри ссылки — измените её / the caret is inside a link";
        case K::NothingSelected:
            return "в выделении нет текста / nothing selected";
        case K::NoLink:
            return "у курсора нет ссылки / no link at the caret";
        case K::SpansParts:
            return "выделение в разных частях документа / selection spans parts";
        case K::EmptySelection:
            return "пустое выделение / empty selection";
        case K::NoComment:
            return "нет такого примечания / no such comment";
        case K::BadBookmarkName:
            return "имя закладки: буква в начале, буквы, цифры, «_», до 40 знаков / invalid bookmark name";
        case K::BookmarkNameTaken:
            return "закладка с таким именем уже есть / the name is taken";
        case K::BookmarkIdsExhausted:
            return "нет свободного номера закладки / bookmark IDs exhausted";
        case K::NoBookmark:
            return "нет такой закладки / no such bookmark";
    }
    // Reached for Path or for a value outside the enumerators. An empty string, unlike a null
    // pointer, can still be appended by the callers.
    return "";
}

}  // namespace

// For NoRow this gives "операция неприменима: нет строки / no row". A default-constructed error
// has kind Path and so shows its default path error.
std::string EditError::display() const {
    if (kind == Kind::Path) return path.display();
    // The explicit std::string is needed because two character pointers cannot be added.
    return std::string("операция неприменима: ") + reason_of(kind);
}

// For NoRow this gives Invalid("нет строки / no row"). The enumerator's name does not appear, and
// the phrase is inserted without escaping, so a phrase containing a double quote would blur where
// it ends.
std::string EditError::debug() const {
    if (kind == Kind::Path) return path.debug();
    return std::string("Invalid(\"") + reason_of(kind) + "\")";
}

}  // namespace tavrinel_edit
