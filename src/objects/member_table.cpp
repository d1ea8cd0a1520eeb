// The hashed member table: lookup with hints and move-to-front, adding, removing, clearing.
#include "objects/member_table.h"

#include <zor2/assertions.h>
#include <zor2/exceptions.h>

#include <algorithm>
#include <atomic>
#include <new>

namespace {

// Entries found behind this many live chain entries move to the front of the chain.
constexpr int MoveToFrontDepth = 3;
// The index is built once the table holds more than this many entries per bucket on average.
constexpr int32_t IndexedEntriesPerBucket = 8;

// Entries in use always have a name; names shared with the caller's block match at once.
bool NameEquals(const tZORMemberEntry& entry, const char16_t* name) {
    const char16_t* text = entry.Name.Block()->BlockText();
    if (text == name) return true;
    while (*text && *text == *name) {
        ++text;
        ++name;
    }
    return *text == *name;
}

// The bytes of a block of `mask` + 1 bucket heads and room for `room` entries.
size_t BlockBytes(uint32_t mask, int32_t room) {
    return (size_t{mask} + 1) * sizeof(tZORMemberEntry*) +
           static_cast<size_t>(room) * sizeof(tZORMemberEntry);
}
static_assert(alignof(tZORMemberEntry) <= alignof(tZORMemberEntry*),
              "entries fit behind the bucket heads");

// The last version given to a thread's block; 0 is never a table's version, so empty caches
// never match. Each thread takes versions from the shared count a block at a time and hands them
// out one by one, so making a table (every array is one) costs no atomic operation on a cache
// line all threads write.
std::atomic<uint64_t> LastVersion{0};
constexpr uint64_t VersionsPerBlock = 4096;
thread_local uint64_t NextVersion = 0;
thread_local uint64_t VersionBlockEnd = 0;

} // namespace

uint64_t tZORMemberTable::NewVersion() {
    if (NextVersion == VersionBlockEnd) [[unlikely]] {
        NextVersion = LastVersion.fetch_add(VersionsPerBlock, std::memory_order_relaxed) + 1;
        VersionBlockEnd = NextVersion + VersionsPerBlock;
    }
    return NextVersion++;
}

uint32_t tZORMemberEntry::MemberFlags() const {
    return ((Flags & Static) ? ZOR_MF_STATIC : 0) | ((Flags & Hidden) ? ZOR_MF_HIDDEN : 0);
}

tZORMemberTable::tZORMemberTable(int hashbits)
    : Version_(NewVersion()), Mask_((uint32_t{1} << hashbits) - 1) {}

tZORMemberTable::~tZORMemberTable() {
    if (Buckets_) FreeBlock();
}

void tZORMemberTable::FreeBlock() {
    for (uint32_t b = 0; b <= Mask_; ++b) {
        for (tZORMemberEntry* e = Buckets_[b]; e;) {
            tZORMemberEntry* next = e->Next;
            DeleteEntry(e);
            e = next;
        }
    }
    ZORFreeMetered(Buckets_, BlockBytes(Mask_, RoomSize_));
    Buckets_ = nullptr;
    RoomSize_ = 0;
    FreeRoom_ = 0;
}

void tZORMemberTable::AllocateBlock(int32_t members) {
    const int32_t room = std::clamp(members, int32_t{0}, MaxRoom);
    Buckets_ = static_cast<tZORMemberEntry**>(ZORAllocateMetered(BlockBytes(Mask_, room)));
    std::fill_n(Buckets_, size_t{Mask_} + 1, nullptr);
    RoomSize_ = static_cast<uint8_t>(room);
    FreeRoom_ = static_cast<uint16_t>((1u << room) - 1);
}

tZORMemberEntry* tZORMemberTable::NewEntryInRoom() {
    if (!FreeRoom_) return nullptr;
    const int slot = __builtin_ctz(FreeRoom_);
    FreeRoom_ &= static_cast<uint16_t>(FreeRoom_ - 1);
    return ::new (Room() + slot) tZORMemberEntry;
}

tZORMemberEntry* tZORMemberTable::NewEntry() {
    if (tZORMemberEntry* e = NewEntryInRoom()) return e;
    return new tZORMemberEntry;
}

