// Compiled scripts: a block compiled once and run many times, while its engine lasts.
#include <zor2/engine.h>

#include "compiler/script_block.h"
#include "engine/engine_core.h"

#include <zor2/exceptions.h>

#include <utility>

tZORCompiledScript::tZORCompiledScript(tZORCompiledScript&& other) noexcept
    : Block_(std::exchange(other.Block_, nullptr)) {}

tZORCompiledScript& tZORCompiledScript::operator=(tZORCompiledScript&& other) noexcept {
    if (this != &other) {
        tZORCompiledScript gone(std::move(*this));
        Block_ = std::exchange(other.Block_, nullptr);
    }
    return *this;
}

// The contexts go first: the functions compiled with the script hold the block.
tZORCompiledScript::~tZORCompiledScript() {
    if (!Block_) return;
    Block_->ReleaseContexts();
    Block_->Release();
}

void tZORCompiledScript::Run(tZORVariant* result) const {
    if (!Block_) ZORThrowError(ZOREngineEnded);
    Block_->Engine()->Run(*Block_, result);
}
