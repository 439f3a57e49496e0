// A state that has one writer: it reads as its value and is copied with the state that holds it,
// and only `Writer`, the class its one writer function hands the new value to, stores one. A
// value of any other type assigned to it stops the compile at the check below, and the compile
// names the state's writer class.
#pragma once

#include <type_traits>

namespace lw {

namespace writer_fault {
template <class T>
inline constexpr bool state_is_written_past_its_writer = false;
}  // namespace writer_fault

// The start of a state whose value can be a template argument: an enum, an integer.
template <auto value>
using StartsAt = std::integral_constant<decltype(value), value>;

// `Start::value` is the value the state holds before its writer first writes. It comes in a type,
// not as a value argument, because a float cannot be a template argument for every compiler that
// reads this code (clang 14 refuses one).
template <class T, class Writer, class Start>
class OneWriter {
public:
    OneWriter() = default;
    T value() const { return value_; }
    operator T() const { return value_; }  // NOLINT: read wherever its value is
    bool operator==(const OneWriter&) const = default;
    template <class U>
    OneWriter& operator=(const U&) {
        static_assert(writer_fault::state_is_written_past_its_writer<U>, "this state is written through its one writer alone");
        return *this;
    }

private:
    friend Writer;
    T value_ = Start::value;
};

}  // namespace lw
