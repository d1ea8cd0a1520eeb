// A fixture compiling script texts and running them on the global object of an engine of its own.
#pragma once

#include "compiler/script_block.h"
#include "engine/engine_access.h"
#include "objects/custom_object.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class tExecutorTest : public ::testing::Test {
protected:
    // The block goes before the engine, which its functions would otherwise outlive.
    void TearDown() override { Discard(); }

    // Compiles the text as the top-level script "test code" and runs it on the global object.
    void Run(const char16_t* text) {
        Discard();
        Block_ = new tZORScriptBlock(&tZOREngineAccess::Core(*Engine_));
        Block_->SetName(u"test code");
        Block_->Compile(text, false, false);
        ZORThrowFromResult(
            Block_->TopLevel()->FuncCall(0, nullptr, nullptr, nullptr, 0, nullptr, nullptr));
    }

    // The value of a global variable.
    tZORVariant Global(const char16_t* name) {
        tZORVariant value;
        tZORCustomObject* global = tZOREngineAccess::Core(*Engine_).Global();
        EXPECT_TRUE(global->MemberGet(0, name, nullptr, &value, global).Succeeded()) << "no global";
        return value;
    }
    // Its string form, narrow, for readable comparisons.
    std::string GlobalText(const char16_t* name) {
        return ZOREncodeUtf8(Global(name).ToString().Text());
    }

    // The script error a text raises when run (message, Position and Trace), or fails the test.
    struct tError {
        std::string Message;
        int32_t Line = -1; // 1-based line of Position
        std::string Trace;
    };
    tError RunError(const char16_t* text) {
        try {
            Run(text);
        } catch (const eZORScriptError& e) {
            return {ZOREncodeUtf8(e.GetMessageText().Text()), Block_->GetLineNumber(e.Position) + 1,
                    ZOREncodeUtf8(e.Trace.Text())};
        }
        ADD_FAILURE() << "no script error";
        return {};
    }

    static std::string Text(const tZORMessageEntry& message,
                            std::initializer_list<tZORStringRef> arguments = {}) {
        return ZOREncodeUtf8(ZORFormatMessage(message, arguments).Text());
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
