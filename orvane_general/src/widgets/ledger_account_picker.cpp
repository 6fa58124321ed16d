/*
 * Lets a user pick one ledger account, or none, from a searchable sheet, and shows the pick in a
 * form field. The sheet's constructor builds an index and one search text per account; each edit
 * of the search then becomes a list of positions in `m_options.accounts`, which the model maps
 * back to accounts for painting and choosing. A chosen row goes through `choose` to the callback,
 * which closes the sheet and so answers the task the field's opener returned. The model reads the
 * sheet's options and index by reference, so both must stay as they are while it is in use.
 */
#include "widgets/ledger_account_picker.h"

#include "platform/ui/modal.h"
#include "widgets/picker_option_row.h"
#include "widgets/picker_sheet_parts.h"
#include "widgets/search_field.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace orvane {

// The rows shown: the none option (row -1) while nothing is typed, then the accounts that match.
class LedgerOptionsModel final : public QAbstractListModel
{
public:
    // The detail cache gets one slot per account here, so accounts must not be added or reordered
    // afterwards: a position would then miss its slot or find another account's detail.
    LedgerOptionsModel(const LedgerAccountPickerOptions& options, const LedgerAccountIndex& index,
                       QObject* parent)
        : QAbstractListModel(parent), m_options(options), m_index(index),
          m_details(options.accounts.size())
    {
    }

    void setRows(std::vector<int> rows)
    {
        // Each entry is a position in `m_options.accounts`, or -1 for the none option. A full
        // reset is used because two queries may share no rows, so indexes the view held before are
        // void.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    // The offered account of a row, or none for the none option.
    const Account* account(int row) const
    {
        // The row is not checked, so callers pass one that lies in `m_rows`. With rows {-1, 0, 4},
        // row 2 gives the account at position 4 and row 0 gives null.
        const int at = m_rows[size_t(row)];
        return at < 0 ? nullptr : &m_options.accounts[size_t(at)];
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const int at = m_rows[size_t(index.row())];
        const Account* offered = account(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return offered ? offered->name : m_options.noneLabel.value_or(QString());
        case LedgerAccountPickerSheet::kSubtitleRole:
            return offered ? detail(at) : QString();
        case LedgerAccountPickerSheet::kSelectedRole:
            // With no selected id it is the none option that counts as chosen, so a sheet opened
            // from an empty field shows its check there.
            return offered ? m_options.selectedId == offered->id : !m_options.selectedId;
        case Qt::DecorationRole:
            return offered ? QStringLiteral("account_tree") : QStringLiteral("block");
        case Qt::AccessibleTextRole: {
            QString said = data(index, Qt::DisplayRole).toString();
            if (const QString sub = detail(at); offered && !sub.isEmpty())
                said += QStringLiteral("، ") + sub;
            if (data(index, LedgerAccountPickerSheet::kSelectedRole).toBool())
                said += QStringLiteral("، انتخاب‌شده");
            return said;
        }
        case PagedListView::kKeyRole: {
            if (!offered)
                return LedgerAccountPickerSheet::kNoneKey;
            // Falls back to the default key in two cases: no `optionKey` was given, or it returned
            // none for this account.
            const std::optional<QString> key =
                m_options.optionKey ? m_options.optionKey(*offered) : std::nullopt;
            return key.value_or(LedgerAccountPickerSheet::defaultOptionKey(offered->id));
        }
        default:
            return {};
        }
    }

private:
    // Worked out for the rows painted, once each.
    QString detail(int at) const
    {
        if (at < 0)
            return {};
        std::optional<QString>& detail = m_details[size_t(at)];
        if (!detail)
            detail = ledgerAccountDetail(m_options.accounts[size_t(at)], m_index);
        return *detail;
    }

    const LedgerAccountPickerOptions& m_options;
    const LedgerAccountIndex& m_index;
    // Indexed by position in the accounts, not by row, so the details survive `setRows` and a
    // later search reuses them. Mutable because the const `data` fills it on demand.
    mutable std::vector<std::optional<QString>> m_details;
    std::vector<int> m_rows;
};

namespace {

// A row as the picker rows draw it: the round icon at the start, the name over its path, the
// check at the end of the chosen one.
class LedgerOptionDelegate final : public PagedRowDelegate
{
public:
    using PagedRowDelegate::PagedRowDelegate;

    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Every account has its detail line, the none option none: measuring does not work out
        // the detail of every account a search leaves.
        const bool sub =
            index.data(PagedListView::kKeyRole).toString() != LedgerAccountPickerSheet::kNoneKey;
        return QSize(0, pickerOptionHeight(fonts().textsHeight(sub)));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        PickerOption row{index.data(Qt::DecorationRole).toString(),
                         index.data(Qt::DisplayRole).toString(),
                         index.data(LedgerAccountPickerSheet::kSubtitleRole).toString()};
        row.selected = index.data(LedgerAccountPickerSheet::kSelectedRole).toBool();
        if (row.selected) {
            row.endWidth = pickerCheckWidth();
            row.paintEnd = [painter](const QRect& end) { paintPickerCheck(painter, end); };
        }
        paintPickerOption(painter, option, fonts(), row);
    }

private:
    static const PickerRowFonts& fonts()
    {
        return themeCached<PickerRowFonts>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
            return pickerRowFonts(theme, TextRole::bodyMedium);
        });
    }
};

} // namespace

