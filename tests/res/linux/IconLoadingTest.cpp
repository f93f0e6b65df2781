// LoadIconW in the Linux layer: which image of a group it takes, how each kind of image decodes,
// how icons are shared, and the program's own two icons pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResBuilder.h"
#include "TrianglePicture.h"
#include "platform/linux/gui/IconImage.h"
#include "platform/linux/resources/ResourceModules.h"

namespace {

constexpr WORD kNeutral = 0x0000;
// Decoded pixels are 0xAARRGGBB; this is full alpha, to be joined to a 0xRRGGBB colour.
constexpr uint32_t kOpaque = 0xFF000000u;

// Gives 2, 16 or 256 different colours for 1, 4 or 8 bits. Late entries of the largest palette
// carry into the top byte: entry 255 is 0x0111212D, so compare only the low 24 bits.
std::vector<uint32_t> Palette(int bits)
{
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < (1u << bits); ++i)
        palette.push_back(0x010203u * i + 0x102030u);
    return palette;
}

// A picture of one colour, told apart by it.
IconPicture Solid(int side, int bits, uint32_t colour)
{
    IconPicture picture;
    picture.width = picture.height = side;
    picture.bitsPerPixel = bits;
    if (bits <= 8) {
        picture.palette = Palette(bits);
        // Slot 1 exists at every palette depth. Overwriting it puts the colour into the palette,
        // as IconPicture requires of whatever colourAt returns.
        picture.palette[1] = colour;
    }
    picture.colourAt = [colour](int, int) { return colour | kOpaque; };
    return picture;
}

struct Offered {
    int side;
    int bits;
};

TEST(LoadIcon, TakesTheImageNearestTheSystemSizeThenTheDeepest)
{
    // The number chosen is an index into images. Against a system size of 32, sides 48 and 24 are
    // 16 and 8 away, so 24 wins in spite of its 4 bits. Sides 48 and 16 are both 16 away and
    // equally deep, so the earlier one stays.
    const struct {
        const char* what;
        std::vector<Offered> images;
        size_t chosen;
    } kCases[] = {
        {"the one there is", {{16, 8}}, 0},
        {"the system size", {{16, 4}, {32, 4}}, 1},
        {"the deepest of the system size", {{32, 4}, {32, 8}, {16, 32}}, 1},
        {"true colour before fewer colours", {{32, 8}, {32, 32}, {32, 24}}, 1},
        {"nearer before deeper", {{48, 32}, {24, 4}}, 1},
        {"the first of equals", {{48, 8}, {16, 8}}, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ResBuilder builder;
        std::vector<GroupImage> directory;
        for (size_t i = 0; i < c.images.size(); ++i) {
            const WORD id = static_cast<WORD>(10 + i);
            // Each image gets its own colour, so that a pixel tells which was taken: 0x112233,
            // 0x224466, 0x336699. Three images are the most used here, and no byte overflows.
            const uint32_t colour = 0x112233u * static_cast<uint32_t>(i + 1);
            // Type 3 is a single icon image and type 14 a group. The directory entry pushed below
            // must carry the same id, as it is the only link between the two.
            builder.Add(3, id, kNeutral,
                        IconBitmap(Solid(c.images[i].side, c.images[i].bits, colour)));
            directory.push_back({c.images[i].side, c.images[i].side, c.images[i].bits, id});
        }
        builder.Add(14, 1, kNeutral, GroupIconDirectory(directory));
        const std::string bytes = builder.Bytes();
        ResourceModuleOwner module(bytes.data(), bytes.size());
        // A failed load gives a null icon, for which IconImageOf returns null, so the assertion
        // below catches both failures.
        const IconImage* image = IconImageOf(LoadIconW(module.Get(), MAKEINTRESOURCEW(1)));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.images[c.chosen].side);
        ASSERT_FALSE(image->pixels.empty());
        // The width alone cannot tell images of equal size but different depth apart; the colour
        // can.
        EXPECT_EQ(image->pixels[0], kOpaque | 0x112233u * static_cast<uint32_t>(c.chosen + 1));
    }
}