void tZORMemberTable::DeleteEntry(tZORMemberEntry* entry) {
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(entry) - reinterpret_cast<uintptr_t>(Room());
    if (offset >= RoomSize_ * sizeof(tZORMemberEntry)) {
        delete entry;
        return;
    }
    entry->~tZORMemberEntry();
    FreeRoom_ |= static_cast<uint16_t>(1u << (offset / sizeof(tZORMemberEntry)));
}

void tZORMemberTable::ReserveInlineEntry(uint32_t bucket) {
    tZORMemberEntry*& head = Buckets_[bucket];
    if (!head) head = NewEntry();
    head->Flags |= tZORMemberEntry::Reserved;
}

void tZORMemberTable::Remember(tZORMemberCache& cache, tZORMemberEntry* entry) const {
    cache.Version = Version_;
    cache.Entry = entry;
    cache.Name = nullptr;
    cache.Shared = nullptr;
    if (!entry) return;
    const uint32_t bucket = entry->Hash & Mask_;
    int32_t depth = -1;
    if (entry != Buckets_[bucket]) {
        depth = 0;
        for (const tZORMemberEntry* e = Buckets_[bucket]->Next; e != entry; e = e->Next)
            if (++depth >= MoveToFrontDepth) return;
    }
    cache.Name = entry->Name.Block();
    cache.Bucket = bucket;
    cache.Depth = depth;
}

tZORMemberEntry* tZORMemberTable::FindInBucket(uint32_t hash, const char16_t* name) {
    if (!Buckets_) return nullptr;
    tZORMemberEntry* const head = Buckets_[hash & Mask_];
    if (!head) return nullptr;
    if (Index_) {
        tZORMemberEntry* e = IndexFind(hash, name);
        if (e && e != head) MoveToFrontIfDeep(*head, e);
        return e;
    }
    int passed = 0;
    for (tZORMemberEntry* e = head->Next; e; e = e->Next) {
        if (!e->IsInUse()) continue;
        if (e->Hash == hash && NameEquals(*e, name)) {
            if (passed >= MoveToFrontDepth) {
                Unlink(e);
                LinkAtFront(*head, e);
                Changed();
            }
            return e;
        }
        ++passed;
    }
    if (head->IsInUse() && head->Hash == hash && NameEquals(*head, name)) return head;
    return nullptr;
}

void tZORMemberTable::MoveToFrontIfDeep(tZORMemberEntry& head, tZORMemberEntry* entry) {
    int passed = 0;
    for (tZORMemberEntry* p = entry->Prev; p != &head; p = p->Prev) {
        if (p->IsInUse() && ++passed >= MoveToFrontDepth) {
            Unlink(entry);
            LinkAtFront(head, entry);
            Changed();
            return;
        }
    }
}

void tZORMemberTable::Unlink(tZORMemberEntry* entry) {
    entry->Prev->Next = entry->Next;
    if (entry->Next) entry->Next->Prev = entry->Prev;
}

void tZORMemberTable::LinkAtFront(tZORMemberEntry& head, tZORMemberEntry* entry) {
    entry->Prev = &head;
    entry->Next = head.Next;
    if (head.Next) head.Next->Prev = entry;
    head.Next = entry;
}

tZORMemberEntry* tZORMemberTable::IndexFind(uint32_t hash, const char16_t* name) const {
    const size_t mask = Index_->Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        tZORMemberEntry* e = Index_->Slots[i];
        if (!e) return nullptr;
        if (e->Hash == hash && NameEquals(*e, name)) return e;
    }
}

void tZORMemberTable::IndexInsert(tZORMemberEntry* entry) {
    if ((Index_->Count + 1) * 2 > static_cast<int32_t>(Index_->Slots.size())) {
        BuildIndex();
        return; // the rebuilt index holds every entry in use, this one included
    }
    const size_t mask = Index_->Slots.size() - 1;
    size_t i = entry->Hash & mask;
    while (Index_->Slots[i])
        i = (i + 1) & mask;
    Index_->Slots[i] = entry;
    ++Index_->Count;
}

