// SPDX-License-Identifier: MIT
#pragma once

// The keys the handlers look at, as virtual-key codes.

#include <Qt>

#include <cstdint>

inline constexpr std::uint16_t VK_RETURN = 13;
inline constexpr std::uint16_t VK_ESCAPE = 27;

// Maps a Qt key to its virtual-key code.
inline std::uint16_t VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    default:
        // Letters, digits and the blank carry their character code.
        return (qtKey >= 0x20 && qtKey < 0x7f) ? static_cast<std::uint16_t>(qtKey) : 0;
    }
}
