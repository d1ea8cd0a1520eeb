// The member table's enumeration order, checked against a plain model of the buckets: adding
// at the chain's head, move-to-front of lookups behind three live entries, removal. Large
// tables are indexed, which must not change the order.
#include "objects/member_table.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// The model: per bucket an optional inline name and a chain of names, head first.
class tModel {
public:
    explicit tModel(int hashbits) : Buckets_(size_t{1} << hashbits) {}

    void Add(const std::u16string& name) {
        tBucket& b = Bucket(name);
        if (Contains(b, name)) return Find(name); // adding looks the name up first
        if (b.Inline.empty())
            b.Inline = name;
        else
            b.Chain.push_front(name);
    }
    void Find(const std::u16string& name) {
        tBucket& b = Bucket(name);
        for (size_t i = 0; i < b.Chain.size(); ++i) {
            if (b.Chain[i] != name) continue;
            if (i >= 3) {
                b.Chain.erase(b.Chain.begin() + static_cast<long>(i));
                b.Chain.push_front(name);
            }
            return;
        }
    }
    void Remove(const std::u16string& name) {
        tBucket& b = Bucket(name);
        if (b.Inline == name) {
            b.Inline.clear();
            return;
        }
        for (auto it = b.Chain.begin(); it != b.Chain.end(); ++it)
            if (*it == name) {
                b.Chain.erase(it);
                return;
            }
    }
    std::vector<std::u16string> Order() const {
        std::vector<std::u16string> order;
        for (const tBucket& b : Buckets_) {
            order.insert(order.end(), b.Chain.begin(), b.Chain.end());
            if (!b.Inline.empty()) order.push_back(b.Inline);
        }
        return order;
    }

private:
    struct tBucket {
        std::u16string Inline;
        std::deque<std::u16string> Chain;
    };
    tBucket& Bucket(const std::u16string& name) {
        return Buckets_[BlockHash(name.c_str()) & (Buckets_.size() - 1)];
    }
    static bool Contains(const tBucket& b, const std::u16string& name) {
        if (b.Inline == name) return true;
        for (const std::u16string& n : b.Chain)
            if (n == name) return true;
        return false;
    }
    std::vector<tBucket> Buckets_;
};

std::vector<std::u16string> TableOrder(tZORMemberTable& table) {
    std::vector<std::u16string> order;
    table.Walk([&](tZORMemberEntry& e) {
        order.emplace_back(e.Name.Text(), e.Name.Length());
        return true;
    });
    return order;
}

std::u16string Name(uint32_t n) {
    std::string narrow = "m" + std::to_string(n);
    return std::u16string(narrow.begin(), narrow.end());
}

} // namespace

// Tables of 3000 names grow well past the indexing threshold; tables of 12 names keep reusing
// the room of their block and the emptied entries of their buckets. After the first adds,
// lookups, removals and re-adds are mixed.
TEST(MemberTableOrder, MatchesTheBucketModelSmallAndIndexed) {
    struct tCase {
        int HashBits;
        uint32_t Names;
        int FirstAdds;
    };
    for (const tCase c : {tCase{0, 3000, 2500}, tCase{3, 3000, 2500}, tCase{7, 3000, 2500},
                          tCase{0, 12, 6}, tCase{3, 12, 6}}) {
        const int hashbits = c.HashBits;
        tZORMemberTable table(hashbits);
        tModel model(hashbits);
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 8) % c.Names; };
        for (int step = 0; step < 20000; ++step) {
            const std::u16string name = Name(next());
            const uint32_t action = step < c.FirstAdds ? 0 : next() % 4;
            tZORVariant removed;
            switch (action) {
            case 0:
                table.FindOrAdd(name.c_str(), nullptr, nullptr);
                model.Add(name);
                break;
            case 1:
            case 2:
                table.Find(name.c_str(), nullptr);
                model.Find(name);
                break;
            default: table.Remove(name.c_str(), removed); model.Remove(name);
            }
            if (step % 997 == 0) {
                ASSERT_EQ(TableOrder(table), model.Order()) << "step " << step;
            }
        }
        EXPECT_EQ(TableOrder(table), model.Order())
            << "hashbits " << hashbits << ", names " << c.Names;
        EXPECT_EQ(table.Count(), static_cast<int32_t>(model.Order().size()));
    }
}

TEST(MemberTableOrder, HintsFindIndexedEntriesAndRecordMisses) {
    tZORMemberTable table(3);
    for (uint32_t n = 0; n < 1000; ++n)
        table.FindOrAdd(Name(n).c_str(), nullptr, nullptr);
    uint32_t hint = 0;
    ASSERT_NE(table.Find(u"m500", &hint), nullptr);
    EXPECT_EQ(hint, BlockHash(u"m500"));
    EXPECT_NE(table.Find(u"m500", &hint), nullptr);
    uint32_t missing = 0;
    EXPECT_EQ(table.Find(u"absent", &missing), nullptr);
    EXPECT_EQ(missing, BlockHash(u"absent"));
    EXPECT_EQ(table.Find(u"absent", &missing), nullptr);
}
