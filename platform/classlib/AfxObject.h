// The class library's object model: run-time class records, the command target and message maps.
#pragma once

#include "platform/system/SystemApi.h"

class CObject;

// One record per class, linked to its base's record, so a type test is a walk along addresses
// rather than a comparison of names. The records are compared by identity, so a class must have
// exactly one.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not serialisable
    // Null for a class that cannot create objects, as IMPLEMENT_DYNAMIC sets it; CreateObject then
    // gives null.
    CObject* (*m_pfnCreateObject)();
    // Null only in a root record such as CObject's, which is what ends the walk in IsDerivedFrom.
    CRuntimeClass* (*m_pfnGetBaseClass)();
    CRuntimeClass* m_pNextClass;

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    // True for the class itself as well as for its bases; a null base gives false.
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    // Virtual, so IsKindOf starts from the object's real class even through a base pointer.
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
    static CRuntimeClass classCObject;

protected:
    // Protected, so a plain CObject cannot be made on its own, only as a base.
    CObject() = default;

public:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// Pastes the name onto "class": RUNTIME_CLASS(CWnd) becomes &CWnd::classCWnd, so the name must be
// a plain identifier without a namespace.
#define RUNTIME_CLASS(name) (&name::class##name)

// A class with a run-time class record that cannot create objects.
#define DECLARE_DYNAMIC(name)                                                                      \
public:                                                                                            \
    static CRuntimeClass class##name;                                                              \
    CRuntimeClass* GetRuntimeClass() const override;

// Defines what DECLARE_DYNAMIC declares; use it once, in one source file. The base is reached
// through a small function with the class name in its own name, so several classes can share a
// source file. The base must have a record of its own.
#define IMPLEMENT_DYNAMIC(name, base)                                                              \
    static CRuntimeClass* BaseClassOf##name() { return RUNTIME_CLASS(base); }                 \
    CRuntimeClass name::class##name = {#name, sizeof(name), 0xFFFF, nullptr,                       \
                                       &BaseClassOf##name, nullptr};                           \
    CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

class CCmdTarget;
typedef void (CCmdTarget::*AFX_PMSG)();

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // 0 ends the table
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT nSig;
    AFX_PMSG pfn;
};

// One class's table and the way to its base's table. The link is a function, so the base's map is
// built on first use, whatever order the source files initialise in.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null ends the chain
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Leaves the access at protected, so members declared after it need their own access label.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens the function and the array that END_MESSAGE_MAP closes, so the two must be used as a pair
// with only entries between them. The typedef lets the end macro name the base without being told
// it again.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }             \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        typedef baseClass TheBaseClass;                                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {
// Adds the end entry, so a map with nothing between the macros, such as CWinApp's, still has a
// valid array.
#define END_MESSAGE_MAP()                                                                          \
            {0, 0, 0, 0, 0, nullptr}};                                                             \
        static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                 \
        return &map;                                                                               \
    }

// The root of every class that handles commands or carries a message map.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Gives the map of the object's real class; the static form below names one class's map
    // without an object, which the chain needs.
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();
};