// Linear probing: later entries of the probe run move back into the gap (no tombstones).
void tZORMemberTable::IndexRemove(tZORMemberEntry* entry) {
    const size_t mask = Index_->Slots.size() - 1;
    size_t gap = entry->Hash & mask;
    while (Index_->Slots[gap] != entry)
        gap = (gap + 1) & mask;
    for (size_t i = (gap + 1) & mask; Index_->Slots[i]; i = (i + 1) & mask) {
        const size_t home = Index_->Slots[i]->Hash & mask;
        // Move the entry back when its home does not lie cyclically in (gap, i].
        if (((i - home) & mask) >= ((i - gap) & mask)) {
            Index_->Slots[gap] = Index_->Slots[i];
            gap = i;
        }
    }
    Index_->Slots[gap] = nullptr;
    --Index_->Count;
}

void tZORMemberTable::BuildIndex() {
    size_t size = 16;
    while (size < static_cast<size_t>(Count_) * 4)
        size *= 2;
    if (!Index_) Index_ = std::make_unique<tIndex>();
    Index_->Slots.assign(size, nullptr);
    Index_->Count = 0;
    const size_t mask = size - 1;
    for (uint32_t b = 0; b <= Mask_; ++b) {
        for (tZORMemberEntry* e = Buckets_[b]; e; e = e->Next) {
            if (!e->IsInUse()) continue;
            size_t i = e->Hash & mask;
            while (Index_->Slots[i])
                i = (i + 1) & mask;
            Index_->Slots[i] = e;
            ++Index_->Count;
        }
    }
}

tZORMemberEntry* tZORMemberTable::Lookup(const char16_t* name, uint32_t* hint, uint32_t& hash) {
    if (hint && *hint) {
        if (tZORMemberEntry* e = FindInBucket(*hint, name)) return e;
    }
    hash = BlockHash(name);
    if (hint) {
        if (*hint == hash) return nullptr; // the hint was right: there is no such member
        *hint = hash;
    }
    return FindInBucket(hash, name);
}

tZORMemberEntry* tZORMemberTable::FindOrAdd(const char16_t* name, uint32_t* hint,
                                            tZORStringBlock* block, tZORMemberCache* cache) {
    if (cache) {
        if (tZORMemberEntry* e = Remembered(*cache)) return e;
    }
    const bool hashKnown = ZORHintIsHash(block, hint); // then a miss needs no hash of the name
    uint32_t hash = hashKnown ? *hint : 0;
    tZORMemberEntry* const e = hashKnown ? FindInBucket(hash, name) : Lookup(name, hint, hash);
    if (e) {
        if (cache) Remember(*cache, e);
        return e;
    }
    if (!name || !*name) ZORThrowError(ZORIDExpected);
    return Add(name, hash, block);
}

tZORMemberEntry* tZORMemberTable::FindOrAddHashed(tZORStringBlock* name, uint32_t hash) {
    const char16_t* const text = name->BlockText();
    if (tZORMemberEntry* e = FindInBucket(hash, text)) return e;
    return Add(text, hash, name);
}

tZORMemberEntry* tZORMemberTable::Add(const char16_t* name, uint32_t hash, tZORStringBlock* block) {
    if (!Buckets_) AllocateBlock(FirstRoom);
    tZORMemberEntry*& head = Buckets_[hash & Mask_];
    tZORMemberEntry* e = head;
    if (!head) {
        e = head = NewEntry();
    } else if (head->Flags & (tZORMemberEntry::InUse | tZORMemberEntry::Reserved)) {
        e = NewEntry();
        LinkAtFront(*head, e);
    }
    e->Name = block ? tZORStringRef::Share(block) : tZORStringRef(name);
    e->Hash = hash;
    e->Flags = tZORMemberEntry::InUse;
    ++Count_;
    if (Index_)
        IndexInsert(e);
    else if (Count_ > IndexedEntriesPerBucket * static_cast<int32_t>(Mask_ + 1))
        BuildIndex();
    Changed();
    return e;
}

