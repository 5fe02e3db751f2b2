#pragma once
// What the network source asks of the running start centre for an install:
// which suite windows are open, and starting the update helper.

#include <expected>
#include <string>
#include <vector>

namespace tavrinel_hub::updates_net {

class Host {
  public:
    virtual ~Host() = default;
    // The display names of the suite's programs with windows open.
    virtual std::expected<std::vector<std::string>, std::string> editors() const = 0;
    virtual std::expected<void, std::string> spawn_helper(bool rollback, bool relaunch) const = 0;
};

}  // namespace tavrinel_hub::updates_net
