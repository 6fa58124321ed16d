#pragma once

// The buyer's inbox of business connections: sellers' offers to accept or decline, the received
// invoices that wait for review, and the connected sellers with a way to end each connection.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orvane {

class ColumnStates;
struct DestructiveQuestion;
struct IncomingConnection;

class ReceivedInvoicesPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("فاکتورهای دریافتی");
    static inline const QString kFailedText = QStringLiteral("فاکتورهای دریافتی بارگذاری نشد.");
    static inline const QString kNothingWaitingText =
        QStringLiteral("فاکتور تازه‌ای منتظر بررسی نیست.");
    static inline const QString kNoSellerText = QStringLiteral(
        "هنوز فروشنده‌ای به شما وصل نشده. وقتی فروشنده‌ای که با اوروان کار می‌کند پیشنهاد اتصال "
        "بدهد، اینجا می‌بینید و فاکتورهایش را بدون تایپ دوباره ثبت می‌کنید.");
    static inline const QString kEmptyKey = QStringLiteral("received-empty");
    // The received invoices' rows; each row's key is invoiceKey().
    static inline const QString kInvoiceListKey = QStringLiteral("received-invoice-list");
    // The invoice list failed while the connections loaded: said in place of the list.
    static inline const QString kInvoicesErrorKey = QStringLiteral("received-invoices-error");
    static inline const QString kAcceptKey = QStringLiteral("connection-accept");
    static inline const QString kDeclineKey = QStringLiteral("connection-decline");
    static inline const QString kAcceptDialogKey = QStringLiteral("connection-accept-dialog");
    static inline const QString kAcceptNewKey = QStringLiteral("connection-accept-new");
    static inline const QString kAcceptExistingKey = QStringLiteral("connection-accept-existing");
    static inline const QString kDeclineConfirmKey = QStringLiteral("connection-decline-confirm");
    static inline const QString kEndConfirmKey = QStringLiteral("connection-end-confirm");
    static QString offerKey(const QString& id) { return QStringLiteral("connection-offer-") + id; }
    static QString activeKey(const QString& id)
    {
        return QStringLiteral("connection-active-") + id;
    }
    static QString endKey(const QString& id) { return QStringLiteral("connection-end-") + id; }
    static QString invoiceKey(const QString& id)
    {
        return QStringLiteral("received-invoice-") + id;
    }

    explicit ReceivedInvoicesPage(ProviderContainer& container, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    // The desktop's pull to refresh: both lists are read again.
    void refresh();

    // The accept dialog's answer: a new supplier (false) or one of the user's own (true).
    static QCoro::Task<std::optional<bool>> askAcceptChoice(QWidget* anchor, QString sellerName);

private:
    void render();
    void renderContent();
    void setBusy(bool busy);
    QCoro::Task<> run(std::function<QCoro::Task<>()> action, std::function<void()> onSuccess = {});
    QCoro::Task<> accept(IncomingConnection connection);
    QCoro::Task<> decline(IncomingConnection connection);
    QCoro::Task<> end(IncomingConnection connection);
    // Runs `action` on the connection `id` once the question has been answered with its step.
    QCoro::Task<> askThenRun(DestructiveQuestion question,
                             QCoro::Task<> (*action)(ProviderContainer&, QString), QString id);

    ProviderContainer& m_container;
    bool m_busy = false;
    Subscription m_incoming;
    Subscription m_received;
    ColumnStates* m_states = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace orvane
