#include "widgets/ledger_account_picker.h"

#include "platform/ui/modal.h"
#include "widgets/search_field.h"
#include "widgets/theme_application.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

LedgerAccountOptionTile::LedgerAccountOptionTile(const Account& account,
                                                 const LedgerAccountIndex& index, bool selected,
                                                 QWidget* parent)
    : PickerOptionRow(QStringLiteral("account_tree"), account.name,
                      ledgerAccountDetail(account, index), 2, parent)
{
    setSelected(selected);
}

QString LedgerAccountPickerSheet::defaultOptionKey(qint64 id)
{
    return QStringLiteral("ledger-account-option-") + QString::number(id);
}

LedgerAccountPickerSheet::LedgerAccountPickerSheet(LedgerAccountPickerOptions options,
                                                   std::function<void(LedgerAccountChoice)> chosen,
                                                   QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_chosen(std::move(chosen))
{
    m_index =
        ledgerAccountIndex(m_options.allAccounts ? *m_options.allAccounts : m_options.accounts);
    m_searchTexts.reserve(m_options.accounts.size());
    for (const Account& account : m_options.accounts)
        m_searchTexts.push_back(ledgerAccountSearchText(account, m_index));

    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(8);
    auto* title = new QLabel(m_options.title, this);
    title->setFont(theme.font(TextRole::titleMedium));
    title->setContentsMargins(24, 0, 24, 0);
    column->addWidget(title);

    m_search = makeSearchField(m_options.searchFieldKey.value_or(kDefaultSearchObjectName),
                               kSearchLabel, this);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, [this] { filter(); });
    m_search->installEventFilter(this);

    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: the arrows go from row to row (and up into the search).
    area->setFocusPolicy(Qt::NoFocus);
    m_content = new QWidget(area);
    auto* listColumn = new QVBoxLayout(m_content);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    listColumn->addLayout(m_rows);
    listColumn->addStretch(1);
    area->setWidget(m_content);
    column->addWidget(area, 1);
    buildRows();
    filter();
}

void LedgerAccountPickerSheet::buildRows()
{
    const std::optional<qint64> selected = m_options.selectedId;
    if (m_options.noneLabel) {
        m_none = new PickerOptionRow(QStringLiteral("block"), *m_options.noneLabel, QString(), 1,
                                     m_content);
        m_none->setObjectName(kNoneKey);
        m_none->setSelected(!selected);
        connect(m_none, &QAbstractButton::clicked, this,
                [this] { m_chosen(LedgerAccountChoice{}); });
        m_rows->addWidget(m_none);
    }
    m_noMatch = new QLabel(kNoMatchText, m_content);
    m_noMatch->setObjectName(kNoMatchObjectName);
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setContentsMargins(16, 24, 16, 24);
    m_noMatch->setProperty("orvaneTone", QStringLiteral("variant"));
    m_rows->addWidget(m_noMatch);
    m_rowWidgets.reserve(m_options.accounts.size());
    for (const Account& account : m_options.accounts) {
        auto* row = new LedgerAccountOptionTile(account, m_index,
                                                selected && *selected == account.id, m_content);
        std::optional<QString> key =
            m_options.optionKey ? m_options.optionKey(account) : std::nullopt;
        row->setObjectName(key.value_or(defaultOptionKey(account.id)));
        connect(row, &QAbstractButton::clicked, this,
                [this, account] { m_chosen(LedgerAccountChoice{account}); });
        m_rows->addWidget(row);
        m_rowWidgets.push_back(row);
    }
}

void LedgerAccountPickerSheet::filter()
{
    // Rows are made once; a keystroke only shows and hides them.
    const QString query = m_search->text().trimmed();
    m_shownIds.clear();
    for (size_t i = 0; i < m_options.accounts.size(); ++i) {
        const bool match = query.isEmpty() || m_searchTexts[i].contains(query, Qt::CaseSensitive);
        if (match)
            m_shownIds.push_back(m_options.accounts[i].id);
        m_rowWidgets[i]->setVisible(match);
    }
    if (m_none)
        m_none->setVisible(query.isEmpty());
    m_noMatch->setVisible(m_shownIds.empty());
}

std::vector<PickerOptionRow*> LedgerAccountPickerSheet::shownRows() const
{
    std::vector<PickerOptionRow*> rows;
    if (m_none && !m_none->isHidden())
        rows.push_back(m_none);
    for (QWidget* row : m_rowWidgets)
        if (!row->isHidden())
            rows.push_back(static_cast<PickerOptionRow*>(row));
    return rows;
}

// From the search, Down enters the list and Enter takes the first row shown.
bool LedgerAccountPickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_search || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Down && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const std::vector<PickerOptionRow*> rows = shownRows();
    if (rows.empty())
        return true;
    if (key == Qt::Key_Down)
        rows.front()->setFocus(Qt::TabFocusReason);
    else
        rows.front()->click();
    return true;
}

QCoro::Task<std::optional<LedgerAccountChoice>>
showLedgerAccountPicker(QWidget* anchor, LedgerAccountPickerOptions options)
{
    SheetOptions sheet;
    sheet.heightFactor = 0.7;
    co_return co_await showSheet<LedgerAccountChoice>(
        anchor,
        [options = std::move(options)](ModalCloser<LedgerAccountChoice> closer) -> QWidget* {
            return new LedgerAccountPickerSheet(
                options, [closer](LedgerAccountChoice choice) { closer.close(std::move(choice)); });
        },
        sheet);
}

LedgerAccountPickerField::LedgerAccountPickerField(Setup setup, QWidget* parent)
    : AccountPickerField<LedgerAccountChoice>(setup.label, {}, {}, {}, parent),
      m_setup(std::move(setup))
{
    m_index = ledgerAccountIndex(m_setup.allAccounts ? *m_setup.allAccounts : m_setup.accounts);
    // The none option shows as the empty field: the none label in the hint colour.
    m_builder =
        [this](const LedgerAccountChoice& choice) -> std::optional<AccountPickerFieldValue> {
        if (!choice.account)
            return std::nullopt;
        return AccountPickerFieldValue{
            choice.account->name, ledgerAccountDetail(*choice.account, m_index), {}};
    };
    m_opener = [this]() -> QCoro::Task<std::optional<LedgerAccountChoice>> {
        LedgerAccountPickerOptions options;
        options.accounts = m_setup.accounts;
        options.allAccounts = m_setup.allAccounts;
        options.noneLabel = m_setup.noneLabel;
        options.optionKey = m_setup.optionKey;
        options.searchFieldKey = m_setup.searchFieldKey;
        if (value() && value()->account)
            options.selectedId = value()->account->id;
        options.title = m_setup.sheetTitle.value_or(m_setup.label);
        return showLedgerAccountPicker(this, std::move(options));
    };
    m_changed = [this](const LedgerAccountChoice& choice) {
        if (m_setup.onChanged)
            m_setup.onChanged(choice.account);
    };
    if (m_setup.validator) {
        setValidator([this](const std::optional<LedgerAccountChoice>& choice) {
            return m_setup.validator(choice ? choice->account : std::nullopt);
        });
    }
    setHelperText(m_setup.helper);
    setPlaceholder(m_setup.noneLabel);
    setFieldEnabled(!m_setup.accounts.empty() || m_setup.noneLabel.has_value());
}

void LedgerAccountPickerField::setAccount(std::optional<Account> account)
{
    if (account)
        setValue(LedgerAccountChoice{std::move(account)});
    else
        setValue(std::nullopt);
}

} // namespace orvane
