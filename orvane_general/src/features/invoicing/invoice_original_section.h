#pragma once

// The box of a return's original invoice on the invoice form: which issued sale or purchase the
// goods come back from, and, on a new return, the button that picks it (or another one) from the
// party's issued invoices and fills the return with what they still have to return, each line
// capped at that. An edited return keeps its original. It reads the form controller; the page
// calls refresh() whenever the form changed.

#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_enums.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvane {

class InvoiceFormController;

class InvoiceOriginalSection : public QFrame
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("invoice-form-original-section");
    static inline const QString kTitleKey = QStringLiteral("invoice-form-original-title");
    static inline const QString kExplanationKey =
        QStringLiteral("invoice-form-original-explanation");
    static inline const QString kPickKey = QStringLiteral("invoice-form-pick-original");

    // "بدون فاکتور اصلی", or the original's type word, number ("-" without one) and Jalali date.
    static QString titleOf(InvoiceType returnType,
                           const std::optional<InvoiceOriginalRef>& original);
    // "ابتدا مشتری را انتخاب کنید." and its supplier twin: asked for before any original.
    static QString partyFirstText(InvoiceType returnType);

    // `pickable` on a new return only. `showError` reports a refusal or a failed fill.
    InvoiceOriginalSection(ProviderContainer& container, InvoiceFormController& form, bool pickable,
                           std::function<void(const QString&)> showError,
                           QWidget* parent = nullptr);

    // Shows the form's original as it is now.
    Q_INVOKABLE void refresh();
    // The party's issued invoices of the original's type in a sheet; the one picked replaces
    // every line of the return. Without a party it only asks for one.
    QCoro::Task<> pickOriginal();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProviderContainer& m_container;
    InvoiceFormController& m_form;
    std::function<void(const QString&)> m_showError;
    QLabel* m_title = nullptr;
    QLabel* m_explanation = nullptr;
    QPushButton* m_pick = nullptr;
};

} // namespace orvane