// A picture with a distinct colour at most pixels, and mask bits on a diagonal.
IconPicture Patterned(int width, int height, int bits)
{
    IconPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = bits;
    if (bits <= 8) picture.palette = Palette(bits);
    // The lambda holds its own copy of the palette, because picture is returned and must not be
    // referred to from inside. Above 8 bits the copy is empty and is not indexed.
    const std::vector<uint32_t> palette = picture.palette;
    picture.colourAt = [bits, palette, width](int x, int y) -> uint32_t {
        // At 4 bits, x = 2 and y = 1 give 17 % 16 = palette entry 1.
        if (bits <= 8) return palette[static_cast<size_t>(x * 7 + y * 3) % palette.size()];
        // x * 8 + 1 is odd, so its low byte, the part that survives the shift, is not 0 even where
        // it wraps: x = 32 gives 257, alpha 1. A 32-bit picture thus has alpha in every pixel, and
        // its mask must be ignored.
        const uint32_t alpha = bits == 32 ? static_cast<uint32_t>(x * 8 + 1) << 24 : kOpaque;
        // * and % bind tighter than |, so the colour is cut to 24 bits before the alpha is joined
        // to it.
        return alpha | static_cast<uint32_t>(x * 5 + y * width) * 0x010305u % 0x1000000u;
    };
    picture.maskedAt = [](int x, int y) { return x == y; };
    return picture;
}

// What the picture must decode to: opaque colours, and nothing where the mask is set (below 32
// bits); at 32 bits the alpha channel decides.
uint32_t ExpectedPixel(const IconPicture& picture, int x, int y)
{
    const uint32_t colour = picture.colourAt(x, y);
    if (picture.bitsPerPixel == 32) return colour;
    // The 24-bit cut drops what a palette colour may have carried into the top byte.
    return picture.maskedAt(x, y) ? 0u : kOpaque | (colour & 0xFFFFFF);
}

TEST(LoadIcon, DecodesEveryKindOfImage)
{
    // The odd widths test row padding, as rows fill whole DWORDs: 33 pixels at 1 bit need 5 bytes
    // and take 8, and 5 pixels at 24 bits need 15 and take 16. The mask rows are padded in the
    // same way, at 1 bit per pixel.
    const struct {
        int width, height, bits;
    } kCases[] = {
        {32, 32, 1}, {16, 16, 4},  {32, 32, 4}, {16, 16, 8},  {7, 5, 4},    {33, 9, 1},
        {3, 3, 8},   {16, 16, 24}, {5, 3, 24},  {32, 32, 32}, {48, 48, 32},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " +
                     std::to_string(c.bits) + " bits");
        const IconPicture picture = Patterned(c.width, c.height, c.bits);
        const std::string bytes =
            ResBuilder()
                .Add(3, 1, kNeutral, IconBitmap(picture))
                .Add(14, 1, kNeutral, GroupIconDirectory({{c.width, c.height, c.bits, 1}}))
                .Bytes();
        ResourceModuleOwner module(bytes.data(), bytes.size());
        const IconImage* image = IconImageOf(LoadIconW(module.Get(), MAKEINTRESOURCEW(1)));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.height);
        // The sizes are asserted, not just expected, because the loop below indexes pixels by
        // them.
        ASSERT_EQ(image->pixels.size(), static_cast<size_t>(c.width * c.height));
        // Counts mismatches so that only the first three are reported; one decoding slip could
        // otherwise print a thousand lines.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (image->pixels[static_cast<size_t>(y * c.width + x)] !=
                        ExpectedPixel(picture, x, y) &&
                    ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex
                                  << image->pixels[static_cast<size_t>(y * c.width + x)] << " not "
                                  << ExpectedPixel(picture, x, y);
    }
}

