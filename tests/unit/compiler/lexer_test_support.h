// A lexer host that records reported errors, and a readable written form of token streams.
#pragma once

#include "compiler/compile_variables.h"
#include "compiler/lexer.h"
#include "compiler/tokens.h"

#include <zor2/text.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

struct tRecordedError {
    std::string Message; // UTF-8
    int32_t Position;
};

// Records every report with the lexer's position at that moment, as the script block does.
class tRecordingLexerHost : public iZORLexerHost {
public:
    void ReportError(const tZORStringRef& message) override {
        Errors.push_back({ZOREncodeUtf8(std::u16string_view(message.Text(), message.Length())),
                          Lexer ? Lexer->CurrentPosition() : -1});
    }
    tZORCompileVariables& CompileVariables() override { return Variables; }
    void MarkConditionalCompilation() override { Marked = true; }

    const tZORLexer* Lexer = nullptr;
    tZORCompileVariables Variables;
    std::vector<tRecordedError> Errors;
    bool Marked = false;
};

// One token as text: operators and keywords as written, identifiers bare, strings quoted,
// integers in decimal, reals with a trailing "r", octets as <%hex%>, patterns as re:value.
inline std::string DescribeToken(const tZORLexer& lexer, int32_t code, int32_t index) {
    if (code != tkConstant && code != tkIdentifier && code != tkRegExp) return ZORTokenText(code);
    const tZORVariant& v = lexer.GetValue(index);
    auto text = [](const tZORVariant& s) {
        const tZORStringBlock* b = s.AsStringBlock();
        return b ? ZOREncodeUtf8(std::u16string_view(b->BlockText(), b->Length)) : std::string();
    };
    char buffer[64];
    switch (v.Type()) {
    case vtString:
        if (code == tkIdentifier) return text(v);
        if (code == tkRegExp) return "re:" + text(v);
        return "\"" + text(v) + "\"";
    case vtInteger: return std::to_string(v.AsInteger());
    case vtReal: std::snprintf(buffer, sizeof buffer, "%.17gr", v.AsReal()); return buffer;
    case vtOctet: {
        std::string hex = "<%";
        const tZOROctetBlock* o = v.AsOctet();
        for (int32_t i = 0; o && i < o->Length; ++i) {
            std::snprintf(buffer, sizeof buffer, "%02X", o->Data[i]);
            hex += buffer;
        }
        return hex + "%>";
    }
    case vtObject: return v.AsObjectClosure().Object ? "object" : "null";
    default: return "void";
    }
}

// Every token of the text up to the end, written with DescribeToken and joined by blanks.
inline std::string LexAll(tRecordingLexerHost& host, const char16_t* text,
                          bool expressionMode = false, bool wantResult = false) {
    tZORScriptText source(text);
    tZORLexer lexer(host, source, expressionMode, wantResult);
    host.Lexer = &lexer;
    std::string out;
    for (int32_t index; int32_t code = lexer.NextToken(index);) {
        if (!out.empty()) out += ' ';
        out += DescribeToken(lexer, code, index);
    }
    host.Lexer = nullptr;
    return out;
}
