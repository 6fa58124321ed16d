/*
 * Builds the sheet that shows one journal entry and lets a permitted user reverse it.
 * showEntrySheet reads the money formatter, hands the modal a builder and waits; the constructor
 * lays the entry out once, and reverse() later works on the two widgets kept from that, the error
 * label and the button. A successful reversal goes out through the closer, which ends the wait
 * with true, while a refused one stays on the sheet as a message and can be tried again.
 */
#include "features/accounting/journal_entry_sheet.h"

#include "accounting/accounting_providers.h"
#include "accounting/journal_actions.h"
#include "api/connection_status.h"
#include "features/accounting/accounting_page_parts.h"
#include "formatting/formatting_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "preferences/onboarding_exception.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

EntrySheet::EntrySheet(ProviderContainer& container, JournalEntry entry, bool mayManage,
                       MoneyFormatter money, ModalCloser<bool> closer, QWidget* parent)
    : QWidget(parent), m_container(container), m_entry(std::move(entry)),
      m_closer(std::move(closer))
{
    setObjectName(QStringLiteral("journal-entry-sheet"));
    auto* outer = bareColumn(this);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);

    auto* title = new QLabel(QStringLiteral("سند شماره ") + isolatedCode(m_entry.number), body);
    title->setFont(scaledFont(title->font(), 1.35));
    column->addWidget(title);
    column->addWidget(mutedLabel(
        jalaliDayOf(m_entry.date) + QStringLiteral("  ·  ") + journalKindLabel(m_entry), body));
    // An absent and an empty description are treated alike: no label is added, so the column gets
    // no blank row with its spacing.
    if (m_entry.description && !m_entry.description->isEmpty()) {
        auto* description = new QLabel(*m_entry.description, body);
        description->setWordWrap(true);
        column->addWidget(description);
    }

    for (std::size_t i = 0; i < m_entry.lines.size(); ++i) {
        const JournalEntryLine& line = m_entry.lines[i];
        auto* row = new QWidget(body);
        row->setObjectName(QStringLiteral("journal-sheet-line-%1").arg(i));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(
            new QLabel(isolatedCode(line.accountCode) + QStringLiteral(" - ") + line.accountName));
        if (line.description && !line.description->isEmpty())
            texts->addWidget(mutedLabel(*line.description));
        // Nesting the layout gives the two text labels their parent, as they were created without
        // one. The stretch of 1 hands the spare width to the texts and leaves the amount at the
        // end of the row.
        rowLayout->addLayout(texts, 1);
        // The debit alone picks the side. A debit of 500 shows as a debit of 500; a debit of 0
        // with a credit of 500 shows the credit, and a line with both at 0 reads as a credit of 0.
        const QString side = line.debit >= 1
                                 ? QStringLiteral("بدهکار ") + money.formatWithUnit(line.debit)
                                 : QStringLiteral("بستانکار ") + money.formatWithUnit(line.credit);
        auto* amount = new QLabel(side, row);
        amount->setObjectName(QStringLiteral("journal-sheet-line-%1-amount").arg(i));
        rowLayout->addWidget(amount);
        column->addWidget(row);
    }

    m_error = new QLabel(body);
    m_error->setObjectName(kErrorKey);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(
        QStringLiteral("color: %1;").arg(currentOrvaneTheme().scheme.error.name()));
    // A hidden widget takes no room in the layout, so the label leaves no gap until reverse() has
    // something to say.
    m_error->hide();
    column->addWidget(m_error);

    // The note for automatic entries does not depend on mayManage. A reversal, or a manual entry
    // seen by a user who may not manage, gets neither button nor note. m_reverse then stays null,
    // so reverse() must be started only from the button, since it uses the pointer unchecked.
    if (mayManage && m_entry.isManual && !m_entry.isReversal) {
        m_reverse = new QPushButton(QStringLiteral("برگشت سند"), body);
        m_reverse->setObjectName(kReverseKey);
        m_reverse->setProperty("orvaneVariant", QStringLiteral("outlined"));
        m_reverse->setIcon(
            materialIcon(QStringLiteral("undo"), currentOrvaneTheme().scheme.primary, 20));
        connect(m_reverse, &QPushButton::clicked, this, [this] { runDetached(reverse()); });
        column->addWidget(m_reverse, 0, Qt::AlignLeading);
    } else if (!m_entry.isManual && !m_entry.isReversal) {
        auto* note = mutedLabel(
            QStringLiteral(
                "این سند خودکار ثبت شده است و فقط از صفحه‌ی مربوط "
                "به خودش (مثلاً فاکتور) قابل اصلاح است."),
            body);
        note->setObjectName(kAutomaticNoteKey);
        column->addWidget(note);
    }
    column->addStretch(1);
}

// Asks first, then acts. The inner try turns a failed reversal into text on the sheet; the outer
// one takes in a failure of the question itself, before any request was made.
QCoro::Task<> EntrySheet::reverse()
{
    // Started from a click: every failure ends here as the sheet's message.
    try {
        const bool sure = co_await guarded(
            this,
            confirmDestructive(
                this,
                {.key = QStringLiteral("journal-reverse-dialog"),
                 .title = QStringLiteral("برگشت سند"),
                 .message = QStringLiteral(
                     "یک سند برگشتی با مبالغ معکوس ثبت می‌شود و "
                     "سند اصلی دست‌نخورده می‌ماند. ادامه می‌دهید؟"),
                 .yesText = QStringLiteral("برگشت بزن"),
                 .yesKey = kConfirmKey,
                 .noKey = kCancelKey}));
        if (!sure)
            co_return;
        // Disabled before the request goes out, so a second click cannot post a second reversal
        // while the first is pending. Only the failure path enables it again, because success
        // closes the sheet.
        m_reverse->setEnabled(false);
        m_error->hide();
        QString failure;
        try {
            const auto actions = m_container.read(journalActionsProvider);
            co_await guarded(this, actions->reverse(m_entry.id));
            m_closer.close(true);
            co_return;
        } catch (const OnboardingException& refused) {
            // A refusal brings its own message for the user; any other exception is shown as the
            // general text.
            failure = refused.message();
        } catch (...) {
            failure = genericFallbackText();
        }
        m_error->setText(failure);
        m_error->show();
        m_reverse->setEnabled(true);
    } catch (...) {
        // The sheet could not even ask; nothing changed.
    }
}

QCoro::Task<bool> showEntrySheet(QWidget* anchor, ProviderContainer& container, JournalEntry entry,
                                 bool mayManage)
{
    ProviderContainer* scope = &container;
    // Read once and copied into the sheet, so the amounts of an open sheet keep the format they
    // were opened with.
    const MoneyFormatter money = container.read(moneyFormatterProvider);
    // The builder holds the container by pointer, so the container must outlive the sheet. The
    // entry is moved into the builder and copied from there into the sheet.
    ModalBuilder<bool> build = [scope, entry = std::move(entry), mayManage,
                                money](ModalCloser<bool> closer) -> QWidget* {
        return new EntrySheet(*scope, entry, mayManage, money, std::move(closer));
    };
    const std::optional<bool> reversed = co_await showSheet<bool>(anchor, std::move(build));
    // An empty optional is not equal to true, so a sheet that ends without a value counts as not
    // reversed.
    co_return reversed == true;
}

} // namespace orvane
