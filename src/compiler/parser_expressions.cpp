// The parser: expressions, loosest binding first, and the array and dictionary literals.
#include "compiler/parser.h"

#include "compiler/code_builder.h"
#include "compiler/lexer.h"
#include "compiler/script_block.h"
#include "compiler/tokens.h"

namespace {

// Binding level of a two-operand operator from LogicalOr (0) to Additive (8); -1 for any other
// token. Each operator's token code is its node kind; the multiplicative operators below these
// levels have their own routine.
int BinaryLevelOf(int32_t code) {
    switch (code) {
    case tkLogicalOr: return 0;
    case tkLogicalAnd: return 1;
    case tkBitOr: return 2;
    case tkBitXor: return 3;
    case tkBitAnd: return 4;
    case tkNotEqual:
    case tkEqual:
    case tkStrictNotEqual:
    case tkStrictEqual: return 5;
    case tkLess:
    case tkGreater:
    case tkLessEqual:
    case tkGreaterEqual: return 6;
    case tkShiftRight:
    case tkShiftLeft:
    case tkUnsignedShiftRight: return 7;
    case tkPlus:
    case tkMinus: return 8;
    default: return -1;
    }
}

bool IsAssignmentOperator(int32_t code) {
    return code == tkSwap || (code >= tkAssign && code <= tkShiftRightAssign);
}

// Prefix operators whose node kind is their own token code or a unary-only kind.
int32_t PrefixKind(int32_t code) {
    switch (code) {
    case tkNot:
    case tkBitNot:
    case tkDecrement:
    case tkIncrement:
    case tkInvalidate:
    case tkIsvalid:
    case tkDelete:
    case tkTypeof:
    case tkSharp:
    case tkDollar:
    case tkInt:
    case tkReal:
    case tkString: return code;
    case tkPlus: return nkUnaryPlus;
    case tkMinus: return nkUnaryMinus;
    case tkBitAnd: return nkPropertyObject;
    case tkMultiply: return nkThroughPropertyObject;
    default: return 0;
    }
}

} // namespace

tZORCodeBuilder& tZORParser::Builder() const {
    return *Block_.CurrentBuilder();
}

tZORCodeNode* tZORParser::Node(int32_t kind, tZORCodeNode* a, tZORCodeNode* b) {
    return Builder().MakeNode(kind, a, b);
}

tZORCodeNode* tZORParser::Leaf(int32_t kind) {
    return Builder().MakeLeaf(kind);
}

tZORCodeNode* tZORParser::Constant(const tZORVariant& value) {
    return Builder().MakeConstant(value);
}

// Expression: CommaExpression | CommaExpression "if" Expression
tZORCodeNode* tZORParser::Expression() {
    tZORCodeNode* expression = CommaExpression();
    if (!Accept(tkIf)) return expression;
    tNestingGuard guard(*this);
    return Node(tkIf, expression, Expression());
}

// CommaExpression: Assignment | CommaExpression "," Assignment
tZORCodeNode* tZORParser::CommaExpression() {
    tZORCodeNode* left = AssignExpression();
    while (Accept(tkComma))
        left = Node(tkComma, left, AssignExpression());
    return left;
}

// Assignment: Conditional | Conditional op Assignment (right-associative)
tZORCodeNode* tZORParser::AssignExpression() {
    tZORCodeNode* left = Conditional();
    const int32_t op = Peek();
    if (!IsAssignmentOperator(op)) return left;
    Consume();
    tNestingGuard guard(*this);
    return Node(op, left, AssignExpression());
}

// Conditional: LogicalOr | LogicalOr "?" Conditional ":" Conditional
tZORCodeNode* tZORParser::Conditional() {
    tZORCodeNode* condition = Binary(0);
    if (!Accept(tkQuestion)) return condition;
    tNestingGuard guard(*this);
    tZORCodeNode* whenTrue = Conditional();
    Expect(tkColon);
    tZORCodeNode* whenFalse = Conditional();
    return Builder().MakeNode(tkQuestion, condition, whenTrue, whenFalse);
}

// LogicalOr .. Additive: Level | Level op NextLevel (left-associative), read by precedence
// climbing: the operators of minimumLevel and tighter, with Multiplicative operands.
tZORCodeNode* tZORParser::Binary(int minimumLevel) {
    tZORCodeNode* left = Multiplicative();
    for (;;) {
        const int level = BinaryLevelOf(Peek());
        if (level < minimumLevel) return left;
        const int32_t op = Take().Code;
        left = Node(op, left, Binary(level + 1));
    }
}

