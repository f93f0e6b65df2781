// Text of the layer's own: bytes (Linux names, UTF-8) or UTF-16 units, always terminated, on
// Array. It has the few string operations the layer needs, under the names std::basic_string
// gives them, so that code reads as usual; the layer links no C++ library, so it has its own.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/linux/core/Array.h"

template <class Char>
class BasicText {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    BasicText() = default;
    BasicText(const Char* text) { append(text); }
    BasicText(const Char* text, size_t length) { append(text, length); }
    BasicText(size_t count, Char c) { append(count, c); }

    size_t size() const { return m_units.empty() ? 0 : m_units.size() - 1; }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    const Char* c_str() const { return m_units.empty() ? &kNothing : m_units.data(); }
    const Char* data() const { return c_str(); }
    Char* data() { return Terminated().data(); }
    Char& operator[](size_t i) { return m_units[i]; }
    const Char& operator[](size_t i) const { return c_str()[i]; }
    const Char* begin() const { return c_str(); }
    const Char* end() const { return c_str() + size(); }
    Char back() const { return c_str()[size() - 1]; }

    void clear() { m_units.clear(); }
    void reserve(size_t length) { m_units.reserve(length + 1); }
    // New units are zero.
    void resize(size_t length)
    {
        Terminated().resize(length + 1);
        m_units[length] = 0;
    }
    // The units past the old size are left unset, for a caller that writes them all (and then
    // cuts the text to what it wrote); the terminator is written.
    void resize_for_overwrite(size_t length)
    {
        m_units.resize_for_overwrite(length + 1);
        m_units[length] = 0;
    }
    void pop_back() { resize(size() - 1); }

    BasicText& append(const Char* text, size_t length)
    {
        if (length) std::memcpy(Extend(length), text, length * sizeof(Char));
        return *this;
    }
    BasicText& append(const Char* text) { return append(text, LengthOf(text)); }
    BasicText& append(const BasicText& text) { return append(text.c_str(), text.size()); }
    BasicText& append(size_t count, Char c)
    {
        Char* room = Extend(count);
        for (size_t i = 0; i < count; ++i) room[i] = c;
        return *this;
    }
    void push_back(Char c)
    {
        Array<Char>& units = Terminated();
        units.back() = c;
        units.push_back(0);
    }
    BasicText& operator+=(const BasicText& text) { return append(text); }
    BasicText& operator+=(const Char* text) { return append(text); }
    BasicText& operator+=(Char c)
    {
        push_back(c);
        return *this;
    }

    size_t find(Char c, size_t from = 0) const
    {
        for (size_t i = from; i < size(); ++i)
            if (c_str()[i] == c) return i;
        return npos;
    }
    // The last c at or before from.
    size_t rfind(Char c, size_t from = npos) const
    {
        for (size_t i = from < size() ? from + 1 : size(); i > 0; --i)
            if (c_str()[i - 1] == c) return i - 1;
        return npos;
    }
    // Copies up to count units from from on, unterminated; the count copied.
    size_t copy(Char* to, size_t count, size_t from = 0) const
    {
        if (from > size()) from = size();
        if (count > size() - from) count = size() - from;
        for (size_t i = 0; i < count; ++i) to[i] = c_str()[from + i];
        return count;
    }
    BasicText substr(size_t from, size_t length = npos) const
    {
        if (from > size()) from = size();
        if (length > size() - from) length = size() - from;
        return BasicText(c_str() + from, length);
    }

    friend bool operator==(const BasicText& a, const BasicText& b)
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a.c_str()[i] != b.c_str()[i]) return false;
        return true;
    }
    friend bool operator!=(const BasicText& a, const BasicText& b) { return !(a == b); }
    // Unit by unit, as the units' values order them.
    friend bool operator<(const BasicText& a, const BasicText& b)
    {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a.c_str()[i] != b.c_str()[i]) return a.c_str()[i] < b.c_str()[i];
        return a.size() < b.size();
    }
    friend BasicText operator+(BasicText a, const BasicText& b) { return a.append(b); }

    static size_t LengthOf(const Char* text)
    {
        size_t length = 0;
        if (text)
            while (text[length]) ++length;
        return length;
    }

private:
    // Room for `length` more units, made at once; where they go. The new units and the
    // terminator after them are zero.
    Char* Extend(size_t length)
    {
        const size_t old = size();
        m_units.resize(old + length + 1);
        return m_units.data() + old;
    }

    // The units with their terminator, made when the text had none yet.
    Array<Char>& Terminated()
    {
        if (m_units.empty()) m_units.push_back(0);
        return m_units;
    }

    static constexpr Char kNothing = 0;
    Array<Char> m_units;  // empty, or the units and a terminating zero
};

using Text8 = BasicText<char>;
using Text16 = BasicText<char16_t>;
