// A growable array on malloc and realloc, for the layer's tables and buffers: the layer links no
// C++ library, so it has its own. Elements are moved when the array grows, which it does by
// doubling; plain values (bytes, text units) are copied and cleared in bulk, as a path or a log
// line passes through several of these for every file. An allocation that cannot be met ends
// the program, as the program's operator new does.
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items)
    {
        reserve(items.size());
        for (const T& item : items) push_back(item);
    }
    ~Array() { Free(); }
    Array(Array&& other) noexcept : m_items(other.m_items), m_size(other.m_size), m_room(other.m_room)
    {
        other.m_items = nullptr;
        other.m_size = other.m_room = 0;
    }
    Array& operator=(Array&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_items = other.m_items, m_size = other.m_size, m_room = other.m_room;
            other.m_items = nullptr;
            other.m_size = other.m_room = 0;
        }
        return *this;
    }
    Array(const Array& other) { *this = other; }
    Array& operator=(const Array& other)
    {
        if (this == &other) return *this;
        clear();
        append(other.m_items, other.m_size);
        return *this;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_items; }
    const T* data() const { return m_items; }
    T& operator[](size_t i) { return m_items[i]; }
    const T& operator[](size_t i) const { return m_items[i]; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_size; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_size; }
    T& back() { return m_items[m_size - 1]; }
    const T& back() const { return m_items[m_size - 1]; }

    friend bool operator==(const Array& a, const Array& b)
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }
    friend bool operator!=(const Array& a, const Array& b) { return !(a == b); }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_size == m_room) Grow(m_size + 1);
        T* item = new (m_items + m_size) T(std::forward<Args>(args)...);
        ++m_size;
        return *item;
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }
    void pop_back() { m_items[--m_size].~T(); }
    void append(const T* items, size_t count)
    {
        Grow(m_size + count);
        if constexpr (kPlain) {
            if (count) std::memcpy(static_cast<void*>(m_items + m_size), items, count * sizeof(T));
            m_size += count;
        } else {
            for (size_t k = 0; k < count; ++k) emplace_back(items[k]);
        }
    }

    // Removes the element at i; the ones after it move up, in order.
    void erase(size_t i)
    {
        for (size_t k = i; k + 1 < m_size; ++k) m_items[k] = std::move(m_items[k + 1]);
        pop_back();
    }

    void clear()
    {
        if constexpr (kPlain) {
            m_size = 0;
        } else {
            while (m_size) pop_back();
        }
    }

    // New elements are value-initialised (zero for plain values).
    void resize(size_t size)
    {
        if constexpr (kPlain) {
            if (size > m_size) {
                Grow(size);
                std::memset(static_cast<void*>(m_items + m_size), 0, (size - m_size) * sizeof(T));
            }
            m_size = size;
        } else {
            reserve(size);
            while (m_size > size) pop_back();
            while (m_size < size) emplace_back();
        }
    }

    // Plain values only: new elements are left as they are, for a caller that writes them all.
    void resize_for_overwrite(size_t size)
    {
        static_assert(kPlain, "only plain values may be left unset");
        Grow(size);
        m_size = size;
    }

    void reserve(size_t room)
    {
        if (room <= m_room) return;
        if constexpr (kPlain) {
            void* grown = std::realloc(static_cast<void*>(m_items), room * sizeof(T));
            if (!grown) std::abort();
            m_items = static_cast<T*>(grown);
        } else {
            T* grown = static_cast<T*>(std::malloc(room * sizeof(T)));
            if (!grown) std::abort();
            for (size_t k = 0; k < m_size; ++k) {
                new (grown + k) T(std::move(m_items[k]));
                m_items[k].~T();
            }
            std::free(m_items);
            m_items = grown;
        }
        m_room = room;
    }

private:
    static constexpr bool kPlain = std::is_trivially_copyable_v<T>;

    // Room for at least `size`, doubling so that appends one by one stay linear.
    void Grow(size_t size)
    {
        if (size <= m_room) return;
        const size_t doubled = m_room ? m_room * 2 : 4;
        reserve(size > doubled ? size : doubled);
    }

    void Free()
    {
        clear();
        std::free(static_cast<void*>(m_items));
        m_items = nullptr;
        m_room = 0;
    }

    T* m_items = nullptr;
    size_t m_size = 0;
    size_t m_room = 0;
};
