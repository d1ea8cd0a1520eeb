// The hashed member table of custom objects: buckets with an inline entry and a chain each.
#pragma once

#include "values/memory_meter.h"
#include "values/string_block.h"

#include <zor2/assertions.h>
#include <zor2/dispatch.h>
#include <zor2/variant.h>

#include <cstdint>
#include <memory>
#include <vector>

// One member. A bucket holds its first entry (its "inline" entry, which stays the bucket's head
// while the chain changes); further entries of the bucket hang off it in a doubly linked chain.
struct tZORMemberEntry {
    static constexpr uint32_t InUse = 0x01;
    static constexpr uint32_t Hidden = 0x08;
    static constexpr uint32_t Static = 0x10;
    // An inline entry kept free for a member of the class the table's object shares members
    // with (see tZORSharedMembers): members added meanwhile go into the chain.
    static constexpr uint32_t Reserved = 0x20;

    tZORStringRef Name;
    uint32_t Hash = 0;
    uint32_t Flags = 0;
    tZORVariant Value;
    tZORMemberEntry* Next = nullptr;
    tZORMemberEntry* Prev = nullptr; // previous chain entry, or the bucket's inline entry

    bool IsInUse() const { return Flags & InUse; }
    // ZOR_MF_STATIC and ZOR_MF_HIDDEN as they are marked on this entry.
    uint32_t MemberFlags() const;
    // Sets the hidden and static marks to what ZOR_MF_HIDDEN and ZOR_MF_STATIC in `flags` say.
    void SetMarks(uint32_t flags) {
        Flags = (Flags & ~(Hidden | Static)) | ((flags & ZOR_MF_HIDDEN) ? Hidden : 0) |
                ((flags & ZOR_MF_STATIC) ? Static : 0);
    }

    // Entries allocated alone count towards the memory cap (the table's block counts for those
    // in it).
    static void* operator new(size_t size) { return ZORAllocateMetered(size); }
    static void operator delete(void* entry, size_t size) noexcept { ZORFreeMetered(entry, size); }
};

struct tZORSharedMember;

// Whether `hint` is the name block's own hint holding its hash: a block's own hint, once set,
// is its hash, so lookups with it need not check it.
inline bool ZORHintIsHash(const tZORStringBlock* block, const uint32_t* hint) {
    return block && hint == &block->Hint && *hint;
}

// One call site's remembered lookup. Exactly: the table version it was made at and the entry it
// found (null for a miss); versions are unique across all tables and change with every change of
// a table's entries or their order, so a matching version means the same table, unchanged. By
// place: where the entry found sits (bucket, position in its chain, the entry's name block), so
// that another table with the same layout, such as another instance of the same class, finds
// its member there without a walk. A place is remembered only for entries fewer than three
// chain entries deep, whose lookup never moves them to the front. Shared: for objects that
// share their class's members (tZORSharedMembers), the shared member (or none) a miss of the own
// table found, while Version is the serial of those members: any object sharing them and
// lacking the name finds it there.
struct tZORMemberCache {
    uint64_t Version = 0;
    tZORMemberEntry* Entry = nullptr;
    const tZORStringBlock* Name = nullptr; // null: no place remembered
    uint32_t Bucket = 0;
    int32_t Depth = 0; // -1: the bucket's inline entry; else the position in its chain
    const tZORSharedMember* Shared = nullptr;
    // The script function a call site last found callable in the member, and the count of
    // code contexts ended on this thread then: while none has ended since, the same object
    // is still that function (it cannot have been replaced by another at its address).
    const void* Callee = nullptr;
    uint64_t CalleeEpoch = UINT64_MAX; // none remembered
};

// The table. Its bucket count is fixed at construction. Enumeration order is bucket order and,
// within a bucket, chain order and then the inline entry; scripts observe it.
//
// The bucket heads are pointers, null for a bucket that never had an entry, in one block with
// room for a few entries: most tables hold a few members, which then cost no allocation of their
// own, and a bucket without members costs one pointer. Entries past that room are allocated
// alone. The block is allocated with the first member, as many objects (arrays, for one) never
// get a member of their own. Entries never move; a bucket's head entry stays, emptied when its
// member is removed, until the table is cleared.
//
// While a walk is running (tPin alive), removed chain entries are emptied and unlinked only when
// the last walk ends, so a walk can hold on to the next entry while members are deleted.
//
// The bucket count never changes, so a table with many members (a large dictionary) would have
// long chains. Past a few entries per bucket on average, an index over all entries (open
// addressing by the full hash) finds members in constant time; the chains keep their order,
// including the move-to-front of lookups, so enumeration stays exactly as without the index.
class tZORMemberTable {
public:
    explicit tZORMemberTable(int hashbits);
    ~tZORMemberTable();
    tZORMemberTable(const tZORMemberTable&) = delete;
    tZORMemberTable& operator=(const tZORMemberTable&) = delete;

