/*
 * Shows the party picker and its quick add dialog, and hands the chosen or created party back
 * through a `ModalCloser`. Search text and scope chips go to `m_controller`; its `changed` signal
 * leads to `render()`, which redraws the chips and passes the state to `m_picker`. A click in the
 * list, a key in the search field and a finished quick add all end in `m_closer.close()`. The
 * quick add dialog checks the name, sends the request, and either closes with the new party or
 * stays open with an error text.
 */
#include "widgets/party_picker_sheet.h"

#include "formatting/formatting_providers.h"
#include "formatting/latin_digits.h"
#include "foundation/foundation_providers.h"
#include "parties/models/party_balance_label.h"
#include "parties/models/party_type_label.h"
#include "parties/party_picker_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/catalog_chip.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/picker_sheet.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_drop_down.h"
#include "widgets/paged_list_footer.h"
#include "widgets/picker_option_row.h"
#include "widgets/picker_sheet_parts.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {
namespace {

QString pickerTextFor(bool suppliers, const QString& supplierText, const QString& customerText)
{
    return suppliers ? supplierText : customerText;
}

// Debtors take the error colour and creditors the primary one; what is neither falls to the muted
// `onSurfaceVariant`.
QColor partyBalanceColor(PartyBalanceStatus status, const OrvaneColorScheme& scheme)
{
    return status == PartyBalanceStatus::debtor     ? scheme.error
           : status == PartyBalanceStatus::creditor ? scheme.primary
                                                    : scheme.onSurfaceVariant;
}

// A missing number and one of blanks alone both come out empty, so callers test `isEmpty()` to
// decide whether a row has a second line.
QString partyPhone(const Party& party)
{
    return party.phone.value_or(QString()).trimmed();
}

// A party's row as the pickers draw their options: the round avatar, the name over the
// telephone, and the balance at the end; the hover layer under the pointer and the focus ring
// on the keyboard's row.
class PartyRowDelegate final : public PagedRowDelegate
{
public:
    PartyRowDelegate(const PagedRowsModel<Party>& rows, MoneyFormatter money, QObject* parent)
        : PagedRowDelegate(parent), m_rows(rows), m_money(std::move(money))
    {
    }

    QString balanceText(const Party& party) const
    {
        const std::optional<PartyBalanceLabel> balance =
            PartyBalanceLabel::from(party.outstandingBalance);
        return balance ? balance->textFor(m_money) : QString();
    }

    // The height depends on whether there is a telephone line, by the same `partyPhone()` test
    // that gives `paint()` its subtitle. Keep the two in step, or texts will not fit their rows.
    // The width of 0 makes no demand of its own.
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return QSize(0, pickerOptionHeight(fonts().texts.textsHeight(
                            !partyPhone(m_rows.item(index.row())).isEmpty())));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const Fonts& f = fonts();
        const Party& party = m_rows.item(index.row());
        PickerOption row{QStringLiteral("person"), party.name, partyPhone(party)};
        const std::optional<PartyBalanceLabel> balance =
            PartyBalanceLabel::from(party.outstandingBalance);
        const QString text = balance ? balance->textFor(m_money) : QString();
        if (balance) {
            // One pixel more than the measured text, so an advance of 63 reserves 64. It must be
            // measured with the font that `paintEnd` draws with. Without a balance `endWidth` and
            // `paintEnd` keep their defaults.
            row.endWidth = QFontMetrics(f.balance).horizontalAdvance(text) + 1;
            // Captures locals by reference, so it may run only during the `paintPickerOption()`
            // call below and must not be kept.
            row.paintEnd = [&](const QRect& end) {
                painter->setFont(f.balance);
                painter->setPen(partyBalanceColor(balance->status, currentOrvaneTheme().scheme));
                painter->drawText(end, Qt::AlignCenter | Qt::TextSingleLine, text);
            };
        }
        paintPickerOption(painter, option, f.texts, row);
    }

private:
    struct Fonts
    {
        PickerRowFonts texts;
        QFont balance;
    };

    // Measuring and painting both take their fonts from here, which keeps the row height and the
    // balance width true to what is drawn. The balance has the `bodyMedium` font at a heavier
    // weight.
    static const Fonts& fonts()
    {
        return themeCached<Fonts>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
            Fonts made{pickerRowFonts(theme, TextRole::bodyMedium),
                       theme.font(TextRole::bodyMedium)};
            made.balance.setWeight(QFont::DemiBold);
            return made;
        });
    }

    // Held by reference: the model must outlive the delegate. Rows are looked up by index at each
    // call, so no party is copied here.
    const PagedRowsModel<Party>& m_rows;
    MoneyFormatter m_money;
};

} // namespace

