/*
 * Turns the bytes of an uncompressed icon bitmap into top-down 32-bit pixels with alpha in the
 * high byte. ReadLayout checks the header and works out where palette, colour rows and mask lie;
 * the pixel readers do no bounds checks of their own, so it must succeed before they run.
 * DecodeIconBitmap then makes one pass for colours and, where the alpha cannot be used, a second
 * for the mask. The second pass needs the first to be complete, since a single non-zero alpha
 * anywhere turns it off.
 */
#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/gui/IconBitmap.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr size_t kInfoHeaderLength = 40;  // BITMAPINFOHEADER
constexpr int32_t kLargestSide = 1024;    // keeps a hostile header from asking for gigabytes
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t DwordAt(const BYTE* bytes, size_t offset)
{
    // Copied rather than read through a cast pointer, as the bytes may have no 4-byte alignment.
    uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

WORD WordAt(const BYTE* bytes, size_t offset)
{
    return static_cast<WORD>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t Rgb(const BYTE* blueGreenRed)
{
    // The bytes 10 20 30 (hex) give 0x302010.
    return static_cast<uint32_t>(blueGreenRed[2]) << 16 | blueGreenRed[1] << 8 | blueGreenRed[0];
}

struct Layout {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    size_t paletteOffset = 0;
    size_t paletteCount = 0;
    size_t colourOffset = 0;
    size_t colourStride = 0;
    size_t maskOffset = 0;
    size_t maskStride = 0;
    bool hasMask = false;
};

size_t StrideOf(int width, int bitsPerPixel)
{
    // Rows are padded to whole 4-byte units: 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8 bytes.
    return (static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31) / 32 * 4;
}

bool ReadLayout(const BYTE* bytes, size_t size, Layout& layout)
{
    if (!bytes || size < kInfoHeaderLength) return false;
    const uint32_t headerLength = DwordAt(bytes, 0);
    const auto width = static_cast<int32_t>(DwordAt(bytes, 4));
    const auto doubledHeight = static_cast<int32_t>(DwordAt(bytes, 8));
    const WORD planes = WordAt(bytes, 12);
    const WORD bits = WordAt(bytes, 14);
    const uint32_t compression = DwordAt(bytes, 16);
    const uint32_t coloursUsed = DwordAt(bytes, 32);
    if (headerLength < kInfoHeaderLength || headerLength > size) return false;
    if (width <= 0 || width > kLargestSide) return false;
    // The stored height covers colour and mask rows, so 64 means 32 rows; 1 would halve to none.
    if (doubledHeight <= 1 || doubledHeight > 2 * kLargestSide) return false;  // bottom-up only
    if (planes != 1 || compression != BI_RGB) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;

    layout.width = width;
    layout.height = doubledHeight / 2;
    layout.bitsPerPixel = bits;
    layout.paletteOffset = headerLength;
    if (bits <= 8) {
        const uint32_t largest = 1u << bits;
        if (coloursUsed > largest) return false;
        // Zero means a full palette, 16 entries at 4 bits. Above 8 bits the count stays 0 and the
        // colours follow the header directly.
        layout.paletteCount = coloursUsed ? coloursUsed : largest;
    }
    const size_t rows = static_cast<size_t>(layout.height);
    layout.colourOffset = layout.paletteOffset + layout.paletteCount * 4;
    layout.colourStride = StrideOf(width, bits);
    layout.maskOffset = layout.colourOffset + layout.colourStride * rows;
    layout.maskStride = StrideOf(width, 1);
    // Proves palette and colour rows lie inside the bytes, and must come before the subtraction
    // below, which would otherwise wrap round.
    if (layout.maskOffset > size) return false;
    // A mask that is cut short counts as absent, so it is never read in part.
    layout.hasMask = size - layout.maskOffset >= layout.maskStride * rows;
    // A 32-bit image carries its own transparency; any other needs its mask.
    return layout.hasMask || bits == 32;
}

// The colour of one pixel, 0xFFRRGGBB (or with the image's alpha at 32 bits per pixel).
uint32_t ColourAt(const BYTE* bytes, const Layout& layout, const BYTE* row, int x)
{
    const int bits = layout.bitsPerPixel;
    if (bits == 24) return kOpaque | Rgb(row + 3 * x);
    if (bits == 32) return static_cast<uint32_t>(row[4 * x + 3]) << 24 | Rgb(row + 4 * x);
    const int perByte = 8 / bits;
    // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 takes byte 1 shifted by 4, and
    // x = 3 the same byte unshifted.
    const int shift = (perByte - 1 - x % perByte) * bits;
    const size_t index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
    if (index >= layout.paletteCount) return kOpaque;  // beyond the palette: black
    return kOpaque | Rgb(bytes + layout.paletteOffset + 4 * index);
}

bool MaskedAt(const BYTE* maskRow, int x) { return (maskRow[x / 8] >> (7 - x % 8)) & 1; }

}  // namespace

bool DecodeIconBitmap(const BYTE* bytes, size_t size, IconImage& image)
{
    Layout layout;
    if (!ReadLayout(bytes, size, layout)) return false;

    IconImage decoded;
    decoded.width = layout.width;
    decoded.height = layout.height;
    decoded.pixels.resize(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height));
    bool anyAlpha = false;
    for (int y = 0; y < layout.height; ++y) {
        const size_t sourceRow = static_cast<size_t>(layout.height - 1 - y);  // stored bottom-up
        const BYTE* row = bytes + layout.colourOffset + sourceRow * layout.colourStride;
        uint32_t* out = &decoded.pixels[static_cast<size_t>(y) * static_cast<size_t>(layout.width)];
        for (int x = 0; x < layout.width; ++x) {
            out[x] = ColourAt(bytes, layout, row, x);
            // Below 32 bits this is true at once, as those colours come back opaque; maskDecides
            // therefore tests the depth as well.
            anyAlpha = anyAlpha || (out[x] >> 24) != 0;
        }
    }

    // Below 32 bits, and for 32-bit images with an empty alpha channel, the mask decides.
    const bool maskDecides = layout.bitsPerPixel != 32 || !anyAlpha;
    if (maskDecides) {
        for (int y = 0; y < layout.height; ++y) {
            const size_t sourceRow = static_cast<size_t>(layout.height - 1 - y);
            const BYTE* maskRow = layout.hasMask
                                      ? bytes + layout.maskOffset + sourceRow * layout.maskStride
                                      : nullptr;
            uint32_t* out =
                &decoded.pixels[static_cast<size_t>(y) * static_cast<size_t>(layout.width)];
            // A set mask bit clears the colour along with the alpha. Without a mask, possible here
            // only for a 32-bit image whose alpha is all zero, every pixel becomes opaque instead
            // of the icon vanishing.
            for (int x = 0; x < layout.width; ++x)
                out[x] = maskRow && MaskedAt(maskRow, x) ? 0 : (out[x] | kOpaque);
        }
    }
    image = std::move(decoded);
    return true;
}
