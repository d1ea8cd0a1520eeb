// Native classes built from C++ classes: the typed constructor, methods and properties from
// member functions, fields and callables, class functions, script classes extending them,
// wrong contexts, and the lifetime of the C++ objects.
#include "bindings/bindings_test_support.h"
#include "vm/register_pool.h"

#include <zor2/bind_call.h>
#include <zor2/bind_class.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Instances alive, to check each C++ object is destroyed once with its script object.
int LiveAccounts = 0;

// Both constructors add to LiveAccounts and the destructor subtracts, so the count also covers
// copies. A constructor that did not count would make the lifetime tests drift below the true
// number.
class tAccount {
public:
    tAccount(std::u16string owner, int64_t balance) : Owner_(std::move(owner)), Balance_(balance) {
        ++LiveAccounts;
    }
    tAccount(const tAccount& other) : Owner_(other.Owner_), Balance_(other.Balance_) {
        ++LiveAccounts;
    }
    ~tAccount() { --LiveAccounts; }

    int64_t Deposit(int64_t amount) { return Balance_ += amount; }
    int64_t Balance() const { return Balance_; }
    void SetBalance(int64_t balance) { Balance_ = balance; }
    const std::u16string& Owner() const { return Owner_; }
    bool SameOwner(const tAccount& other) const { return Owner_ == other.Owner_; }

    int32_t Transfers = 0;

private:
    std::u16string Owner_;
    int64_t Balance_;
};

// The const field makes the type impossible to assign to, but it is still an aggregate: tPoint{1,
// 2} sets X and Y and leaves Dimensions at 2.
struct tPoint {
    double X = 0;
    double Y = 0;
    const int32_t Dimensions = 2;
};

class ClassBuilder : public BindingsTest {
protected:
    // Describes both classes through the builders and defines them in the fixture's engine. Where
    // a member is a lambda, its first parameter is the C++ object of the instance and only the
    // rest come from the script, so describe takes one script argument.
    void SetUp() override {
        BindingsTest::SetUp();
        Accounts.Constructor<std::u16string, int64_t>()
            .Method(u"deposit", &tAccount::Deposit)
            .Method(u"describe", [](const tAccount& a,
                                    const std::u16string& prefix) { return prefix + a.Owner(); })
            .Property(u"balance", &tAccount::Balance, &tAccount::SetBalance)
            .Property(u"owner", &tAccount::Owner)
            .Property(u"transfers", &tAccount::Transfers)
            .Method(u"sameOwner", &tAccount::SameOwner)
            .Method(u"transfer",
                    [](tAccount& from, tAccount& to, int64_t amount) {
                        // Both accounts arrive by reference, so the changes stay in the script's
                        // instances. With 10 in from, 0 in to and an amount of 4, they end at 6
                        // and 4, and the call answers 4.
                        from.Deposit(-amount);
                        ++from.Transfers;
                        return to.Deposit(amount);
                    })
            .Method(u"notify",
                    [](tAccount& a, const tZORVariant& callback) {
                        (void)ZORCallValue(callback); // may end the account's object
                        return a.Deposit(1);
                    })
            .Function(u"fee", [](double amount) { return amount / 100; });
        Accounts.Define(*Engine);
        // This builder ends with SetUp while the tests go on using Point, so a defined class does
        // not depend on its builder staying alive. Accounts is a member because a test asks it for
        // InstanceOf later.
        tZORClassBuilder<tPoint> point(u"Point");
        point.Property(u"x", &tPoint::X).Property(u"y", &tPoint::Y);
        // A const field gives a property that scripts can read but not set.
        point.Property(u"dimensions", &tPoint::Dimensions);
        point.Method(u"length", [](const tPoint& p) { return p.X + p.Y; });
        point.Method(u"plus", [](const tPoint& a, const tPoint& b) {
            return tPoint{a.X + b.X, a.Y + b.Y};
        });
        // A property made from one callable has a getter only. Like plus, it returns a tPoint by
        // value, which reaches the script as a new Point.
        point.Property(u"swapped", [](const tPoint& p) { return tPoint{p.Y, p.X}; });
        point.Define(*Engine);
    }

