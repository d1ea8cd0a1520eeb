// A fixture for binding tests: an engine of its own, scripts run and
// expressions evaluated to text, and the message of the error a piece of code raises.
#pragma once

#include "engine/engine_test_support.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class BindingsTest : public ::testing::Test {
protected:
    void Run(const char16_t* script) { Engine->RunScript(script); }
    std::string Evaluate(const char16_t* expression) {
        return ZORTestEvaluate(*Engine, expression);
    }
    // The message of the engine error `code` raises, UTF-8; "no error" when it raises none.
    template <class F> static std::string ErrorOf(F code) {
        try {
            code();
        } catch (const eZORError& e) {
            const tZORStringRef& text = e.GetMessageText();
            return ZOREncodeUtf8(std::u16string_view(text.Text(), text.Length()));
        }
        return "no error";
    }
    std::string ScriptErrorOf(const char16_t* script) {
        return ErrorOf([&] { Run(script); });
    }
    // A message-table text with its placeholders filled, UTF-8.
    static std::string Message(const tZORMessageEntry& message,
                               std::initializer_list<tZORStringRef> arguments = {}) {
        const tZORStringRef text = ZORFormatMessage(message, arguments);
        return ZOREncodeUtf8(std::u16string_view(text.Text(), text.Length()));
    }

    std::unique_ptr<tZOR> Engine = std::make_unique<tZOR>();
};
