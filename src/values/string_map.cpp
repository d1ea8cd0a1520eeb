// The string map: hashed buckets with chains, and a list in order of use for eviction.
// Each of the 1024 buckets has an inline entry; further entries are chained behind it.
#include "values/string_map.h"

#include <cstdint>

namespace {

// Must stay a power of two, since Intern picks the bucket by masking with kBucketCount - 1: hash
// 4660 goes to bucket 4660 & 1023 = 564.
constexpr int32_t kBucketCount = 1024;
constexpr int32_t kLimit = 5000;

// An entry in use is on two lists at once: its bucket's chain, and the order of use that runs
// across buckets. Only an inline entry has a null ChainPrev.
struct tZORInternEntry {
    uint32_t Hash = 0;
    bool InUse = false;
    bool IsInline = false;
    tZORStringRef String;
    tZORInternEntry* ChainPrev = nullptr;
    tZORInternEntry* ChainNext = nullptr;
    tZORInternEntry* Newer = nullptr;
    tZORInternEntry* Older = nullptr;
};

class tZORInternTable {
public:
    tZORInternTable() {
        for (tZORInternEntry& bucket : Buckets_)
            bucket.IsInline = true;
    }
    ~tZORInternTable() {
        while (Oldest_)
            Drop(Oldest_);
    }
    tZORInternTable(const tZORInternTable&) = delete;
    tZORInternTable& operator=(const tZORInternTable&) = delete;

    tZORStringRef Intern(const tZORStringRef& string);

    int32_t RefCount = 1;

private:
    tZORInternEntry* Find(tZORInternEntry& bucket, uint32_t hash, const tZORStringRef& string);
    tZORInternEntry* Add(tZORInternEntry& bucket, uint32_t hash, const tZORStringRef& string);
    void LinkNewest(tZORInternEntry* entry);
    void Unlink(tZORInternEntry* entry);
    void Drop(tZORInternEntry* entry);

    tZORInternEntry Buckets_[kBucketCount];
    int32_t Count_ = 0;
    tZORInternEntry* Newest_ = nullptr;
    tZORInternEntry* Oldest_ = nullptr;
};

// This thread's map, shared by the engines of the thread.
constinit thread_local tZORInternTable* Map = nullptr;

tZORInternEntry* tZORInternTable::Find(tZORInternEntry& bucket, uint32_t hash,
                                       const tZORStringRef& string) {
    // The walk passes over an inline entry that is not in use instead of stopping there, because
    // Drop leaves the chain behind it in place.
    for (tZORInternEntry* e = &bucket; e; e = e->ChainNext)
        if (e->InUse && e->Hash == hash && e->String == string) return e;
    return nullptr;
}

tZORInternEntry* tZORInternTable::Add(tZORInternEntry& bucket, uint32_t hash,
                                      const tZORStringRef& string) {
    tZORInternEntry* entry = &bucket;
    if (bucket.InUse) {
        entry = new tZORInternEntry;
        // The new entry goes directly behind the inline one, so its ChainPrev is never null, which
        // Drop relies on.
        entry->ChainPrev = &bucket;
        entry->ChainNext = bucket.ChainNext;
        if (bucket.ChainNext) bucket.ChainNext->ChainPrev = entry;
        bucket.ChainNext = entry;
    }
    entry->Hash = hash;
    entry->String = string;
    entry->InUse = true;
    LinkNewest(entry);
    ++Count_;
    return entry;
}

// The entry must be off the list, since both its links are overwritten; Intern unlinks a found
// entry first.
void tZORInternTable::LinkNewest(tZORInternEntry* entry) {
    entry->Newer = nullptr;
    entry->Older = Newest_;
    if (Newest_) Newest_->Newer = entry;
    Newest_ = entry;
    if (!Oldest_) Oldest_ = entry;
}

// A missing neighbour marks an end of the list, so Newest_ or Oldest_ is updated in its place;
// removing a sole entry leaves both null.
void tZORInternTable::Unlink(tZORInternEntry* entry) {
    (entry->Newer ? entry->Newer->Older : Newest_) = entry->Older;
    (entry->Older ? entry->Older->Newer : Oldest_) = entry->Newer;
}

// Forgets an entry: its string is released; chained entries are freed, inline ones marked free.
void tZORInternTable::Drop(tZORInternEntry* entry) {
    Unlink(entry);
    --Count_;
    if (entry->IsInline) {
        entry->InUse = false;
        // ChainNext stays as it is, or the entries chained here could no longer be found.
        entry->String = tZORStringRef();
        return;
    }
    entry->ChainPrev->ChainNext = entry->ChainNext;
    if (entry->ChainNext) entry->ChainNext->ChainPrev = entry->ChainPrev;
    delete entry;
}

tZORStringRef tZORInternTable::Intern(const tZORStringRef& string) {
    // The empty string has no block, so there would be nowhere to write the hint.
    if (string.IsEmpty()) return {};
    uint32_t hash = string.Hash();
    tZORInternEntry& bucket = Buckets_[hash & (kBucketCount - 1)];
    tZORInternEntry* entry = Find(bucket, hash, string);
    if (entry) {
        Unlink(entry);
        LinkNewest(entry);
    } else {
        entry = Add(bucket, hash, string);
        // A 5001st string pushes out the oldest one; the entry just added is the newest, so it
        // survives and can still be used below.
        while (Count_ > kLimit)
            Drop(Oldest_);
    }
    tZORStringBlock* block = entry->String.Block();
    block->Hint = hash;
    return tZORStringRef::Share(block);
}

} // namespace

tZORStringRef ZORInternString(const tZORStringRef& string) {
    return Map ? Map->Intern(string) : string;
}

void ZORStringMapAddRef() {
    // A new table starts with RefCount 1 for the caller that created it, so only an existing one
    // is counted up.
    if (Map)
        ++Map->RefCount;
    else
        Map = new tZORInternTable;
}

void ZORStringMapRelease() {
    if (Map && --Map->RefCount == 0) {
        delete Map;
        Map = nullptr;
    }
}