    tZORClassBuilder<tAccount> Accounts{u"Account"};
};

} // namespace

TEST_F(ClassBuilder, ConstructorMethodsAndPropertiesReachTheCppObject) {
    Run(u"var a = new Account('ann', 10); a.deposit(5); a.transfers = 2; a.balance += 1;");
    EXPECT_EQ(Evaluate(u"a.balance + ',' + a.owner + ',' + a.transfers"), "16,ann,2");
    EXPECT_EQ(Evaluate(u"a.describe('to ') + ',' + (a instanceof 'Account')"), "to ann,1");
    EXPECT_EQ(Evaluate(u"Account.fee(250)"), "2.5");

    tZORVariant account;
    Engine->EvaluateExpression(u"a", &account);
    // The returned shared_ptr shares ownership of the object the script works on, so it sees 10 +
    // 5 + 1 = 16. A value that is no instance gives null instead of an error.
    const std::shared_ptr<tAccount> held = Accounts.InstanceOf(account);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Balance(), 16);
    EXPECT_EQ(Accounts.InstanceOf(tZORVariant(int64_t{1})), nullptr);

    // A class without a constructor holds a default-made object.
    Run(u"var p = new Point(); p.x = 1.5; p.y = 2;");
    EXPECT_EQ(Evaluate(u"p.length() + ',' + p.dimensions"), "3.5,2");
}

TEST_F(ClassBuilder, WrongUsesRaiseTheEnginesErrors) {
    Run(u"var a = new Account('bo', 1); var p = new Point();");
    EXPECT_EQ(ScriptErrorOf(u"new Account('x');"), Message(ZORBadParamCount));
    EXPECT_EQ(ScriptErrorOf(u"a.deposit();"), Message(ZORBadParamCount));
    // The address differs between runs, so only the fixed start of the message and its fixed end
    // are compared.
    const std::string objectToInt = ScriptErrorOf(u"a.deposit(a);"); // the text shows addresses
    EXPECT_EQ(objectToInt.substr(0, 18), "(object)(object 0x");
    const std::string toInt = Message(ZORVariantConvertError, {u"", u"int"});
    EXPECT_EQ(objectToInt.substr(objectToInt.size() - toInt.size()), toInt);
    // The owner property was given a getter without a setter, and dimensions is a const field;
    // both refuse a write with the same error.
    EXPECT_EQ(ScriptErrorOf(u"a.owner = 'eve';"), Message(ZORAccessDenyed));
    EXPECT_EQ(ScriptErrorOf(u"p.dimensions = 3;"), Message(ZORAccessDenyed));
    // A class function belongs to the class object, so it is not found through an instance.
    EXPECT_EQ(ScriptErrorOf(u"a.fee(1);"), Message(ZORMemberNotFound, {u"fee"}));
    // A member of one class used on an instance of another finds no C++ object there.
    EXPECT_EQ(ScriptErrorOf(u"(p.length incontextof a)();"), Message(ZORNativeClassCrash));
}

TEST_F(ClassBuilder, InstancesPassedAsArgumentsReachTheirCppObjects) {
    ZORDefineFunction(*Engine, u"owner", [](const tAccount& a) { return a.Owner(); });
    Run(u"var a = new Account('ann', 10), b = new Account('bo', 0), c = new Account('ann', 1);");
    EXPECT_EQ(Evaluate(u"a.transfer(b, 4) + ',' + a.balance + ',' + a.transfers"), "4,6,1");
    EXPECT_EQ(Evaluate(u"a.sameOwner(c) + ',' + a.sameOwner(b) + ',' + owner(b)"), "1,0,bo");
    // An object of the wrong class and null both fail as invalid parameters, while a string fails
    // earlier, at its conversion to an object.
    EXPECT_EQ(ScriptErrorOf(u"a.transfer(new Point(), 1);"), Message(ZORInvalidParam));
    EXPECT_EQ(ScriptErrorOf(u"owner(null);"), Message(ZORInvalidParam));
    EXPECT_EQ(ScriptErrorOf(u"owner('ann');"),
              Message(ZORVariantConvertErrorToObject, {u"(string)\"ann\""}));
}

