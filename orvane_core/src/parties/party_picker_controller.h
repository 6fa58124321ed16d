#pragma once

#include "api/paged_items.h"
#include "parties/models/party.h"
#include "parties/party_picker_providers.h"
#include "parties/party_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class Clock;
class TimerHandle;

// The picker's scope chips, in the order they show.
enum class PartyScope { recent, all, debtor, creditor };

inline constexpr PartyScope kPartyScopes[] = {PartyScope::recent, PartyScope::all,
                                              PartyScope::debtor, PartyScope::creditor};

// "recent", "all", "debtor", "creditor": the end of the chip's key.
QString partyScopeName(PartyScope scope);
QString partyScopeLabel(PartyScope scope);

// Whether a party may be picked: an active one, and in a supplier picker only a supplier or a
// party that is both.
bool isPickableParty(const Party& party, bool suppliers);

struct PartyPickerState
{
    // The search in effect, trimmed.
    QString query;
    PartyScope scope = PartyScope::all;
    // The recent list was not empty at opening: only then is its chip offered.
    bool hasRecent = false;
    PagedItems<Party> items;
    int page = 1;
    bool hasMore = false;
    bool loading = true;
    bool loadingMore = false;
    // The last further page failed: the list keeps its rows and "more to load", and only a
    // retry asks again (scrolling does not).
    bool loadMoreFailed = false;
    // The message of a failed first page.
    std::optional<QString> error;
};

// What the party picker shows, and the loads behind it. Answers that come after the query or
// the scope changed are dropped, so the last search or scope chosen wins; nothing resumes
// after the controller is gone.
class PartyPickerController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kUnexpectedText =
        QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");

    PartyPickerController(PartyPageSource source, Clock& clock,
                          std::chrono::milliseconds searchPause, bool suppliers,
                          QObject* parent = nullptr);
    ~PartyPickerController() override;

    const PartyPickerState& state() const { return m_state; }
    bool suppliers() const { return m_suppliers; }

    // Asks for the recent parties, then falls back to the first page of all of them.
    void open();
    // Every change restarts the pause; when it ends, a changed trimmed text searches.
    void setSearchText(const QString& text);
    // A different scope loads its first page; the current one does nothing.
    void chooseScope(PartyScope scope);
    // The first page again, under the current query and scope.
    void reload();
    // The next page, when there is more and nothing else loads. After a failed further page
    // only `retry` asks again.
    void loadMore(bool retry = false);

signals:
    void changed();

private:
    QCoro::Task<> loadRecent();
    QCoro::Task<> loadFirstPage();
    QCoro::Task<> loadNextPage();
    QCoro::Task<PartyPage> fetch(int page);
    std::vector<Party> pickable(std::vector<Party> parties) const;
    void applyFirstPage(PartyPage page);

    PartyPageSource m_source;
    Clock& m_clock;
    std::chrono::milliseconds m_searchPause;
    bool m_suppliers = false;
    PartyPickerState m_state;
    QString m_searchText;
    std::unique_ptr<TimerHandle> m_searchTimer;
    // Counts first-page loads: an answer is applied only under the load that asked for it.
    quint64 m_generation = 0;
};

} // namespace orvane
