#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentList.h"

namespace {

// Notes its id when destroyed, and how many entries its list held at that moment.
struct Noted : dw::Component {
    Noted(int id, std::vector<int>& gone, const dw::ComponentList* list = nullptr)
        : id(id), gone(gone), list(list) {}
    ~Noted() override {
        gone.push_back(id);
        if (list) sizes.push_back(list->size());
    }
    int id;
    std::vector<int>& gone;
    const dw::ComponentList* list;
    static inline std::vector<size_t> sizes;
};

std::vector<int> Ids(const dw::ComponentList& l) {
    std::vector<int> out;
    for (const auto& c : l) out.push_back(static_cast<const Noted&>(*c).id);
    return out;
}

// A list of one keeps its entry in place; growing past one, erasing and clearing keep the order
// either way.
TEST(ComponentListTest, KeepsOrderFromOneEntryInPlaceToABlockAndBack) {
    std::vector<int> gone;
    {
        dw::ComponentList l;
        EXPECT_TRUE(l.empty());
        l.reserve(1);
        l.push_back(std::make_unique<Noted>(1, gone));
        EXPECT_EQ(Ids(l), (std::vector<int>{1}));
        l.erase(l.begin());
        EXPECT_TRUE(l.empty());
        EXPECT_EQ(gone, (std::vector<int>{1}));
        for (int id = 2; id <= 6; ++id) l.push_back(std::make_unique<Noted>(id, gone));
        EXPECT_EQ(Ids(l), (std::vector<int>{2, 3, 4, 5, 6}));
        l.erase(l.begin() + 1);
        EXPECT_EQ(Ids(l), (std::vector<int>{2, 4, 5, 6}));
        EXPECT_EQ(static_cast<Noted&>(*l[3]).id, 6);
    }
    EXPECT_EQ(gone, (std::vector<int>{1, 3, 2, 4, 5, 6})) << "the rest go first to last with the list";
}

TEST(ComponentListTest, EachEntryIsStillListedWhileItsDestructorRuns) {
    for (int n : {1, 3}) {
        Noted::sizes.clear();
        std::vector<int> gone;
        dw::ComponentList l;
        for (int id = 0; id < n; ++id) l.push_back(std::make_unique<Noted>(id, gone, &l));
        l.clear();
        EXPECT_TRUE(l.empty());
        EXPECT_EQ(Noted::sizes, std::vector<size_t>(static_cast<size_t>(n), static_cast<size_t>(n))) << n;
    }
}

}  // namespace
