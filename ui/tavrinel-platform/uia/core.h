#pragma once
// The accessibility service's five entry points, as a seam: absent on this
// desktop (nothing is offered and no event is raised), and stood in for by
// a recording core in tests.
#include <cstdint>
#include <memory>

namespace tavrinel_platform::uia {

class Provider;

class Core {
  public:
    virtual ~Core() = default;
    // UiaReturnRawElementProvider: the answer to a request for the tree;
    // a null root tells the service the window's providers are gone.
    virtual std::intptr_t return_raw_element_provider(std::uint64_t window, std::uintptr_t wparam, std::intptr_t lparam,
                                                      const std::shared_ptr<Provider>& root) = 0;
    // UiaHostProviderFromHwnd: the service's own provider for the window.
    virtual void* host_provider_from_window(std::uint64_t window) = 0;
    virtual void raise_automation_event(const std::shared_ptr<Provider>& provider, int event) = 0;
    virtual void raise_structure_changed(const std::shared_ptr<Provider>& root, int change) = 0;
    virtual bool clients_are_listening() = 0;
};

// The process's core, looked for once; there is none here.
Core* loaded_core();

}  // namespace tavrinel_platform::uia
