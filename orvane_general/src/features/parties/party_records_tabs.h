#pragma once

// The invoices tab (every type of the party's invoices) and the cheques tab (the party's
// cheques both ways) of a party's page: read-only painted lists whose rows open the document,
// as tall as their rows inside the page's own scrolling.

#include "platform/providers/providers.h"
#include "treasury/cheque_list_controller.h"
#include "widgets/kit/record_key.h"

#include <QWidget>

#include <functional>

namespace orvane {

struct Invoice;
struct Cheque;
template<typename Item> class PagedRecords;

// A tab's keys, from the list's: its spinner's ends in "-loading", its button for a further page
// in "-load-more".
struct PartyRecordsKeys
{
    explicit PartyRecordsKeys(const QString& listKey)
        : list(listKey), loading(listKey + QStringLiteral("-loading")),
          loadMore(listKey + QStringLiteral("-load-more"))
    {
    }

    QString list;
    QString loading;
    QString loadMore;
};

// What both tabs keep: the party, and the list they follow, drawn again on each change.
class PartyRecordsTab : public QWidget
{
    Q_OBJECT

protected:
    PartyRecordsTab(ProviderContainer& container, qint64 partyId, QWidget* parent);

    // Calls `render` now and whenever `entry` changes.
    template<typename Entry> void follow(const Entry& entry, std::function<void()> render)
    {
        m_list = m_container.listen(entry, [render](const auto&, const auto&) { render(); });
        render();
    }

    ProviderContainer& m_container;
    qint64 m_partyId;

private:
    Subscription m_list;
};

class PartyInvoicesTab : public PartyRecordsTab
{
    Q_OBJECT

public:
    static inline const PartyRecordsKeys kKeys{QStringLiteral("party-invoices")};
    static inline const QString kEmptyText =
        QStringLiteral("فاکتوری برای این طرف‌حساب ثبت نشده است.");

    static constexpr RecordKey rowKey{"party-invoice-%1"};

    PartyInvoicesTab(ProviderContainer& container, qint64 partyId, QWidget* parent = nullptr);

private:
    PagedRecords<Invoice>* m_rows = nullptr;
};

class PartyChequesTab : public PartyRecordsTab
{
    Q_OBJECT

public:
    static inline const PartyRecordsKeys kKeys{QStringLiteral("party-cheques")};
    static inline const QString kEmptyText =
        QStringLiteral("چکی برای این طرف‌حساب ثبت نشده است.");

    static constexpr RecordKey rowKey{"party-cheque-%1"};
    // Only the party: both directions, every status, any due date.
    static ChequeListQuery queryFor(qint64 partyId);

    PartyChequesTab(ProviderContainer& container, qint64 partyId, QWidget* parent = nullptr);

private:
    PagedRecords<Cheque>* m_rows = nullptr;
};

} // namespace orvane
