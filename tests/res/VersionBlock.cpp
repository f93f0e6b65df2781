/*
 * Turns the bytes of a version resource into a tree of nodes that tests can walk by key.
 * ReadVersionTree starts a recursive reader at offset 0, and each node confines its children to
 * its own end, so a bad length cannot lead outside the parent. The first fault stops the whole
 * read and leaves its reason in the failure text, with the tree perhaps partly filled.
 */
#include "VersionBlock.h"

#include <utility>

namespace {

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays. Offsets count from the start of the
// whole resource, not of the node.
size_t Aligned(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

WORD WordAt(const BYTE* bytes, size_t offset)
{
    return static_cast<WORD>(bytes[offset] | bytes[offset + 1] << 8);
}

bool ReadNode(const BYTE* bytes, size_t begin, size_t limit, VersionNode& node,
              std::string& failure)
{
    // The order of the tests matters: limit - begin is unsigned and would wrap if begin were past
    // limit.
    if (limit < begin || limit - begin < 6) return (failure = "node header cut off"), false;
    const size_t length = WordAt(bytes, begin);
    const size_t valueLength = WordAt(bytes, begin + 2);
    node.type = WordAt(bytes, begin + 4);
    if (length < 6 || length > limit - begin) return (failure = "node length out of bounds"), false;
    const size_t end = begin + length;
    size_t at = begin + 6;
    for (;; at += 2) {
        if (end - at < 2) return (failure = "key without NUL"), false;
        const WORD unit = WordAt(bytes, at);
        if (unit == 0) break;
        node.key.push_back(static_cast<char16_t>(unit));
    }
    at = Aligned(at + 2);
    // A text value's length counts 16-bit units, a binary one's counts bytes: length 5 means 10
    // bytes of text.
    const size_t valueBytes = node.type == 1 ? 2 * valueLength : valueLength;
    if (at > end || end - at < valueBytes) return (failure = "value out of bounds"), false;
    node.value.assign(reinterpret_cast<const char*>(bytes + at), valueBytes);
    if (node.type == 1)
        for (size_t i = 0; i + 2 <= valueBytes; i += 2) {
            const WORD unit = WordAt(bytes, at + i);
            if (unit == 0) break;
            node.text.push_back(static_cast<char16_t>(unit));
        }
    at = Aligned(at + valueBytes);
    while (at < end) {
        VersionNode child;
        if (!ReadNode(bytes, at, end, child, failure)) return false;
        // The child's length was checked to be at least 6, so the loop advances. Padding may carry
        // at past end after the last child, which just ends the loop.
        at = Aligned(at + WordAt(bytes, at));
        node.children.push_back(std::move(child));
    }
    return true;
}

}  // namespace

const VersionNode* VersionNode::Child(const std::u16string& childKey) const
{
    for (const VersionNode& child : children)
        if (child.key == childKey) return &child;
    return nullptr;
}

bool ReadVersionTree(const BYTE* bytes, size_t size, VersionNode& root, std::string& failure)
{
    if (!bytes) return (failure = "no bytes"), false;
    return ReadNode(bytes, 0, size, root, failure);
}
