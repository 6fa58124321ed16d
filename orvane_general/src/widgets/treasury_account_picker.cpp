/*
 * Lets the user pick one treasury account from a modal sheet and shows the pick in a form field.
 * The field's opener gathers the title, row keys and current value into options and calls
 * showTreasuryAccountPicker, which builds the sheet; choosing a row hands its account to the modal
 * closer, and that resumes the waiting coroutine with it. Inside the sheet one model serves both
 * the list and the delegate that paints its rows. What the field shows beneath itself follows from
 * m_list and m_emptyHint, so their setters end in refresh().
 */
#include "widgets/treasury_account_picker.h"

#include "platform/ui/modal.h"
#include "treasury/treasury_account_display.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/paged_list_view.h"
#include "widgets/picker_sheet_parts.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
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
    // Reached for unknown and for a value outside the enumerators. The switch has no default
    // label, so a compiler that checks switches can point out a new type that is not handled here.
    return QStringLiteral("help_outline");
}

namespace {

// Shared by the painted row, the tile, the field and the accessible text, so they describe an
// account in the same words. The label stands in only when there is no detail; a detail that is
// present but empty is returned as it is.
QString treasuryDetailOrType(const TreasuryAccount& account)
{
    return treasuryAccountDetail(account).value_or(treasuryAccountTypeLabel(account.type));
}

// Needed for each row measured and painted, so the fonts are fetched through themeCached instead
// of being put together in the delegate.
const PickerRowFonts& optionFonts()
{
    return themeCached<PickerRowFonts>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
        return pickerRowFonts(theme, TextRole::bodySmall);
    });
}

// An account's row as the option tile draws it: the type icon in a round avatar, the name over
// the detail, and a check mark on the selected one.
class TreasuryOptionDelegate final : public PagedRowDelegate
{
public:
    // Keeps a reference, not a copy: the model must live as long as this delegate still paints.
    TreasuryOptionDelegate(const PagedRowsModel<TreasuryAccount>& rows, QObject* parent)
        : PagedRowDelegate(parent), m_rows(rows)
    {
    }

protected:
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // One height for all rows, whatever the account holds, and no width asked for. A row drawn
        // with more lines than this height allows for would need a change here too.
        return QSize(0, pickerOptionHeight(optionFonts().textsHeight(true)));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The account is taken from m_rows by row number, so the index must belong to the same
        // model that was given to the constructor.
        const TreasuryAccount& account = m_rows.item(index.row());
        PickerOption row{treasuryAccountTypeIcon(account.type), account.name,
                         treasuryDetailOrType(account)};
        // This is the account selected before the sheet opened, not the list's current row: moving
        // with the arrows leaves the check mark where it is.
        row.selected = index.data(TreasuryAccountPickerSheet::kSelectedRole).toBool();
        if (row.selected) {
            row.endWidth = pickerCheckWidth();
            // The callback holds the raw painter, so it is good only during this paint call and
            // must not be stored.
            row.paintEnd = [painter](const QRect& end) { paintPickerCheck(painter, end); };
        }
        paintPickerOption(painter, option, optionFonts(), row);
    }

private:
    const PagedRowsModel<TreasuryAccount>& m_rows;
};

// As tall as its rows, so a business with few accounts has no empty band at the sheet's foot;
// the sheet caps a long list, which then scrolls.
class TreasuryOptionList final : public PagedListView
{
public:
    using PagedListView::PagedListView;

    QSize sizeHint() const override
    {
        // A sum of row heights in pixels, not a number of rows. Three rows of 56 with a frame of 1
        // give 3 * 56 + 2 * 1 = 170; without a model, or with no rows, just the frame remains.
        int rows = 0;
        for (int row = 0; model() && row < model()->rowCount(); ++row)
            rows += sizeHintForRow(row);
        return {PagedListView::sizeHint().width(), rows + 2 * frameWidth()};
    }
};

} // namespace

TreasuryAccountOptionTile::TreasuryAccountOptionTile(const TreasuryAccount& account, bool selected,
                                                     QWidget* parent)
    : PickerOptionRow(treasuryAccountTypeIcon(account.type), account.name,
                      treasuryDetailOrType(account), 1, parent)
{
    setSelected(selected);
}

