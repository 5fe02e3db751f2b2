#include "tavrinel-hub/model/updates.h"

namespace tavrinel_hub::updates {

std::string no_updates_notice(const std::string& feed_host) {
    return "Обновления недоступны в этой сборке. Новую версию можно скачать на " + feed_host + "/downloads/";
}

std::vector<UpdateEvent> Offline::poll(std::uint64_t) {
    std::vector<UpdateEvent> out(std::make_move_iterator(queued_.begin()), std::make_move_iterator(queued_.end()));
    queued_.clear();
    return out;
}

std::string Offline::origin(Channel channel) const {
    return feed_host_ + "/updates/" + std::string(tavrinel_net::manifest::name(channel)) + "/latest.json";
}

}  // namespace tavrinel_hub::updates
