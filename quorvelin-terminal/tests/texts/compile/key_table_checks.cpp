// Compiled by the key_table.* tests, once as written and once with each fault: the terminal's
// key table with one row more. A row on a key no row of its context and views holds builds; a
// row whose key an earlier row, or an Always row, already takes stops the compile at the check
// that names it.
#include <array>
#include <cstddef>
#include <utility>

#include "texts/key_bindings.hpp"

namespace {

using namespace qv::key_table_detail;

template <std::size_t... I>
constexpr auto table_with(const qv::KeyBinding& extra, std::index_sequence<I...>) {
    return std::array{kBindings[I]..., extra};
}

constexpr qv::KeyBinding extra_row =
#if defined(BREAK_SLASH_IN_RESULTS)
    // The main map's `/` opens the filter in every view; this row would never run, its hint shown.
    qv::KeyBinding{.keys = {ch(U'/')}, .views = one(V::Results), .request = R::RunCheck,
                   .hint = qv::KeyHint{"/", "run check"}, .hint_views = one(V::Results)};
#elif defined(BREAK_KEY_IN_OVERLAPPING_VIEWS)
    // `r` refreshes captures in every view but Project: Health is one of them.
    qv::KeyBinding{.keys = {ch(U'r')}, .views = {V::Health, V::Project}, .action = A::ToggleRaw};
#elif defined(BREAK_CTRL_C_IN_MAIN)
    // Ctrl+C quits in every context before the context's own keys.
    qv::KeyBinding{.keys = {ctrl(U'c')}, .views = one(V::Results), .request = R::CancelCheck};
#elif defined(BREAK_CHAR_AFTER_ANY_CHAR)
    // The filter line's typed characters come first: a letter row after them is never reached.
    qv::KeyBinding{.context = C::Filter, .keys = {ch(U'x')}, .action = A::EndEditing};
#else
    // `z` is free in Topics, and so is `g`, which runs a check in Results and Project.
    qv::KeyBinding{.keys = {ch(U'z'), ch(U'g')}, .views = one(V::Topics), .request = R::RunCheck};
#endif

constexpr auto bindings = table_with(extra_row, std::make_index_sequence<kBindings.size()>{});
static_assert(qv::each_key_bound_once(bindings));

}  // namespace