// Choosing a row calls `chosen` and does nothing else: closing the sheet is up to that callback.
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

    m_list = new TreasuryOptionList(this);
    m_list->setObjectName(kListObjectName);
    m_list->setAccessibleName(options.title);
    // A copy for the model's lambda, which is called after `options` has gone out of scope.
    // Without an optionKey the rows get an empty key.
    const TreasuryOptionKey key = options.optionKey;
    m_rows = new PagedRowsModel<TreasuryAccount>(
        [key](const TreasuryAccount& account) { return key ? key(account) : QString(); },
        [selected = options.selectedId](const TreasuryAccount& account, int role) -> QVariant {
            if (role == Qt::DisplayRole)
                return account.name;
            if (role == Qt::AccessibleTextRole)
                return account.name + QStringLiteral("، ") + treasuryDetailOrType(account);
            if (role == kSubtitleRole)
                return treasuryDetailOrType(account);
            // The selected id was copied when the sheet was built, so the mark stays put while it
            // is open. With no id the answer is false for each row.
            if (role == kSelectedRole)
                return selected && *selected == account.id;
            return {};
        },
        m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new TreasuryOptionDelegate(*m_rows, m_list));
    // The rows must be in before the search for the starting row below, which reads them back from
    // the model.
    m_rows->setItems(PagedItems<TreasuryAccount>(std::move(accounts)));
    connect(m_list, &PagedListView::rowChosen, this, [this, chosen](const QModelIndex& index) {
        if (index.isValid())
            chosen(m_rows->item(index.row()));
    });
    // Where the keyboard starts: the selected row, else the first.
    int start = 0;
    // The search runs to the end, so of two rows with the same id the later one would win. An id
    // that is not in the list leaves the start at row 0.
    for (int row = 0; row < m_rows->rowCount(); ++row)
        if (options.selectedId && m_rows->item(row).id == *options.selectedId)
            start = row;
    // An empty list has no row to make current.
    if (m_rows->rowCount() > 0)
        m_list->setCurrentIndex(m_rows->index(start));
    column->addWidget(m_list, 1);
}

void TreasuryAccountPickerSheet::showEvent(QShowEvent* event)
{
    // A child that has already been given the focus keeps it; the list takes it only when there is
    // none.
    QWidget::showEvent(event);
    // No field to type into: the arrows and Enter work from the rows at once.
    if (!(focusWidget() && isAncestorOf(focusWidget())))
        m_list->setFocus(Qt::OtherFocusReason);
}

// The accounts are taken by value because the coroutine is suspended while the sheet is open: the
// rows stay those of the moment of opening, even if the field is given a new list meanwhile.
QCoro::Task<std::optional<TreasuryAccount>>
showTreasuryAccountPicker(QWidget* anchor, std::vector<TreasuryAccount> accounts,
                          TreasuryAccountPickerOptions options)
{
    co_return co_await showSheet<TreasuryAccount>(
        anchor,
        [accounts = std::move(accounts),
         options = std::move(options)](ModalCloser<TreasuryAccount> closer) -> QWidget* {
            // The lambda is not mutable, so its captures are const here and the sheet gets copies
            // of them. The closer is copied into the callback, which runs long after this builder
            // has returned.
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
    // Set in the body because it reads members of this class, which are constructed after the
    // base. The lambda is no coroutine itself: it fills in the options afresh at each opening and
    // passes on the task, so the check mark follows the field's present value.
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
    QHBoxLayout* failure = bareRow(m_loadFailure, 8);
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
    // m_retry is looked up at the click, so setOnRetry may come at any time after construction;
    // until then the button does nothing.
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
    // Last, because refresh() uses the three widgets made above. With m_list still empty, the
    // field starts out disabled.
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

// The error and the empty hint exclude each other, while enabling depends on the accounts alone. A
// failed load that still carries two accounts leaves the field usable with the message under it;
// no accounts, no error and no hint give a disabled field with nothing beneath.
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
