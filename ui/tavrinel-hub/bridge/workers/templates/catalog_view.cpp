#include "tavrinel-hub/bridge/workers/templates/catalog_view.h"

namespace tavrinel_hub::template_catalog_worker {

const char* status_message(std::uint8_t status) {
    switch (status) {
        case 3:
            return TEXT_OVER_LIMIT;
        case static_cast<std::uint8_t>(content_worker::Outcome::TimedOut):
            return TEXT_TIMED_OUT;
        case static_cast<std::uint8_t>(content_worker::Outcome::Unavailable):
            return TEXT_NOT_STARTED;
        default:
            return TEXT_NOT_READ;
    }
}

CatalogView::CatalogView(std::optional<content_worker::WorkerCommand> command, std::uint64_t first_request)
    : request_(first_request) {
    if (command)
        if (auto s = Supervisor::start(std::move(*command))) supervisor_.emplace(std::move(*s));
}

void CatalogView::advance() {
    request_ = request_ == UINT64_MAX ? 1 : request_ + 1;
    if (in_flight_) in_flight_->cancel();
}

void CatalogView::activate(const std::optional<std::vector<template_catalog::Root>>& roots) {
    if (!supervisor_) return;  // without a worker the page shows the built-in templates alone
    if (!roots) {
        if (!active_) return;
        advance();
        active_ = requested_ = false;
        return;
    }
    const bool same = roots_ && *roots_ == *roots;
    if (same && active_) return;
    advance();
    if (!same) {
        roots_ = *roots;
        snapshot_ = {};
        loaded_ = false;
    }
    active_ = requested_ = true;
    failed_ = stopped_;
    if (!stopped_) message_.reset();
    schedule();
}

void CatalogView::refresh() {
    if (!active_ || stopped_) return;
    advance();
    requested_ = true;
    failed_ = false;
    message_.reset();
    schedule();
}

void CatalogView::schedule() {
    if (!active_ || !requested_ || failed_ || in_flight_ || !supervisor_ || !roots_) return;
    Job job{*roots_, tavrinel_base::CancelToken::make(), request_};
    if (!encode_job(job)) {
        failed_ = true;
        message_ = TEXT_BAD_ROOTS;
        return;
    }
    auto cancel = job.cancel;
    if (supervisor_->jobs().try_send(std::move(job)).status != tavrinel_base::SendStatus::Sent) {
        failed_ = stopped_ = true;
        message_ = TEXT_QUEUE_UNAVAILABLE;
        return;
    }
    in_flight_ = std::move(cancel);
    in_flight_request_ = request_;
    requested_ = false;
}

bool CatalogView::poll() {
    if (!supervisor_) return false;
    bool changed = false;
    if (auto got = supervisor_->replies().try_receive(); got.value) {
        const bool answers_in_flight = in_flight_ && got.value->id == in_flight_request_;
        if (answers_in_flight) in_flight_.reset();
        if (answers_in_flight && active_ && got.value->id == request_) {
            if (got.value->status == 0) {
                snapshot_ = std::move(got.value->snapshot);
                loaded_ = true;
                message_.reset();
            } else {
                failed_ = true;
                message_ = status_message(got.value->status);
            }
            changed = true;
        }
    }
    if (!supervisor_->alive() && !stopped_) {
        stopped_ = failed_ = true;
        in_flight_.reset();
        message_ = TEXT_QUEUE_STOPPED;
        changed = true;
    }
    schedule();
    return changed;
}

void CatalogView::set_waker(Waker waker) {
    if (supervisor_) supervisor_->set_waker(std::move(waker));
}

}  // namespace tavrinel_hub::template_catalog_worker
