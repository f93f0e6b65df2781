// Compiled resources (.res bytes) and resource data made in code, for tests of the reader.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/SystemApi.h"

// A resource type or name: a number or a text.
struct ResKey {
    ResKey(int number)
        : isNumber(true), number(static_cast<WORD>(number)) {}  // NOLINT: ids read best bare
    ResKey(const char16_t* text) : text(text) {}                // NOLINT
    bool isNumber = false;
    WORD number = 0;
    std::u16string text;
};

class ResBuilder {
public:
    ResBuilder& Add(ResKey type, ResKey name, WORD language, const std::string& data);
    // The .res file: the marker entry, then every entry added, in order.
    std::string Bytes() const;

private:
    std::string m_bytes;
};

// One entry's header and data as the .res format lays them out (padded to DWORDs).
std::string ResEntry(const ResKey& type, const ResKey& name, WORD language,
                     const std::string& data);

std::string LittleEndian16(uint32_t value);
std::string LittleEndian32(uint32_t value);
std::string Utf16Bytes(const std::u16string& text);  // without a NUL

// An RT_STRING block: slot i holds texts[i] (up to 16).
std::string StringBlock(const std::vector<std::u16string>& texts);

// An icon image in every form the decoder takes. colourAt gives 0xAARRGGBB for each pixel
// (alpha counts only at 32 bits); maskedAt sets the AND mask. Palette images take their colours
// from palette, and colourAt must give one of them.
struct IconPicture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<uint32_t> palette;
    std::function<uint32_t(int x, int y)> colourAt;
    std::function<bool(int x, int y)> maskedAt = [](int, int) { return false; };
    bool withMask = true;
};
std::string IconBitmap(const IconPicture& picture);

struct GroupImage {
    int width;
    int height;
    int bitsPerPixel;
    WORD iconId;
};
std::string GroupIconDirectory(const std::vector<GroupImage>& images);
