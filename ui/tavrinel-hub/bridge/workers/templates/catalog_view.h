#pragma once
// The template gallery's side of the catalogue: the roots, the last result,
// the message, and the one scan that may be out. The window calls `activate`
// and `poll` every frame; nothing here ever waits, and only the answer to
// the newest request is ever shown.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/shown_job.h"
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

// The scan's side of the gallery.
struct CatalogJobs {
    using Supervisor = template_catalog_worker::Supervisor;
    using Key = std::vector<template_catalog::Root>;
    using Result = template_catalog::Snapshot;
    static bool same(const Key& a, const Key& b) { return a == b; }
    static Job job(const Key& roots, tavrinel_base::CancelToken cancel, std::uint64_t id) {
        return Job{roots, std::move(cancel), id};
    }
    static bool encodes(const Job& job) { return encode_job(job).has_value(); }
    static Result take(Reply&& reply) { return std::move(reply.snapshot); }
    static const char* status_message(std::uint8_t status) { return template_catalog_worker::status_message(status); }
    static constexpr const char* TEXT_UNENCODABLE = TEXT_BAD_ROOTS;
    static constexpr const char* TEXT_QUEUE_UNAVAILABLE = template_catalog_worker::TEXT_QUEUE_UNAVAILABLE;
    static constexpr const char* TEXT_QUEUE_STOPPED = template_catalog_worker::TEXT_QUEUE_STOPPED;
};

class CatalogView {
  public:
    // Inert: no supervisor, nothing ever sent.
    CatalogView() = default;
    // Without a command, or when its thread cannot start, the view stays inert.
    explicit CatalogView(std::optional<content_worker::WorkerCommand> command, std::uint64_t first_request = 0)
        : jobs_(shown_job::start<Supervisor>(std::move(command)), first_request) {}

    // The configured roots while the templates page is shown, none otherwise.
    void activate(const std::optional<std::vector<template_catalog::Root>>& roots) {
        // Without a worker the page shows the built-in templates alone.
        if (jobs_.supervisor()) jobs_.activate(roots);
    }
    void schedule() { jobs_.schedule(); }
    // True when the snapshot or the message changed.
    bool poll() { return jobs_.poll(); }
    // The gallery's refresh button.
    void refresh() { jobs_.refresh(); }
    void set_waker(Waker waker) {
        if (jobs_.supervisor()) jobs_.supervisor()->set_waker(std::move(waker));
    }

    bool has_supervisor() const { return jobs_.supervisor().has_value(); }
    const template_catalog::Snapshot& snapshot() const { return jobs_.result(); }
    const std::optional<std::string>& message() const { return jobs_.message(); }
    const std::optional<std::vector<template_catalog::Root>>& roots() const { return jobs_.key(); }
    std::uint64_t request() const { return jobs_.id(); }
    bool in_flight() const { return jobs_.in_flight(); }
    bool active() const { return jobs_.active(); }
    bool requested() const { return jobs_.wanted(); }
    bool loaded() const { return jobs_.loaded(); }
    bool failed() const { return jobs_.failed(); }
    bool stopped() const { return jobs_.stopped(); }

  private:
    shown_job::ShownJob<CatalogJobs> jobs_;
};

}  // namespace tavrinel_hub::template_catalog_worker
