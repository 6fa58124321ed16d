#pragma once

#include "platform/providers/providers.h"
#include "platform/time/clock.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace orvane {

// A list that a refresh reaches when it is open: its entry, and how to ask its controller to
// reload without waiting.
struct RefreshableList
{
    const AnyEntry* entry = nullptr;
    std::function<void(Ref&)> refresh;
};

// For a notifier entry whose controller offers `QCoro::Task<> refresh()`, which never fails.
template<typename Controller>
RefreshableList refreshableList(const NotifierProvider<Controller>& entry)
{
    return {&entry, [&entry](Ref& ref) { ref.read(entry.notifier()).refresh(); }};
}

// The program's invoice lists, in the order they are refreshed: sales, purchases, purchase
// returns, sales returns.
std::vector<RefreshableList> invoiceLists();

// Refreshes the open invoice lists, and on demand everything money and stock affect, each kind at
// most once per minimum gap. Creates no list that is not open.
class ListFreshness
{
public:
    static constexpr std::chrono::milliseconds kMinimumGap{2'000};

    ListFreshness(Ref ref, Clock& clock, std::vector<RefreshableList> lists,
                  std::chrono::milliseconds minimumGap = kMinimumGap);

    // Both return at once; the reloads run on their own.
    void refreshLists();
    // The lists (whatever the last list refresh) and the dashboard with stock changed.
    void refreshEverything();

    // True when `last` is none or at least the minimum gap old.
    bool due(const std::optional<QDateTime>& last) const;

private:
    Ref m_ref;
    Clock& m_clock;
    std::vector<RefreshableList> m_lists;
    std::chrono::milliseconds m_minimumGap;
    std::optional<QDateTime> m_lastListsRefresh;
    std::optional<QDateTime> m_lastFullRefresh;
};

} // namespace orvane
