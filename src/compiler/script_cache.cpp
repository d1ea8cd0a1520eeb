// Script cache: one block per script run; expressions compiled once per (text, result wanted).
#include "compiler/script_cache.h"

#include "compiler/script_block.h"

#include "engine/engine_core.h"

#include <utility>

namespace {

// Releases a block when the scope ends, also when compiling or running throws.
struct tBlockHolder {
    // The holder adds no count of its own: it takes over a new block's initial count, or one the
    // caller added.
    tZORScriptBlock* Block;
    ~tBlockHolder() { Block->Release(); }
};

} // namespace

tZORScriptCache::tZORScriptCache(tZOREngineCore* engine, int32_t capacity)
    : Engine_(engine), Capacity_(capacity), Buckets_(BucketCount, nullptr) {}

tZORScriptCache::~tZORScriptCache() {
    // Evict unlinks the entry, which moves Oldest_ on until the list is empty.
    while (Oldest_)
        Evict(Oldest_);
}

void tZORScriptCache::RunScriptText(std::u16string text, tZORVariant* result,
                                    iZORDispatch2* context, const char16_t* name,
                                    int32_t lineoffset) {
    tBlockHolder holder{new tZORScriptBlock(Engine_)};
    holder.Block->SetName(u"test code");
    holder.Block->CompileAndRun(result, std::move(text), nullptr, false);
}

void tZORScriptCache::EvaluateText(const char16_t* text, tZORVariant* result,
                                   iZORDispatch2* context, const char16_t* name,
                                   int32_t lineoffset) {
    tZORStringRef key(text);
    bool wantResult = result != nullptr;
    // Wanting a result leaves the key's hash as it is (1 ^ 1 = 0); not wanting one flips its
    // lowest bit, so the two variants land in different buckets.
    uint32_t hash = key.Hash() ^ 1u ^ static_cast<uint32_t>(wantResult);
    if (tEntry* entry = Find(key, wantResult, hash)) {
        // Moved to the front before the run, because the entry may no longer exist after it.
        Unlink(entry);
        LinkNewest(entry);
        // The entry may be evicted while the expression runs; the run keeps its block alive.
        tBlockHolder holder{entry->Block};
        holder.Block->AddRef();
        holder.Block->Run(result, context);
        return;
    }
    tBlockHolder holder{new tZORScriptBlock(Engine_)};
    holder.Block->CompileAndRun(result, text, context, true);
    // Reached only if compiling and running did not throw. A block with more contexts has already
    // released its top level in CompileAndRun, so it could not be run again. Conditional
    // compilation depends on variables that may differ next time.
    if (holder.Block->Contexts().size() == 1 && holder.Block->TopLevel() &&
        !holder.Block->UsesConditionalCompilation())
        Insert(key, wantResult, hash, holder.Block);
}

tZORScriptCache::tEntry* tZORScriptCache::Find(const tZORStringRef& key, bool wantResult,
                                               uint32_t hash) const {
    for (tEntry* entry = Buckets_[hash % BucketCount]; entry; entry = entry->NextInBucket)
        if (entry->Hash == hash && entry->WantResult == wantResult && entry->Key == key)
            return entry;
    return nullptr;
}

void tZORScriptCache::Insert(const tZORStringRef& key, bool wantResult, uint32_t hash,
                             tZORScriptBlock* block) {
    block->AddRef();
    // EvaluateText found no entry, but the expression it then ran may have evaluated the same text
    // and stored one. That entry gets the new block, which avoids a duplicate.
    if (tEntry* existing = Find(key, wantResult, hash)) {
        existing->Block->Release();
        existing->Block = block;
        Unlink(existing);
        LinkNewest(existing);
        return;
    }
    auto* entry = new tEntry;
    entry->Key = key;
    entry->WantResult = wantResult;
    entry->Hash = hash;
    entry->Block = block;
    tEntry*& bucket = Buckets_[hash % BucketCount];
    entry->NextInBucket = bucket;
    bucket = entry;
    LinkNewest(entry);
    ++Count_;
    // With a capacity of 0 the entry just added is evicted at once; the caller's own count still
    // holds the block.
    while (Count_ > Capacity_)
        Evict(Oldest_);
}

// A missing neighbour means the entry is at that end of the list, so Newest_ or Oldest_ is updated
// instead.
void tZORScriptCache::Unlink(tEntry* entry) {
    (entry->Newer ? entry->Newer->Older : Newest_) = entry->Older;
    (entry->Older ? entry->Older->Newer : Oldest_) = entry->Newer;
    entry->Newer = entry->Older = nullptr;
}

// Expects an entry that is not in the list. In an empty list it becomes the oldest as well.
void tZORScriptCache::LinkNewest(tEntry* entry) {
    entry->Older = Newest_;
    entry->Newer = nullptr;
    (Newest_ ? Newest_->Newer : Oldest_) = entry;
    Newest_ = entry;
}

void tZORScriptCache::Evict(tEntry* entry) {
    Unlink(entry);
    // Pointing at the link itself treats the bucket head like any later entry. The walk has no
    // null test, so the entry must be in this bucket.
    tEntry** link = &Buckets_[entry->Hash % BucketCount];
    while (*link != entry)
        link = &(*link)->NextInBucket;
    *link = entry->NextInBucket;
    --Count_;
    tZORScriptBlock* block = entry->Block;
    delete entry;
    // Released last, since this may destroy the block and its contexts; by then the list, bucket
    // and count no longer include the entry.
    block->Release();
}
