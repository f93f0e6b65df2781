// What the built updater carries, read back from its file: every resource with its language,
// the two strings, both group icons pixel by pixel, the version block and the manifest.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "BuiltProgram.h"
#include "TestFiles.h"
#include "TrianglePicture.h"
#include "VersionBlock.h"

namespace {

// The low 10 bits are the language and the bits above are the sublanguage: 1033 is 0x0409, the
// same number that opens the version block's table key and its translation.
constexpr WORD kRussian = 1049;
constexpr WORD kEnglishUnitedStates = 1033;
constexpr WORD kNeutral = 0;

// A resource key is either a number carried in the pointer itself or the address of a text. Text
// gives 0, so two text-named resources of one type and language would merge into a single entry of
// the set.
WORD NumberOf(LPCWSTR key)
{
    return IS_INTRESOURCE(key) ? LOWORD(reinterpret_cast<ULONG_PTR>(key)) : 0;
}

// type, name, language; a resource named by text shows as name 0.
using ResourceId = std::tuple<WORD, WORD, WORD>;

// Three nested enumerations, types, then names, then languages. The address of the set travels
// through all of them as the LONG_PTR argument, so found must outlive the outer call. A failed
// enumeration leaves the set short, which shows when it is compared with the expected one.
std::set<ResourceId> AllResources(HMODULE module)
{
    std::set<ResourceId> found;
    struct Walk {
        static BOOL CALLBACK Type(HMODULE m, LPWSTR type, LONG_PTR found)
        {
            // The inner result is passed on as this callback's own: FALSE from a nested
            // enumeration ends the outer one too.
            return EnumResourceNamesW(m, type, &Walk::Name, found);
        }
        static BOOL CALLBACK Name(HMODULE m, LPCWSTR type, LPWSTR name, LONG_PTR found)
        {
            return EnumResourceLanguagesW(m, type, name, &Walk::Language, found);
        }
        static BOOL CALLBACK Language(HMODULE, LPCWSTR type, LPCWSTR name, WORD language,
                                      LONG_PTR found)
        {
            reinterpret_cast<std::set<ResourceId>*>(found)->insert(
                ResourceId(NumberOf(type), NumberOf(name), language));
            // TRUE asks for the next language; FALSE would end the walk here.
            return TRUE;
        }
    };
    EnumResourceTypesW(module, &Walk::Type, reinterpret_cast<LONG_PTR>(&found));
    return found;
}

// The bytes of a resource in exactly this language; empty when there is none.
std::string ResourceBytes(HMODULE module, LPCWSTR type, WORD name, WORD language)
{
    HRSRC resource = FindResourceExW(module, type, MAKEINTRESOURCEW(name), language);
    if (!resource) return std::string();
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    // The length comes from the resource, so zero bytes inside the data do not end the string. The
    // copy also leaves the caller independent of the module's memory.
    return data ? std::string(data, SizeofResource(module, resource)) : std::string();
}

// Reads past the end give 0 instead of failing, so a check that expects 0 would pass on data that
// is too short; the tests assert sizes first. The bytes 28 00 00 00 give 40.
uint32_t Dword(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The casts to uint8_t keep a byte of 0x80 or more from being sign-extended into the upper bits:
// B0 04 gives 0x04B0. Past the end it gives 0, as Dword does.
uint32_t Word(const std::string& bytes, size_t offset)
{
    return offset + 2 <= bytes.size()
               ? static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8
               : 0;
}

// Each test gets a fixture of its own, and with it a fresh reading of the program.
class ProgramResources : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test's body from running, so the tests use Program()
    // without checking for null.
    void SetUp() override { ASSERT_TRUE(m_program.Get()) << m_program.Failure(); }
    HMODULE Program() const { return m_program.Get(); }

private:
    CBuiltProgramResources m_program;
};

TEST_F(ProgramResources, CarryTheStringsAndIconsInRussianAndTheVersionInEnglishOnly)
{
    const std::set<ResourceId> expected = {
        // RT_ICON: the images, numbered by the resource compiler (1, 2 of group 128; 3 of 129)
        {3, 1, kRussian},
        {3, 2, kRussian},
        {3, 3, kRussian},
        // RT_STRING: the block of ids 0 to 15
        {6, 1, kRussian},
        // RT_GROUP_ICON
        {14, 128, kRussian},
        {14, 129, kRussian},
        // RT_VERSION
        {16, 1, kEnglishUnitedStates},
        // RT_MANIFEST: the one a process starts with, in no language
        {24, 1, kNeutral},
    };
    // Comparing whole sets makes a surplus resource fail as well as a missing one, and the order
    // of enumeration does not matter.
    EXPECT_EQ(AllResources(Program()), expected);
}

TEST_F(ProgramResources, HoldStringsOneAndTwoAndNoOther)
{
    // Strings are stored in blocks of 16, block number id / 16 + 1, so ids 0 to 15 are the whole
    // of block 1, the only block the program has.
    for (UINT id = 0; id < 16; ++id) {
        SCOPED_TRACE("string " + std::to_string(id));
        WCHAR text[64] = {};
        const int length = LoadStringW(Program(), id, text, 64);
        const char16_t* expected = id == 1 ? u"Telmaro.exe" : id == 2 ? u"update_telmaro.log" : u"";
        // The text is built from the returned length. An empty slot returns 0 and compares equal
        // to the empty string expected for ids other than 1 and 2.
        EXPECT_EQ(
            std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(length)),
            expected);
    }
    // Whatever the user's language: the lookup without a language finds the Russian strings.
    WCHAR text[64] = {};
    // 11 is the length of "Telmaro.exe" without the terminating zero.
    EXPECT_EQ(LoadStringW(Program(), 1, text, 64), 11);
    // The 1 here is the number of the block, not the id of a string.
    EXPECT_TRUE(FindResourceW(Program(), MAKEINTRESOURCEW(1), RT_STRING));
}