// Multiplicative: Unary | Multiplicative ("%" | "/" | "\") Unary | MulLeft Unary
// MulLeft: Multiplicative "*"; as a whole call argument, "x *" before "," or ")" spreads x.
tZORCodeNode* tZORParser::Multiplicative() {
    const bool argumentStart = ArgumentStart_;
    ArgumentStart_ = false;
    tZORCodeNode* left = Unary();
    for (;;) {
        const int32_t op = Peek();
        if (op == tkMultiply) {
            Consume();
            if (argumentStart && (Peek() == tkComma || Peek() == tkRightParenthesis))
                return Node(nkSpreadArgument, left);
        } else if (op == tkModulo || op == tkDivide || op == tkIntegerDivide) {
            Consume();
        } else {
            return left;
        }
        left = Node(op, left, Unary());
    }
}

// Unary: InContext | prefix-operator Unary | "new" Call | InContext "isvalid"
//      | InContext "instanceof" Unary | "(" ("int" | "real" | "string") ")" Unary
tZORCodeNode* tZORParser::Unary() {
    const int32_t next = Peek();
    if (const int32_t kind = PrefixKind(next)) {
        Consume();
        tNestingGuard guard(*this);
        return Node(kind, Unary());
    }
    if (next == tkNew) {
        Consume();
        bool endsWithCall = false;
        tZORCodeNode* call = Postfix(&endsWithCall);
        if (!endsWithCall) SyntaxError();
        call->SetKind(tkNew);
        return call;
    }
    if (next == tkLeftParenthesis) {
        // "(int)" casts; "(int x)" is a parenthesised expression starting with "int".
        const tToken parenthesis = Take();
        const int32_t cast = Peek();
        if (cast == tkInt || cast == tkReal || cast == tkString) {
            const tToken word = Take();
            if (Accept(tkRightParenthesis)) {
                tNestingGuard guard(*this);
                return Node(cast, Unary());
            }
            PushBack(word);
        }
        PushBack(parenthesis);
    }
    tZORCodeNode* operand = InContext();
    if (Accept(tkIsvalid)) return Node(tkIsvalid, operand);
    if (!Accept(tkInstanceof)) return operand;
    tNestingGuard guard(*this);
    return Node(tkInstanceof, operand, Unary());
}

// InContext: Postfix | Postfix "incontextof" InContext
tZORCodeNode* tZORParser::InContext() {
    tZORCodeNode* object = Postfix(nullptr);
    if (!Accept(tkIncontextof)) return object;
    tNestingGuard guard(*this);
    return Node(tkIncontextof, object, InContext());
}

// Postfix: Primary | Call | "(" Expression ")" | "." MemberMark tkIdentifier
//        | Postfix "[" Expression "]" | Postfix "." MemberMark tkIdentifier
//        | Postfix ("++" | "--" | "!")
// Call: Postfix "(" CallArguments ")". endsWithCall tells whether the last step was a call.
tZORCodeNode* tZORParser::Postfix(bool* endsWithCall) {
    tZORCodeNode* node;
    switch (Peek()) {
    case tkLeftParenthesis: {
        Consume();
        tNestingGuard guard(*this);
        if (Peek() == tkConst) {
            node = ConstLiteral();
            break;
        }
        node = Expression();
        Expect(tkRightParenthesis);
        break;
    }
    case tkDot:
        Consume();
        Lexer_.SuppressKeyword();
        node = Node(nkWithMember, Constant(tZORVariant(ExpectIdentifier())));
        break;
    default: node = Primary(); break;
    }
    bool call = false;
    for (;;) {
        switch (Peek()) {
        case tkLeftBracket: {
            Consume();
            tNestingGuard guard(*this);
            tZORCodeNode* index = Expression();
            Expect(tkRightBracket);
            node = Node(tkLeftBracket, node, index);
            call = false;
            continue;
        }
        case tkDot:
            Consume();
            Lexer_.SuppressKeyword();
            node = Node(tkDot, node, Constant(tZORVariant(ExpectIdentifier())));
            call = false;
            continue;
        case tkLeftParenthesis: {
            tNestingGuard guard(*this);
            Consume();
            node = Node(tkLeftParenthesis, node, CallArguments());
            call = true;
            continue;
        }
        case tkIncrement: node = Node(nkPostIncrement, node); break;
        case tkDecrement: node = Node(nkPostDecrement, node); break;
        case tkNot: node = Node(nkEvaluate, node); break;
        default:
            if (endsWithCall) *endsWithCall = call;
            return node;
        }
        Consume();
        call = false;
    }
}

