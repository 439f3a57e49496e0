// Calling a launcher from a table that holds the whole Workbench (the action rows, the click
// listeners): a launcher names in its signature the groups it changes and those it reads, so
// each of those parameters is filled with the Workbench's group of that type, the Host with the
// host, and the rest, in order, with the caller's own arguments. The launcher's signature stays
// the one place that says what it may write.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/workbench.hpp"
#include "workflow/host.hpp"

namespace lw {

namespace launch_detail {

template <class P>
using Bare = std::remove_cvref_t<P>;

template <class P>
constexpr bool from_workbench = is_workbench_group<Bare<P>> || std::is_same_v<Bare<P>, Host>;

template <class P>
auto& taken_from(Workbench& wb, Host& host) {
    if constexpr (std::is_same_v<Bare<P>, Host>) return host;
    else return group_of<Bare<P>>(wb);
}

// Where parameter I falls among the parameters that the caller gives itself.
template <std::size_t I, class... P>
constexpr std::size_t own_index() {
    constexpr bool taken[] = {from_workbench<P>...};
    std::size_t n = 0;
    for (std::size_t k = 0; k < I; ++k) n += taken[k] ? 0 : 1;
    return n;
}

template <std::size_t I, class... P, class Own>
decltype(auto) argument(Workbench& wb, Host& host, Own& own) {
    using Param = std::tuple_element_t<I, std::tuple<P...>>;
    if constexpr (from_workbench<Param>) return taken_from<Param>(wb, host);
    else return std::get<own_index<I, P...>()>(own);
}

}  // namespace launch_detail

template <class R, class... P, class... A>
R launch(R (*launcher)(P...), Workbench& wb, Host& host, A&&... own) {
    static_assert(((launch_detail::from_workbench<P> ? 0 : 1) + ... + 0) == sizeof...(A),
                  "one argument of the caller's own for each parameter that is not a group or the host");
    auto own_arguments = std::forward_as_tuple(std::forward<A>(own)...);
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> R {
        return launcher(launch_detail::argument<I, P...>(wb, host, own_arguments)...);
    }(std::index_sequence_for<P...>{});
}

}  // namespace lw
