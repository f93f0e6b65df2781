// What the resource services should give for .res bytes, worked out from the entries alone: which
// keys a lookup takes as the same, the .res file that holds given entries, and the texts of a
// string block.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/resources/ResourceFormat.h"

namespace model {

inline char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }

// Numbers by value, texts without regard to ASCII letter case.
inline bool SameKey(const ResourceKey& a, const ResourceKey& b)
{
    if (a.isNumber != b.isNumber) return false;
    if (a.isNumber) return a.number == b.number;
    if (a.text.size() != b.text.size()) return false;
    for (size_t i = 0; i < a.text.size(); ++i)
        if (UpperAscii(a.text[i]) != UpperAscii(b.text[i])) return false;
    return true;
}

// Whether a lookup can name the key as itself: a text "#123" names the number 123 instead.
inline bool CanBeNamed(const ResourceKey& key) { return key.isNumber || key.text[0] != u'#'; }

inline LPCWSTR LookupName(const ResourceKey& key)
{
    return key.isNumber ? MAKEINTRESOURCEW(key.number) : key.text.c_str();
}

inline bool SameKeyExactly(const ResourceKey& a, const ResourceKey& b)
{
    return a.isNumber == b.isNumber && (a.isNumber ? a.number == b.number : a.text == b.text);
}

inline bool SameEntry(const ResourceEntry& a, const ResourceEntry& b)
{
    return SameKeyExactly(a.type, b.type) && SameKeyExactly(a.name, b.name) &&
           a.language == b.language && a.size == b.size &&
           (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

// --- writing .res bytes ----------------------------------------------------------------------

inline void PutWord(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

inline void PutDword(std::string& out, unsigned long value)
{
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16 & 0xFFFF);
}

inline void PadToDword(std::string& out) { out.append((4 - out.size() % 4) % 4, '\0'); }

inline void PutKey(std::string& out, const ResourceKey& key)
{
    if (key.isNumber) {
        PutWord(out, 0xFFFF);
        PutWord(out, key.number);
        return;
    }
    for (char16_t unit : key.text)
        PutWord(out, unit);
    PutWord(out, 0);
}

// One entry: sizes, type, name, then data version, memory flags, language, version and
// characteristics; header and data each padded to a DWORD. The header is never shorter than
// one with two numbered keys (the reader takes no shorter one; only empty names could make it
// so, and no resource compiler writes those).
inline void PutEntry(std::string& out, const ResourceEntry& entry)
{
    std::string header;
    PutKey(header, entry.type);
    PutKey(header, entry.name);
    PadToDword(header);
    PutDword(header, 0);
    PutWord(header, 0x1030);  // moveable, pure, discardable, as rc writes it
    PutWord(header, entry.language);
    PutDword(header, 0);
    PutDword(header, 0);
    if (header.size() < 24) header.resize(24, '\0');
    PutDword(out, entry.size);
    PutDword(out, 8 + header.size());
    out += header;
    out.append(reinterpret_cast<const char*>(entry.data), entry.size);
    PadToDword(out);
}

// The .res file holding the entries in order, after the empty entry that marks the format.
inline std::string ResFileOf(const Array<ResourceEntry>& entries)
{
    std::string out;
    ResourceEntry marker;
    marker.type.isNumber = marker.name.isNumber = true;
    PutEntry(out, marker);
    for (const ResourceEntry& entry : entries)
        PutEntry(out, entry);
    return out;
}

// --- string blocks ---------------------------------------------------------------------------

struct StringSlot {
    bool readable = false;  // false from the first slot that runs past the block on
    size_t offset = 0;      // of the text, in units from the block's start
    size_t length = 0;
};

// The sixteen slots of a block of the given bytes: each a length, then that many units.
inline std::vector<StringSlot> StringSlotsOf(const BYTE* data, size_t size)
{
    std::vector<StringSlot> slots(16);
    const size_t units = size / 2;
    size_t cursor = 0;
    for (StringSlot& slot : slots) {
        if (cursor >= units) break;
        const size_t length = data[2 * cursor] | data[2 * cursor + 1] << 8;
        if (length > units - cursor - 1) break;
        slot.readable = true;
        slot.offset = cursor + 1;
        slot.length = length;
        cursor += 1 + length;
    }
    return slots;
}

}  // namespace model
