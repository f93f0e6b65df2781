#include "platform/linux/resources/ResourceFormat.h"
#include "platform/linux/resources/ResourcesApi.h"

#include <cstring>

namespace {

// A header: DataSize and HeaderSize, the type and the name, then (DWORD-aligned) DataVersion,
// MemoryFlags, LanguageId, Version and Characteristics.
constexpr size_t kSizesLength = 8;
constexpr size_t kTrailerLength = 16;
constexpr size_t kSmallestHeader = kSizesLength + 4 + 4 + kTrailerLength;  // both keys numbers
constexpr WORD kNumberMark = 0xFFFF;

size_t AlignedToDword(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

// Little-endian reads at an offset the caller has checked against the end.
WORD WordAt(const BYTE* bytes, size_t offset)
{
    return static_cast<WORD>(bytes[offset] | bytes[offset + 1] << 8);
}

DWORD DwordAt(const BYTE* bytes, size_t offset)
{
    DWORD value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// A type or name at offset, which must end by limit: 0xFFFF and a number, or a NUL-terminated
// UTF-16 text. Advances offset past it.
bool ReadKey(const BYTE* bytes, size_t& offset, size_t limit, ResourceKey& key)
{
    if (limit - offset < 2) return false;
    if (WordAt(bytes, offset) == kNumberMark) {
        if (limit - offset < 4) return false;
        key.isNumber = true;
        key.number = WordAt(bytes, offset + 2);
        offset += 4;
        return true;
    }
    key.isNumber = false;
    key.text.clear();
    for (; limit - offset >= 2; offset += 2) {
        const WORD unit = WordAt(bytes, offset);
        if (unit == 0) {
            offset += 2;
            return true;
        }
        key.text.push_back(static_cast<char16_t>(unit));
    }
    return false;
}

bool IsMarker(const ResourceEntry& entry)
{
    return entry.size == 0 && entry.type.isNumber && entry.type.number == 0 &&
           entry.name.isNumber && entry.name.number == 0;
}

// The entry whose header starts at offset; offset moves to the next header.
bool ReadEntry(const BYTE* bytes, size_t size, size_t& offset, ResourceEntry& entry)
{
    if (size - offset < kSizesLength) return false;
    const DWORD dataSize = DwordAt(bytes, offset);
    const DWORD headerSize = DwordAt(bytes, offset + 4);
    if (headerSize < kSmallestHeader || headerSize % 4 != 0 || headerSize > size - offset)
        return false;
    const size_t headerEnd = offset + headerSize;

    size_t cursor = offset + kSizesLength;
    if (!ReadKey(bytes, cursor, headerEnd, entry.type)) return false;
    if (!ReadKey(bytes, cursor, headerEnd, entry.name)) return false;
    cursor = AlignedToDword(cursor);
    if (cursor > headerEnd || headerEnd - cursor < kTrailerLength) return false;
    entry.language = WordAt(bytes, cursor + 6);

    if (dataSize > size - headerEnd) return false;
    entry.data = bytes + headerEnd;
    entry.size = dataSize;
    // The last entry's padding may be missing from a file cut right after its data.
    const size_t next = AlignedToDword(headerEnd + dataSize);
    offset = next < size ? next : size;
    return true;
}

}  // namespace

bool ReadResourceEntries(const BYTE* bytes, size_t size, Array<ResourceEntry>& entries)
{
    entries.clear();
    size_t offset = 0;
    ResourceEntry entry;
    if (!bytes || !ReadEntry(bytes, size, offset, entry) || !IsMarker(entry)) return false;
    while (offset < size) {
        if (!ReadEntry(bytes, size, offset, entry)) {
            entries.clear();
            return false;
        }
        if (!IsMarker(entry)) entries.push_back(entry);
    }
    return true;
}

namespace {

WCHAR UpperAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; }

// The number of a "#123" name; false when the text is not that form.
bool NumberOfText(LPCWSTR text, WORD& number)
{
    if (text[0] != u'#' || text[1] == 0) return false;
    unsigned long value = 0;
    for (const WCHAR* digit = text + 1; *digit; ++digit) {
        if (*digit < u'0' || *digit > u'9') return false;
        value = value * 10 + static_cast<unsigned long>(*digit - u'0');
        if (value > 0xFFFF) return false;
    }
    number = static_cast<WORD>(value);
    return true;
}

}  // namespace

bool KeyMatches(const ResourceKey& key, LPCWSTR wanted)
{
    if (IS_INTRESOURCE(wanted)) {
        return key.isNumber && key.number == LOWORD(reinterpret_cast<ULONG_PTR>(wanted));
    }
    WORD number = 0;
    if (NumberOfText(wanted, number)) return key.isNumber && key.number == number;
    if (key.isNumber) return false;
    size_t i = 0;
    for (; i < key.text.size() && wanted[i]; ++i)
        if (UpperAscii(key.text[i]) != UpperAscii(wanted[i])) return false;
    return i == key.text.size() && wanted[i] == 0;
}
