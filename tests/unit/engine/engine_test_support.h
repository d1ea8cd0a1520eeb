// Engine helpers shared by tests: evaluating an expression to text.
#pragma once

#include <zor2/engine.h>
#include <zor2/text.h>

#include <string>

// The string form of an expression's value, narrow.
inline std::string ZORTestEvaluate(tZOR& engine, const char16_t* expression) {
    tZORVariant result;
    engine.EvaluateExpression(expression, &result);
    return ZOREncodeUtf8(result.ToString().Text());
}
