#include "widgets/treasury_account_picker.h"

#include "platform/ui/modal.h"
#include "treasury/treasury_account_display.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

QString treasuryAccountTypeIcon(TreasuryAccountType type)
{
    switch (type) {
    case TreasuryAccountType::cash:
        return QStringLiteral("payments");
    case TreasuryAccountType::bank:
        return QStringLiteral("account_balance");
    case TreasuryAccountType::unknown:
        break;
    }
    return QStringLiteral("help_outline");
}

namespace {

QString treasuryDetailOrType(const TreasuryAccount& account)
{
    return treasuryAccountDetail(account).value_or(treasuryAccountTypeLabel(account.type));
}

} // namespace

TreasuryAccountOptionTile::TreasuryAccountOptionTile(const TreasuryAccount& account, bool selected,
                                                     QWidget* parent)
    : PickerOptionRow(treasuryAccountTypeIcon(account.type), account.name,
                      treasuryDetailOrType(account), 1, parent)
{
    setSelected(selected);
}

TreasuryAccountPickerSheet::TreasuryAccountPickerSheet(
    std::vector<TreasuryAccount> accounts, TreasuryAccountPickerOptions options,
    std::function<void(const TreasuryAccount&)> chosen, QWidget* parent)
    : QWidget(parent)
{
    if (options.sheetKey)
        setObjectName(*options.sheetKey);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(8);
    auto* title = new QLabel(options.title, this);
    title->setObjectName(kTitleObjectName);
    title->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    title->setContentsMargins(24, 0, 24, 0);
    column->addWidget(title);

    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: the arrows go from row to row (and up into the search).
    area->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(area);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const TreasuryAccount& account : accounts) {
        auto* row = new TreasuryAccountOptionTile(
            account, options.selectedId && *options.selectedId == account.id, content);
        if (options.optionKey)
            row->setObjectName(options.optionKey(account));
        // The row spans the sheet: its ring goes inside, clear of the sheet's rounded corners.
        row->setProperty("orvaneFocusRingInside", true);
        connect(row, &QAbstractButton::clicked, this, [chosen, account] { chosen(account); });
        rows->addWidget(row);
        if (!m_start || row->isSelected())
            m_start = row;
    }
    rows->addStretch(1);
    area->setWidget(content);
    column->addWidget(area, 1);
}

void TreasuryAccountPickerSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // No field to type into: the arrows and Enter work from the rows at once.
    if (m_start && !(focusWidget() && isAncestorOf(focusWidget())))
        m_start->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<std::optional<TreasuryAccount>>
showTreasuryAccountPicker(QWidget* anchor, std::vector<TreasuryAccount> accounts,
                          TreasuryAccountPickerOptions options)
{
    co_return co_await showSheet<TreasuryAccount>(
        anchor,
        [accounts = std::move(accounts),
         options = std::move(options)](ModalCloser<TreasuryAccount> closer) -> QWidget* {
            return new TreasuryAccountPickerSheet(
                accounts, options,
                [closer](const TreasuryAccount& account) { closer.close(account); });
        });
}

TreasuryAccountPickerField::TreasuryAccountPickerField(
    QString label, std::function<void(const TreasuryAccount&)> changed, QString sheetTitle,
    TreasuryOptionKey optionKey, QWidget* parent)
    : AccountPickerField<TreasuryAccount>(
          std::move(label),
          [](const TreasuryAccount& account) {
              return AccountPickerFieldValue{account.name, treasuryDetailOrType(account),
                                             treasuryAccountTypeIcon(account.type)};
          },
          {}, std::move(changed), parent),
      m_sheetTitle(std::move(sheetTitle)), m_optionKey(std::move(optionKey))
{
    m_opener = [this]() -> QCoro::Task<std::optional<TreasuryAccount>> {
        TreasuryAccountPickerOptions options;
        options.title = m_sheetTitle;
        options.optionKey = m_optionKey;
        if (value())
            options.selectedId = value()->id;
        return showTreasuryAccountPicker(this, m_list.accounts, std::move(options));
    };

    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    m_loadFailure = new QWidget(this);
    auto* failure = new QHBoxLayout(m_loadFailure);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(8);
    m_loadMessage = new QLabel(m_loadFailure);
    m_loadMessage->setObjectName(kLoadErrorObjectName);
    m_loadMessage->setWordWrap(true);
    m_loadMessage->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    QPalette palette = m_loadMessage->palette();
    palette.setColor(QPalette::WindowText, s.error);
    m_loadMessage->setPalette(palette);
    failure->addWidget(m_loadMessage, 1);
    auto* retry = new QPushButton(kRetryLabel, m_loadFailure);
    retry->setObjectName(kRetryObjectName);
    retry->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_retry)
            m_retry();
    });
    failure->addWidget(retry);
    layout()->addWidget(m_loadFailure);

    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(kEmptyHintObjectName);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    m_emptyLabel->setProperty("orvaneTone", QStringLiteral("variant"));
    layout()->addWidget(m_emptyLabel);
    refresh();
}

void TreasuryAccountPickerField::setAccounts(TreasuryAccountList list)
{
    m_list = std::move(list);
    refresh();
}

void TreasuryAccountPickerField::setOnRetry(std::function<void()> retry)
{
    m_retry = std::move(retry);
}

void TreasuryAccountPickerField::setEmptyHint(std::optional<QString> hint)
{
    m_emptyHint = std::move(hint);
    refresh();
}

void TreasuryAccountPickerField::refresh()
{
    const bool failed = m_list.loadError.has_value();
    setFieldEnabled(!m_list.accounts.empty());
    m_loadFailure->setVisible(failed);
    m_loadMessage->setText(m_list.loadError.value_or(QString()));
    m_emptyLabel->setVisible(!failed && m_list.accounts.empty() && m_emptyHint);
    m_emptyLabel->setText(m_emptyHint.value_or(QString()));
}

} // namespace orvane