TEST_F(ClassBuilder, MembersAnsweringTheirClassMakeNewInstances) {
    // p.plus(r) is (11, 22) and swapped turns it into (22, 11), whose length, the plain sum here,
    // is 33.
    Run(u"var p = new Point(), r = new Point(); p.x = 1; p.y = 2; r.x = 10; r.y = 20; "
        u"var q = p.plus(r).swapped;");
    EXPECT_EQ(Evaluate(u"q.x + ',' + q.y + ',' + (q instanceof 'Point') + ',' + q.length()"),
              "22,11,1,33");
    Run(u"q.x = 0;");
    EXPECT_EQ(Evaluate(u"p.plus(q).x + ',' + p.plus(q).y"), "1,13"); // each an instance of its own
}

TEST_F(ClassBuilder, ScriptClassesExtendABuiltClass) {
    // The script constructor has to call super.Account, since that call makes the C++ object the
    // inherited members work on. Here the balance starts at 100, and accrue deposits 100 * 2,
    // giving 300.
    Run(u"class Savings extends Account { var rate; function Savings(owner, rate) { "
        u"super.Account(owner, 100); this.rate = rate; } "
        u"function accrue() { return deposit(balance * rate); } } var s = new Savings('cy', 2);");
    EXPECT_EQ(Evaluate(u"s.accrue() + ',' + s.owner + ',' + (s instanceof 'Account')"), "300,cy,1");
    // A subclass whose constructor does not run the native one holds no C++ object.
    Run(u"class Broken extends Account { function Broken() {} } var b = new Broken();");
    EXPECT_EQ(ScriptErrorOf(u"b.deposit(1);"), Message(ZORNativeClassCrash));
}

TEST_F(ClassBuilder, EachCppObjectLivesAsLongAsItsInstance) {
    // Three accounts are constructed, but the second constructor call on a drops the object it
    // held, so two remain alive.
    Run(u"var a = new Account('a', 1), b = new Account('b', 2); a.Account('again', 3);");
    EXPECT_EQ(LiveAccounts, 2); // constructing again replaced a's object
    EXPECT_EQ(Evaluate(u"a.owner"), "again");
    Run(u"a = void;");
    CompactPool(); // registers of finished runs keep their values until then
    EXPECT_EQ(LiveAccounts, 1);
    Run(u"invalidate b;");
    EXPECT_EQ(LiveAccounts, 0); // an invalidated instance lets its object go at once
    // The variable b still refers to the script object, and using it gives the invalid object
    // error, not the one for a missing C++ object.
    EXPECT_EQ(ScriptErrorOf(u"b.deposit(1);"), Message(ZORInvalidObject));
    Run(u"var c = new Account('c', 3);");
    // The new engine is built before the assignment destroys the old one, and c's account goes
    // with the old one. Account is not defined in the new engine.
    Engine = std::make_unique<tZOR>(); // the old engine ends
    EXPECT_EQ(LiveAccounts, 0);
}

TEST_F(ClassBuilder, AnObjectEndedWhileItsMethodRunsLivesUntilTheMethodReturns) {
    Run(u"var a = new Account('a', 1); function end() { invalidate a; } "
        u"function again() { a.Account('b', 10); }");
    // The callback gives a a new account holding 10, yet notify goes on with the old one: 1 + 1 =
    // 2. The call must therefore keep its object alive until it returns.
    EXPECT_EQ(Evaluate(u"a.notify(again)"), "2"); // ran on the object it started with
    EXPECT_EQ(Evaluate(u"a.balance"), "10");
    // This run starts on the new account, so 10 + 1 = 11 is still answered although the callback
    // has invalidated a.
    EXPECT_EQ(Evaluate(u"a.notify(end)"), "11");
    EXPECT_EQ(ScriptErrorOf(u"a.balance;"), Message(ZORInvalidObject));
}
