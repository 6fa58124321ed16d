/*
 * Asks for the details of a cheque action and returns them through the modal closer. The date is
 * always asked for; a treasury account and a contra account are asked for only when the setup
 * carries a list for them, and whichever list is present makes its choice required. Each choice
 * clears the error and may make the submit button the default through readyWhenChosen(). submit()
 * checks the same conditions again before closing with the result, so the button can be pressed
 * early and then says what is missing.
 */
#include "features/treasury/cheque_action_dialog.h"

#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "treasury/cheque_display.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/fitting_scroll_area.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QCalendar>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

// The clock is kept by reference and must outlive the dialog, since pickDate() reads it again
// later.
ChequeActionDialog::ChequeActionDialog(ChequeActionDialogSetup setup, Clock& clock,
                                       ModalCloser<ChequeActionInput> closer, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)), m_clock(clock), m_closer(std::move(closer)),
      m_date(clock.now())
{
    setObjectName(kKey);
    const OrvaneTheme& theme = currentOrvaneTheme();
    // A single account leaves nothing to choose, so it is taken at once. This must come before the
    // tiles are built and before ready() is first asked, as both look at m_treasury.
    if (m_setup.treasuryAccounts && m_setup.treasuryAccounts->size() == 1)
        m_treasury = m_setup.treasuryAccounts->front();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(m_setup.title, this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* content = new QWidget;
    auto* body = bareColumn(content, 0);
    auto* description = new QLabel(m_setup.description, content);
    description->setWordWrap(true);
    description->setProperty("orvaneTone", QStringLiteral("variant"));
    QFont small = description->font();
    small.setPixelSize(13);
    description->setFont(small);
    body->addWidget(description);
    body->addSpacing(16);

    // The test is whether a list was given, not whether it has entries.
    if (m_setup.treasuryAccounts) {
        body->addWidget(new QLabel(QStringLiteral("حساب صندوق یا بانک"), content));
        body->addSpacing(8);
        auto* list = new QWidget;
        auto* rows = bareColumn(list, 0);
        for (const TreasuryAccount& account : *m_setup.treasuryAccounts) {
            auto* tile = new TreasuryAccountOptionTile(
                account, m_treasury && m_treasury->id == account.id, list);
            tile->setObjectName(treasuryOptionKey(account.id));
            // The account is captured by value, so the handler does not depend on the loop's
            // reference.
            connect(tile, &QAbstractButton::clicked, this,
                    [this, account] { selectTreasury(account); });
            // Kept with its id so that selectTreasury() can update the selection on all the tiles.
            m_tiles.push_back({tile, account.id});
            rows->addWidget(tile);
        }
        auto* card = new SoftCard(list, content);
        card->setFlat(true);
        card->setPadding(QMargins(0, 4, 0, 4));
        body->addWidget(card);
        body->addSpacing(16);
    }

    if (m_setup.contraAccounts) {
        LedgerAccountPickerField::Setup field;
        field.label = QStringLiteral("حساب مقابل");
        field.accounts = *m_setup.contraAccounts;
        field.allAccounts = m_setup.allAccounts;
        field.sheetTitle = QStringLiteral("انتخاب حساب مقابل");
        field.searchFieldKey = QStringLiteral("cheque-form-account-search-field");
        field.optionKey = [](const Account& account) -> std::optional<QString> {
            return QStringLiteral("cheque-form-account-option-%1").arg(account.id);
        };
        // The picker may also report no account, which clears m_contra; submit() then asks for it
        // again.
        field.onChanged = [this](const std::optional<Account>& account) {
            m_contra = account;
            setError(std::nullopt);
            readyWhenChosen();
        };
        m_contraField = new LedgerAccountPickerField(std::move(field), content);
        m_contraField->setObjectName(kContraKey);
        body->addWidget(m_contraField);
        body->addSpacing(16);
    }

    body->addWidget(new QLabel(QStringLiteral("تاریخ"), content));
    body->addSpacing(4);
    m_dateButton = new QPushButton(content);
    m_dateButton->setObjectName(kDateKey);
    m_dateButton->setAccessibleName(QStringLiteral("تاریخ"));
    m_dateButton->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_dateButton->setIcon(
        materialIcon(QStringLiteral("calendar_today"), theme.scheme.onSurfaceVariant, 18));
    m_dateButton->setCursor(Qt::PointingHandCursor);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { runDetached(pickDate()); });
    body->addWidget(m_dateButton);
    refreshDate();

    // Only the fields scroll; the title, the error line and the buttons stay in view in a low
    // window.
    auto* scroll = new FittingScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // Over the actions, outside the scroll: a line at the foot of the fields would be out of
    // sight whenever they scroll, and Enter would seem to do nothing.
    m_error = new QLabel(this);
    m_error->setObjectName(kErrorKey);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
    m_error->hide();
    column->addWidget(m_error);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("انصراف"), this);
    cancel->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_closer.dismiss(); });
    m_submit = new QPushButton(m_setup.title, this);
    m_submit->setObjectName(kSubmitKey);
    // The default only once what it needs is chosen: until then the dialog opens on the choice,
    // where Enter picks, rather than on an action that can only say what is missing.
    m_submit->setDefault(ready());
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(cancel);
    actions->addWidget(m_submit);
    column->addLayout(actions);
}

