/*
 * Maps statuses and actions to short words and back, finds a row's titles by id, and fills rows.
 * The words sit in arrays indexed by the enum's number, and the reverse lookups cast the index
 * back, so array order and enum values must change together.
 */
#include "tavrinel-hub/model/env_check.h"

namespace tavrinel_hub::env_check {

namespace {
constexpr std::array<std::string_view, 4> STATUS_NAMES = {"ok", "warn", "fail", "skip"};
constexpr std::array<std::string_view, 4> ACTION_NAMES = {"-", "assoc", "how", "cmd"};
}  // namespace

std::string_view status_name(Status status) {
    // The mask keeps the index inside the four entries: a stray value of 5 reads entry 1, "warn".
    return STATUS_NAMES[static_cast<std::size_t>(status) & 3];
}

std::string_view action_name(Action action) {
    return ACTION_NAMES[static_cast<std::size_t>(action) & 3];
}

std::optional<Status> status_from(std::string_view name) {
    for (std::size_t i = 0; i < STATUS_NAMES.size(); ++i)
        if (STATUS_NAMES[i] == name) return static_cast<Status>(i);
    return std::nullopt;
}

Action action_from(std::string_view name) {
    // Starts at 1 because "-" already ends in `None` below.
    for (std::size_t i = 1; i < ACTION_NAMES.size(); ++i)
        if (ACTION_NAMES[i] == name) return static_cast<Action>(i);
    return Action::None;
}

std::pair<std::string_view, std::string_view> name_of(std::string_view id) {
    for (const auto& r : ROWS)
        if (r.id == id) return {r.title, r.subtitle};
    return {"?", ""};
}

Row row(std::string_view id, Status status, std::string_view code, std::string_view g5, std::string result,
        std::string detail, std::string meaning, Action action, std::string hint) {
    // The id is not checked against `ROWS`; `name_of` gives "?" for an unknown one.
    Row out;
    out.id = id;
    out.status = status;
    out.code = code;
    out.g5 = g5;
    out.result = std::move(result);
    out.detail = std::move(detail);
    out.meaning = std::move(meaning);
    out.action = action;
    out.hint = std::move(hint);
    return out;
}

}  // namespace tavrinel_hub::env_check
