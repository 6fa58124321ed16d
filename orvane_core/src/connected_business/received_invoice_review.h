#pragma once

// The review of one received invoice: which of the buyer's products each line is, filled first
// from the server's suggestions, then the import or the dismissal. And the product search of the
// choice sheet, which shows only the answer to the latest search.

#include "catalog/models/product.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvane {

struct ReceivedInvoice;

class ReceivedInvoiceReview : public QObject
{
    Q_OBJECT

public:
    ReceivedInvoiceReview(ProviderContainer& container, QString invoiceId,
                          QObject* parent = nullptr);

    const QString& invoiceId() const { return m_invoiceId; }
    // Line index to product, in the order the lines were first matched.
    const std::vector<std::pair<qint64, Product>>& choices() const { return m_choices; }
    const Product* choiceOf(qint64 lineIndex) const;
    bool prefilled() const { return m_prefilled; }
    bool busy() const { return m_busy; }
    // At least one line, every line matched, nothing running.
    bool canImport(const ReceivedInvoice& invoice) const;

    // The user's choice for a line; it keeps the line's place when the line was matched before.
    void choose(qint64 lineIndex, Product product);

    // Once per review: fetches each line's suggested product, one after the other; one that
    // cannot be fetched leaves its line unmatched. A line the user has matched meanwhile keeps
    // the user's product. Never throws.
    QCoro::Task<> prefill(ReceivedInvoice invoice);

    // The id of the draft purchase made from the choices; nothing while another import runs or
    // when the server refuses (`failed` carries its message). Other failures pass on.
    QCoro::Task<std::optional<qint64>> importChoices();

    // True once the server set the invoice aside; `failed` carries a refusal's message.
    QCoro::Task<bool> dismiss();

signals:
    void changed();
    void failed(const QString& message);

private:
    void setChoice(qint64 lineIndex, Product product);

    ProviderContainer& m_container;
    QString m_invoiceId;
    std::vector<std::pair<qint64, Product>> m_choices;
    QSet<qint64> m_chosenByUser;
    bool m_prefilled = false;
    bool m_busy = false;
};

// The product search of the choice sheet: every change of the text searches at once, and an
// answer is shown only when no later search has started.
class ReceivedProductSearch : public QObject
{
    Q_OBJECT

public:
    static inline const QString kFailedText = QStringLiteral("جستجوی کالا ممکن نشد.");

    explicit ReceivedProductSearch(ProviderContainer& container, QObject* parent = nullptr);

    const std::vector<Product>& products() const { return m_products; }
    bool searching() const { return m_searching; }
    const std::optional<QString>& error() const { return m_error; }

    // Searches the text, trimmed; an empty text asks for the first page of all products.
    // Never throws.
    QCoro::Task<> search(QString text);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    std::vector<Product> m_products;
    bool m_searching = true;
    std::optional<QString> m_error;
    int m_sequence = 0;
};

} // namespace orvane
