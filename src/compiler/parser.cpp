// The parser: token handling, error recovery, statements and definitions.
#include "compiler/parser.h"

#include "compiler/code_builder.h"
#include "compiler/lexer.h"
#include "compiler/script_block.h"
#include "compiler/tokens.h"

#include <algorithm>

namespace {

// More reported errors than this end the parse at the next recovery.
constexpr int32_t ErrorLimit = 20;

} // namespace

int32_t ZORParse(tZORScriptBlock& block, tZORLexer& lexer) {
    return tZORParser(block, lexer).Parse();
}

tZORParser::tNestingGuard::tNestingGuard(tZORParser& parser) : Parser_(parser) {
    if (Parser_.Nesting_ >= MaximumNesting) Parser_.OutOfStack();
    ++Parser_.Nesting_;
}

// ---- tokens ----

int32_t tZORParser::Peek() {
    if (AheadCount_ == 0) {
        int32_t value;
        const int32_t code = Lexer_.NextToken(value);
        Ahead_[0] = {code, value};
        AheadCount_ = 1;
    }
    return Ahead_[0].Code;
}

tZORParser::tToken tZORParser::Take() {
    Peek();
    const tToken token = Ahead_[0];
    for (int i = 1; i < AheadCount_; ++i)
        Ahead_[i - 1] = Ahead_[i];
    --AheadCount_;
    return token;
}

// Between the program's statements the parser holds no token but those read ahead.
void tZORParser::ForgetTokenValues() {
    int32_t first = Lexer_.NextValueIndex();
    for (int i = 0; i < AheadCount_; ++i)
        if (Ahead_[i].Value != 0) first = std::min(first, Ahead_[i].Value);
    Lexer_.ForgetValuesBefore(first);
}

void tZORParser::PushBack(tToken token) {
    for (int i = AheadCount_; i > 0; --i)
        Ahead_[i] = Ahead_[i - 1];
    Ahead_[0] = token;
    ++AheadCount_;
}

bool tZORParser::Accept(int32_t code) {
    if (Peek() != code) return false;
    Consume();
    return true;
}

void tZORParser::Expect(int32_t code) {
    if (!Accept(code)) SyntaxError();
}

const tZORVariant& tZORParser::ValueOf(const tToken& token) const {
    return Lexer_.GetValue(token.Value);
}

tZORStringRef tZORParser::ExpectIdentifier() {
    if (Peek() != tkIdentifier) SyntaxError();
    return tZORStringRef::Share(ValueOf(Take()).AsStringBlock());
}

void tZORParser::SyntaxError() {
    Block_.ReportSyntaxError();
    throw tSyntaxErrorUnwind{};
}

void tZORParser::OutOfStack() {
    Block_.ReportError(ZORParserNestingTooDeep);
    throw tParseEnd{2};
}

// ---- program and statements ----

// Program: ProgramStart StatementList
int32_t tZORParser::Parse() {
    try {
        Block_.EnterContext(u"global", kindTopLevel);
        StatementList(false);
        Block_.FinishReading(); // the lexer goes
        Block_.LeaveContext();
        return 0;
    } catch (const tParseEnd& end) {
        return end.Result;
    }
}

// StatementList: ε | StatementList Statement | StatementList error ";"
// A block's list ends at "}", the program's at the end of the text. After a syntax error the
// contexts the broken statement opened (a function whose head failed, say) are left again, so
// every later node and statement goes into the context this list belongs to: nodes of one
// expression never end up in the pools of two contexts.
void tZORParser::StatementList(bool insideBlock) {
    tZORCodeBuilder* const owner = Block_.CurrentBuilder();
    for (;;) {
        try {
            const int32_t next = Peek();
            if (next == tkEndOfText && !insideBlock) return;
            if (next == tkRightBrace && insideBlock) return;
            if (next == tkEndOfText) SyntaxError();
            Statement();
            Builder().EndStatement();
            if (!insideBlock) ForgetTokenValues();
        } catch (const tSyntaxErrorUnwind&) {
            while (Block_.CurrentBuilder() != owner)
                Block_.LeaveContext();
            SkipToSemicolon();
        }
    }
}

// Recovery: tokens up to and including the next ";" are dropped; the end of the text, or too
// many errors, ends the parse.
void tZORParser::SkipToSemicolon() {
    ArgumentStart_ = false;
    for (;;) {
        const int32_t code = Peek();
        if (code == tkEndOfText) throw tParseEnd{1};
        Consume();
        if (code == tkSemicolon) break;
    }
    if (Block_.ErrorCount() > ErrorLimit) throw tParseEnd{1};
}

