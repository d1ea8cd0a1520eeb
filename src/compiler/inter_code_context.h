// A code context: one compiled body (script, function, property, accessor, class) and its builder.
#pragma once

#include "compiler/code_node.h"
#include "compiler/local_scopes.h"

#include <zor2/messages.h>
#include <zor2/string_block.h>
#include <zor2/variant.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class tZORScriptBlock;

enum tZORContextKind : int32_t {
    kindTopLevel = 0,
    kindFunction = 1,
    kindFunctionExpression = 2,
    kindProperty = 3,
    kindPropertySetter = 4,
    kindPropertyGetter = 5,
    kindClass = 6,
    kindSuperClassGetter = 7,
};

// One entry of the code-to-source table.
struct tZORSourcePosition {
    int32_t CodePosition;
    int32_t SourcePosition;
};

// A compiled body. While its text is read the parser's actions build it through the operations
// below (expression trees, statements, definitions); LeaveContext of the script block commits
// it, after which only the run-time part (code, data area, frame sizes, positions, links) is used.
class tZORInterCodeContext {
public:
    // Appends itself to the block's contexts; a class emits its prologue at once. Every kind
    // other than the top level holds a use count of the block.
    tZORInterCodeContext(tZORInterCodeContext* parent, const char16_t* name, tZORScriptBlock* block,
                         int32_t kind);
    tZORInterCodeContext(const tZORInterCodeContext&) = delete;
    tZORInterCodeContext& operator=(const tZORInterCodeContext&) = delete;

    void AddRef() { ++RefCount_; }
    void Release();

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
    void ForTest(tZORCodeNode* condition);  // null: no condition
    void ForStep(tZORCodeNode* step);       // null: no step
    void EndFor();
    void BeginSwitch(tZORCodeNode* value);
    void CaseLabel(tZORCodeNode* value);    // null: "default"
    void EndSwitch();
    void BeginWith(tZORCodeNode* object);
    void EndWith();
    void BeginTry();
    void BeginCatch(const tZORStringRef* name); // null: no exception variable
    void EndCatch();
    void Break();
    void Continue();
    void Return(tZORCodeNode* value);       // null: "return;"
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
    // threading, data area; empties every build-time structure. Called by LeaveContext.
    void Commit();

    // ---- run-time view ----
    int32_t Kind() const { return Kind_; }
    const char16_t* Name() const { return Name_.empty() ? nullptr : Name_.c_str(); }
    tZORInterCodeContext* Parent() const { return Parent_; }
    tZORScriptBlock* Block() const { return Block_; }
    const int32_t* Code() const { return Code_.data(); }
    int32_t CodeSize() const { return static_cast<int32_t>(Code_.size()); }
    const tZORVariant* DataArea() const { return DataArea_.data(); }
    int32_t DataCount() const { return static_cast<int32_t>(DataArea_.size()); }
    int32_t MaxRegisterCount() const { return MaxRegisterCount_; }
    int32_t MaxVariableCount() const { return LocalNamespace_.MaxVariableCount(); }
    int32_t VariableReserveCount() const { return VariableReserveCount_; }
    int32_t VariableRegisterOffset() const { return VariableRegisterOffset_; }
    int32_t ParameterCount() const { return ParameterCount_; }
    int32_t UnnamedRestCount() const { return UnnamedRestCount_; }
    int32_t RestParameterIndex() const { return RestParameterIndex_; }
    const std::vector<int32_t>& SuperClassGetterPositions() const { return SuperClassGetterPositions_; }
    tZORInterCodeContext* PropertySetter() const { return PropertySetter_; }
    tZORInterCodeContext* PropertyGetter() const { return PropertyGetter_; }
    tZORInterCodeContext* SuperClassGetter() const { return SuperClassGetter_; }

    // The display name of the kind: "function", "class", ...
    const char16_t* GetDisplayName() const;
    // Source position of a code position; -1 when the table is empty.
    int32_t CodeToSourcePosition(int32_t codePosition);
    // "(function) name"; accessors show their property's name.
    tZORStringRef DescribeBriefly() const;
    // "test code(3)[(function) f]"
    tZORStringRef DescribePosition(int32_t codePosition);

private:
    struct tNest;
    struct tCallFrame;
    struct tCodePatch;
    struct tRegistration {
        int32_t ValueIndex;
        int32_t NameIndex;
        bool BindThis;
    };

    ~tZORInterCodeContext();

    // Code emission; position -1 adds no source-position entry.
    void Emit(int32_t word, int32_t position);
    // Emits a whole instruction at the given source position.
    void EmitInstruction(int32_t position, std::initializer_list<int32_t> words);
    // Emits a jump with an empty offset and records it; answers its position.
    int32_t EmitJump(int32_t opcode, int32_t position);
    void FixJump(int32_t jumpPosition, int32_t target);
    int32_t AddConstant(const tZORVariant& value);
    int32_t CurrentPosition() const;
    void ReportError(const tZORMessageEntry& message);
    tZORCodeNode* AddNode(std::unique_ptr<tZORCodeNode> node);

    // Registration in the parent, insertions and jump threading (commit steps).
    void RegisterInParent();
    void ApplyInsertions();
    void InsertCode(int32_t position, const std::vector<int32_t>& words);
    void ThreadJumps();

    int32_t RefCount_ = 1;

    // build-time
    int32_t TempRegisterBase_ = 1;
    std::vector<int32_t> Code_;
    std::vector<tZORVariant> BuildConstants_;
    std::vector<tZORVariant> DataArea_;
    tZORLocalScopes LocalNamespace_;
    std::vector<std::unique_ptr<tZORCodeNode>> NodePool_;
    std::vector<tZORCodeNode*> LiteralStack_;
    std::vector<tCallFrame> CallFrames_;
    int32_t LastIfJump_ = -1;
    std::vector<tNest> NestStack_;
    std::vector<int32_t> JumpList_;
    std::vector<tRegistration> PendingRegistrations_;
    int32_t PrologueEnd_ = 0;
    int32_t LastSourcePosition_ = -1;
    bool SourcePositionsSorted_ = true;
    std::vector<tZORSourcePosition> SourcePositions_;
    tZORCodeNode* SuperClassExpr_ = nullptr;
    int32_t VariableRegisterOffset_;
    bool SuperMode_ = false;
    int32_t MaxRegisterCount_ = 0;
    int32_t VariableReserveCount_ = 0;
    int32_t ParameterCount_ = 0;
    int32_t UnnamedRestCount_ = 0;
    int32_t RestParameterIndex_ = -1;
    std::vector<int32_t> SuperClassGetterPositions_;

    // identity and links
    std::u16string Name_;
    tZORInterCodeContext* Parent_;
    tZORScriptBlock* Block_;
    int32_t Kind_;
    tZORInterCodeContext* PropertySetter_ = nullptr;
    tZORInterCodeContext* PropertyGetter_ = nullptr;
    tZORInterCodeContext* SuperClassGetter_ = nullptr;
};
