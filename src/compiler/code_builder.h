// The builder of a code context: while a body's text is read, the parser's actions build its
// expression trees, statements and definitions here; commit hands the finished code to the
// context and the builder is then freed whole.
#pragma once

#include "compiler/code_node.h"
#include "compiler/local_scopes.h"
#include "vm/code_context.h"
#include "vm/instruction_set.h"

#include <zor2/dispatch.h>
#include <zor2/messages.h>
#include <zor2/variant.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <vector>

class tZORScriptBlock;

class tZORCodeBuilder {
public:
    // Makes the context it builds inside the parent builder's (none: the top level); a class
    // emits its prologue at once.
    tZORCodeBuilder(tZORCodeBuilder* parent, const char16_t* name, tZORScriptBlock* block,
                    int32_t kind);
    tZORCodeBuilder(const tZORCodeBuilder&) = delete;
    tZORCodeBuilder& operator=(const tZORCodeBuilder&) = delete;

    // The context being built; the builder holds a reference to it.
    tZORInterCodeContext& Context() const { return *Context_.Get(); }

    // ---- expression trees (nodes live until commit) ----
    // Folds to a constant node when every operand is a constant and the kind folds.
    tZORCodeNode* MakeNode(int32_t kind, tZORCodeNode* a, tZORCodeNode* b = nullptr);
    // The conditional operator (274); never folded.
    tZORCodeNode* MakeNode(int32_t kind, tZORCodeNode* a, tZORCodeNode* b, tZORCodeNode* c);
    tZORCodeNode* MakeLeaf(int32_t kind);
    // A leaf holding a value: identifier (386) and regular-expression (387) texts.
    tZORCodeNode* MakeLeaf(int32_t kind, const tZORVariant& value);
    tZORCodeNode* MakeConstant(const tZORVariant& value);
    // Open array and dictionary literals of the parser.
    void PushLiteral(tZORCodeNode* literal) { LiteralStack_.push_back(literal); }
    tZORCodeNode* TopLiteral() const { return LiteralStack_.back(); }
    tZORCodeNode* PopLiteral();

    // ---- expressions as statements ----
    // Generates the expression for its effect only.
    void GenerateForEffect(tZORCodeNode* node);
    // Generates the expression and answers the register holding its value (valid until the
    // next statement starts).
    int32_t GenerateValue(tZORCodeNode* node);

    // ---- statements ----
    // A statement of this body's own list is finished: its nodes go when nothing still holds
    // one (an open statement such as a for loop's step, or a class's super-class expression),
    // so a long body holds the nodes of one statement at a time.
    void EndStatement();
    void EnterBlock();
    void ExitBlock();
    void BeginLoop(bool isDoWhile);
    void LoopCondition(tZORCodeNode* condition, bool isDoWhile);
    void EndWhile();
    void EndDoWhile();
    void BeginIf();
    void IfCondition(tZORCodeNode* condition);
    void EndIf();
    void BeginElse();
    void EndElse();
    void BeginFor(bool withScope);
    void ForTest(tZORCodeNode* condition); // null: no condition
    void ForStep(tZORCodeNode* step);      // null: no step
    void EndFor();
    void BeginSwitch(tZORCodeNode* value);
    void CaseLabel(tZORCodeNode* value); // null: "default"
    void EndSwitch();
    void BeginWith(tZORCodeNode* object);
    void EndWith();
    void BeginTry();
    void BeginCatch(const tZORStringRef* name); // null: no exception variable
    void EndCatch();
    void Break();
    void Continue();
    void Return(tZORCodeNode* value); // null: "return;"
    void Throw(tZORCodeNode* value);
    void Debugger();

    // ---- definitions ----
    // "var"/"const": a member of this outside any scope, else a local variable; register 0
    // stores void.
    void DefineVariable(const tZORStringRef& name, int32_t valueRegister);
    void AddParameter(const tZORStringRef& name, tZORCodeNode* defaultValue); // null: no default
    void SetUnnamedRest();
    void SetNamedRest(const tZORStringRef& name);
    void AddSuperClass(tZORCodeNode* expression, bool sole);

    // Finishes the context: registration in the parent, code insertions, jump fix-up and
    // threading, data area; hands the code to the context. Called by LeaveContext, after which
    // the builder goes.
    void Commit();

private:
    // What GenerateExpression is asked to do with an lvalue-capable node.
    enum class tRequestKind {
        Read,
        Assign,
        Operate,
        PreInc,
        PreDec,
        PostInc,
        PostDec,
        Delete,
        Call,
        DirectRead,
        DirectAssign,
        Typeof,
    };
    struct tRequest {
        tRequestKind Kind = tRequestKind::Read;
        int32_t Register = 0; // Assign, Operate, DirectAssign: the value; Call: the result
        int32_t Opcode = 0;   // Operate: the in-place opcode of the operator
    };
    // GenerateExpression's answers when the value was left in the flag.
    static constexpr int32_t ResultFlag = INT32_MIN;
    static constexpr int32_t ResultNotFlag = INT32_MIN + 1;
    static constexpr bool IsFlagCode(int32_t r) { return r == ResultFlag || r == ResultNotFlag; }
    static constexpr tRequest Read() { return {}; }
    static constexpr tRequest WithKind(tRequestKind kind, int32_t reg = 0) {
        return {kind, reg, 0};
    }