QString PartyPickerSheet::scopeKey(PartyScope scope)
{
    return QStringLiteral("party-picker-scope-") + partyScopeName(scope);
}

// The order of the steps matters. The controller comes first because the handlers below use it,
// and `m_picker` must be filled before `render()`, which dereferences it. The `changed` connection
// is made before `open()`, so that a change signalled from there is drawn.
PartyPickerSheet::PartyPickerSheet(ProviderContainer& container, bool suppliers, bool inDialog,
                                   ModalCloser<Party> closer, QWidget* parent)
    : QWidget(parent), m_container(container), m_suppliers(suppliers), m_closer(std::move(closer))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_controller = new PartyPickerController(container.read(partyPageSourceProvider),
                                             *container.read(clockProvider), kPickerSearchPause,
                                             suppliers, this);

    auto* column = bareColumn(this, 0);

    QHBoxLayout* header = addPickerSheetTitle(column, kTitle, inDialog, 16, this);
    auto* quickAdd = new QPushButton(
        materialIcon(QStringLiteral("person_add"), theme.scheme.onSecondaryContainer, 18),
        pickerTextFor(suppliers, QStringLiteral("تأمین‌کننده جدید"),
                      QStringLiteral("مشتری جدید")),
        this);
    quickAdd->setObjectName(kQuickAddKey);
    quickAdd->setProperty("orvaneVariant", QStringLiteral("tonal"));
    // `this->` is needed: the local button has the same name as the method and hides it.
    connect(quickAdd, &QPushButton::clicked, this, [this] { runDetached(this->quickAdd()); });
    header->addWidget(quickAdd);

    m_search = addPickerSearchField(column, kSearchKey, kSearchLabel, this);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_controller->setSearchText(text); });
    // The filter lets `eventFilter()` see the keys before the line edit does. It is installed
    // while `m_picker` is still empty, which holds because the filter reaches for the picker on
    // key presses alone.
    m_search->installEventFilter(this);

    auto* scopes = new QWidget(this);
    scopes->setObjectName(kScopesKey);
    scopes->setFixedHeight(48);
    auto* chips = new QHBoxLayout(scopes);
    chips->setContentsMargins(16, 0, 16, 0);
    chips->setSpacing(8);
    for (const PartyScope scope : kPartyScopes) {
        auto* chip = new CatalogChip(
            partyScopeLabel(scope),
            scope == PartyScope::recent ? QStringLiteral("history") : QString(), scopes);
        chip->setObjectName(scopeKey(scope));
        // `scope` is captured by value, since the loop variable is gone by the time a chip is
        // clicked.
        connect(chip, &QAbstractButton::clicked, this,
                [this, scope] { m_controller->chooseScope(scope); });
        chips->addWidget(chip);
        // Kept by scope, so that `render()` can show, hide and select each chip from the state.
        m_chips[scope] = chip;
    }
    chips->addStretch(1);
    column->addWidget(scopes);

    // The first function gives a row its key, the second answers the roles of a row, and the last
    // asks the controller for a further page. The roles repeat what the delegate paints, because
    // painted text cannot be read back from the view by tests or screen readers.
    m_picker.emplace(
        this, PickerSheetList<Party>::Keys{kListKey, kLoadingKey, kFooterKey}, kTitle,
        kPickerLoadMoreDistance, [](const Party& party) { return itemKey(party.id); },
        [money = container.read(moneyFormatterProvider)](const Party& party, int role) -> QVariant {
            const std::optional<PartyBalanceLabel> balance =
                PartyBalanceLabel::from(party.outstandingBalance);
            switch (role) {
            case Qt::DisplayRole:
            case kPickerTitleRole:
                return party.name;
            case kPickerSubtitleRole:
                return partyPhone(party);
            case Qt::AccessibleTextRole: {
                // Joins only the parts that exist, so no separator is left hanging: a name, the
                // telephone 0912 and a balance are read as three parts, a name alone as just the
                // name.
                QStringList said{party.name};
                if (!partyPhone(party).isEmpty())
                    said << partyPhone(party);
                if (balance)
                    said << balance->textFor(money);
                return said.join(QStringLiteral("، "));
            }
            case PagedListView::kPartKeysRole:
                // The balance's key is listed only when a balance is drawn, so a key never points
                // to a part that is not there.
                return balance ? QStringList{balanceKey(party.id)} : QStringList{};
            case kBalanceTextRole:
                return balance ? QVariant(balance->textFor(money)) : QVariant();
            case kBalanceColorRole:
                return balance ? QVariant(partyBalanceColor(balance->status,
                                                            currentOrvaneTheme().scheme))
                               : QVariant();
            default:
                return {};
            }
        },
        [this](bool retry) { m_controller->loadMore(retry); });
    // Owned by the list. It draws from the model of `m_picker`, so it can only be made once the
    // picker is there.
    m_picker->list()->setItemDelegate(new PartyRowDelegate(
        m_picker->rows(), container.read(moneyFormatterProvider), m_picker->list()));
    m_picker->onChosen(this, [this](const Party& party) { m_closer.close(party); });
    column->addWidget(m_picker->states(), 1);

    connect(m_controller, &PartyPickerController::changed, this, [this] { render(); });
    // Draws the controller's initial state before `open()` is called, so the sheet has its chips
    // and list face from the start.
    render();
    m_controller->open();
}

