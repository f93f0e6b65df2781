/*
 * Turns the flat bytes of a menu template into a tree of items. A bounds-checked reader advances
 * one shared offset, and a recursive routine consumes one menu level per call, so a sub-menu's
 * bytes are used up before its parent's next item is read. Any short read or excess depth ends the
 * whole parse with false.
 */
#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/gui/MenuTemplate.h"

#include <utility>

namespace {

constexpr WORD kEnd = 0x80;    // MF_END
constexpr int kDeepestNesting = 32;

// Reads little-endian words from bytes, never past the end.
class WordReader {
public:
    WordReader(const BYTE* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    bool Skip(size_t count)
    {
        // The offset never passes the size, so this subtraction cannot wrap, whereas adding the
        // count to the offset could.
        if (m_size - m_offset < count) return false;
        m_offset += count;
        return true;
    }

    bool AtEnd() const { return m_offset == m_size; }

    bool Word(WORD& value)
    {
        if (m_size - m_offset < 2) return false;
        value = static_cast<WORD>(m_bytes[m_offset] | m_bytes[m_offset + 1] << 8);
        m_offset += 2;
        return true;
    }

    bool Text(Text16& text)
    {
        text.clear();
        for (WORD unit; Word(unit);) {
            if (unit == 0) return true;
            text.push_back(static_cast<char16_t>(unit));
        }
        return false;
    }

private:
    const BYTE* m_bytes;
    size_t m_size;
    size_t m_offset = 0;
};

bool ReadItems(WordReader& reader, int depth, Array<MenuTemplateItem>& items)
{
    if (depth > kDeepestNesting) return false;
    for (;;) {
        MenuTemplateItem item;
        WORD flags = 0;
        if (!reader.Word(flags)) return false;
        // The end mark only steers this loop, so it is kept out of the stored flags.
        item.flags = flags & ~kEnd;
        if (!(flags & MF_POPUP)) {
            WORD id = 0;
            if (!reader.Word(id)) return false;
            item.id = id;
        }
        if (!reader.Text(item.text)) return false;
        // The recursion must come after the text and before the next item, because that is where
        // the sub-items lie in the bytes.
        if ((flags & MF_POPUP) && !ReadItems(reader, depth + 1, item.subItems)) return false;
        items.push_back(std::move(item));
        if (flags & kEnd) return true;
    }
}

}  // namespace

bool ReadMenuTemplate(const BYTE* bytes, size_t size, Array<MenuTemplateItem>& items)
{
    // Old contents go first; after a failure the list may still hold the top-level items completed
    // before it.
    items.clear();
    if (!bytes) return false;
    WordReader reader(bytes, size);
    WORD version = 0;
    WORD extraHeader = 0;
    if (!reader.Word(version) || !reader.Word(extraHeader) || version != 0) return false;
    if (!reader.Skip(extraHeader)) return false;
    if (reader.AtEnd()) return true;  // a menu without items
    return ReadItems(reader, 1, items);
}