void tZORParser::Statement() {
    tNestingGuard guard(*this);
    switch (Peek()) {
    case tkSemicolon: Consume(); return;
    case tkLeftBrace: Block(); return;
    case tkIf: IfStatement(); return;
    case tkWhile: WhileStatement(); return;
    case tkDo: DoWhileStatement(); return;
    case tkFor: ForStatement(); return;
    case tkVar:
    case tkConst:
        VariableDeclaration();
        Expect(tkSemicolon);
        return;
    case tkFunction: {
        // A name after "function" makes a definition; anything else a function expression.
        const tToken function = Take();
        if (Peek() == tkIdentifier) {
            FunctionDefinition();
            return;
        }
        PushBack(function);
        ExpressionStatement();
        return;
    }
    case tkProperty: PropertyDefinition(); return;
    case tkClass: ClassDefinition(); return;
    case tkReturn: {
        Consume();
        if (Accept(tkSemicolon)) {
            Builder().Return(nullptr);
            return;
        }
        tZORCodeNode* value = Expression();
        Expect(tkSemicolon);
        Builder().Return(value);
        return;
    }
    case tkSwitch: SwitchStatement(); return;
    case tkWith: WithStatement(); return;
    case tkCase: {
        Consume();
        tZORCodeNode* value = Expression();
        Expect(tkColon);
        Builder().CaseLabel(value);
        return;
    }
    case tkDefault:
        Consume();
        Expect(tkColon);
        Builder().CaseLabel(nullptr);
        return;
    case tkTry: TryStatement(); return;
    case tkThrow: {
        Consume();
        tZORCodeNode* value = Expression();
        Expect(tkSemicolon);
        Builder().Throw(value);
        return;
    }
    case tkBreak:
        Consume();
        Expect(tkSemicolon);
        Builder().Break();
        return;
    case tkContinue:
        Consume();
        Expect(tkSemicolon);
        Builder().Continue();
        return;
    case tkDebugger:
        Consume();
        Expect(tkSemicolon);
        Builder().Debugger();
        return;
    default: ExpressionStatement(); return;
    }
}

// Block: "{" BlockStart StatementList "}"
void tZORParser::Block() {
    Expect(tkLeftBrace);
    Builder().EnterBlock();
    StatementList(true);
    Expect(tkRightBrace);
    Builder().ExitBlock();
}

// SimpleStatement: Expression ";"
void tZORParser::ExpressionStatement() {
    tZORCodeNode* expression = Expression();
    Expect(tkSemicolon);
    Builder().GenerateForEffect(expression);
}

// IfStatement: "if" "(" IfStart Expression IfTest ")" Statement
// IfElseStatement: IfStatement "else" ElseStart Statement
void tZORParser::IfStatement() {
    Expect(tkIf);
    Expect(tkLeftParenthesis);
    Builder().BeginIf();
    Builder().IfCondition(Expression());
    Expect(tkRightParenthesis);
    Statement();
    Builder().EndIf();
    if (!Accept(tkElse)) return;
    Builder().BeginElse();
    Statement();
    Builder().EndElse();
}

// WhileStatement: "while" WhileStart "(" Expression ")" WhileTest Statement
void tZORParser::WhileStatement() {
    Expect(tkWhile);
    Builder().BeginLoop(false);
    Expect(tkLeftParenthesis);
    tZORCodeNode* condition = Expression();
    Expect(tkRightParenthesis);
    Builder().LoopCondition(condition, false);
    Statement();
    Builder().EndWhile();
}

// DoWhileStatement: "do" DoStart Statement "while" "(" Expression ")" DoTest ";"
void tZORParser::DoWhileStatement() {
    Expect(tkDo);
    Builder().BeginLoop(true);
    Statement();
    Expect(tkWhile);
    Expect(tkLeftParenthesis);
    tZORCodeNode* condition = Expression();
    Expect(tkRightParenthesis);
    Builder().LoopCondition(condition, true);
    Expect(tkSemicolon);
    Builder().EndDoWhile();
}

// ForStatement: "for" "(" ForInit ";" ForCondition ";" ForStep ")" Statement
// ForInit: ε | ForScope VariableDeclaration | Expression
void tZORParser::ForStatement() {
    Expect(tkFor);
    Expect(tkLeftParenthesis);
    const int32_t first = Peek();
    if (first == tkVar || first == tkConst) {
        Builder().BeginFor(true);
        VariableDeclaration();
    } else if (first == tkSemicolon) {
        Builder().BeginFor(false);
    } else {
        tZORCodeNode* initialiser = Expression();
        Builder().BeginFor(false);
        Builder().GenerateForEffect(initialiser);
    }
    Expect(tkSemicolon);
    Builder().ForTest(Peek() == tkSemicolon ? nullptr : Expression());
    Expect(tkSemicolon);
    Builder().ForStep(Peek() == tkRightParenthesis ? nullptr : Expression());
    Expect(tkRightParenthesis);
    Statement();
    Builder().EndFor();
}

// VariableDeclaration: ("var" | "const") VariableItem ("," VariableItem)*
// VariableItem: tkIdentifier | tkIdentifier "=" AssignExpression
void tZORParser::VariableDeclaration() {
    Consume();
    do {
        const tZORStringRef name = ExpectIdentifier();
        int32_t valueRegister = 0;
        if (Accept(tkAssign)) valueRegister = Builder().GenerateValue(AssignExpression());
        Builder().DefineVariable(name, valueRegister);
    } while (Accept(tkComma));
}

