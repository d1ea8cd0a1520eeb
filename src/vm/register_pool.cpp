// Register pool: chunks of 1024 registers used as a stack; large requests and requests made
// while the pool is compacting get separate arrays.
#include "vm/register_pool.h"

#include <vector>

namespace {

struct tZORRegisterChunk {
    tZORVariant* Registers;
    int32_t Used;
};

struct tZORRegisterPool {
    std::vector<tZORRegisterChunk> Chunks; // every chunk ever needed, in order
    int32_t ChunksInUse = 0;               // chunks 0 .. ChunksInUse-1 are occupied
    int32_t LockDepth = 0;                 // non-zero while compacting or being destroyed

    tZORRegisterChunk* Current() { return ChunksInUse ? &Chunks[ChunksInUse - 1] : nullptr; }

    ~tZORRegisterPool() {
        ++LockDepth;
        // Values released here may run finalizers that allocate: they get separate arrays.
        while (!Chunks.empty()) {
            tZORVariant* registers = Chunks.back().Registers;
            Chunks.pop_back();
            delete[] registers;
        }
    }
};

} // namespace

namespace {
constinit thread_local tZORRegisterPool* Pool = nullptr;

// Brings the fast chunk's Used up to date with what the fast paths did. Every slow path calls
// it before it changes anything, so the fast chunk is still the pool's current one.
void SaveFastChunk() {
    if (ZORRegisterBottom)
        Pool->Current()->Used = static_cast<int32_t>(ZORRegisterTop - ZORRegisterBottom);
}

// Points the fast paths at the pool's current chunk while they may use it.
void UpdateFastChunk() {
    tZORRegisterChunk* chunk = Pool && !Pool->LockDepth ? Pool->Current() : nullptr;
    ZORRegisterBottom = chunk ? chunk->Registers : nullptr;
    ZORRegisterTop = chunk ? chunk->Registers + chunk->Used : nullptr;
    ZORRegisterLimit = chunk ? chunk->Registers + ZOR_REGISTER_CHUNK_SIZE : nullptr;
}
} // namespace

void ZORCreateRegisterPool() {
    Pool = new tZORRegisterPool;
    UpdateFastChunk();
}

void ZORDestroyRegisterPool() {
    tZORRegisterPool* pool = Pool;
    Pool = nullptr;
    UpdateFastChunk();
    delete pool;
}

bool PoolExists() {
    return Pool != nullptr;
}

namespace {

// A separate array, for large requests and requests while the pool is locked or absent.
[[gnu::noinline]] tZORVariant* SeparateRegisters(int32_t n) {
    return new tZORVariant[n];
}
[[gnu::noinline]] void FreeSeparateRegisters(tZORVariant* block) {
    delete[] block;
}

// Makes the next chunk current, empty, allocating it the first time it is needed.
[[gnu::noinline]] tZORRegisterChunk* NextChunk() {
    if (++Pool->ChunksInUse > static_cast<int32_t>(Pool->Chunks.size())) {
        try {
            Pool->Chunks.push_back({new tZORVariant[ZOR_REGISTER_CHUNK_SIZE], 0});
        } catch (...) {
            --Pool->ChunksInUse;
            throw;
        }
    }
    tZORRegisterChunk* chunk = Pool->Current();
    chunk->Used = 0;
    UpdateFastChunk(); // the chunk list may have moved
    return chunk;
}

} // namespace

tZORVariant* ZORAllocateRegistersSlow(int32_t n) {
    SaveFastChunk();
    if (!Pool || Pool->LockDepth || n >= ZOR_REGISTER_CHUNK_SIZE) return SeparateRegisters(n);
    tZORRegisterChunk* chunk = Pool->Current();
    if (!chunk || chunk->Used + n > ZOR_REGISTER_CHUNK_SIZE) chunk = NextChunk();
    tZORVariant* block = chunk->Registers + chunk->Used;
    chunk->Used += n;
    UpdateFastChunk();
    return block;
}

void ZORFreeRegistersSlow(int32_t n, tZORVariant* block) {
    SaveFastChunk();
    tZORRegisterChunk* chunk = Pool ? Pool->Current() : nullptr;
    bool fromChunk = chunk && n < ZOR_REGISTER_CHUNK_SIZE && block >= chunk->Registers &&
                     block < chunk->Registers + ZOR_REGISTER_CHUNK_SIZE;
    if (!fromChunk) return FreeSeparateRegisters(block);
    chunk->Used -= n;
    if (chunk->Used == 0) --Pool->ChunksInUse;
    UpdateFastChunk();
}

void CompactPool() {
    if (!Pool) return;
    SaveFastChunk();
    ++Pool->LockDepth;
    UpdateFastChunk();
    try {
        while (static_cast<int32_t>(Pool->Chunks.size()) > Pool->ChunksInUse) {
            tZORVariant* registers = Pool->Chunks.back().Registers;
            Pool->Chunks.pop_back();
            delete[] registers;
        }
        Pool->Chunks.shrink_to_fit();
        if (tZORRegisterChunk* chunk = Pool->Current())
            for (int32_t i = chunk->Used; i < ZOR_REGISTER_CHUNK_SIZE; ++i)
                chunk->Registers[i].Clear();
    } catch (...) {
        --Pool->LockDepth;
        UpdateFastChunk();
        throw;
    }
    --Pool->LockDepth;
    UpdateFastChunk();
}

tZORRegisterPoolState RegisterPoolState() {
    if (!Pool) return {0, 0, 0};
    SaveFastChunk();
    tZORRegisterChunk* chunk = Pool->Current();
    return {Pool->ChunksInUse, static_cast<int32_t>(Pool->Chunks.size()), chunk ? chunk->Used : 0};
}
