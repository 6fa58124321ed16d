#pragma once

// The invoices tab (every type of the party's invoices) and the cheques tab (the party's
// cheques both ways) of a party's page: read-only lists whose rows open the document, laid out
// as plain columns inside the page's own scrolling.

#include "platform/providers/providers.h"
#include "treasury/cheque_list_controller.h"

#include <QWidget>

class QVBoxLayout;

namespace orvane {

struct Invoice;
struct Cheque;

class PartyInvoicesTab : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kLoadMoreKey = QStringLiteral("party-invoices-load-more");
    static inline const QString kLoadingKey = QStringLiteral("party-invoices-loading");
    static inline const QString kEmptyText =
        QStringLiteral("فاکتوری برای این طرف‌حساب ثبت نشده است.");

    static QString rowKey(qint64 invoiceId);

    PartyInvoicesTab(ProviderContainer& container, qint64 partyId, QWidget* parent = nullptr);

private:
    void render();
    QWidget* buildRow(const Invoice& invoice);

    ProviderContainer& m_container;
    qint64 m_partyId;
    Subscription m_list;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
};

class PartyChequesTab : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kLoadMoreKey = QStringLiteral("party-cheques-load-more");
    static inline const QString kLoadingKey = QStringLiteral("party-cheques-loading");
    static inline const QString kEmptyText =
        QStringLiteral("چکی برای این طرف‌حساب ثبت نشده است.");

    static QString rowKey(qint64 chequeId);
    // Only the party: both directions, every status, any due date.
    static ChequeListQuery queryFor(qint64 partyId);

    PartyChequesTab(ProviderContainer& container, qint64 partyId, QWidget* parent = nullptr);

private:
    void render();
    QWidget* buildRow(const Cheque& cheque);

    ProviderContainer& m_container;
    qint64 m_partyId;
    Subscription m_list;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace orvane