// SwitchStatement: "switch" "(" Expression ")" SwitchStart Block
void tZORParser::SwitchStatement() {
    Expect(tkSwitch);
    Expect(tkLeftParenthesis);
    tZORCodeNode* value = Expression();
    Expect(tkRightParenthesis);
    Builder().BeginSwitch(value);
    Block();
    Builder().EndSwitch();
}

// WithStatement: "with" "(" Expression ")" WithStart Statement
void tZORParser::WithStatement() {
    Expect(tkWith);
    Expect(tkLeftParenthesis);
    tZORCodeNode* object = Expression();
    Expect(tkRightParenthesis);
    Builder().BeginWith(object);
    Statement();
    Builder().EndWith();
}

// TryStatement: "try" TryStart Statement CatchHead Statement
// CatchHead: "catch" | "catch" "(" ")" | "catch" "(" tkIdentifier ")"
void tZORParser::TryStatement() {
    Expect(tkTry);
    Builder().BeginTry();
    Statement();
    Expect(tkCatch);
    tZORStringRef name;
    bool named = false;
    if (Accept(tkLeftParenthesis)) {
        if (Peek() == tkIdentifier) {
            name = ExpectIdentifier();
            named = true;
        }
        Expect(tkRightParenthesis);
    }
    Builder().BeginCatch(named ? &name : nullptr);
    Statement();
    Builder().EndCatch();
}

// ---- definitions ----

// FunctionDefinition: "function" tkIdentifier FunctionStart ParameterPart Block
// ("function" is already taken.)
void tZORParser::FunctionDefinition() {
    const tZORStringRef name = ExpectIdentifier();
    Block_.EnterContext(name.Text(), kindFunction);
    Builder().EnterBlock();
    ParameterPart();
    Block();
    Builder().ExitBlock();
    Block_.LeaveContext();
}

// ParameterPart: ε | "(" RestParameter ")" | "(" ParameterListOpt ")"
//              | "(" ParameterList "," RestParameter ")"
// Parameter: tkIdentifier ["=" AssignExpression]; RestParameter: "*" | tkIdentifier "*"
void tZORParser::ParameterPart() {
    if (!Accept(tkLeftParenthesis) || Accept(tkRightParenthesis)) return;
    for (;;) {
        if (Accept(tkMultiply)) {
            Builder().SetUnnamedRest();
            break;
        }
        const tZORStringRef name = ExpectIdentifier();
        if (Accept(tkMultiply)) {
            Builder().SetNamedRest(name);
            break;
        }
        tZORCodeNode* defaultValue = Accept(tkAssign) ? AssignExpression() : nullptr;
        Builder().AddParameter(name, defaultValue);
        if (!Accept(tkComma)) break;
    }
    Expect(tkRightParenthesis);
}

// PropertyDefinition: "property" tkIdentifier "{" PropertyStart PropertyHandlers "}"
// PropertyHandlers: Setter | Getter | Setter Getter | Getter Setter
void tZORParser::PropertyDefinition() {
    Expect(tkProperty);
    const tZORStringRef name = ExpectIdentifier();
    Expect(tkLeftBrace);
    Block_.EnterContext(name.Text(), kindProperty);
    if (Peek() == tkSetter) {
        Setter();
        if (Peek() == tkGetter) Getter();
    } else if (Peek() == tkGetter) {
        Getter();
        if (Peek() == tkSetter) Setter();
    } else {
        SyntaxError();
    }
    Expect(tkRightBrace);
    Block_.LeaveContext();
}

// Setter: "setter" "(" tkIdentifier ")" SetterStart Block
void tZORParser::Setter() {
    Expect(tkSetter);
    Expect(tkLeftParenthesis);
    const tZORStringRef parameter = ExpectIdentifier();
    Expect(tkRightParenthesis);
    Block_.EnterContext(u"(setter)", kindPropertySetter);
    Builder().EnterBlock();
    Builder().AddParameter(parameter, nullptr);
    Block();
    Builder().ExitBlock();
    Block_.LeaveContext();
}

// Getter: GetterHead GetterStart Block; GetterHead: "getter" "(" ")" | "getter"
void tZORParser::Getter() {
    Expect(tkGetter);
    if (Accept(tkLeftParenthesis)) Expect(tkRightParenthesis);
    Block_.EnterContext(u"(getter)", kindPropertyGetter);
    Builder().EnterBlock();
    Block();
    Builder().ExitBlock();
    Block_.LeaveContext();
}

// ClassDefinition: "class" tkIdentifier ClassStart ExtendsPart Block
// ExtendsPart: ε | "extends" AssignExpression
//            | "extends" AssignExpression "," ExtendsMark AssignExpression ("," AssignExpression)*
void tZORParser::ClassDefinition() {
    Expect(tkClass);
    const tZORStringRef name = ExpectIdentifier();
    Block_.EnterContext(name.Text(), kindClass);
    if (Accept(tkExtends)) {
        tZORCodeNode* first = AssignExpression();
        if (Accept(tkComma)) {
            Builder().AddSuperClass(first, false);
            do
                Builder().AddSuperClass(AssignExpression(), false);
            while (Accept(tkComma));
        } else {
            Builder().AddSuperClass(first, true);
        }
    }
    Block();
    Block_.LeaveContext();
}
