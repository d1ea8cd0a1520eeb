// The parser: "(const)" array and dictionary literals, whose objects are built while parsing.
#include "compiler/code_builder.h"
#include "compiler/lexer.h"
#include "compiler/parser.h"
#include "compiler/script_block.h"
#include "compiler/tokens.h"
#include "library/array.h"
#include "library/dictionary.h"
#include "values/variant_operators.h"

#include <zor2/exceptions.h>

// ConstArray: "(" "const" ")" "[" ConstArrayStart ConstArrayElementsOpt "]"
// ConstDictionary: "(" "const" ")" "%" "[" ConstDictionaryStart ConstDictionaryElementsOpt "]"
// ("(" is already taken.) The result is a constant node holding the finished object.
tZORCodeNode* tZORParser::ConstLiteral() {
    tNestingGuard guard(*this);
    Expect(tkConst);
    Expect(tkRightParenthesis);
    const bool dictionary = Accept(tkModulo);
    Expect(tkLeftBracket);
    const tZORObjectRef<> object = dictionary ? NewDictionaryObject() : NewArrayObject();
    // Bound to itself, as the value of "new" is: indexing an array reads the element data of the
    // this-context it is given.
    Builder().PushLiteral(Constant(tZORVariant(object.Get(), object.Get())));
    if (dictionary) {
        // ConstDictionaryElementsOpt: ε | Element | ConstDictionaryElementsOpt "," Element
        if (Peek() != tkComma && Peek() != tkRightBracket) ConstDictionaryElement();
        while (Accept(tkComma))
            ConstDictionaryElement();
    } else if (Peek() != tkRightBracket) {
        // ConstArrayElements: Element | ConstArrayElements "," Element
        do {
            tZORVariant value = ConstValue();
            tZORVariant* argument = &value;
            ZORThrowFromResult(
                object->FuncCall(0, u"add", nullptr, nullptr, 1, &argument, object.Get()), u"add");
        } while (Accept(tkComma));
    }
    Expect(tkRightBracket);
    return Builder().PopLiteral();
}

// ConstDictionaryElement: tkConstant "," ConstValue; the key is the constant as a string.
void tZORParser::ConstDictionaryElement() {
    if (Peek() != tkConstant) SyntaxError();
    const tZORStringRef name = ValueOf(Take()).ToString();
    Expect(tkComma);
    const tZORVariant value = ConstValue();
    iZORDispatch2* dictionary = Builder().TopLiteral()->Value().AsObjectClosure().Object;
    ZORThrowFromResult(
        dictionary->MemberSet(ZOR_MF_CREATE, name.Text(), nullptr, &value, dictionary),
        name.Text());
}

// ConstValue: "-" tkConstant | "+" tkConstant | tkConstant | "void" | ConstArray | ConstDictionary
tZORVariant tZORParser::ConstValue() {
    switch (Peek()) {
    case tkMinus:
    case tkPlus: {
        const bool negate = Take().Code == tkMinus;
        if (Peek() != tkConstant) SyntaxError();
        tZORVariant value = ValueOf(Take());
        if (negate)
            ZORNegate(value);
        else
            ZORPlus(value);
        return value;
    }
    case tkConstant: return ValueOf(Take());
    case tkVoid: Consume(); return tZORVariant();
    case tkLeftParenthesis:
        Consume();
        if (Peek() != tkConst) SyntaxError();
        return ConstLiteral()->Value();
    default: SyntaxError();
    }
}
