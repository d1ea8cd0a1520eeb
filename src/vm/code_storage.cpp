// The one allocation of a context's code, data area and code-to-source table.
#include "vm/code_storage.h"

#include "values/memory_meter.h"

#include <algorithm>
#include <memory>
#include <utility>

// The code follows the data area without padding, which is only aligned if the size of a variant
// is a multiple of the alignment of a code word.
static_assert(sizeof(tZORVariant) % alignof(int32_t) == 0);

// For 10 words of code, 3 constants and a 7 byte table this gives 3 variants, 11 words and 7
// bytes; the extra word is the spare one after the code.
size_t tZORCodeStorage::Bytes(int32_t codeSize, int32_t dataCount, size_t tableBytes) {
    return size_t(dataCount) * sizeof(tZORVariant) + (size_t(codeSize) + 1) * sizeof(int32_t) +
           tableBytes;
}

tZORCodeStorage::tZORCodeStorage(int32_t codeSize, std::vector<tZORVariant>& constants,
                                 const std::vector<tZORSourcePosition>& positions) {
    const int32_t dataCount = static_cast<int32_t>(constants.size());
    const size_t tableBytes = ZORPositionTable::EncodedSize(positions);
    // Allocated before any constant is moved or member set, so a failure leaves the caller's
    // vector intact.
    void* const memory = ZORAllocateMetered(Bytes(codeSize, dataCount, tableBytes));
    Data_ = static_cast<tZORVariant*>(memory);
    std::uninitialized_move(constants.begin(), constants.end(), Data_);
    Code_ = reinterpret_cast<int32_t*>(Data_ + dataCount);
    CodeSize_ = codeSize;
    DataCount_ = dataCount;
    TableBytes_ = static_cast<uint32_t>(tableBytes);
    ZORPositionTable::Encode(positions, reinterpret_cast<unsigned char*>(Code_ + codeSize + 1));
}

tZORCodeStorage& tZORCodeStorage::operator=(tZORCodeStorage&& other) noexcept {
    tZORCodeStorage held(std::move(*this)); // freed on return, once this holds the other's
    Take(other);
    return *this;
}

// Overwrites the members without freeing, so this storage must be empty beforehand.
void tZORCodeStorage::Take(tZORCodeStorage& other) noexcept {
    Data_ = std::exchange(other.Data_, nullptr);
    Code_ = std::exchange(other.Code_, nullptr);
    CodeSize_ = std::exchange(other.CodeSize_, 0);
    DataCount_ = std::exchange(other.DataCount_, 0);
    TableBytes_ = std::exchange(other.TableBytes_, 0);
}

// Taken out first: freeing a constant may come back here.
void tZORCodeStorage::Free() noexcept {
    if (!Data_) return;
    tZORVariant* const data = std::exchange(Data_, nullptr);
    // Computed while the sizes are still set, as the meter must be given the same byte count as at
    // allocation.
    const size_t bytes = Bytes(CodeSize_, DataCount_, TableBytes_);
    const int32_t dataCount = std::exchange(DataCount_, 0);
    Code_ = nullptr;
    CodeSize_ = 0;
    TableBytes_ = 0;
    std::destroy_n(data, dataCount);
    ZORFreeMetered(data, bytes);
}
