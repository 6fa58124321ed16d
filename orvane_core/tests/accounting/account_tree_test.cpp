// The chart as a tree: order, depth, and accounts whose parent is missing or loops.

#include "accounting/account_tree.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Only the id and the parent matter to the shape; the other fields are filled with plain values.
Account accountOf(qint64 id, std::optional<qint64> parent)
{
    Account account;
    account.id = id;
    account.parentId = parent;
    account.level = AccountLevel::group;
    account.code = QString::number(id);
    account.name = QString::number(id);
    return account;
}

// Each root with its descendants in order, as "id(child child)".
std::string shapeOf(const AccountTree& tree)
{
    // Children are held as indexes into tree.nodes, not as nodes. The function must be a named
    // std::function so that it can call itself, and it has no guard against loops: it ends only
    // because the tree it is given has none.
    std::function<std::string(int)> node = [&](int at) {
        std::string text = std::to_string(tree.nodes[at].account.id);
        if (!tree.nodes[at].children.empty()) {
            text += '(';
            for (std::size_t i = 0; i < tree.nodes[at].children.size(); ++i)
                text += (i ? " " : "") + node(tree.nodes[at].children[i]);
            text += ')';
        }
        return text;
    };
    std::string shape;
    for (std::size_t i = 0; i < tree.roots.size(); ++i)
        shape += (i ? " " : "") + node(tree.roots[i]);
    return shape;
}

// Siblings keep the order of the flat list, so 12 comes before 11. Account 5 names the unknown
// parent 99 and becomes a root between 1 and 2, with its child 51 still below it. When 1 and 2
// name each other, 1 comes first and becomes the root, and 2 stays its child.
TEST(AccountTreeTest, ShapesFromTheFlatList)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<qint64, std::optional<qint64>>> accounts;
        std::string shape;
    } cases[] = {
        {"nothing", {}, ""},
        {"two groups, children in the list's order",
         {{1, {}}, {2, {}}, {12, 1}, {21, 2}, {11, 1}, {111, 11}},
         "1(12 11(111)) 2(21)"},
        {"a child listed before its parent", {{11, 1}, {1, {}}}, "1(11)"},
        {"a missing parent puts the account at the root in its place",
         {{1, {}}, {5, 99}, {51, 5}, {2, {}}},
         "1 5(51) 2"},
        {"an account that is its own parent", {{3, 3}}, "3"},
        {"two accounts naming each other are cut at the first", {{1, 2}, {2, 1}}, "1(2)"},
    };
    for (const auto& c : cases) {
        std::vector<Account> accounts;
        for (const auto& [id, parent] : c.accounts)
            accounts.push_back(accountOf(id, parent));
        const AccountTree tree = accountTreeOf(accounts);
        EXPECT_EQ(shapeOf(tree), c.shape) << c.name;
        // The count catches an account that was left out of the nodes or added twice.
        EXPECT_EQ(tree.nodes.size(), accounts.size()) << c.name << ": every account once";
    }
}

} // namespace
} // namespace orvane
