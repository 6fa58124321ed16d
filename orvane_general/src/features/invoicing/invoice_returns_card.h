#pragma once

// Two read-only parts of the invoice detail page: the card of the returns issued against a sales
// or purchase invoice, each row opening the return's own page; and one entry of the revision
// history, a cancellation or an edit that unfolds to the invoice before and after it.

#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_revision.h"
#include "platform/providers/providers.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace orvane {

class MoneyFormatterScope;

// The type of the returns raised against an invoice of `type`: sales return for sales, purchase
// return for purchases, none for any other type.
std::optional<InvoiceType> returnsTypeOf(InvoiceType type);

class InvoiceReturnsCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCardKey = QStringLiteral("invoice-returns-card");
    static inline const QString kTitle = QStringLiteral("برگشت‌ها");

    // "invoice-return-<id>".
    static QString rowKey(qint64 returnId);
    // The type's label ("برگشت" without one), then "شماره " and the number when there is one.
    static QString rowTitle(std::optional<InvoiceType> returnsType,
                            const std::optional<QString>& number);

    // Hidden when the invoice has no returns.
    InvoiceReturnsCard(ProviderContainer& container, Invoice invoice, QWidget* parent = nullptr);

private:
    QWidget* row(const InvoiceReturnRef& ref);

    ProviderContainer& m_container;
    Invoice m_invoice;
    std::optional<InvoiceType> m_returnsType;
};

// One revision of the history, titled with its local time as a Jalali date and "HH:mm". Amounts
// are in the unit of the nearest money-formatter scope.
class RevisionTile : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCancelledText = QStringLiteral("فاکتور باطل شد");
    static inline const QString kHeaderKey = QStringLiteral("revision-tile-header");
    static inline const QString kSubtitleKey = QStringLiteral("revision-tile-subtitle");
    static inline const QString kDetailsKey = QStringLiteral("revision-tile-details");

    // "invoice-revision-<id>", which the tile carries.
    static QString key(qint64 revisionId);

    RevisionTile(ProviderContainer& container, InvoiceRevision revision, QWidget* parent = nullptr);

    bool isCancellation() const { return m_revision.isCancellation; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void follow();

    InvoiceRevision m_revision;
    bool m_expanded = false;
    QAbstractButton* m_header = nullptr;
    QLabel* m_chevron = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_details = nullptr;
    QPointer<MoneyFormatterScope> m_scope;
    QMetaObject::Connection m_following;
};

} // namespace orvane
