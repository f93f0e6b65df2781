/*
 * Letterboxes an icon by nearest-neighbour sampling: it finds the box that the picture may fill,
 * then copies one source pixel into each pixel of that box and leaves the rest at zero.
 */
#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/gui/IconScaling.h"

IconImage FittedIcon(const IconImage& picture, int width, int height)
{
    IconImage fitted;
    const int sourceWidth = picture.width;
    const int sourceHeight = picture.height;
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(sourceWidth) * sourceHeight)
        return fitted;

    // The largest box of the picture's proportions inside the window, in whole pixels.
    int boxWidth = width;
    // Multiplying before dividing keeps the precision: 48 by 24 into 32 by 32 gives a height of 32
    // * 24 / 48 = 16 and a top margin of 8.
    int boxHeight = static_cast<int>(static_cast<long long>(width) * sourceHeight / sourceWidth);
    if (boxHeight > height) {
        boxHeight = height;
        boxWidth = static_cast<int>(static_cast<long long>(height) * sourceWidth / sourceHeight);
    }
    // A very long, thin picture can round to nothing: 100 by 1 into 16 by 16 gives a height of 0,
    // which would be a divisor below.
    if (boxWidth <= 0 || boxHeight <= 0) return fitted;
    const int left = (width - boxWidth) / 2;
    const int top = (height - boxHeight) / 2;

    fitted.width = width;
    fitted.height = height;
    fitted.pixels.resize(static_cast<size_t>(width) * height);  // transparent
    for (int y = 0; y < boxHeight; ++y) {
        const long long sourceY = (2LL * y + 1) * sourceHeight / (2LL * boxHeight);
        const uint32_t* sourceRow = &picture.pixels[static_cast<size_t>(sourceY) * sourceWidth];
        uint32_t* row = &fitted.pixels[static_cast<size_t>(top + y) * width + left];
        for (int x = 0; x < boxWidth; ++x)
            row[x] = sourceRow[(2LL * x + 1) * sourceWidth / (2LL * boxWidth)];
    }
    return fitted;
}