// Anything but a key press in the search field takes the default path. For key presses the result
// of `searchKey()` is returned: true stops the key there, false lets the line edit handle it as
// usual typing.
bool PartyPickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_search || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    return m_picker->searchKey(static_cast<QKeyEvent*>(event)->key(),
                               [this](const Party& first) { m_closer.close(first); });
}

// Runs on every change of the controller and sets everything from its state, so it can be repeated
// freely. The chip for recent parties is visible only while `hasRecent` holds; the others stay
// visible.
void PartyPickerSheet::render()
{
    const PartyPickerState& state = m_controller->state();
    for (const auto& [scope, chip] : m_chips) {
        chip->setVisible(scope != PartyScope::recent || state.hasRecent);
        chip->setSelected(scope == state.scope);
    }
    // The joined text names the listing being shown. It changes with the query or the scope and
    // stays the same while more pages of one search arrive. For the query "ali" it is "ali|"
    // followed by the scope's name.
    m_picker->show(
        state, [this] { m_controller->reload(); }, state.query + u'|' + partyScopeName(state.scope),
        [this] { return emptyView(); });
}

// A query outranks the scope: with the debtor chip chosen and "ali" typed, the view says that
// nothing matched and offers to add "ali". The messages for the scopes appear only when the query
// is empty. The offer's action reads the query again through `quickAdd()` when it is clicked.
QWidget* PartyPickerSheet::emptyView()
{
    const PartyPickerState& state = m_controller->state();
    if (!state.query.isEmpty())
        return new EmptyStateView(
            QStringLiteral("search_off"),
            pickerTextFor(
                m_suppliers,
                QStringLiteral(
                    "تأمین‌کننده‌ای با این مشخصات پیدا نشد."),
                QStringLiteral("مشتری‌ای با این مشخصات پیدا نشد.")),
            QStringLiteral("افزودن «") + state.query + QStringLiteral("»"),
            [this] { runDetached(quickAdd()); });
    QString message;
    if (state.scope == PartyScope::debtor)
        message = QStringLiteral("مشتری بدهکاری وجود ندارد.");
    else if (state.scope == PartyScope::creditor)
        message = QStringLiteral("مشتری بستانکاری وجود ندارد.");
    else
        message = pickerTextFor(
            m_suppliers,
            QStringLiteral("هنوز تأمین‌کننده‌ای ثبت نشده است."),
            QStringLiteral("هنوز مشتری‌ای ثبت نشده است."));
    return new EmptyStateView(QStringLiteral("people"), message);
}

std::vector<qint64> PartyPickerSheet::shownIds() const
{
    return m_picker->shownIds();
}

// Opens the dialog with the current query as the name, so the user need not type it twice. A
// created party closes the picker as if it had been chosen from the list; a cancelled dialog gives
// nothing and leaves the picker open.
QCoro::Task<> PartyPickerSheet::quickAdd()
{
    try {
        std::optional<Party> created = co_await guarded(
            this,
            showPartyQuickAddDialog(this, m_container, m_controller->state().query, m_suppliers));
        if (created)
            m_closer.close(std::move(*created));
    } catch (...) {
        // The dialog reports its own failures; the picker stays as it was.
    }
}