    // Whether the bucket of `hash` holds no entry, in a table with its buckets.
    bool BucketIsEmpty(uint32_t hash) const {
        ZOR_ASSERT(Buckets_, "the buckets are allocated");
        const tZORMemberEntry* const head = Buckets_[hash & Mask_];
        return !head || (!head->IsInUse() && !head->Next);
    }
    // As Find for a name whose hash is known, without a cache.
    tZORMemberEntry* FindHashed(uint32_t hash, const char16_t* name) {
        return FindInBucket(hash, name);
    }
    // The entry named `name`, or null. `hint`, when given, caches the name's hash: a non-zero
    // hint picks the bucket at once; on a miss the computed hash is stored into it. An entry
    // found behind three or more chain entries moves to the front of its chain.
    // With a cache, an unchanged table answers the remembered lookup without a walk.
    tZORMemberEntry* Find(const char16_t* name, uint32_t* hint, tZORMemberCache* cache = nullptr) {
        if (cache) {
            if (cache->Version == Version_) return cache->Entry;
            if (tZORMemberEntry* const entry = AtRememberedPlace(*cache)) return entry;
        }
        uint32_t hash;
        tZORMemberEntry* const entry = Lookup(name, hint, hash);
        if (cache) Remember(*cache, entry);
        return entry;
    }
    // The entry named `name`, added with a void value when it did not exist. `block`, when
    // given, is the name's block and becomes the new entry's name. An empty name throws
    // ZORIDExpected. A cache is used and then remembers an entry found, as with Find; an
    // added entry is not remembered (a site adding members mostly adds them to new objects).
    tZORMemberEntry* FindOrAdd(const char16_t* name, uint32_t* hint, tZORStringBlock* block,
                               tZORMemberCache* cache = nullptr);
    // As FindOrAdd for a name block whose hash the caller knows (another table's entry for it).
    tZORMemberEntry* FindOrAddHashed(tZORStringBlock* name, uint32_t hash);
    // Removes the member; its value is moved out into `value`. False when there is none.
    bool Remove(const char16_t* name, tZORVariant& value);
    // Releases every name and value and empties every bucket.
    void Clear();

    // Allocates the buckets, with room for `members` entries (up to MaxRoom), if they are not
    // there yet.
    void AllocateBuckets(int32_t members) {
        if (!Buckets_) AllocateBlock(members);
    }
    // For an empty table with its buckets: keeps the bucket's inline entry free (Reserved) until
    // AddBehind fills it.
    void ReserveInlineEntry(uint32_t bucket);
    // Adds a member known not to exist yet behind every entry of its bucket, whose inline entry
    // was reserved: into the inline entry when it is free, else at the end of the chain, in the
    // block's room when there is some left, else as `spare`, which the table then takes
    // (allocated beforehand, so that adding cannot fail halfway through a series).
    tZORMemberEntry* AddBehind(tZORStringBlock* name, uint32_t hash,
                               std::unique_ptr<tZORMemberEntry>& spare);
    // The number of entries the block has room for still.
    int32_t RoomLeft() const { return __builtin_popcount(FreeRoom_); }
    // The number of chain entries in use behind the bucket's inline entry.
    int32_t ChainLength(uint32_t bucket) const;

    int32_t Count() const { return Count_; }
    uint32_t Mask() const { return Mask_; }
    // Changes with every change of the entries or their order; unique across all tables.
    uint64_t Version() const { return Version_; }
    // A number unique among all tables' versions (and such numbers given to others).
    static uint64_t NewVersion();
    // Whether the cache's answer, the entry it holds or its absence, is this table's as it is now.
    bool RemembersExactly(const tZORMemberCache& cache) const { return cache.Version == Version_; }
    // The entry the cache remembers for this table as it is now, exactly or by place; else null.
    tZORMemberEntry* Remembered(tZORMemberCache& cache) {
        return cache.Version == Version_ ? cache.Entry : AtRememberedPlace(cache);
    }

    // Keeps removed chain entries in place while alive (see above).
    class tPin {
    public:
        explicit tPin(tZORMemberTable& table) : Table_(table) { ++Table_.Pins_; }
        ~tPin() { Table_.Unpin(); }
        tPin(const tPin&) = delete;
        tPin& operator=(const tPin&) = delete;

    private:
        tZORMemberTable& Table_;
    };

