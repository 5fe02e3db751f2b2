// Named jobs a program registers before its start-up, so that its worker
// process, the same executable, knows them too.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-ffi/sandbox/protocol.h"

namespace tavrinel_ffi::sandbox {

using JobFn = std::function<std::expected<Bytes, std::string>(std::span<const std::uint8_t> payload)>;

// `name` must live as long as the program. A name registered again is
// served by the last function.
void register_job(std::string_view name, JobFn job);

std::optional<JobFn> find_job(std::string_view name);

}  // namespace tavrinel_ffi::sandbox