struct ExpectedImage {
    int side;
    int bitsPerPixel;
    WORD iconId;
};

struct ExpectedGroup {
    WORD id;
    std::vector<ExpectedImage> images;
};

// The order of the images counts: the image at index i is compared with entry i of the group's
// directory.
const std::vector<ExpectedGroup> kGroups = {
    {128, {{32, 4, 1}, {16, 4, 2}}},
    {129, {{16, 8, 3}}},
};

// The standard 16-colour palette, 0xRRGGBB.
const uint32_t kStandardPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Checks an RT_ICON image byte by byte: header, palette, every pixel by the rule, empty mask.
void ExpectTriangleImage(const std::string& image, const ExpectedImage& expected)
{
    const int side = expected.side;
    const int bits = expected.bitsPerPixel;
    // The 40 header bytes must be there, or Dword and Word would answer 0 for the missing fields.
    ASSERT_GE(image.size(), 40u);
    EXPECT_EQ(Dword(image, 0), 40u) << "header size";
    EXPECT_EQ(Dword(image, 4), static_cast<uint32_t>(side)) << "width";
    EXPECT_EQ(Dword(image, 8), static_cast<uint32_t>(2 * side)) << "height, colour and mask";
    EXPECT_EQ(Word(image, 12), 1u) << "planes";
    EXPECT_EQ(Word(image, 14), static_cast<uint32_t>(bits)) << "bits per pixel";
    EXPECT_EQ(Dword(image, 16), 0u) << "uncompressed";
    // A colour count of 0 in the header means a full palette: 16 entries at 4 bits, 256 at 8 bits.
    const size_t paletteCount = Dword(image, 32) ? Dword(image, 32) : 1u << bits;
    // Rows are padded to whole 4-byte units: 16 pixels at 4 bits are 64 bits, (64 + 31) / 32 * 4 =
    // 8 bytes. The mask has one bit per pixel, so 16 pixels take 4 bytes.
    const size_t colourStride = (static_cast<size_t>(side) * bits + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(side) + 31) / 32 * 4;
    const size_t colourAt = 40 + 4 * paletteCount;
    const size_t maskAt = colourAt + colourStride * static_cast<size_t>(side);
    // For 32 pixels at 4 bits with 16 palette entries: 40 + 64 + 32 * 16 = 616 up to the mask, and
    // 32 * 4 more make 744. The pixel loop indexes the string directly and relies on this size.
    ASSERT_EQ(image.size(), maskAt + maskStride * static_cast<size_t>(side)) << "image size";

    // Just the 4-bit images are held to fixed palette entries; at 8 bits the palette is checked
    // through the colours its pixels come out as.
    if (bits == 4) {
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(Dword(image, 40 + 4 * i), kStandardPalette[i]) << "palette entry " << i;
    }
    // Limits the output for a badly wrong image: five pixels are reported at most, and no further
    // row is started after the fifth.
    int wrong = 0;
    for (int row = 0; row < side && wrong < 5; ++row) {
        // Rows are stored bottom-up. With a side of 16 and 8 bytes a row, the top row lies 15 * 8
        // = 120 bytes after colourAt.
        const size_t stored = colourAt + static_cast<size_t>(side - 1 - row) * colourStride;
        for (int column = 0; column < side; ++column) {
            const int perByte = 8 / bits;
            const auto byte =
                static_cast<uint8_t>(image[stored + static_cast<size_t>(column / perByte)]);
            // The leftmost pixel sits in the highest bits. At 4 bits the byte 0x9C gives 9 for an
            // even column (shift 4) and 0xC for an odd one (shift 0); at 8 bits the shift is 0.
            const size_t index =
                byte >> ((perByte - 1 - column % perByte) * bits) & ((1u << bits) - 1);
            // Palette entries are stored blue, green, red, reserved, so a little-endian read gives
            // 0xRRGGBB once the reserved byte is masked off.
            const uint32_t colour = Dword(image, 40 + 4 * index) & 0xFFFFFF;
            if (colour != TriangleColour(side, row, column) && ++wrong <= 5)
                ADD_FAILURE() << "pixel at row " << row << ", column " << column << " is "
                              << std::hex << colour;
        }
    }
    EXPECT_EQ(image.substr(maskAt), std::string(maskStride * static_cast<size_t>(side), '\0'))
        << "every pixel opaque";
}

