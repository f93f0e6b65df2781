// The compiled resource (.res) format that windres and rc write: a sequence of entries, each a
// header (data size, header size, type, name, language, …) followed by its data, both padded to
// a DWORD boundary. The first entry is an empty 32-byte header that marks a 32-bit .res file.
#pragma once

#include <cstddef>

#include "platform/linux/resources/ResourcesApi.h"
#include "platform/linux/core/Array.h"
#include "platform/linux/core/Text.h"

// A resource type or name: a 16-bit number or a text.
struct ResourceKey {
    bool isNumber = false;
    WORD number = 0;
    Text16 text;
};

struct ResourceEntry {
    ResourceKey type;
    ResourceKey name;
    WORD language = 0;
    const BYTE* data = nullptr;  // inside the bytes that were read
    DWORD size = 0;
};

// The entries of .res bytes, in file order, without the marker entry. False when the bytes are
// not a well-formed .res: no marker first, a size or offset beyond the bytes, a header too small
// for its fields or not DWORD-aligned, a name without its terminating NUL, bytes left over that
// cannot hold a header. Nothing outside [bytes, bytes + size) is ever read.
bool ReadResourceEntries(const BYTE* bytes, size_t size, Array<ResourceEntry>& entries);

// Whether a key is the one a lookup names, as Windows takes names: an integer resource; "#123"
// for the number 123; else a text, compared without regard to (ASCII) letter case, as resource
// compilers store names upper-cased.
bool KeyMatches(const ResourceKey& key, LPCWSTR wanted);
