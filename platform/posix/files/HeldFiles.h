// Which files the layer's handles hold, told without opening them: a table shared by the user's
// processes that use the layer (a file in the user's runtime directory, the one the named
// mutexes live in, mapped by each), counting open handles by buckets of file identities.
//
// A deletion looks at its file and unlinks it under the table's lock when the file's bucket
// counts no handle; an open counts its handle under the same lock before it checks that its file
// is still linked. So the two never miss each other: either the deletion sees the count, or the
// open sees its file gone. A count only says "maybe": a bucket is shared by many files, and a
// process killed with handles open leaves its counts behind, so a deletion that finds its bucket
// in use asks the file's share locks instead (FileEntries.cpp), and they have the last word.
//
// Without a usable runtime directory, or with something else in the table's place, there is no
// table for anyone in that environment: every deletion then asks the locks. Processes that see
// different runtime directories see different tables, as they see different named mutexes.
#pragma once

#include <sys/stat.h>

#include "SystemApi.h"

struct SharedTable;

// A handle's count in the table, given back when the handle goes.
class HeldFileCount {
public:
    HeldFileCount() = default;
    ~HeldFileCount();
    HeldFileCount(HeldFileCount&& other) noexcept : m_count(other.m_count) { other.m_count = nullptr; }
    HeldFileCount& operator=(HeldFileCount&&) = delete;
    HeldFileCount(const HeldFileCount&) = delete;

    // Counts a handle on the file; FALSE, with the last error set, when the table is there but
    // this process cannot count in it just now (out of descriptors or memory): a handle made
    // then would be missed by a deletion elsewhere, so it must not be made.
    BOOL Take(const struct stat& file);

private:
    unsigned* m_count = nullptr;
};

// The table's lock for one deletion: the look at the file and its unlink happen under it.
class HeldFilesLook {
public:
    HeldFilesLook();
    ~HeldFilesLook();
    HeldFilesLook(const HeldFilesLook&) = delete;
    HeldFilesLook& operator=(const HeldFilesLook&) = delete;

    // Whether the table can tell: it exists and its lock is held.
    bool CanTell() const { return m_table != nullptr; }
    // Whether a handle of the layer may hold the file: its bucket counts one, the file is
    // another user's (whose handles this table does not count), or the table cannot tell.
    bool MayBeHeld(const struct stat& file) const;

private:
    SharedTable* m_table = nullptr;  // locked while set
    uid_t m_user = 0;
};
