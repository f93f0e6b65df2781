// Shared ownership of an object made with new, for the layer's objects that several handles or
// threads hold: the last owner to let go deletes it. The object counts its owners itself (it
// derives from SharedObject), so that it can hand out an owner of itself. The layer links no C++
// library, so std::shared_ptr, whose control block asks for type information, is not used.
#pragma once

#include <atomic>
#include <utility>

class SharedObject {
public:
    SharedObject() = default;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

protected:
    ~SharedObject() = default;

private:
    template <class T>
    friend class Shared;
    std::atomic<unsigned> m_owners{0};
};

template <class T>
class Shared {
public:
    Shared() = default;
    // One more owner of object (which T's own members may pass as this); null owns nothing.
    explicit Shared(T* object) : m_object(object) { Own(); }
    ~Shared() { LetGo(); }
    Shared(const Shared& other) : m_object(other.m_object) { Own(); }
    Shared& operator=(const Shared& other)
    {
        Shared copy(other);
        std::swap(m_object, copy.m_object);
        return *this;
    }
    Shared(Shared&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    Shared& operator=(Shared&& other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    void Own()
    {
        if (m_object) m_object->m_owners.fetch_add(1, std::memory_order_relaxed);
    }
    // The last owner's release orders every other owner's use of the object before the delete.
    void LetGo()
    {
        if (m_object && m_object->m_owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_object;
        m_object = nullptr;
    }

    T* m_object = nullptr;
};
