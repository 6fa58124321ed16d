/*
 * Declares the state behind one editable cheque: a ChequeRead for loading it, a separate due date,
 * and pointers to the number, bank and Sayad inputs with their error labels. A caller may pass a
 * cheque it already holds or leave the argument empty. Reading, saving and picking a date are
 * coroutines, so the members they use have to outlive each suspension.
 */
#pragma once

// Corrects the paper details of a cheque still in hand at "/cheques/:id/edit": its number, bank,
// Sayad id and due date. Amount, party and direction are already in the books and shown locked.
// Closes with true after a save, so the detail page reloads.

#include "features/treasury/cheque_fields.h"
#include "platform/providers/providers.h"
#include "treasury/models/cheque.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class OrvaneSubPageAppBar;
class RecordForm;

class ChequeEditPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("ویرایش چک");
    static inline const QString kListKey = QStringLiteral("cheque-edit-list");
    static inline const QString kNumberKey = QStringLiteral("cheque-edit-number-field");
    static inline const QString kBankKey = QStringLiteral("cheque-edit-bank-field");
    static inline const QString kSayadKey = QStringLiteral("cheque-edit-sayad-field");
    static inline const QString kDueKey = QStringLiteral("cheque-edit-due-date-button");
    static inline const QString kLockedKey = QStringLiteral("cheque-edit-locked-card");
    static inline const QString kLockedAmountKey = QStringLiteral("cheque-edit-locked-amount");
    static inline const QString kSubmitKey = QStringLiteral("cheque-edit-submit-button");
    static inline const QString kRequired = QStringLiteral("این فیلد الزامی است.");
    // The length is written out as sixteen here, while followSayadRule counts against
    // kSayadIdLength, so the two have to change together.
    static inline const QString kSayadLength = QStringLiteral("شناسه صیاد باید دقیقاً ۱۶ رقم باشد.");
    static inline const QString kNotInHand =
        QStringLiteral("فقط چک‌های در دست قابل ویرایش هستند.");

    ChequeEditPage(ProviderContainer& container, qint64 id, std::optional<Cheque> cheque,
                   QWidget* parent = nullptr);

    bool isChanged() const;
    bool isSaving() const;

    QCoro::Task<> submit();

private:
    QCoro::Task<> load();
    void render();
    QWidget* buildForm(const Cheque& cheque);
    bool validate(bool show);
    QCoro::Task<> pickDueDate();
    void refreshDue();

    // Held by reference, so the container has to outlive the page.
    ProviderContainer& m_container;
    qint64 m_id;
    // ChequeRead::read writes into this object after it resumes, which is why it is a member and
    // not a local.
    ChequeRead m_read;

    // A default QDateTime is invalid, so a missing date shows through isValid() and not through an
    // optional as on the new cheque form.
    QDateTime m_dueDate;
    bool m_touched = false;

    OrvaneSubPageAppBar* m_bar = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    RecordForm* m_record = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_sayad = nullptr;
    QLabel* m_numberError = nullptr;
    QLabel* m_bankError = nullptr;
    QLabel* m_sayadError = nullptr;
    QLabel* m_sayadCounter = nullptr;
    QPushButton* m_due = nullptr;
    QLabel* m_dueRelative = nullptr;
};

} // namespace orvane
