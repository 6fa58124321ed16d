#pragma once

// One received invoice: while it waits, each of its lines is tied to one of the buyer's own
// products (the server's suggestions first), then it is imported as a draft purchase or set
// aside; once handled, the page says what became of it.

#include "catalog/models/product.h"
#include "connected_business/connected_business_models.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"
#include "widgets/kit/detail_page.h"
#include "widgets/kit/read_faces.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace orvane {

class ColumnStates;
class ErrorStateView;
class ReceivedInvoiceReview;
class ReceivedProductSearch;

// The product choice sheet of one line: searched on every change of its text, only the latest
// answer shown; Down moves from the field into the list, Enter takes the first product.
class ProductChoiceSheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kSearchKey = QStringLiteral("received-product-search");
    static inline const QString kNoneText =
        QStringLiteral("کالایی پیدا نشد. اول کالا را در «کالاها» بسازید.");
    static QString productKey(qint64 id) { return QStringLiteral("received-product-%1").arg(id); }

    ProductChoiceSheet(ProviderContainer& container, QString text, ModalCloser<Product> closer,
                       QWidget* parent = nullptr);

    ReceivedProductSearch& search() { return *m_search; }

    static QCoro::Task<std::optional<Product>> open(QWidget* anchor, ProviderContainer& container,
                                                    QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

    ModalCloser<Product> m_closer;
    ReceivedProductSearch* m_search = nullptr;
    QLineEdit* m_field = nullptr;
    // The message face says both a failure and that nothing was found.
    ReadFaces m_faces;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

class ReceivedInvoiceDetailPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("فاکتور دریافتی");
    static inline const QString kFailedText = QStringLiteral("فاکتور بارگذاری نشد.");
    static inline const QString kTotalKey = QStringLiteral("received-total");
    static inline const QString kSourceChangedKey = QStringLiteral("received-source-changed");
    static inline const QString kImportKey = QStringLiteral("received-import");
    static inline const QString kNeedsMatchingKey = QStringLiteral("received-needs-matching");
    static inline const QString kDismissKey = QStringLiteral("received-dismiss");
    static inline const QString kDismissConfirmKey = QStringLiteral("received-dismiss-confirm");
    static inline const QString kHandledKey = QStringLiteral("received-handled");
    static inline const QString kOpenDraftKey = QStringLiteral("received-open-draft");
    static inline const QString kImportedText = QStringLiteral(
        "پیش‌نویس فاکتور خرید ساخته شد. بررسی و صادرش کنید.");
    static QString pickKey(qint64 index)
    {
        return QStringLiteral("received-line-%1-pick").arg(index);
    }
    static QString productKey(qint64 index)
    {
        return QStringLiteral("received-line-%1-product").arg(index);
    }

    ReceivedInvoiceDetailPage(ProviderContainer& container, QString invoiceId,
                              QWidget* parent = nullptr);

    ReceivedInvoiceReview& review() { return *m_review; }

private:
    void render() override;
    void renderInvoice(const ReceivedInvoice& invoice);
    QCoro::Task<> pick(ReceivedLine line);
    QCoro::Task<> importInvoice();
    QCoro::Task<> dismiss();

    QString m_id;
    ReceivedInvoiceReview* m_review = nullptr;
    Subscription m_invoice;
    ColumnStates* m_states = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::optional<ReceivedInvoice> m_shown;
};

} // namespace orvane
