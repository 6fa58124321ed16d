#pragma once

#include "accounting/models/journal.h"
#include "formatting/money_format.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane {

// One posted entry with its lines; a manual entry that is no reversal can be reversed by a user
// who may manage the books. Closes with true only after a reversal succeeded.
class EntrySheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kReverseKey = QStringLiteral("journal-reverse-button");
    static inline const QString kErrorKey = QStringLiteral("journal-sheet-error");
    static inline const QString kAutomaticNoteKey = QStringLiteral("journal-automatic-note");
    static inline const QString kConfirmKey = QStringLiteral("journal-reverse-confirm");
    static inline const QString kCancelKey = QStringLiteral("journal-reverse-cancel");

    EntrySheet(ProviderContainer& container, JournalEntry entry, bool mayManage,
               MoneyFormatter money, ModalCloser<bool> closer, QWidget* parent = nullptr);

private:
    QCoro::Task<> reverse();

    ProviderContainer& m_container;
    JournalEntry m_entry;
    ModalCloser<bool> m_closer;
    QLabel* m_error = nullptr;
    QPushButton* m_reverse = nullptr;
};

// Opens the sheet over the window of `anchor`; true when the entry was reversed.
QCoro::Task<bool> showEntrySheet(QWidget* anchor, ProviderContainer& container, JournalEntry entry,
                                 bool mayManage);

} // namespace orvane
