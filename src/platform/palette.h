// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace zarkoven {

// The 16 colours of the PC's text modes as 0xRRGGBB, colour 6 the brown the
// VGA makes of dark yellow: what the window paints, and what a terminal that
// takes colours by their value is sent.
inline constexpr std::array<std::uint32_t, 16> kTextPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace zarkoven
