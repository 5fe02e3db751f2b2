#pragma once
// Moving a tab into a window process of its own: the snapshot handed over,
// the new process's command line, and the acknowledgement file by which the
// new window says it holds the document. Also the document list the broker
// is told about.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-broker/proto.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-platform/spawn.h"
#include "tavrinel-write/app/files/recover.h"
#include "tavrinel-write/model/args.h"

namespace tavrinel_write::app::windows {

inline constexpr char HANDOFF_FOLDER[] = "quobrix-handoff";
inline constexpr std::string_view ACK_TEXT = "adopted\n";
inline constexpr std::uint64_t GIVE_UP_MS = 29999;  // past this, 30 seconds have gone

inline constexpr char PENDING_TEXT[] = "Предыдущая передача ещё не подтверждена. Исходная вкладка сохранена.";
inline constexpr char PREPARE_FAILED_TEXT[] = "Не удалось подготовить передачу: ";
inline constexpr char NOT_DONE_TEXT[] = "Передача не выполнена. ";
inline constexpr char HAND_FAILED_TEXT[] = "Не удалось передать документ: ";
inline constexpr char LATER_CHANGES_TEXT[] =
    "Новое окно получило копию. Более поздние изменения остались в исходной вкладке.";
inline constexpr char CLEANUP_FAILED_TEXT[] = "Передача завершена, но очистка снимка не завершена: ";
inline constexpr char TIMEOUT_RECOVERY_TEXT[] =
    "Новое окно не подтвердило передачу. Исходная вкладка сохранена; копия доступна в Vav → Восстановление.";
inline constexpr char TIMEOUT_TEMP_TEXT[] =
    "Новое окно не подтвердило передачу. Исходная вкладка и временная копия сохранены.";
inline constexpr char LAUNCH_INCOMPLETE_TEXT[] =
    "Передача не завершена. Исходная вкладка сохранена; копия доступна в Vav → Восстановление.";
inline constexpr char LAUNCH_FAILED_TEXT[] = "Не удалось открыть новое окно: ";
inline constexpr char PASSWORD_FAILED_TEXT[] = "пароль передачи не подошёл / the handoff password failed";
inline constexpr char ACK_FAILED_TEXT[] = "Передача не подтверждена; исходная вкладка сохранена: ";
inline constexpr char OWNED_OR_UNAVAILABLE_TEXT[] = "Recovery copy is owned or unavailable";

// The source's record while it waits for the acknowledgement.
struct PendingHandoff {
    recover::RecoveryCopy copy;
    tavrinel_core::recovery::Lease lease;
    std::optional<std::filesystem::path> source;
    std::optional<std::string> password;
    std::uint64_t tab = 0;
    std::uint64_t revision = 0;
    std::uint64_t started_ms = 0;

    PendingHandoff(recover::RecoveryCopy c, tavrinel_core::recovery::Lease l)
        : copy(std::move(c)), lease(std::move(l)) {}
    PendingHandoff(PendingHandoff&&) = default;
    PendingHandoff& operator=(PendingHandoff&&) = delete;
    ~PendingHandoff();
};

// "quobrix-handoff" in the user's private temporary folder, 0700 and the
// user's own; used only while recovery is off.
std::expected<std::filesystem::path, std::string> handoff_dir();

// The new process's command line for a hand-off: the password never on it,
// only "--handoff-stdin".
std::vector<tavrinel_platform::SelfArgument> handoff_args(const Handoff& handoff);

// The snapshot's stem with the extension "ack".
std::filesystem::path ack_path(const std::filesystem::path& snapshot);
// A regular file, not a link, owned by this user, holding exactly "adopted\n".
bool ack_valid(const std::filesystem::path& ack);
// Created new (never through a link, never over a file already there), 0600, flushed.
std::expected<void, std::string> write_ack(const std::filesystem::path& ack);

// "write:" + process id + ":" + tab id.
std::string document_id(std::uint32_t pid, std::uint64_t tab);

}  // namespace tavrinel_write::app::windows
