// A fixture compiling script texts and answering the written forms of the generated code.
#pragma once

#include "compiler/script_block.h"
#include "engine/engine_access.h"
#include "vm/disassembler.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class tCodegenTest : public ::testing::Test {
protected:
    void TearDown() override { Discard(); }

    // Compiles a script; answers the written forms of its top-level code.
    std::vector<std::string> Compile(const char16_t* text) {
        CompileBlock(text);
        return Forms(*Block_->TopLevel());
    }

    void CompileBlock(const char16_t* text) {
        Discard();
        Block_ = new tZORScriptBlock(&tZOREngineAccess::Core(*Engine_));
        Block_->Compile(text, false, false);
    }

    // The message text of the error a script fails to compile with ("" when it compiles).
    std::u16string CompileError(const char16_t* text) {
        try {
            CompileBlock(text);
        } catch (const eZOR& error) {
            return error.GetMessageText().Text();
        }
        return u"";
    }

    static std::vector<std::string> Forms(const tZORInterCodeContext& context) {
        const std::vector<int32_t> code = context.CompiledCode();
        return ZORDisassemble(code.data(), static_cast<int32_t>(code.size()));
    }

    // The compiled context of the given kind and name.
    const tZORInterCodeContext& Context(int32_t kind, const char16_t* name) const {
        for (const tZORInterCodeContext* context : Block_->Contexts())
            if (context->Kind() == kind && context->Name() &&
                std::u16string(context->Name()) == name)
                return *context;
        ADD_FAILURE() << "no such context";
        return *Block_->TopLevel();
    }

    std::unique_ptr<tZOR> Engine_ = std::make_unique<tZOR>();
    tZORScriptBlock* Block_ = nullptr;

private:
    void Discard() {
        if (!Block_) return;
        Block_->ReleaseContexts();
        Block_->Release();
        Block_ = nullptr;
    }
};

using tForms = std::vector<std::string>;