TEST_F(ProgramResources, HoldBothGroupIconsWithTheirImagesInRussian)
{
    for (const ExpectedGroup& group : kGroups) {
        SCOPED_TRACE("group icon " + std::to_string(group.id));
        const std::string directory = ResourceBytes(Program(), RT_GROUP_ICON, group.id, kRussian);
        // A 6-byte header and 14 bytes for each image: 34 bytes for group 128, 20 for group 129.
        // The entries are indexed directly below, so a wrong size has to stop the test here.
        ASSERT_EQ(directory.size(), 6 + 14 * group.images.size());
        EXPECT_EQ(Word(directory, 0), 0u);
        EXPECT_EQ(Word(directory, 2), 1u) << "icons";
        ASSERT_EQ(Word(directory, 4), group.images.size());
        for (size_t i = 0; i < group.images.size(); ++i) {
            const ExpectedImage& expected = group.images[i];
            SCOPED_TRACE("image " + std::to_string(i));
            const size_t entry = 6 + 14 * i;
            EXPECT_EQ(static_cast<uint8_t>(directory[entry]), expected.side) << "width";
            EXPECT_EQ(static_cast<uint8_t>(directory[entry + 1]), expected.side) << "height";
            // The count is one byte, which cannot hold the 256 colours of an 8-bit image; 0 stands
            // for that.
            EXPECT_EQ(static_cast<uint8_t>(directory[entry + 2]),
                      expected.bitsPerPixel == 4 ? 16 : 0)
                << "colour count";
            EXPECT_EQ(Word(directory, entry + 4), 1u) << "planes";
            EXPECT_EQ(Word(directory, entry + 6), static_cast<uint32_t>(expected.bitsPerPixel));
            // The last two bytes of an entry name the RT_ICON resource that holds the pixels; this
            // is the link from the group to its image.
            ASSERT_EQ(Word(directory, entry + 12), expected.iconId);
            const std::string image = ResourceBytes(Program(), RT_ICON, expected.iconId, kRussian);
            EXPECT_EQ(Dword(directory, entry + 8), image.size()) << "bytes in resource";
            // An ASSERT that fails inside this call returns from the helper alone, so the
            // remaining images are still checked.
            ExpectTriangleImage(image, expected);
        }
    }
}

