#pragma once
// The comments pane at the right edge: the active document's comments as
// cards with their author, date and state, and buttons to reply, edit,
// resolve or reopen, and delete. A click on a card scrolls the canvas to
// the comment's place.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-write/bridge/queries.h"

namespace tavrinel_write::app::comments_pane {

inline constexpr std::string_view TITLE = "Примечания";
inline constexpr std::string_view NO_AUTHOR = "Автор не указан";
inline constexpr std::string_view RESOLVED = "Решено";
inline constexpr std::string_view RESOLVED_SUFFIX = " · решено";
inline constexpr std::string_view EMPTY = "В документе нет примечаний";
inline constexpr std::string_view REPLY = "Ответить";
inline constexpr std::string_view EDIT = "Изменить";
inline constexpr std::string_view RESOLVE = "Решено";
inline constexpr std::string_view REOPEN = "Открыть снова";
inline constexpr std::string_view DELETE = "Удалить";
inline constexpr std::string_view REPLY_TITLE = "Ответ на примечание";
inline constexpr std::string_view EDIT_TITLE = "Изменить примечание";
inline constexpr std::string_view EDIT_HINT = "Автор, дата, ответы и выделенный фрагмент останутся прежними.";
inline constexpr std::string_view REPLY_FIELD = "Текст ответа";
inline constexpr std::string_view EDIT_FIELD = "Текст примечания";
inline constexpr std::string_view SAVE = "Сохранить";

inline constexpr unsigned MAX_LINES = 6;
inline constexpr float LINE = 18, CARD_BASE = 84, CARD_GAP = 8, REPLY_INDENT = 16;
// A card shows six lines of about 276 px; more than this many bytes of a
// comment never reach them, so a huge comment costs no more than a long one.
inline constexpr std::size_t WRAP_CAP = 4096;

// Button kinds, as the pending action and the identities know them.
enum Kind : std::uint8_t { Reply = 0, Resolve = 1, Delete = 2, Edit = 3 };

// "5 мар 2024, 14:07": a stored date shown in the zone the clock is read
// in; a text that is no date is shown as stored.
std::string date_text(std::string_view stored);
// The meta line: the date, and the resolved mark.
std::string meta_text(const kernel::CommentInfo& c);
std::string author_text(const kernel::CommentInfo& c);
// The reply form's hint: the author as stored, ": " and the text on one line.
// The text on one line, cut to WRAP_CAP bytes on a character boundary.
std::string one_line(std::string_view text);
float card_height(std::size_t lines);

}  // namespace tavrinel_write::app::comments_pane