tZORMemberEntry* tZORMemberTable::AddBehind(tZORStringBlock* name, uint32_t hash,
                                            std::unique_ptr<tZORMemberEntry>& spare) {
    ZOR_ASSERT(!Index_ && Buckets_, "tables sharing members are small and have their buckets");
    tZORMemberEntry* const head = Buckets_[hash & Mask_];
    ZOR_ASSERT(head, "the bucket's inline entry was reserved");
    tZORMemberEntry* e = head;
    if (head->IsInUse()) {
        e = NewEntryInRoom();
        if (!e) e = spare.release();
        ZOR_ASSERT(e, "room or a spare entry for each member that goes into a chain");
        tZORMemberEntry* last = head;
        while (last->Next)
            last = last->Next;
        e->Prev = last;
        last->Next = e;
    }
    e->Name = tZORStringRef::Share(name);
    e->Hash = hash;
    e->Flags = tZORMemberEntry::InUse;
    ++Count_;
    Changed();
    return e;
}

int32_t tZORMemberTable::ChainLength(uint32_t bucket) const {
    if (!Buckets_ || !Buckets_[bucket]) return 0;
    int32_t length = 0;
    for (const tZORMemberEntry* e = Buckets_[bucket]->Next; e; e = e->Next)
        length += e->IsInUse() ? 1 : 0;
    return length;
}

bool tZORMemberTable::Remove(const char16_t* name, tZORVariant& value) {
    if (!Buckets_) return false;
    uint32_t hash = BlockHash(name);
    tZORMemberEntry* const head = Buckets_[hash & Mask_];
    if (!head) return false;
    if (head->IsInUse() && head->Hash == hash && NameEquals(*head, name)) {
        if (Index_) IndexRemove(head);
        value = std::move(head->Value);
        Empty(*head);
        --Count_;
        Changed();
        return true;
    }
    for (tZORMemberEntry* e = head->Next; e; e = e->Next) {
        if (!e->IsInUse() || e->Hash != hash || !NameEquals(*e, name)) continue;
        if (Index_) IndexRemove(e);
        value = std::move(e->Value);
        --Count_;
        Changed();
        if (Pins_) {
            Empty(*e);
            HasRemovedEntries_ = true;
        } else {
            Unlink(e);
            DeleteEntry(e);
        }
        return true;
    }
    return false;
}

// Empties the entries under a pin, so releasing a value that runs code cannot free an entry
// this loop still visits; the emptied chain entries are freed when the pin goes.
void tZORMemberTable::Clear() {
    if (Pins_ == 0 && ClearWithoutCode()) return;
    for (uint32_t b = 0; b <= Mask_; ++b)
        if (Buckets_[b]) Buckets_[b]->Flags &= ~tZORMemberEntry::Reserved;
    Changed();
    if (Count_ == 0) return;
    Index_.reset();
    tPin pin(*this);
    for (uint32_t b = 0; b <= Mask_; ++b) {
        for (tZORMemberEntry* e = Buckets_[b]; e; e = e->Next) {
            if (!e->IsInUse()) continue;
            --Count_;
            Empty(*e);
            Changed(); // releasing the value may have run code that looked members up
        }
    }
    HasRemovedEntries_ = true;
}

// Releasing names and values that are not objects runs no code, so while no walk is running a
// table holding no object values frees its entries and its block at once, as a table that never
// had a member.
bool tZORMemberTable::ClearWithoutCode() {
    Changed();
    if (!Buckets_) return true;
    for (uint32_t b = 0; Count_ > 0 && b <= Mask_; ++b)
        for (const tZORMemberEntry* e = Buckets_[b]; e; e = e->Next)
            if (e->IsInUse() && e->Value.IsObject()) return false;
    Index_.reset();
    FreeBlock();
    Count_ = 0;
    return true;
}

void tZORMemberTable::Empty(tZORMemberEntry& entry) {
    entry.Flags = 0;
    entry.Name = tZORStringRef();
    entry.Value.Clear();
}

void tZORMemberTable::Changed() {
    Version_ = NewVersion();
}

void tZORMemberTable::Unpin() {
    if (--Pins_ == 0 && HasRemovedEntries_) SweepRemovedEntries();
}

void tZORMemberTable::SweepRemovedEntries() {
    HasRemovedEntries_ = false;
    for (uint32_t b = 0; b <= Mask_; ++b) {
        tZORMemberEntry* prev = Buckets_[b];
        while (prev && prev->Next) {
            tZORMemberEntry* const e = prev->Next;
            if (e->IsInUse()) {
                prev = e;
            } else {
                Unlink(e);
                DeleteEntry(e);
            }
        }
    }
}
