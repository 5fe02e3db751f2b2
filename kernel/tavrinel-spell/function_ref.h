#pragma once
// A non-owning reference to a callable, for the predicates the checking steps
// pass down: no allocation, valid only while the callable lives.

#include <concepts>
#include <type_traits>
#include <utility>

namespace tavrinel_spell {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
  public:
    template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, const F&, Args...>)
        FunctionRef(const F& f)
    noexcept  // NOLINT: implicit by design
        : object_(&f), call_([](const void* o, Args... args) -> R {
              return (*static_cast<const F*>(o))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

  private:
    const void* object_;
    R (*call_)(const void*, Args...);
};

}  // namespace tavrinel_spell
