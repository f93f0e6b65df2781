// The tree of an RT_VERSION resource, read as the format lays it out: each node is its length,
// its value's length, its type (1 text, 0 binary), a NUL-terminated key, padding to a DWORD, the
// value, padding, then its children up to its length.
#pragma once

#include <string>
#include <vector>

#include "platform/system/SystemApi.h"

struct VersionNode {
    std::u16string key;
    WORD type = 0;
    std::string value;    // binary value bytes
    std::u16string text;  // a text value, without its NUL
    std::vector<VersionNode> children;

    const VersionNode* Child(const std::u16string& childKey) const;
};

// False (with the reason) when the bytes are not such a tree.
bool ReadVersionTree(const BYTE* bytes, size_t size, VersionNode& root, std::string& failure);