LedgerAccountPickerSheet::LedgerAccountPickerSheet(LedgerAccountPickerOptions options,
                                                   std::function<void(LedgerAccountChoice)> chosen,
                                                   QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_chosen(std::move(chosen))
{
    // Reads `m_options`, since the `options` parameter has been moved from. The index must be
    // ready before the search texts below and before the model, which both draw on it.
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
    // `filter` uses the list, the model and the no-match label, which are created further down, so
    // the search text must not be changed until they exist.
    connect(m_search, &QLineEdit::textChanged, this, [this] { filter(); });
    m_search->installEventFilter(this);

    m_list = new PagedListView(this);
    m_list->setObjectName(kListKey);
    m_list->setAccessibleName(m_options.title);
    m_list->setBottomPadding(8);
    m_rows = new LedgerOptionsModel(m_options, m_index, m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new LedgerOptionDelegate(m_list));
    connect(m_list, &PagedListView::rowChosen, this,
            [this](const QModelIndex& index) { choose(index); });
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);

    m_noMatch = new QLabel(kNoMatchText, this);
    m_noMatch->setObjectName(kNoMatchObjectName);
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setContentsMargins(16, 24, 16, 24);
    m_noMatch->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(m_noMatch);
    column->addStretch(0);
    // The first pass runs with an empty query and fills the list; it comes last because it needs
    // every widget above.
    filter();
}

void LedgerAccountPickerSheet::filter()
{
    // Blanks alone count as nothing typed. For three accounts and a none label that gives rows
    // {-1, 0, 1, 2}; a query found only in the third account's text gives {2}, without the none
    // option.
    const QString query = m_search->text().trimmed();
    std::vector<int> rows;
    m_shownIds.clear();
    if (query.isEmpty() && m_options.noneLabel)
        rows.push_back(-1);
    for (size_t i = 0; i < m_options.accounts.size(); ++i) {
        if (!query.isEmpty() && !m_searchTexts[i].contains(query, Qt::CaseSensitive))
            continue;
        rows.push_back(int(i));
        m_shownIds.push_back(m_options.accounts[i].id);
    }
    // Taken before `rows` is moved into the model, after which its content can no longer be relied
    // on.
    const bool none = rows.empty();
    m_rows->setRows(std::move(rows));
    m_list->setVisible(!none);
    // Tests the accounts, not the rows: with a none label but no accounts, rows is {-1}, so the
    // list and the message both show.
    m_noMatch->setVisible(m_shownIds.empty());
}

void LedgerAccountPickerSheet::choose(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const Account* account = m_rows->account(index.row());
    // Copies the account into the choice, so the answer does not depend on the sheet's own options
    // once the sheet has gone.
    m_chosen(account ? LedgerAccountChoice{*account} : LedgerAccountChoice{});
}

// From the search, Down enters the list and Enter takes the first row shown; Up from the first
// row goes back to the search.
bool LedgerAccountPickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == m_list) {
        // Other keys, and Up from a lower row, return false and stay with the list's own handling.
        // With no current row, `row()` is -1 and Up is left to the list as well.
        if (key != Qt::Key_Up || m_list->currentIndex().row() != 0)
            return false;
        m_search->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (watched != m_search)
        return QWidget::eventFilter(watched, event);
    if (key != Qt::Key_Down && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // With nothing to enter or take, the key is swallowed here and does not reach the search
    // field.
    if (m_rows->rowCount() == 0)
        return true;
    if (key == Qt::Key_Down) {
        m_list->setCurrentIndex(m_rows->index(0));
        m_list->setFocus(Qt::TabFocusReason);
    } else {
        // Row 0 is the none option when nothing is typed and a none label exists, so Enter in an
        // empty search then chooses none.
        choose(m_rows->index(0));
    }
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
            // The closure is not mutable, so its `options` are const and the sheet receives a copy
            // of its own.
            return new LedgerAccountPickerSheet(
                options, [closer](LedgerAccountChoice choice) { closer.close(std::move(choice)); });
        },
        sheet);
}

// The base is built before `m_setup`, so `setup.label` is read while `setup` is still whole. The
// three empty callbacks are filled in the body, where they can capture `this` and use the finished
// members.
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
    // Options are gathered anew at each opening, so the current value is the one marked. This
    // lambda is no coroutine: it moves the options into the task's own by-value parameter, so its
    // local may end when it returns.
    m_opener = [this]() -> QCoro::Task<std::optional<LedgerAccountChoice>> {
        LedgerAccountPickerOptions options;
        options.accounts = m_setup.accounts;
        options.allAccounts = m_setup.allAccounts;
        options.noneLabel = m_setup.noneLabel;
        options.optionKey = m_setup.optionKey;
        options.searchFieldKey = m_setup.searchFieldKey;
        // A field without a value and one holding the none choice both leave `selectedId` unset.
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
        // Flattens two levels of optional: no value and the none choice both reach the validator
        // as no account.
        setValidator([this](const std::optional<LedgerAccountChoice>& choice) {
            return m_setup.validator(choice ? choice->account : std::nullopt);
        });
    }
    setHelperText(m_setup.helper);
    setPlaceholder(m_setup.noneLabel);
    // Without accounts the field stays usable if there is a none label, since the sheet then still
    // has one row to offer.
    setFieldEnabled(!m_setup.accounts.empty() || m_setup.noneLabel.has_value());
}

void LedgerAccountPickerField::setAccount(std::optional<Account> account)
{
    // No account clears the value instead of storing an empty choice, as picking the none option
    // would produce; `m_builder` returns nothing for that empty choice, so it too shows as an
    // empty field.
    if (account)
        setValue(LedgerAccountChoice{std::move(account)});
    else
        setValue(std::nullopt);
}

} // namespace orvane