// Lays out name, telephone and type, then the line for request errors and the buttons. The name
// has an error line of its own, apart from the one for the request, so a missing name is reported
// beside its field.
PartyPickerQuickAddDialog::PartyPickerQuickAddDialog(ProviderContainer& container,
                                                     const Start& start, ModalCloser<Party> closer,
                                                     QWidget* parent)
    : ResultDialog(container, std::move(closer), parent), m_suppliers(start.suppliers)
{
    QVBoxLayout* column =
        dialogColumn(this,
                     pickerTextFor(m_suppliers, QStringLiteral("تأمین‌کننده جدید"),
                                   QStringLiteral("مشتری جدید")),
                     6);
    column->addSpacing(8);

    const QString nameLabel = QStringLiteral("نام");
    column->addWidget(fieldCaption(nameLabel, this));
    m_name = new QLineEdit(start.name, this);
    m_name->setObjectName(kNameKey);
    m_name->setAccessibleName(nameLabel);
    column->addWidget(m_name);
    m_nameError = errorLine(this, Qt::AlignLeading);
    m_nameError->setObjectName(kNameErrorKey);
    column->addWidget(m_nameError);
    column->addSpacing(6);

    const QString phoneLabel = QStringLiteral("تلفن (اختیاری)");
    column->addWidget(fieldCaption(phoneLabel, this));
    m_phone = leftToRightField(kPhoneKey, this);
    m_phone->setAccessibleName(phoneLabel);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    installInputFilters(m_phone, {latinDigitsInputFormatter});
    column->addWidget(m_phone);
    column->addSpacing(12);

    const QString typeLabel = QStringLiteral("نوع");
    column->addWidget(fieldCaption(typeLabel, this));
    m_type = new OrvaneDropDown(this);
    m_type->setObjectName(kTypeKey);
    m_type->setAccessibleName(typeLabel);
    // Offers the type the picker was opened for and the one that covers both; a supplier picker
    // lists supplier, then both. A combo box selects the first item added to it, so the narrower
    // type is the default. The enum value goes along as item data, which `submit()` casts back.
    for (const PartyType type :
         {m_suppliers ? PartyType::supplier : PartyType::customer, PartyType::both})
        m_type->addItem(partyTypeLabel(type), int(type));
    column->addWidget(m_type);

    column->addSpacing(12);
    addErrorLine(column, kErrorKey);

    column->addSpacing(8);
    column->addLayout(addActions(
        kCancelKey, QStringLiteral("افزودن"), kSubmitKey, [this] { m_closer.dismiss(); },
        [this] { submit(); }));

    // Enter walks through the form: from the name to the telephone, and from there to `submit()`.
    connect(m_name, &QLineEdit::returnPressed, m_phone, [this] { m_phone->setFocus(); });
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The complaint about the name goes as soon as the user edits it, without waiting for the next
    // `submit()`.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        if (!m_nameError->text().isEmpty())
            setErrorText(m_nameError, QString());
    });
    render();
}

// Does nothing while a request is running, so pressing Enter twice does not send twice. The name
// is trimmed before the check, so blanks alone count as empty: the error is shown and nothing is
// sent.
void PartyPickerQuickAddDialog::submit()
{
    if (m_busy)
        return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        setErrorText(m_nameError, kNameRequired);
        return;
    }
    const QString phone = m_phone->text().trimmed();
    setErrorText(m_nameError, QString());
    const PartyQuickAdd quickAdd = m_container.read(partyQuickAddProvider);
    // The request carries copies of the provider's function and the field values, so it does not
    // read the widgets later. A telephone of blanks alone is sent as no value, not as an empty
    // text; "0912 " is sent as "0912".
    send<void>([quickAdd, name, type = PartyType(m_type->currentData().toInt()),
                phone = phone.isEmpty()
                            ? std::nullopt
                            : std::optional(phone)] { return quickAdd(name, type, phone); },
               [this](PartyQuickAddResult result) {
                   // The result holds either the new party or the text of a refusal. Success
                   // returns right after closing, so the error handling below runs only for a
                   // refusal, and the dialog then stays with what the user typed.
                   if (Party* created = std::get_if<Party>(&result))
                       return m_closer.close(std::move(*created));
                   endRequest(std::get<QString>(result));
                   render();
               },
               PartyPickerController::kUnexpectedText);
}

QCoro::Task<std::optional<Party>> showPartyPickerSheet(QWidget* anchor,
                                                       ProviderContainer& container, bool suppliers)
{
    // Without an anchor there is no window to measure, so the narrower-window form is taken: a
    // width of up to 640 and a height factor of 0.8, against 560 and 0.85 in a dialog.
    const bool inDialog = anchor && windowSizeClassOf(anchor) == WindowSizeClass::expanded;
    // A pointer, so that the closure can be copied without copying the container. The container
    // itself must outlive the open sheet.
    ProviderContainer* scope = &container;
    SheetOptions options;
    options.maxWidth = inDialog ? 560 : 640;
    options.heightFactor = inDialog ? 0.85 : 0.8;
    co_return co_await showSheet<Party>(
        anchor,
        [scope, suppliers, inDialog](ModalCloser<Party> closer) -> QWidget* {
            return new PartyPickerSheet(*scope, suppliers, inDialog, std::move(closer));
        },
        options);
}

// The name is taken by value and moved into `Start`, so the dialog keeps its own text even if the
// caller's query changes while it is open.
QCoro::Task<std::optional<Party>> showPartyQuickAddDialog(QWidget* anchor,
                                                          ProviderContainer& container,
                                                          QString initialName, bool suppliers)
{
    return showDialogOf<PartyPickerQuickAddDialog>(
        anchor, container, PartyPickerQuickAddDialog::Start{std::move(initialName), suppliers});
}

} // namespace orvane
