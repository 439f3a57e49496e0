// A visitor made of lambdas, one per alternative of a std::variant.
#pragma once

namespace lw {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace lw
