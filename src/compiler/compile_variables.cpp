// The engine's table of conditional-compilation variables.
#include "compiler/compile_variables.h"

#include <zor2/engine.h>

namespace {

uint32_t NameHash(std::u16string_view name) {
    return BlockHash(name.data(), static_cast<int32_t>(name.size()));
}

} // namespace

tZORCompileVariables::tZORCompileVariables() {
    Set(u"version", ZOR_LANGUAGE_VERSION);
}

tZORCompileVariables::tEntry* tZORCompileVariables::Find(std::u16string_view name,
                                                         uint32_t hash) const {
    // Each bucket is a singly linked chain with the latest added entry at its head. The stored
    // hash is compared before the text, so entries that merely share a bucket are passed over
    // cheaply.
    for (tEntry* e = Buckets_[hash % BucketCount]; e; e = e->NextInBucket) {
        if (e->Hash == hash && std::u16string_view(e->Name.Text(), e->Name.Length()) == name)
            return e;
    }
    return nullptr;
}

// Works for a fresh entry, whose two links are null, as well as for one already in the list, which
// is first unlinked from its neighbours.
void tZORCompileVariables::MoveToFront(tEntry* entry) {
    // Without this return the newest entry would become its own Older, and NamesNewestFirst would
    // loop forever.
    if (Newest_ == entry) return;
    if (entry->Newer) entry->Newer->Older = entry->Older;
    if (entry->Older) entry->Older->Newer = entry->Newer;
    entry->Newer = nullptr;
    entry->Older = Newest_;
    if (Newest_) Newest_->Newer = entry;
    Newest_ = entry;
}

void tZORCompileVariables::Set(std::u16string_view name, int32_t value) {
    const uint32_t hash = NameHash(name);
    tEntry* entry = Find(name, hash);
    if (!entry) {
        // A reference to the chain head: the new entry takes the old head as NextInBucket before
        // the head is replaced.
        tEntry*& bucket = Buckets_[hash % BucketCount];
        entry = &Entries_.emplace_back(
            tEntry{tZORStringRef(name.data(), static_cast<int32_t>(name.size())), hash, value,
                   bucket, nullptr, nullptr});
        bucket = entry;
    }
    entry->Value = value;
    MoveToFront(entry);
}

int32_t tZORCompileVariables::Get(std::u16string_view name) const {
    const tEntry* entry = Find(name, NameHash(name));
    return entry ? entry->Value : 0;
}

std::vector<tZORStringRef> tZORCompileVariables::NamesNewestFirst() const {
    std::vector<tZORStringRef> names;
    for (const tEntry* e = Newest_; e; e = e->Older)
        names.push_back(e->Name);
    return names;
}