    // One open statement.
    enum tNestKind : int32_t {
        nestScope,
        nestWhile,
        nestDoWhile,
        nestFor,
        nestSwitch,
        nestIf,
        nestElse,
        nestTry,
        nestCatch,
        nestWith,
    };
    struct tNest {
        tNestKind Kind;
        bool Flag = false;    // for: own scope; switch: no case yet; catch: has a scope
        int32_t Register = 0; // switch: value; with: object
        int32_t Start = 0;    // loop start
        std::vector<int32_t> ExitJumps;
        std::vector<int32_t> ContinueJumps;
        int32_t JumpPosition = -1;
        int32_t SkipPosition = -1;
        tZORCodeNode* Step = nullptr;
        int32_t VariableCount = 0;
    };
    struct tArgument {
        int32_t Register;
        int32_t Kind; // tZORArgumentKind
    };
    struct tCallFrame {
        std::vector<tArgument> Arguments;
        bool HasSpread = false;
        bool Omit = false;
    };
    struct tRegistration {
        int32_t ValueIndex;
        int32_t NameIndex;
        bool BindThis;
    };

    // Operand words of register and constant numbers.
    static constexpr int32_t R(int32_t number) { return ZOREncodeRegister(number); }
    static constexpr int32_t K(int32_t index) { return ZOREncodeConstant(index); }

    // Expression generation: answers the register holding the value (>= 1 a temporary that may
    // be changed in place, <= 0 one that must not be), or a flag code in a boolean context;
    // counter is the next free temporary.
    int32_t GenerateExpression(tZORCodeNode* node, bool wanted, bool booleanContext,
                               const tRequest& request, int32_t& counter);
    int32_t GenerateNode(tZORCodeNode* node, bool wanted, bool booleanContext,
                         const tRequest& request, int32_t& counter);
    int32_t GenerateBinaryChain(tZORCodeNode* node, int32_t& counter);
    int32_t GenerateWithMember(tZORCodeNode* node, bool wanted, const tRequest& request,
                               int32_t& counter);
    int32_t GenerateConditional(tZORCodeNode* node, bool wanted, bool booleanContext,
                                int32_t& counter);
    // One operator of a chain, given what its left operand generated.
    using tChainStep = int32_t (tZORCodeBuilder::*)(tZORCodeNode* node, int32_t left,
                                                    bool booleanContext, int32_t& counter);
    int32_t GenerateLeftChain(tZORCodeNode* node, bool (*inChain)(int32_t),
                              bool innerBooleanContext, bool booleanContext, tChainStep step,
                              int32_t& counter);
    int32_t GenerateLogical(tZORCodeNode* node, bool booleanContext, int32_t& counter);
    int32_t GenerateLogicalStep(tZORCodeNode* node, int32_t f, bool booleanContext,
                                int32_t& counter);
    int32_t GenerateComparison(tZORCodeNode* node, bool booleanContext, int32_t& counter);
    int32_t GenerateComparisonStep(tZORCodeNode* node, int32_t r, bool booleanContext,
                                   int32_t& counter);
    int32_t GenerateMember(tZORCodeNode* node, bool wanted, const tRequest& request,
                           int32_t& counter);
    // The object register of a member access; member reads below it go in a loop.
    int32_t GenerateMemberObject(tZORCodeNode* objectNode, int32_t& counter);
    // The key operand of a member node: a name constant, or the index's register.
    int32_t GenerateMemberKey(tZORCodeNode* node, int32_t& counter);
    int32_t GenerateThroughProperty(tZORCodeNode* node, bool wanted, const tRequest& request,
                                    int32_t& counter);
    int32_t GenerateIdentifier(tZORCodeNode* node, bool wanted, const tRequest& request,
                               int32_t& counter);
    int32_t GenerateSuper(bool wanted, bool booleanContext, const tRequest& request,
                          int32_t& counter);
    int32_t GenerateCall(tZORCodeNode* node, bool wanted, int32_t& counter);
    void GenerateArguments(tZORCodeNode* arguments, int32_t& counter);
    void EmitArgumentList(int32_t position);
    int32_t GenerateArrayLiteral(tZORCodeNode* node, bool wanted, int32_t& counter);
    int32_t GenerateDictionaryLiteral(tZORCodeNode* node, bool wanted, int32_t& counter);
    int32_t GenerateRegExp(tZORCodeNode* node, bool wanted, int32_t& counter);
    // Constructs the global class `className` into t for a literal of `elements` elements.
    void EmitNewGlobalClass(const char16_t* className, int32_t elements, int32_t t,
                            int32_t position);
    // Copies a register that must not be changed into a fresh temporary.
    int32_t ToTemporary(int32_t r, int32_t& counter, int32_t position);
    // Leaves a generated value's truth in the flag; answers ResultFlag or ResultNotFlag.
    int32_t ToFlag(int32_t r, int32_t position);
    // Emits the jump taken when the condition value r (register or flag code) is true / false.
    int32_t EmitConditionJump(int32_t r, bool whenTrue, int32_t position);
    void RaiseMaxRegisterCount(int32_t counter) {
        if (counter - 1 > MaxRegisterCount_) MaxRegisterCount_ = counter - 1;
    }
    // Frees the temporaries from `keep` up. They are a stack: a free never goes above the next
    // free one. The frame keeps room for the highest one taken.
    void ReleaseTemporaries(int32_t& counter, int32_t keep) {
        ZOR_ASSERT(keep >= TempRegisterBase_ && keep <= counter,
                   "temporaries are freed from the top of their stack");
        RaiseMaxRegisterCount(counter);
        counter = keep;
    }
    // Statement-level generation with the counter starting at tempRegisterBase.
    int32_t GenerateStatementExpression(tZORCodeNode* node, bool wanted, bool booleanContext);
    // A condition for a statement: answers the jump taken when it is true / false.
    int32_t GenerateConditionJump(tZORCodeNode* condition, bool whenTrue);
    int32_t WithRegister() const;
    // Checks the innermost open statement; a wrong one is reported as a syntax error.
    bool CheckTop(tNestKind kind);
    void PushNest(tNestKind kind);
    void FixJumps(const std::vector<int32_t>& jumps, int32_t target);
    // The innermost for record (below its own scope record when it has one); a missing one is
    // reported as a syntax error and answers null.
    tNest* ForRecord();
    int32_t VariableRegister(int32_t variable) const {
        return -(variable + Context_->VariableRegisterOffset() + 1);
    }