    // Calls visit(entry) for each entry in use, in enumeration order, until it answers false.
    // The next entry is taken before visit runs, so visit may remove the entry it is given.
    template <class F> void Walk(F&& visit) {
        if (!Buckets_) return;
        tPin pin(*this);
        for (uint32_t b = 0; b <= Mask_; ++b)
            if (!WalkBucket(b, visit)) return;
    }
    // As Walk for the entries of one bucket, under the caller's pin; false when visit stopped.
    template <class F> bool WalkBucket(uint32_t bucket, F&& visit) {
        tZORMemberEntry* const head = Buckets_ ? Buckets_[bucket] : nullptr;
        if (!head) return true;
        for (tZORMemberEntry* e = head->Next; e;) {
            tZORMemberEntry* next = e->Next;
            if (e->IsInUse() && !visit(*e)) return false;
            e = next;
        }
        return !head->IsInUse() || visit(*head);
    }

    // The most entries a block has room for.
    static constexpr int32_t MaxRoom = 16;
    // The room of a block allocated by the first member added.
    static constexpr int32_t FirstRoom = 2;

private:
    // The entry in use at the cache's remembered place when it has the remembered name block
    // (names are unique in a table, so it is the member looked for), remembered exactly from now
    // on; else null.
    tZORMemberEntry* AtRememberedPlace(tZORMemberCache& cache) {
        if (!cache.Name || cache.Bucket > Mask_ || !Buckets_) return nullptr;
        tZORMemberEntry* e = Buckets_[cache.Bucket];
        for (int32_t d = cache.Depth; d >= 0 && e; --d)
            e = e->Next;
        if (!e || !e->IsInUse() || e->Name.Block() != cache.Name) return nullptr;
        cache.Version = Version_;
        cache.Entry = e;
        cache.Shared = nullptr;
        return e;
    }
    // Remembers a lookup's answer exactly and, for an entry near the front, by place.
    void Remember(tZORMemberCache& cache, tZORMemberEntry* entry) const;
    // As Find; `hash` receives the name's hash whenever the entry is not found.
    tZORMemberEntry* Lookup(const char16_t* name, uint32_t* hint, uint32_t& hash);
    tZORMemberEntry* FindInBucket(uint32_t hash, const char16_t* name);
    // Adds a member known not to exist yet.
    tZORMemberEntry* Add(const char16_t* name, uint32_t hash, tZORStringBlock* block);
    // Moves a chain entry found behind MoveToFrontDepth live entries to the front of its chain.
    void MoveToFrontIfDeep(tZORMemberEntry& head, tZORMemberEntry* entry);
    void AllocateBlock(int32_t members);
    // Destroys every entry and frees the block.
    void FreeBlock();
    // The block's room for entries, behind the bucket heads.
    tZORMemberEntry* Room() const {
        return reinterpret_cast<tZORMemberEntry*>(Buckets_ + Mask_ + 1);
    }
    // A new empty entry: in the block's room when there is some left, else allocated alone.
    tZORMemberEntry* NewEntry();
    // A new empty entry in the block's room, or null when there is none left.
    tZORMemberEntry* NewEntryInRoom();
    // Destroys an entry no longer linked, giving its room back to the block or its memory back.
    void DeleteEntry(tZORMemberEntry* entry);
    static void Unlink(tZORMemberEntry* entry);
    void LinkAtFront(tZORMemberEntry& head, tZORMemberEntry* entry);
    // The index (null while the table is small).
    tZORMemberEntry* IndexFind(uint32_t hash, const char16_t* name) const;
    void IndexInsert(tZORMemberEntry* entry);
    void IndexRemove(tZORMemberEntry* entry);
    void BuildIndex();
    void Unpin();
    void SweepRemovedEntries();
    // Clear of a table with no object values, unpinned; false, with nothing done, otherwise.
    bool ClearWithoutCode();
    // Gives the table a new version: its entries or their order changed.
    void Changed();
    static void Empty(tZORMemberEntry& entry);

    // The index: a power of two of slots, at most half full; null while the table is small.
    struct tIndex {
        tZORMeteredVector<tZORMemberEntry*> Slots;
        int32_t Count = 0;
    };

    // Pointers and the version first, then the narrow fields, so that nothing pads the table.
    // The block: Mask_ + 1 bucket heads, then room for RoomSize_ entries; allocated when the
    // first member arrives.
    tZORMemberEntry** Buckets_ = nullptr;
    std::unique_ptr<tIndex> Index_;
    uint64_t Version_;
    uint32_t Mask_;
    int32_t Count_ = 0;
    int32_t Pins_ = 0;
    bool HasRemovedEntries_ = false;
    uint8_t RoomSize_ = 0;
    uint16_t FreeRoom_ = 0; // bit i: the block's i-th entry is free
};
