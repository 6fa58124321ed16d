#pragma once

#include "accounting/models/account.h"

#include <vector>

namespace orvane {

// The chart as a tree, each account once. Children keep the order of the flat list (the
// server's). An account whose parent is not in the list stands at the root in its place, so no
// account is lost; accounts that name each other as parents are cut at the first of them.
struct AccountTree
{
    static constexpr int kNone = -1;

    struct Node
    {
        Account account;
        int parent = kNone;
        std::vector<int> children;
    };

    std::vector<Node> nodes;
    std::vector<int> roots;
};

AccountTree accountTreeOf(const std::vector<Account>& accounts);

} // namespace orvane
