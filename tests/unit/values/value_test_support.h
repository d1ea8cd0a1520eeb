// Helpers shared by the value tests: handle text, and the message of a thrown variant error.
#pragma once

#include <zor2/exceptions.h>

#include <string>

inline std::u16string Text(const tZORStringRef& s) {
    return std::u16string(s.Text(), s.Length());
}

template <class Action> std::u16string VariantErrorOf(Action action) {
    try {
        action();
    } catch (const eZORVariantError& e) {
        return Text(e.GetMessageText());
    }
    return u"(nothing thrown)";
}
