#pragma once

// The invoices tab (every type of the party's invoices) and the cheques tab (the party's
// cheques both ways) of a party's page: read-only painted lists whose rows open the document,
// as tall as their rows inside the page's own scrolling.

#include "platform/providers/providers.h"
#include "treasury/cheque_list_controller.h"
#include "widgets/kit/paged_records.h"
#include "widgets/kit/record_key.h"

#include <QWidget>

namespace orvane {

struct Invoice;
struct Cheque;

// What both tabs keep: the party whose records they list and the controller they follow.
class PartyRecordsTab : public QWidget
{
protected:
    PartyRecordsTab(ProviderContainer& container, qint64 partyId, QWidget* parent)
        : QWidget(parent), m_container(container), m_partyId(partyId)
    {
    }

    ProviderContainer& m_container;
    qint64 m_partyId;
    Subscription m_list;
};

class PartyInvoicesTab final : public PartyRecordsTab
{
    Q_OBJECT

public:
    static inline const PagedListKeys kKeys{QStringLiteral("party-invoices")};
    static inline const QString kEmptyText =
        QStringLiteral("فاکتوری برای این طرف‌حساب ثبت نشده است.");

    static constexpr RecordKey rowKey{"party-invoice-%1"};

    PartyInvoicesTab(ProviderContainer& container, qint64 partyId, QWidget* parent = nullptr);

private:
    void render();

    PagedRecords<Invoice>* m_rows = nullptr;
};

class PartyChequesTab final : public PartyRecordsTab
{
    Q_OBJECT

public:
    static inline const PagedListKeys kKeys{QStringLiteral("party-cheques")};
    static inline const QString kEmptyText =
        QStringLiteral("چکی برای این طرف‌حساب ثبت نشده است.");

    static constexpr RecordKey rowKey{"party-cheque-%1"};
    // Only the party: both directions, every status, any due date.
    static ChequeListQuery queryFor(qint64 partyId);

    PartyChequesTab(ProviderContainer& container, qint64 partyId, QWidget* parent = nullptr);

private:
    void render();

    PagedRecords<Cheque>* m_rows = nullptr;
};

} // namespace orvane
