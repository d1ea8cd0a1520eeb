// The one allocation of a context's code, data area and code-to-source table.
#include "vm/code_storage.h"

#include "values/memory_meter.h"

#include <algorithm>
#include <memory>
#include <utility>

static_assert(sizeof(tZORVariant) % alignof(int32_t) == 0 &&
              alignof(tZORSourcePosition) == alignof(int32_t));

size_t tZORCodeStorage::Bytes(int32_t codeSize, int32_t dataCount, int32_t positionCount) {
    return size_t(dataCount) * sizeof(tZORVariant) + (size_t(codeSize) + 1) * sizeof(int32_t) +
           size_t(positionCount) * sizeof(tZORSourcePosition);
}

tZORCodeStorage::tZORCodeStorage(int32_t codeSize, std::vector<tZORVariant>& constants,
                                 const std::vector<tZORSourcePosition>& positions) {
    const int32_t dataCount = static_cast<int32_t>(constants.size());
    const int32_t positionCount = static_cast<int32_t>(positions.size());
    void* const memory = ZORAllocateMetered(Bytes(codeSize, dataCount, positionCount));
    Data_ = static_cast<tZORVariant*>(memory);
    std::uninitialized_move(constants.begin(), constants.end(), Data_);
    Code_ = reinterpret_cast<int32_t*>(Data_ + dataCount);
    CodeSize_ = codeSize;
    DataCount_ = dataCount;
    PositionCount_ = positionCount;
    std::copy(positions.begin(), positions.end(),
              reinterpret_cast<tZORSourcePosition*>(Code_ + codeSize + 1));
}

tZORCodeStorage& tZORCodeStorage::operator=(tZORCodeStorage&& other) noexcept {
    tZORCodeStorage held(std::move(*this)); // freed on return, once this holds the other's
    Take(other);
    return *this;
}

void tZORCodeStorage::Take(tZORCodeStorage& other) noexcept {
    Data_ = std::exchange(other.Data_, nullptr);
    Code_ = std::exchange(other.Code_, nullptr);
    CodeSize_ = std::exchange(other.CodeSize_, 0);
    DataCount_ = std::exchange(other.DataCount_, 0);
    PositionCount_ = std::exchange(other.PositionCount_, 0);
}

// Taken out first: freeing a constant may come back here.
void tZORCodeStorage::Free() noexcept {
    if (!Data_) return;
    tZORVariant* const data = std::exchange(Data_, nullptr);
    const size_t bytes = Bytes(CodeSize_, DataCount_, PositionCount_);
    const int32_t dataCount = std::exchange(DataCount_, 0);
    Code_ = nullptr;
    CodeSize_ = PositionCount_ = 0;
    std::destroy_n(data, dataCount);
    ZORFreeMetered(data, bytes);
}