// A list that was not given counts as satisfied. With neither list the dialog is ready as soon as
// it opens; with two treasury accounts it is not ready until one is picked.
bool ChequeActionDialog::ready() const
{
    return (!m_setup.treasuryAccounts || m_treasury) && (!m_setup.contraAccounts || m_contra);
}

void ChequeActionDialog::readyWhenChosen()
{
    // Acts once, when the last required choice is made. After that the button is already the
    // default, so changing a choice does not pull the focus away again.
    if (!m_submit || !ready() || m_submit->isDefault())
        return;
    m_submit->setDefault(true);
    // The choice made, Enter goes on to the action.
    m_submit->setFocus(Qt::OtherFocusReason);
}

std::optional<qint64> ChequeActionDialog::selectedTreasuryAccountId() const
{
    return m_treasury ? std::optional(m_treasury->id) : std::nullopt;
}

// Exactly the tiles with the chosen id are marked and the others cleared, so an earlier choice
// does not stay highlighted.
void ChequeActionDialog::selectTreasury(const TreasuryAccount& account)
{
    m_treasury = account;
    for (const auto& [tile, id] : m_tiles)
        tile->setSelected(id == account.id);
    setError(std::nullopt);
    readyWhenChosen();
}

void ChequeActionDialog::setError(std::optional<QString> error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void ChequeActionDialog::refreshDate()
{
    m_dateButton->setText(formatChequeDate(m_date));
}

QCoro::Task<> ChequeActionDialog::pickDate()
{
    const QCalendar jalali(QCalendar::System::Jalali);
    const QDate today = m_clock.now().date();
    // The first day of the Jalali year two before the current one: on a day in 1403 this is 1
    // Farvardin 1401. The year is taken from the Jalali calendar because a Gregorian one would
    // give a different number.
    const QDate first(jalali.partsFromDate(today).year - 2, 1, 1, jalali);
    try {
        const std::optional<QDate> picked =
            co_await guarded(this, showOrvaneDatePicker(this, first, m_date.date(), today));
        if (!picked)
            co_return;
        // A picked day is stored from its start, while a date left untouched keeps the time at
        // which the dialog was opened. Cancelling the picker returns above and changes nothing.
        m_date = picked->startOfDay();
        refreshDate();
    } catch (...) {
        // The date stays as it was.
    }
}

// Checks in the order the fields are shown, so when both accounts are missing the treasury message
// comes first. An account that was not asked for is passed on as empty.
void ChequeActionDialog::submit()
{
    if (m_setup.treasuryAccounts && !m_treasury) {
        setError(kTreasuryRequired);
        return;
    }
    if (m_setup.contraAccounts && !m_contra) {
        setError(kContraRequired);
        return;
    }
    m_closer.close({m_date, m_treasury, m_contra});
}

QCoro::Task<std::optional<ChequeActionInput>> showChequeActionDialog(QWidget* anchor, Clock& clock,
                                                                     ChequeActionDialogSetup setup)
{
    Clock* time = &clock;
    return showDialog<ChequeActionInput>(
        anchor,
        [setup = std::move(setup), time](ModalCloser<ChequeActionInput> closer) -> QWidget* {
            // The setup is copied rather than moved, because the lambda is not mutable and its
            // capture is const. The clock travels as a pointer to the caller's object, which must
            // live as long as the dialog.
            return new ChequeActionDialog(setup, *time, std::move(closer));
        },
        DialogOptions{.barrierDismissible = true, .maxWidth = 480});
}

} // namespace orvane