// Its version names an update: without a level of its own, Windows would take the program for
// an installer and ask for an administrator to start it.
TEST_F(ProgramResources, HoldAManifestThatRunsWithTheStartersRights)
{
    const std::string manifest = ResourceBytes(Program(), MAKEINTRESOURCEW(24), 1, kNeutral);
    // rfind with position 0 matches at the very start or nowhere, so even a byte order mark before
    // the declaration would fail.
    EXPECT_EQ(manifest.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << manifest;
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos)
        << manifest;
}

TEST_F(ProgramResources, HoldTheVersionBlock)
{
    const std::string block = ResourceBytes(Program(), RT_VERSION, 1, kEnglishUnitedStates);
    VersionNode root;
    std::string failure;
    ASSERT_TRUE(
        ReadVersionTree(reinterpret_cast<const BYTE*>(block.data()), block.size(), root, failure))
        << failure;
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    // Several of the values expected below are 0, which is also what Dword gives past the end, so
    // the size is settled first.
    ASSERT_EQ(root.value.size(), 52u) << "fixed file information";
    const struct {
        const char* field;
        size_t offset;
        uint32_t value;
    } kFixed[] = {
        {"signature", 0, 0xFEEF04BD},
        {"file version, high", 8, 0x00010000},
        {"file version, low", 12, 0x00030005},
        {"product version, high", 16, 0x00010000},
        {"product version, low", 20, 0x00030005},
        {"file flags mask", 24, 0x3F},
        {"file flags", 28, 0},
        {"file operating system", 32, 0x4},
        {"file type", 36, 1},
        {"file subtype", 40, 0},
        {"file date, high", 44, 0},
        {"file date, low", 48, 0},
    };
    for (const auto& fixed : kFixed)
        EXPECT_EQ(Dword(root.value, fixed.offset), fixed.value) << fixed.field;

    const VersionNode* strings = root.Child(u"StringFileInfo");
    ASSERT_TRUE(strings);
    ASSERT_EQ(strings->children.size(), 1u);
    const VersionNode& table = strings->children[0];
    // The key is the language and the code page in hexadecimal: 0409, then 04b0, which is 1200.
    // The translation at the end of the test must name the same pair.
    EXPECT_EQ(table.key, u"040904b0");
    // Compared as a list, so the order counts, and the keys with empty text must be present too.
    const std::vector<std::pair<std::u16string, std::u16string>> kStrings = {
        {u"Comments", u""},
        {u"FileDescription", u"Telmaro Update"},
        {u"FileVersion", u"1, 0, 3, 5"},
        {u"InternalName", u"norbe"},
        {u"LegalTrademarks", u""},
        {u"OriginalFilename", u"norbe.exe"},
        {u"PrivateBuild", u""},
        {u"ProductName", u"Telmaro Update"},
        {u"ProductVersion", u"1, 0, 3, 5"},
        {u"SpecialBuild", u""},
    };
    std::vector<std::pair<std::u16string, std::u16string>> found;
    for (const VersionNode& value : table.children)
        found.emplace_back(value.key, value.text);
    EXPECT_EQ(found, kStrings);

    const VersionNode* variables = root.Child(u"VarFileInfo");
    ASSERT_TRUE(variables);
    const VersionNode* translation = variables->Child(u"Translation");
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->value, std::string("\x09\x04\xB0\x04", 4)) << "0x0409, code page 1200";
}

}  // namespace
