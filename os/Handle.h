// A descriptor or handle of the system that is closed when it goes: moved, never copied,
// and no larger than what it holds. SystemHandle is the one the public classes keep (File,
// OutputFile), as an integer so that no system header is needed here, closed by each
// platform's own call (os/linux/Handle.cpp, os/windows/Handle.cpp); the sources in
// os/linux/ and os/windows/ use the same template for their int descriptors and HANDLEs.
// MovesOn takes along what an owner of a handle keeps beside it, so that such a class (File)
// needs no moves of its own.
#pragma once

#include <cstdint>
#include <utility>

namespace solvane::os {

// `Traits` gives the type it holds (Value), the value that holds nothing (None), which
// values are open (Valid), and how one is closed (Close).
template <typename Traits>
class UniqueHandle {
  public:
    using Value = typename Traits::Value;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Value value) noexcept : value_(value) {}
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    [[nodiscard]] Value get() const noexcept { return value_; }
    [[nodiscard]] bool valid() const noexcept { return Traits::Valid(value_); }
    // Hands the value over to the caller, who closes it; holds nothing afterwards.
    [[nodiscard]] Value release() noexcept { return std::exchange(value_, Traits::None()); }
    // Closes what it holds, if anything, and holds `value` instead.
    void reset(Value value = Traits::None()) noexcept {
        if (Traits::Valid(value_)) Traits::Close(value_);
        value_ = value;
    }

  private:
    Value value_ = Traits::None();
};

// Beside a handle, a value its owner keeps that goes with the handle when the owner moves:
// what a move leaves behind holds T{} again, as the UniqueHandle left behind holds nothing.
template <typename T>
struct MovesOn {
    T value{};

    MovesOn() = default;
    MovesOn(MovesOn&& other) noexcept : value(std::exchange(other.value, T{})) {}
    MovesOn& operator=(MovesOn&& other) noexcept {
        value = std::exchange(other.value, T{});
        return *this;
    }
    MovesOn(const MovesOn&) = delete;
    MovesOn& operator=(const MovesOn&) = delete;
    ~MovesOn() = default;
};

struct SystemHandleTraits {
    using Value = std::intptr_t;
    static constexpr Value None() noexcept { return -1; }
    static constexpr bool Valid(Value value) noexcept { return value != None(); }
    static void Close(Value value) noexcept;
};

using SystemHandle = UniqueHandle<SystemHandleTraits>;
static_assert(sizeof(SystemHandle) == sizeof(std::intptr_t));

}  // namespace solvane::os
