#pragma once
// The dictionaries page's model on the window thread: the folder's lists as
// last read, a queue of accepted changes that leave it only once the worker
// has confirmed them, one job in flight, and the texts the page shows.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/dictionary/dictionary_supervisor.h"

namespace tavrinel_hub::dictionary_worker {

// Accepted changes waiting for confirmation; more means something keeps failing.
inline constexpr std::size_t MAX_QUEUED = 32;

inline constexpr const char* TEXT_BAD_WORD = "Введите одно слово допустимой длины";
inline constexpr const char* TEXT_NO_FOLDER_CHOSEN = "Папка словарей не выбрана";
inline constexpr const char* TEXT_WAIT = "Дождитесь загрузки словаря";
inline constexpr const char* TEXT_LIST_CHANGED = "Список операций изменился; выберите действие заново";
inline constexpr const char* TEXT_DAMAGED = "Повреждённую запись можно только убрать из списка";
inline constexpr const char* TEXT_UNAVAILABLE = "Словари недоступны; перезапустите Vav";
inline constexpr const char* TEXT_QUEUE_UNAVAILABLE = "Очередь словарей недоступна; перезапустите Vav";
inline constexpr const char* TEXT_QUEUE_STOPPED = "Очередь словарей остановлена; перезапустите Vav";
inline constexpr const char* TEXT_HELD = "Сначала повторите или отмените неподтверждённое действие словаря";
inline constexpr const char* TEXT_QUEUE_FULL = "Очередь словарей заполнена; принятые действия сохранены";
inline constexpr const char* TEXT_TOO_LARGE = "Изменение словаря превышает лимит";
inline constexpr const char* TEXT_SCAN_FAILED = "Не удалось загрузить словари; повторите загрузку";
inline constexpr const char* TEXT_CONFIRMED = "Изменение словаря подтверждено";
inline constexpr const char* TEXT_UNSYNCED =
    "Словарь изменён; sync не подтверждён. Повтор заново проверит прежнее действие.";
inline constexpr const char* TEXT_BUSY = "Словарь занят другим окном; повторите действие.";
inline constexpr const char* TEXT_CHANGED =
    "Словарь изменился; действие не выполнено. Обновите список и отмените это действие.";
inline constexpr const char* TEXT_OVER_FORMAT =
    "Словарь или ответ превышает допустимый формат/размер; действие не подтверждено.";
inline constexpr const char* TEXT_UNCONFIRMED =
    "Изменение словаря не подтверждено. Обновите список; повтор проверит прежнюю версию.";

struct Flight {
    Action action;
    tavrinel_base::CancelToken cancel;
    std::uint64_t id = 0;
    std::uint64_t generation = 0;
};

// The page's ends of the supervisor's queues, for a view driven by hand.
struct Channels {
    tavrinel_base::Sender<Job> jobs;
    tavrinel_base::Receiver<Reply> replies;
    std::shared_ptr<supervisor::Shared> shared;
};

class DictionaryView {
  public:
    using Text = std::optional<std::string>;

    // Without a supervisor the view starts stopped.
    explicit DictionaryView(std::optional<Supervisor> supervisor);
    explicit DictionaryView(Channels channels);
    // The installed dictionary worker.
    static DictionaryView standard();

    Text add_word(const std::string& word);
    Text remove_word(const std::string& word);
    Text remove_selected(const std::vector<std::string>& words);
    Text clear();
    Text ensure_folder();
    Text resolve_recovery(const journal::RecoveryItem& item, bool confirm);
    void cancel_failed();
    void refresh();
    void retry();
    void activate(const std::optional<std::filesystem::path>& folder, bool active);
    // True when something changed.
    bool poll();
    void set_waker(Waker waker);

    // Taken by the window after each poll.
    std::optional<std::string> take_notice() { return std::exchange(notice_, std::nullopt); }
    std::optional<std::filesystem::path> take_reveal() { return std::exchange(reveal_, std::nullopt); }

    const std::optional<ds::Snapshot>& dictionaries() const { return dictionaries_; }
    // The system's dictionaries beside the user's, as the last scan listed them.
    const std::vector<std::string>& system() const { return system_; }
    // Words added before the folder existed, waiting for its first listing.
    const std::vector<std::string>& waiting() const { return waiting_; }
    const std::vector<journal::RecoveryItem>& recovered() const { return recovered_; }
    const std::deque<Action>& queue() const { return queue_; }
    const std::optional<std::string>& error() const { return error_; }
    std::uint64_t revision() const { return revision_; }
    // Advanced when the folder or the list of unfinished operations changes.
    std::uint64_t epoch() const { return epoch_; }
    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    bool busy() const { return flight_.has_value(); }
    bool scanning() const { return flight_ && std::holds_alternative<Scan>(flight_->action); }
    bool stopped() const { return stopped_; }
    bool held() const { return failed_; }

  private:
    Text enqueue(Action action);
    void schedule();
    void publish_custom(ds::Custom custom);
    void add_waiting();
    void cancel_scan();
    void take(Reply done, Flight flight);
    tavrinel_base::Sender<Job>* jobs();
    tavrinel_base::Receiver<Reply>* replies();
    supervisor::Shared* shared();

    std::optional<ds::Snapshot> dictionaries_;
    std::optional<Supervisor> supervisor_;
    std::optional<Channels> channels_;
    std::optional<Flight> flight_;
    std::vector<journal::RecoveryItem> recovered_;
    std::vector<std::string> system_;
    std::vector<std::string> waiting_;
    std::deque<Action> queue_;
    std::optional<std::filesystem::path> folder_;
    std::optional<std::string> error_;
    std::optional<std::string> notice_;
    std::optional<std::filesystem::path> reveal_;
    std::uint64_t next_id_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t revision_ = 0;
    std::uint64_t epoch_ = 0;
    bool active_ = false;
    bool scan_wanted_ = false;
    bool scan_blocked_ = false;
    bool failed_ = false;
    bool stopped_ = false;
};

}  // namespace tavrinel_hub::dictionary_worker
