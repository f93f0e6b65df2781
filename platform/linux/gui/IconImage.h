// What an HICON is on Linux: the decoded image that LoadIconW chose, ready to paint.
#pragma once

#include <cstdint>

#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/core/Array.h"

struct IconImage {
    int width = 0;
    int height = 0;
    // Row-major from the top-left pixel, 0xAARRGGBB; alpha 0 where the mask is set.
    Array<uint32_t> pixels;
};

// The image behind an icon handle from LoadIconW; null for a null or foreign handle.
const IconImage* IconImageOf(HICON icon);
