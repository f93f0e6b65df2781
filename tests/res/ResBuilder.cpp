/*
 * Puts together .res files and the string, icon and group-icon data inside them, byte by byte, for
 * use as test input. The little-endian writers are the base of the rest. ResEntry wraps data in a
 * header with its keys, and Add appends such entries in the order of the calls, while Bytes puts
 * the leading marker in front without changing the builder. The data functions know nothing of the
 * builder: their result is handed to Add as data, and the icon ids in a group directory must match
 * icons the caller adds.
 */
#include "ResBuilder.h"

namespace {

// Pads by the string's own length, which is right just when the string begins on a 4-byte boundary
// of the file. 10 bytes become 12; 12 stay 12.
void PadToDword(std::string& bytes)
{
    while (bytes.size() % 4)
        bytes.push_back('\0');
}

std::string KeyBytes(const ResKey& key)
{
    // 0xFFFF in the place of the first character marks a number, so a numeric key takes 4 bytes; a
    // text key is its UTF-16 units and a zero.
    if (key.isNumber) return LittleEndian16(0xFFFF) + LittleEndian16(key.number);
    return Utf16Bytes(key.text) + LittleEndian16(0);
}

}  // namespace

// Bits above the low 16 are dropped. 0x1030 is written as 30 10.
std::string LittleEndian16(uint32_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

std::string LittleEndian32(uint32_t value)
{
    return LittleEndian16(value & 0xFFFF) + LittleEndian16(value >> 16);
}

std::string Utf16Bytes(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text)
        bytes += LittleEndian16(c);
    return bytes;
}

std::string ResEntry(const ResKey& type, const ResKey& name, WORD language, const std::string& data)
{
    std::string keys = KeyBytes(type) + KeyBytes(name);
    // The fields after the keys must start on a 4-byte boundary. The keys begin at offset 8, so
    // padding them by their own length is enough.
    PadToDword(keys);
    const std::string trailer = LittleEndian32(0) + LittleEndian16(0x1030) +
                                LittleEndian16(language) + LittleEndian32(0) + LittleEndian32(0);
    // Two numeric keys take 8 bytes, so the header is 8 + 8 + 16 = 32; a numeric type with the
    // name "AB" takes 10, padded to 12, and gives 36.
    const auto headerSize = static_cast<uint32_t>(8 + keys.size() + trailer.size());
    std::string entry = LittleEndian32(static_cast<uint32_t>(data.size())) +
                        LittleEndian32(headerSize) + keys + trailer + data;
    // The size field keeps the unpadded length; the zeros added here just bring the next entry to
    // a 4-byte boundary.
    PadToDword(entry);
    return entry;
}

ResBuilder& ResBuilder::Add(ResKey type, ResKey name, WORD language, const std::string& data)
{
    m_bytes += ResEntry(type, name, language, data);
    return *this;
}

std::string ResBuilder::Bytes() const
{
    // The marker: no data, a 32-byte header, type 0 and name 0, all else zero.
    const std::string marker = LittleEndian32(0) + LittleEndian32(32) + LittleEndian32(0xFFFF) +
                               LittleEndian32(0xFFFF) + std::string(16, '\0');
    return marker + m_bytes;
}

std::string StringBlock(const std::vector<std::u16string>& texts)
{
    std::string block;
    // A block has 16 slots whatever is passed: missing texts become a length of 0, and texts
    // beyond the sixteenth are left out. Each text follows its length without a terminating zero.
    for (size_t slot = 0; slot < 16; ++slot) {
        const std::u16string text = slot < texts.size() ? texts[slot] : u"";
        block += LittleEndian16(static_cast<uint32_t>(text.size())) + Utf16Bytes(text);
    }
    return block;
}

std::string IconBitmap(const IconPicture& p)
{
    const int bits = p.bitsPerPixel;
    const size_t colourStride = (static_cast<size_t>(p.width) * bits + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(p.width) + 31) / 32 * 4;
    // The height field is doubled even when withMask is false and no mask rows follow.
    std::string bytes = LittleEndian32(40) + LittleEndian32(static_cast<uint32_t>(p.width)) +
                        LittleEndian32(static_cast<uint32_t>(2 * p.height)) + LittleEndian16(1) +
                        LittleEndian16(static_cast<uint32_t>(bits)) + LittleEndian32(0) +
                        LittleEndian32(0) + LittleEndian32(0) + LittleEndian32(0) +
                        LittleEndian32(bits <= 8 ? static_cast<uint32_t>(p.palette.size()) : 0) +
                        LittleEndian32(0);
    for (uint32_t colour : p.palette)
        bytes += LittleEndian32(colour & 0xFFFFFF);
    // The first matching entry wins, and a colour the palette lacks becomes index 0.
    const auto paletteIndex = [&p](uint32_t colour) {
        for (size_t i = 0; i < p.palette.size(); ++i)
            if ((p.palette[i] & 0xFFFFFF) == (colour & 0xFFFFFF)) return static_cast<uint32_t>(i);
        return 0u;
    };
    for (int y = p.height - 1; y >= 0; --y) {  // bottom-up
        std::string row;
        uint32_t pending = 0;
        int pendingBits = 0;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t colour = p.colourAt(x, y);
            if (bits == 24 || bits == 32) {
                row += std::string{static_cast<char>(colour & 0xFF),
                                   static_cast<char>(colour >> 8 & 0xFF),
                                   static_cast<char>(colour >> 16 & 0xFF)};
                if (bits == 32) row.push_back(static_cast<char>(colour >> 24));
                continue;
            }
            // Indices fill a byte from the high end: 9 and then 0xC at 4 bits give 0x9C. The byte
            // is complete at exactly 8 bits, so the depth must divide 8.
            pending = pending << bits | paletteIndex(colour);
            pendingBits += bits;
            if (pendingBits == 8) {
                row.push_back(static_cast<char>(pending));
                pending = 0;
                pendingBits = 0;
            }
        }
        // A row that ends inside a byte keeps its pixels at the high end: with 3 pixels at 4 bits,
        // the last index is shifted up by 4.
        if (pendingBits) row.push_back(static_cast<char>(pending << (8 - pendingBits)));
        row.resize(colourStride, '\0');
        bytes += row;
    }
    if (p.withMask) {
        for (int y = p.height - 1; y >= 0; --y) {
            std::string row(maskStride, '\0');
            for (int x = 0; x < p.width; ++x)
                if (p.maskedAt(x, y))
                    row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            bytes += row;
        }
    }
    return bytes;
}

std::string GroupIconDirectory(const std::vector<GroupImage>& images)
{
    std::string bytes = LittleEndian16(0) + LittleEndian16(1) +
                        LittleEndian16(static_cast<uint32_t>(images.size()));
    for (const GroupImage& image : images) {
        // The sizes are single bytes, so 256 is written as 0, which is how the format expresses
        // it.
        bytes += std::string{static_cast<char>(image.width & 0xFF),
                             static_cast<char>(image.height & 0xFF),
                             static_cast<char>(image.bitsPerPixel == 4 ? 16 : 0), '\0'};
        // The image's byte count is written as 0 here, whatever the icon's real size.
        bytes += LittleEndian16(1) + LittleEndian16(static_cast<uint32_t>(image.bitsPerPixel)) +
                 LittleEndian32(0) + LittleEndian16(image.iconId);
    }
    return bytes;
}
