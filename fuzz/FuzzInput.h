// Reads structured values from a fuzzer's bytes, front to back. A value that runs past the end
// reads as zeros, so every input means something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_offset == m_size; }
    size_t Remaining() const { return m_size - m_offset; }

    uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }

    uint16_t Word()
    {
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }

    // Any int, the extremes included: the parameters under test take a whole int.
    int32_t Int()
    {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<uint32_t>(Byte()) << shift;
        return static_cast<int32_t>(value);
    }

    // A count below limit, read from one byte.
    size_t Count(size_t limit) { return limit ? Byte() % limit : 0; }

    // Up to count UTF-16 units, two bytes each (little-endian).
    std::u16string Units(size_t count)
    {
        std::u16string units;
        while (count-- > 0 && Remaining() >= 2)
            units.push_back(static_cast<char16_t>(Word()));
        return units;
    }

    // The bytes not read yet.
    std::string Rest()
    {
        std::string rest(reinterpret_cast<const char*>(m_data + m_offset), m_size - m_offset);
        m_offset = m_size;
        return rest;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};