// CallArguments: "..." | CallArgument | CallArguments "," CallArgument, then ")".
// Later arguments wrap earlier ones: Node(376, newest, older list).
tZORCodeNode* tZORParser::CallArguments() {
    tZORCodeNode* arguments;
    if (Accept(tkOmit)) {
        arguments = Leaf(tkOmit);
    } else {
        arguments = Node(nkArgumentList, CallArgument());
        while (Accept(tkComma))
            arguments = Node(nkArgumentList, CallArgument(), arguments);
    }
    Expect(tkRightParenthesis);
    return arguments;
}

// CallArgument: ε | "*" | MulLeft | AssignExpression
tZORCodeNode* tZORParser::CallArgument() {
    const int32_t next = Peek();
    if (next == tkComma || next == tkRightParenthesis) return nullptr;
    if (next == tkMultiply) {
        const tToken star = Take();
        if (Peek() == tkComma || Peek() == tkRightParenthesis) return Leaf(nkSpreadArgument);
        PushBack(star);
    }
    ArgumentStart_ = true;
    return AssignExpression();
}

// Primary: tkConstant | tkIdentifier | "this" | "super" | "global" | "void" | FunctionExpression
//        | ArrayLiteral | DictionaryLiteral | ("/" | "/=") RegExpMark tkRegExp
tZORCodeNode* tZORParser::Primary() {
    const int32_t next = Peek();
    switch (next) {
    case tkConstant: return Constant(ValueOf(Take()));
    case tkIdentifier: return Builder().MakeLeaf(tkIdentifier, ValueOf(Take()));
    case tkThis:
    case tkSuper:
    case tkGlobal:
    case tkVoid: Consume(); return Leaf(next);
    case tkFunction: return FunctionExpression();
    case tkLeftBracket: return ArrayLiteral();
    case tkModulo: return DictionaryLiteral();
    case tkDivide:
    case tkDivideAssign: {
        Lexer_.RequestRegExp();
        Consume();
        const tToken pattern = Take();
        if (pattern.Code != tkRegExp) SyntaxError();
        return Builder().MakeLeaf(tkRegExp, ValueOf(pattern));
    }
    default: SyntaxError();
    }
}

// FunctionExpression: "function" FunctionExpressionStart ParameterPart Block
tZORCodeNode* tZORParser::FunctionExpression() {
    tNestingGuard guard(*this);
    Expect(tkFunction);
    Block_.EnterContext(u"(anonymous)", kindFunctionExpression);
    Builder().EnterBlock();
    ParameterPart();
    Block();
    Builder().ExitBlock();
    const tZORVariant function = Block_.LeaveContextAsValue();
    return Constant(function);
}

// ArrayLiteral: "[" ArrayStart ArrayElement ("," ArrayElement)* "]"
// ArrayElement: ε | AssignExpression
tZORCodeNode* tZORParser::ArrayLiteral() {
    tNestingGuard guard(*this);
    Expect(tkLeftBracket);
    Builder().PushLiteral(Leaf(nkArrayLiteral));
    do {
        const int32_t next = Peek();
        tZORCodeNode* element = (next == tkComma || next == tkRightBracket)
                                    ? Leaf(nkArrayElement)
                                    : Node(nkArrayElement, AssignExpression());
        Builder().TopLiteral()->AddOperand(element);
    } while (Accept(tkComma));
    Expect(tkRightBracket);
    return Builder().PopLiteral();
}

// DictionaryLiteral: "%" "[" DictionaryStart DictionaryElements TrailingComma "]"
// DictionaryElements: ε | DictionaryElement | DictionaryElements "," DictionaryElement
tZORCodeNode* tZORParser::DictionaryLiteral() {
    tNestingGuard guard(*this);
    Expect(tkModulo);
    Expect(tkLeftBracket);
    Builder().PushLiteral(Leaf(nkDictionaryLiteral));
    if (Peek() != tkComma && Peek() != tkRightBracket) DictionaryElement();
    while (Accept(tkComma) && Peek() != tkRightBracket)
        DictionaryElement();
    Expect(tkRightBracket);
    return Builder().PopLiteral();
}

// DictionaryElement: AssignExpression "," AssignExpression | tkIdentifier ":" AssignExpression
void tZORParser::DictionaryElement() {
    tZORCodeNode* element;
    if (Peek() == tkIdentifier) {
        const tToken name = Take();
        if (Accept(tkColon)) {
            tZORCodeNode* value = AssignExpression();
            element = Node(nkDictionaryElement, Constant(ValueOf(name)), value);
            Builder().TopLiteral()->AddOperand(element);
            return;
        }
        PushBack(name);
    }
    tZORCodeNode* key = AssignExpression();
    Expect(tkComma);
    tZORCodeNode* value = AssignExpression();
    element = Node(nkDictionaryElement, key, value);
    Builder().TopLiteral()->AddOperand(element);
}
