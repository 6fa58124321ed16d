#include "accounting/account_tree.h"

#include <unordered_map>

namespace orvane {

AccountTree accountTreeOf(const std::vector<Account>& accounts)
{
    AccountTree tree;
    tree.nodes.reserve(accounts.size());
    // The first account of each id; a repeated id is a second node of its own.
    std::unordered_map<qint64, int> byId;
    for (const Account& account : accounts) {
        byId.try_emplace(account.id, int(tree.nodes.size()));
        tree.nodes.push_back({account, AccountTree::kNone, {}});
    }
    std::unordered_map<int, std::vector<int>> childrenOf;
    for (int i = 0; i < int(tree.nodes.size()); ++i) {
        const auto& parentId = tree.nodes[i].account.parentId;
        const auto found = parentId ? byId.find(*parentId) : byId.end();
        if (found != byId.end() && found->second != i)
            childrenOf[found->second].push_back(i);
    }
    std::vector<bool> placed(tree.nodes.size(), false);
    std::vector<int> pending;
    const auto place = [&](int root) {
        placed[root] = true;
        pending.push_back(root);
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            const auto children = childrenOf.find(at);
            if (children == childrenOf.end())
                continue;
            for (int child : children->second) {
                if (placed[child])
                    continue;
                placed[child] = true;
                tree.nodes[child].parent = at;
                tree.nodes[at].children.push_back(child);
                pending.push_back(child);
            }
        }
    };
    // Top-level accounts and those whose parent is missing, in the list's order.
    for (int i = 0; i < int(tree.nodes.size()); ++i) {
        const auto& parentId = tree.nodes[i].account.parentId;
        const auto found = parentId ? byId.find(*parentId) : byId.end();
        if (found == byId.end() || found->second == i) {
            tree.roots.push_back(i);
            place(i);
        }
    }
    // What is left hangs on a loop of parents: its first account becomes a root.
    for (int i = 0; i < int(tree.nodes.size()); ++i) {
        if (!placed[i]) {
            tree.roots.push_back(i);
            place(i);
        }
    }
    return tree;
}

} // namespace orvane
