// The image of an RT_ICON resource: a device-independent bitmap (header, palette, colour rows
// bottom-up) whose height counts twice, followed by its 1-bit transparency (AND) mask.
#pragma once

#include <cstddef>

#include "platform/linux/gui/IconImage.h"

// Decodes 1, 4 and 8 bits per pixel with a palette, 24 and 32 bits (32 with its alpha channel;
// an all-zero alpha channel means the mask decides, as for older icons). False, leaving image
// untouched, for anything else and for any size that does not fit the bytes.
bool DecodeIconBitmap(const BYTE* bytes, size_t size, IconImage& image);
