// libzenfold for C++: code-unit text, a Python str's forms, each unit one
// code point: Latin-1 bytes, UCS-2 (char16_t) or UCS-4 (char32_t).
// Included by <zenfold/zenfold.hpp>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zenfold {

// Text to convert, its width told by its type.
class unit_text {
public:
    unit_text(std::span<const std::uint8_t> latin1) noexcept : data_(latin1.data()), size_(latin1.size()), width_(1)
    {
    }
    unit_text(std::u16string_view ucs2) noexcept : data_(ucs2.data()), size_(ucs2.size()), width_(2) {}
    unit_text(std::u32string_view ucs4) noexcept : data_(ucs4.data()), size_(ucs4.size()), width_(4) {}

    [[nodiscard]] const void* data() const noexcept { return data_; }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] int width() const noexcept { return width_; }

private:
    const void* data_;
    std::size_t size_;
    int width_;
};

// Room for a result, its width told by its type.
class unit_room {
public:
    unit_room(std::span<std::uint8_t> latin1) noexcept : data_(latin1.data()), size_(latin1.size()), width_(1) {}
    unit_room(std::span<char16_t> ucs2) noexcept : data_(ucs2.data()), size_(ucs2.size()), width_(2) {}
    unit_room(std::span<char32_t> ucs4) noexcept : data_(ucs4.data()), size_(ucs4.size()), width_(4) {}

    [[nodiscard]] void* data() const noexcept { return data_; }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] int width() const noexcept { return width_; }

private:
    void* data_;
    std::size_t size_;
    int width_;
};

} // namespace zenfold