    // Code emission; position -1 adds no source-position entry.
    void Emit(int32_t word, int32_t position);
    // Emits a whole instruction at the given source position.
    void EmitInstruction(int32_t position, std::initializer_list<int32_t> words);
    // Emits a jump with an empty offset and records it; answers its position.
    int32_t EmitJump(int32_t opcode, int32_t position);
    void FixJump(int32_t jumpPosition, int32_t target);
    int32_t AddConstant(const tZORVariant& value);
    // Running out of memory while building is a script error at the current position.
    [[noreturn]] void ThrowOutOfMemory() const;
    int32_t CurrentPosition() const;
    void ReportError(const tZORMessageEntry& message);

    // Registration in the parent, insertions and jump threading (commit steps).
    void RegisterInParent();
    int32_t HoistedCode(int32_t* into);
    // Moves jumps and positions for k words inserted at the end of the prologue.
    void MakeRoomAtPrologueEnd(int32_t k);
    void GiveBackLargeSlack();
    void ThreadJumps();

    int32_t Kind() const { return Context_->Kind(); }
    const char16_t* Name() const { return Context_->Name(); }
    int32_t CodeSize() const { return static_cast<int32_t>(Code_.size()); }

    tZORObjectRef<tZORInterCodeContext> Context_;
    tZORCodeBuilder* Parent_;
    tZORScriptBlock* Block_;
    // Of a class with super classes: the builder of its super-class getter, committed with it.
    std::unique_ptr<tZORCodeBuilder> SuperClassGetter_;

    int32_t TempRegisterBase_ = 1;
    std::vector<int32_t> Code_;
    std::vector<tZORVariant> BuildConstants_;
    tZORLocalScopes LocalNamespace_;
    std::deque<tZORCodeNode> NodePool_; // stable addresses, few allocations
    std::vector<tZORCodeNode*> LiteralStack_;
    std::vector<tCallFrame> CallFrames_;
    int32_t LastIfJump_ = -1;
    std::vector<tNest> NestStack_;
    std::vector<int32_t> JumpList_;
    std::vector<tRegistration> PendingRegistrations_;
    int32_t PrologueEnd_ = 0;
    int32_t LastSourcePosition_ = -1;
    std::vector<tZORSourcePosition> SourcePositions_;
    tZORCodeNode* SuperClassExpr_ = nullptr;
    bool SuperMode_ = false;
    int32_t ExpressionDepth_ = 0;
    int32_t MaxRegisterCount_ = 0;
    int32_t ParameterCount_ = 0;
    int32_t UnnamedRestCount_ = 0;
    int32_t RestParameterIndex_ = -1;
    bool LooksUpNames_ = false; // an instruction names the lookup register
    std::vector<int32_t> SuperClassGetterPositions_;
};
