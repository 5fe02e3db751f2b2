#pragma once
// The update source of a normal installation: one thread, "hub-updates",
// owns the install engine and carries out the panel's commands one at a
// time; the panel only sends commands and drains events, never waiting.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-hub/bridge/updates/host.h"
#include "tavrinel-hub/model/updates.h"
#include "tavrinel-net/updater/config.h"

namespace tavrinel_hub::updates_net {

inline constexpr const char* TEXT_UNAVAILABLE = "Обновления недоступны: {}";
inline constexpr const char* TEXT_CHECK_AGAIN = "Сначала проверьте обновления ещё раз";
inline constexpr const char* TEXT_DEVELOPER_BUILD =
    "Это сборка разработчика из папки target: проверка и загрузка работают, установка отключена. Поставьте Quobrix "
    "из установщика.";
inline constexpr const char* TEXT_HELPER_FAILED = "Не удалось запустить помощника установки: {}";
inline constexpr const char* TEXT_NO_PACKAGE_HERE = "В канале вышла {}, но пакета для этой системы в ней нет";
inline constexpr const char* TEXT_ARMED = "Установка при выходе подготовлена: пакет распакован и проверен";
inline constexpr const char* TEXT_CLOSING_TO_INSTALL = "Закрываем Vav — установка и запуск продолжатся сами…";
inline constexpr const char* TEXT_CLOSING_TO_RETURN = "Закрываем Vav и возвращаем {}…";
inline constexpr const char* TEXT_NOT_KEPT = "Версии {} больше нет на диске";
inline constexpr const char* TEXT_CLOSE_EDITORS =
    "Закройте {} — после этого нажмите «Перезапустить сейчас» ещё раз. Несохранённые правки сохраните заранее.";
inline constexpr const char* TEXT_BROKER_UNASKED = "Не удалось узнать у брокера, открыты ли окна Duver и Vizaza: {}";
inline constexpr const char* TEXT_KEPT_ON_DISK = "сохранена на диске · откат без сети";
inline constexpr std::uint8_t CLOSING_PERCENT = 50;
// At most this often a download wakes the window (about ten times a second).
inline constexpr std::chrono::milliseconds PROGRESS_EVERY{100};

namespace updater = tavrinel_net::updater;

namespace cmd {
struct Check {
    updates::Channel channel;
};
struct Download {
    std::string version;
};
struct InstallOnExit {
    bool on;
};
struct RestartNow {};
struct Rollback {
    std::string version;
};
}  // namespace cmd
using Cmd = std::variant<cmd::Check, cmd::Download, cmd::InstallOnExit, cmd::RestartNow, cmd::Rollback>;

// A build run from a build output folder: "target" directly followed by
// "debug" or "release" in the program's path.
bool developer_build(const std::optional<std::filesystem::path>& program);
// The check result as the panel shows it.
updates::Release release_of(const updater::UpdateInfo& info);
// The refusal naming the open editors, none when there are none.
std::optional<std::string> close_editors_text(const std::vector<std::string>& names);

// Decides which download reports reach the panel: the first, one per
// PROGRESS_EVERY, and the last.
class ProgressGate {
  public:
    bool pass(std::chrono::steady_clock::time_point now, std::uint64_t done, std::uint64_t total);

  private:
    std::optional<std::chrono::steady_clock::time_point> last_;
};

using TransportMaker = std::function<std::unique_ptr<tavrinel_net::transport::Transport>()>;

// What the panel and the worker share.
struct NetShared {
    std::mutex commands_mutex;
    std::condition_variable commands_ready;
    std::deque<Cmd> commands;
    bool source_gone = false;

    std::mutex events_mutex;
    std::vector<updates::UpdateEvent> events;
    bool events_gone = false;

    mutable std::mutex snapshot_mutex;
    std::string current = updates::current_version();
    std::optional<std::string> previous;

    std::atomic<bool> cancel{false};
    WakerSlot waker;
};

class NetSource : public updates::UpdateSource {
  public:
    // The running installation's source (without a feed it still finishes
    // a stopped install and shows the last result); the offline one when it
    // has no configuration.
    static std::unique_ptr<updates::UpdateSource> standard();
    // `refusal`: why this build installs nothing, none when it installs. A
    // configuration without a feed answers every check with `Unavailable`.
    static std::unique_ptr<NetSource> start(updater::UpdaterConfig config, std::optional<std::string> refusal,
                                            TransportMaker transport, std::unique_ptr<Host> host);
    ~NetSource() override;

    void set_waker(Waker waker) override;
    std::string current() const override;
    std::vector<updates::KeptVersion> kept_versions() const override;
    void start_check(updates::Channel channel, std::uint64_t now) override;
    void start_download(const updates::Release& release, std::uint64_t now) override;
    void cancel_download() override;
    void install_on_exit(bool on) override;
    void restart_now(std::uint64_t now) override;
    void rollback(const std::string& version, std::uint64_t now) override;
    std::vector<updates::UpdateEvent> poll(std::uint64_t now) override;
    bool busy() const override { return false; }
    std::string origin(updates::Channel channel) const override;

  private:
    NetSource(std::shared_ptr<NetShared> shared, std::string feed)
        : shared_(std::move(shared)), feed_(std::move(feed)) {}
    void send(Cmd command);

    std::shared_ptr<NetShared> shared_;
    std::string feed_;
};

}  // namespace tavrinel_hub::updates_net