TEST(LoadIcon, LetsTheMaskDecideForATrueColourImageWithoutAlpha)
{
    // Patterned supplies the diagonal mask; only the colours are replaced. With alpha 0 in every
    // pixel the alpha channel says nothing, so the mask must decide instead.
    IconPicture picture = Patterned(8, 8, 32);
    picture.colourAt = [](int x, int) { return static_cast<uint32_t>(x) * 0x101010u; };  // alpha 0
    const std::string bytes = ResBuilder()
                                  .Add(3, 1, kNeutral, IconBitmap(picture))
                                  .Add(14, 1, kNeutral, GroupIconDirectory({{8, 8, 32, 1}}))
                                  .Bytes();
    ResourceModuleOwner module(bytes.data(), bytes.size());
    const IconImage* image = IconImageOf(LoadIconW(module.Get(), MAKEINTRESOURCEW(1)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[0], 0u) << "masked";
    EXPECT_EQ(image->pixels[1], kOpaque | 0x101010u);
    // Row 7, column 6 lies off the diagonal, so it is opaque, with 6 * 0x101010 = 0x606060.
    EXPECT_EQ(image->pixels[8 * 7 + 6], kOpaque | 0x606060u);
}

TEST(LoadIcon, RefusesImagesItCannotDecode)
{
    // Every case below starts from this image or a valid directory and spoils one thing, so the
    // refusal can be put down to that.
    const std::string good = IconBitmap(Patterned(16, 16, 4));
    // Offsets count from the start of the BITMAPINFOHEADER: 0 is its size, 4 the width, 8 the
    // height, 16 the compression and 32 the number of palette colours.
    const auto withDword = [&good](size_t offset, uint32_t value) {
        std::string bytes = good;
        bytes.replace(offset, 4, LittleEndian32(value));
        return bytes;
    };
    // The two 16-bit fields of the header: 12 is the planes and 14 the bits per pixel.
    const auto withWord = [&good](size_t offset, uint32_t value) {
        std::string bytes = good;
        bytes.replace(offset, 2, LittleEndian16(value));
        return bytes;
    };
    // An icon's header height covers the colour rows and the mask rows, so 16 pixels are stored as
    // 32, and -32 changes only the row order. At 4 bits 16 colours are possible, so 17 is one too
    // many. A directory is a 6-byte header and 14 bytes per image: substr(6) keeps just the entry,
    // and 19 bytes is one short of 20.
    const struct {
        const char* what;
        std::string image;
        std::string directory;
    } kCases[] = {
        {"top-down rows", withDword(8, static_cast<uint32_t>(-32)), ""},
        {"compressed", withDword(16, 1), ""},
        {"two planes", withWord(12, 2), ""},
        {"16 bits per pixel", withWord(14, 16), ""},
        {"a palette larger than the depth allows", withDword(32, 17), ""},
        {"a header larger than the image", withDword(0, 4096), ""},
        {"no width", withDword(4, 0), ""},
        {"a width beyond reason", withDword(4, 0x10000000), ""},
        {"the mask cut off", good.substr(0, good.size() - 4), ""},
        {"a PNG image", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'), ""},
        {"a directory of no images", good,
         LittleEndian16(0) + LittleEndian16(1) + LittleEndian16(0)},
        {"a directory of cursors", good,
         LittleEndian16(0) + LittleEndian16(2) + LittleEndian16(1) +
             GroupIconDirectory({{16, 16, 4, 1}}).substr(6)},
        {"a directory cut short", good, GroupIconDirectory({{16, 16, 4, 1}}).substr(0, 19)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Cases about the image get a valid directory, so the lookup succeeds and the decoder is
        // what refuses.
        const std::string directory =
            c.directory.empty() ? GroupIconDirectory({{16, 16, 4, 1}}) : c.directory;
        const std::string bytes =
            ResBuilder().Add(3, 1, kNeutral, c.image).Add(14, 1, kNeutral, directory).Bytes();
        ResourceModuleOwner module(bytes.data(), bytes.size());
        SetLastError(0);
        EXPECT_FALSE(LoadIconW(module.Get(), MAKEINTRESOURCEW(1)));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
}

TEST(LoadIcon, FailsForMissingIconsWithTheReason)
{
    // The group lists image 9, but the module has no resource of type 3 at all. That is why the
    // missing image is reported as a missing type, not a missing name.
    const std::string bytes =
        ResBuilder().Add(14, 1, kNeutral, GroupIconDirectory({{16, 16, 4, 9}})).Bytes();
    ResourceModuleOwner module(bytes.data(), bytes.size());
    // The program itself has a group 129, so the last case also shows that a null module does not
    // fall back on the program's resources.
    const struct {
        const char* what;
        HMODULE module;
        WORD id;
        DWORD error;
    } kCases[] = {
        {"no such group", module.Get(), 2, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"the group's image missing", module.Get(), 1, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"the system's icons, of which there are none", nullptr, 129,
         ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_FALSE(LoadIconW(c.module, MAKEINTRESOURCEW(c.id)));
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(LoadIcon, SharesOneIconPerGroupForTheLifeOfItsModule)
{
    // Both groups list the same image 1. Their icons must still differ, since sharing goes by
    // group and not by image.
    const std::string bytes = ResBuilder()
                                  .Add(3, 1, kNeutral, IconBitmap(Solid(16, 4, 0xABCDEF)))
                                  .Add(14, 1, kNeutral, GroupIconDirectory({{16, 16, 4, 1}}))
                                  .Add(14, 2, kNeutral, GroupIconDirectory({{16, 16, 4, 1}}))
                                  .Bytes();
    // Loaded without an owner object, because the test must free the module midway and then look
    // at the icons it leaves behind.
    HMODULE module = LoadResourceModule(bytes.data(), bytes.size());
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(1));
    ASSERT_TRUE(icon);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(1)), icon);
    HICON other = LoadIconW(module, MAKEINTRESOURCEW(2));
    EXPECT_NE(other, icon) << "another group is another icon";

    // Destroying a shared icon reports success but changes nothing; the image must still be
    // readable afterwards.
    EXPECT_TRUE(DestroyIcon(icon)) << "a shared icon stays";
    ASSERT_TRUE(IconImageOf(icon));
    EXPECT_EQ(IconImageOf(icon)->pixels[0], kOpaque | 0xABCDEF);

    ASSERT_TRUE(FreeResourceModule(module));
    EXPECT_FALSE(IconImageOf(icon)) << "gone with its module";
    EXPECT_FALSE(IconImageOf(other));
    SetLastError(0);
    // Once the module is gone the old handle counts as unknown, so the call that succeeded above
    // now fails.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
    EXPECT_FALSE(IconImageOf(nullptr));
}

TEST(LoadIcon, GivesTheProgramsIconsAsTheTriangle)
{
    const struct {
        WORD group;
        int side;
    } kCases[] = {{128, 32}, {129, 16}};
    for (const auto& c : kCases) {
        SCOPED_TRACE("group icon " + std::to_string(c.group));
        const IconImage* image =
            IconImageOf(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.group)));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, c.side);
        ASSERT_EQ(image->height, c.side);
        int wrong = 0;
        for (int row = 0; row < c.side; ++row)
            for (int column = 0; column < c.side; ++column) {
                // Pixels run row by row from the top left: row 2, column 3 of the 16-pixel icon is
                // element 2 * 16 + 3 = 35.
                const uint32_t pixel = image->pixels[static_cast<size_t>(row * c.side + column)];
                if (pixel != (kOpaque | TriangleColour(c.side, row, column)) && ++wrong <= 3)
                    ADD_FAILURE() << "row " << row << ", column " << column << ": " << std::hex
                                  << pixel;
            }
    }
}

}  // namespace
