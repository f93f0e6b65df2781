// The picture of all of the program's icons: a navy triangle pointing right on a yellow square.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr uint32_t kNavy = 0x000080;  // 0xRRGGBB
constexpr uint32_t kYellow = 0xFFFF00;

// Whether the pixel at row, column (from the top left, from 0) of a square of this side (32 or
// 16) is navy.
inline bool IsNavyPixel(int side, int row, int column)
{
    if (side == 32)
        return row >= 4 && row <= 27 && column >= 6 &&
               column <= 7 + 2 * std::min(row - 4, 27 - row);
    return row >= 2 && row <= 13 && column >= 3 && column <= 3 + 2 * std::min(row - 2, 13 - row);
}

inline uint32_t TriangleColour(int side, int row, int column)
{
    return IsNavyPixel(side, row, column) ? kNavy : kYellow;
}
