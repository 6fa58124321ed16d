#pragma once

// The two barcode fields: the editor of a product's barcodes (up to ten, typed or read by a
// keyboard-wedge scanner) and the scan field of the invoice form, which hands one code at a time
// to its owner and shows the owner's answer.

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvane {

class ProgressSpinner;

class BarcodeListField : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kFieldKey = QStringLiteral("product-form-barcode-field");
    static inline const QString kAddKey = QStringLiteral("product-form-barcode-add");
    static inline const QString kErrorKey = QStringLiteral("product-form-barcode-error");
    // "product-form-barcode-<code>".
    static QString chipKey(const QString& code);

    // `onChanged` receives the whole list after every change.
    BarcodeListField(QStringList initial, std::function<void(const QStringList&)> onChanged,
                     QWidget* parent = nullptr);

    const QStringList& barcodes() const { return m_barcodes; }
    QLineEdit* field() const { return m_field; }
    std::optional<QString> error() const { return m_error; }
    // Shows a message from elsewhere (the server's) as the field's error.
    void showError(const QString& message);

    // Adds the field's text, as the keyboard's Enter and the add button do.
    void addTyped();
    void remove(const QString& code);

private:
    void render();

    QStringList m_barcodes;
    std::function<void(const QStringList&)> m_onChanged;
    std::optional<QString> m_error;
    QLineEdit* m_field = nullptr;
    QLabel* m_errorLine = nullptr;
    QWidget* m_chips = nullptr;
};

// The answer shown under the scan field.
struct BarcodeFeedback
{
    QString message;
    bool success = false;
    std::optional<QString> actionLabel;
    // Offered only with a label; answers the next feedback, or none.
    std::function<QCoro::Task<std::optional<BarcodeFeedback>>()> action;
};

class BarcodeScanField : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kFieldKey = QStringLiteral("invoice-form-barcode-field");
    static inline const QString kFeedbackKey = QStringLiteral("invoice-form-barcode-feedback");
    static inline const QString kActionKey = QStringLiteral("invoice-form-barcode-action");
    static inline const QString kBusyKey = QStringLiteral("invoice-form-barcode-busy");

    using Submit = std::function<QCoro::Task<std::optional<BarcodeFeedback>>(QString code)>;

    BarcodeScanField(Submit onSubmit, bool autofocus, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    QLineEdit* field() const { return m_field; }
    const std::optional<BarcodeFeedback>& feedback() const { return m_feedback; }

    // What the keyboard's Enter does (a scanner ends each code with it).
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> handle(QString code);
    QCoro::Task<> runAction();
    void render();

    Submit m_onSubmit;
    bool m_autofocus;
    bool m_focusedOnce = false;
    bool m_busy = false;
    std::optional<BarcodeFeedback> m_feedback;
    QLineEdit* m_field = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QWidget* m_feedbackRow = nullptr;
    QLabel* m_feedbackIcon = nullptr;
    QLabel* m_feedbackText = nullptr;
    QPushButton* m_action = nullptr;
};

} // namespace orvane
