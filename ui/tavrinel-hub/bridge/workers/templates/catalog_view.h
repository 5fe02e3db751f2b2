#pragma once
// The template gallery's side of the catalogue: the roots, the last result,
// the message, and the one scan that may be out. The window calls `activate`
// and `poll` every frame; nothing here ever waits, and only the answer to
// the newest request is ever shown.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/model/template_catalog.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::template_catalog_worker {

inline constexpr const char* TEXT_OVER_LIMIT = "Каталог превышает лимит; выберите меньшую библиотеку";
inline constexpr const char* TEXT_TIMED_OUT = "Время чтения каталога истекло; повторите загрузку";
inline constexpr const char* TEXT_NOT_STARTED = "Не удалось запустить каталог; повторите загрузку";
inline constexpr const char* TEXT_NOT_READ = "Не удалось прочитать каталог; повторите загрузку";
inline constexpr const char* TEXT_BAD_ROOTS = "Источники каталога недопустимы или превышают лимит";
inline constexpr const char* TEXT_QUEUE_UNAVAILABLE = "Очередь каталога недоступна; перезапустите Vav";
inline constexpr const char* TEXT_QUEUE_STOPPED = "Очередь каталога остановлена; перезапустите Vav";

// The gallery's text for a reply status other than 0.
const char* status_message(std::uint8_t status);

class CatalogView {
  public:
    // Inert: no supervisor, nothing ever sent.
    CatalogView() = default;
    // Without a command, or when its thread cannot start, the view stays inert.
    explicit CatalogView(std::optional<content_worker::WorkerCommand> command, std::uint64_t first_request = 0);

    // The configured roots while the templates page is shown, none otherwise.
    void activate(const std::optional<std::vector<template_catalog::Root>>& roots);
    void schedule();
    // True when the snapshot or the message changed.
    bool poll();
    // The gallery's refresh button.
    void refresh();
    void set_waker(Waker waker);

    bool has_supervisor() const { return supervisor_.has_value(); }
    const template_catalog::Snapshot& snapshot() const { return snapshot_; }
    const std::optional<std::string>& message() const { return message_; }
    const std::optional<std::vector<template_catalog::Root>>& roots() const { return roots_; }
    std::uint64_t request() const { return request_; }
    bool in_flight() const { return in_flight_.has_value(); }
    bool active() const { return active_; }
    bool requested() const { return requested_; }
    bool loaded() const { return loaded_; }
    bool failed() const { return failed_; }
    bool stopped() const { return stopped_; }

  private:
    void advance();

    std::optional<Supervisor> supervisor_;
    template_catalog::Snapshot snapshot_;
    std::optional<std::vector<template_catalog::Root>> roots_;
    std::optional<std::string> message_;
    std::optional<tavrinel_base::CancelToken> in_flight_;
    std::uint64_t in_flight_request_ = 0;
    std::uint64_t request_ = 0;
    bool active_ = false;
    bool requested_ = false;
    bool loaded_ = false;
    bool failed_ = false;
    bool stopped_ = false;
};

}  // namespace tavrinel_hub::template_catalog_worker
