#include "widgets/party_picker_sheet.h"

#include "app/theme_application.h"
#include "features/auth/sign_in_parts.h"
#include "features/catalog/catalog_chip.h"
#include "formatting/latin_digits.h"
#include "invoicing/invoicing_exception.h"
#include "parties/models/party_balance_label.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "providers/core_providers.h"
#include "providers/formatting_providers.h"
#include "providers/parties_providers.h"
#include "providers/party_picker_providers.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/material_icons.h"
#include "widgets/paged_list_footer.h"
#include "widgets/picker_option_row.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/text_input_filter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {
namespace {

QString pickerTextFor(bool suppliers, const QString& supplierText, const QString& customerText)
{
    return suppliers ? supplierText : customerText;
}

void clearPickerLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

QString PartyPickerSheet::scopeKey(PartyScope scope)
{
    return QStringLiteral("party-picker-scope-") + partyScopeName(scope);
}

QString PartyPickerSheet::itemKey(qint64 id)
{
    return QStringLiteral("party-picker-item-") + QString::number(id);
}

QString PartyPickerSheet::balanceKey(qint64 id)
{
    return QStringLiteral("party-balance-") + QString::number(id);
}

PartyPickerSheet::PartyPickerSheet(ProviderContainer& container, bool suppliers, bool inDialog,
                                   ModalCloser<Party> closer, QWidget* parent)
    : QWidget(parent), m_container(container), m_suppliers(suppliers),
      m_closer(std::move(closer))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_controller = new PartyPickerController(container.read(partyPageSourceProvider),
                                             *container.read(clockProvider), kSearchPause,
                                             suppliers, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, inDialog ? 12 : 0, 16, 8);
    header->setSpacing(8);
    auto* title = new QLabel(kTitle, this);
    title->setFont(theme.font(TextRole::titleMedium));
    header->addWidget(title, 1);
    auto* quickAdd = new QPushButton(
        materialIcon(QStringLiteral("person_add"), theme.scheme.onSecondaryContainer, 18),
        pickerTextFor(suppliers, QStringLiteral("تأمین‌کننده جدید"),
                           QStringLiteral("مشتری جدید")),
        this);
    quickAdd->setObjectName(kQuickAddKey);
    quickAdd->setProperty("orvaneVariant", QStringLiteral("tonal"));
    connect(quickAdd, &QPushButton::clicked, this, [this] { runDetached(this->quickAdd()); });
    header->addWidget(quickAdd);
    column->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(kSearchKey);
    m_search->setPlaceholderText(kSearchLabel);
    m_search->setAccessibleName(kSearchLabel);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(materialIcon(QStringLiteral("search"), theme.scheme.onSurfaceVariant, 20),
                        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_controller->setSearchText(text); });
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 8);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    auto* scopes = new QWidget(this);
    scopes->setObjectName(kScopesKey);
    scopes->setFixedHeight(48);
    auto* chips = new QHBoxLayout(scopes);
    chips->setContentsMargins(16, 0, 16, 0);
    chips->setSpacing(8);
    for (const PartyScope scope : kPartyScopes) {
        auto* chip = new CatalogChip(partyScopeLabel(scope),
                                     scope == PartyScope::recent ? QStringLiteral("history")
                                                                 : QString(),
                                     scopes);
        chip->setObjectName(scopeKey(scope));
        connect(chip, &QAbstractButton::clicked, this,
                [this, scope] { m_controller->chooseScope(scope); });
        chips->addWidget(chip);
        m_chips[scope] = chip;
    }
    chips->addStretch(1);
    column->addWidget(scopes);

    m_states = new QStackedWidget(this);
    m_loading = new QWidget(m_states);
    m_loading->setObjectName(kLoadingKey);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressSpinner(36, m_loading), 0, Qt::AlignCenter);
    m_states->addWidget(m_loading);
    m_errorHost = new QWidget(m_states);
    new QVBoxLayout(m_errorHost);
    m_errorHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_states->addWidget(m_errorHost);
    m_emptyHost = new QWidget(m_states);
    new QVBoxLayout(m_emptyHost);
    m_emptyHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_states->addWidget(m_emptyHost);

    m_list = new QScrollArea(m_states);
    m_list->setObjectName(kListKey);
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listContent = new QWidget(m_list);
    auto* listColumn = new QVBoxLayout(listContent);
    listColumn->setContentsMargins(0, 0, 0, 8);
    listColumn->setSpacing(0);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    listColumn->addLayout(m_rows);
    m_footer = new PagedListFooter([this] { m_controller->loadMore(true); }, listContent);
    m_footer->setObjectName(kFooterKey);
    m_footer->setOnReachedEnd([this] { m_controller->loadMore(); });
    listColumn->addWidget(m_footer);
    listColumn->addStretch(1);
    m_list->setWidget(listContent);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { maybeLoadMore(); });
    m_states->addWidget(m_list);
    column->addWidget(m_states, 1);

    connect(m_controller, &PartyPickerController::changed, this, [this] { render(); });
    render();
    m_controller->open();
}

void PartyPickerSheet::render()
{
    const PartyPickerState& state = m_controller->state();
    for (const auto& [scope, chip] : m_chips) {
        chip->setVisible(scope != PartyScope::recent || state.hasRecent);
        chip->setSelected(scope == state.scope);
    }
    if (state.loading) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    if (state.error) {
        clearPickerLayout(m_errorHost->layout());
        m_emptyFor.clear();
        m_errorHost->layout()->addWidget(
            new ErrorStateView(*state.error, [this] { m_controller->reload(); }, m_errorHost));
        m_states->setCurrentWidget(m_errorHost);
        return;
    }
    if (state.items.empty()) {
        renderEmpty();
        return;
    }
    m_emptyFor.clear();
    renderList();
}

void PartyPickerSheet::renderEmpty()
{
    const PartyPickerState& state = m_controller->state();
    m_shownIds.clear();
    clearPickerLayout(m_rows);
    const QString key = state.query + u'|' + partyScopeName(state.scope);
    if (m_emptyFor != key || m_states->currentWidget() != m_emptyHost) {
        m_emptyFor = key;
        clearPickerLayout(m_emptyHost->layout());
        QWidget* view = nullptr;
        if (!state.query.isEmpty()) {
            view = new EmptyStateView(
                QStringLiteral("search_off"),
                pickerTextFor(m_suppliers,
                                   QStringLiteral("تأمین‌کننده‌ای با این مشخصات پیدا نشد."),
                                   QStringLiteral("مشتری‌ای با این مشخصات پیدا نشد.")),
                QStringLiteral("افزودن «") + state.query + QStringLiteral("»"),
                [this] { runDetached(quickAdd()); }, m_emptyHost);
        } else {
            QString message;
            if (state.scope == PartyScope::debtor)
                message = QStringLiteral("مشتری بدهکاری وجود ندارد.");
            else if (state.scope == PartyScope::creditor)
                message = QStringLiteral("مشتری بستانکاری وجود ندارد.");
            else
                message = pickerTextFor(m_suppliers,
                                             QStringLiteral("هنوز تأمین‌کننده‌ای ثبت نشده است."),
                                             QStringLiteral("هنوز مشتری‌ای ثبت نشده است."));
            view = new EmptyStateView(QStringLiteral("people"), message, {}, {}, m_emptyHost);
        }
        m_emptyHost->layout()->addWidget(view);
    }
    m_states->setCurrentWidget(m_emptyHost);
}

void PartyPickerSheet::renderList()
{
    const PartyPickerState& state = m_controller->state();
    // A further page keeps the rows on screen and adds its own; anything else starts over.
    bool extends = state.items.size() >= m_shownIds.size();
    for (size_t i = 0; extends && i < m_shownIds.size(); ++i)
        extends = state.items[i].id == m_shownIds[i];
    if (!extends) {
        clearPickerLayout(m_rows);
        m_shownIds.clear();
        m_list->verticalScrollBar()->setValue(0);
    }
    appendRows(m_shownIds.size());
    m_footer->setState(state.hasMore, state.loadMoreFailed);
    m_states->setCurrentWidget(m_list);
}

void PartyPickerSheet::appendRows(size_t from)
{
    const auto& items = m_controller->state().items;
    for (size_t i = from; i < items.size(); ++i) {
        m_rows->addWidget(buildRow(items[i]));
        m_shownIds.push_back(items[i].id);
    }
}

QWidget* PartyPickerSheet::buildRow(const Party& party)
{
    const QString phone = party.phone.value_or(QString()).trimmed();
    auto* row = new PickerOptionRow(QStringLiteral("person"), party.name, phone, 1);
    row->setObjectName(itemKey(party.id));
    if (const std::optional<PartyBalanceLabel> balance =
            PartyBalanceLabel::from(party.outstandingBalance)) {
        const OrvaneTheme& theme = currentOrvaneTheme();
        auto* text = new QLabel(balance->textFor(m_container.read(moneyFormatterProvider)));
        text->setObjectName(balanceKey(party.id));
        QFont font = theme.font(TextRole::bodyMedium);
        font.setWeight(QFont::DemiBold);
        text->setFont(font);
        const QColor color = balance->status == PartyBalanceStatus::debtor     ? theme.scheme.error
                             : balance->status == PartyBalanceStatus::creditor ? theme.scheme.primary
                                                                     : theme.scheme.onSurfaceVariant;
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, color);
        text->setPalette(palette);
        row->addTrailing(text);
    }
    connect(row, &QAbstractButton::clicked, this, [this, party] { m_closer.close(party); });
    return row;
}

void PartyPickerSheet::maybeLoadMore()
{
    const QScrollBar* bar = m_list->verticalScrollBar();
    if (bar->maximum() - bar->value() < kLoadMoreDistance)
        m_controller->loadMore();
}

QCoro::Task<> PartyPickerSheet::quickAdd()
{
    try {
        std::optional<Party> created = co_await guarded(
            this, showPartyQuickAddDialog(this, m_container, m_controller->state().query,
                                          m_suppliers));
        if (created)
            m_closer.close(std::move(*created));
    } catch (...) {
        // The dialog reports its own failures; the picker stays as it was.
    }
}

PartyPickerQuickAddDialog::PartyPickerQuickAddDialog(ProviderContainer& container,
                                                     QString initialName, bool suppliers,
                                                     ModalCloser<Party> closer, QWidget* parent)
    : QWidget(parent), m_container(container), m_suppliers(suppliers),
      m_closer(std::move(closer))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(6);
    auto* title = new QLabel(pickerTextFor(suppliers, QStringLiteral("تأمین‌کننده جدید"),
                                                QStringLiteral("مشتری جدید")),
                             this);
    title->setFont(theme.font(TextRole::titleLarge));
    column->addWidget(title);
    column->addSpacing(8);

    const QString nameLabel = QStringLiteral("نام");
    column->addWidget(fieldCaption(nameLabel, this));
    m_name = new QLineEdit(initialName, this);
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
    m_type = new QComboBox(this);
    m_type->setObjectName(kTypeKey);
    m_type->setAccessibleName(typeLabel);
    if (suppliers)
        m_type->addItem(QStringLiteral("تأمین‌کننده"), int(PartyType::supplier));
    else
        m_type->addItem(QStringLiteral("مشتری"), int(PartyType::customer));
    m_type->addItem(QStringLiteral("مشتری/تأمین‌کننده"), int(PartyType::both));
    column->addWidget(m_type);

    m_error = errorLine(this, Qt::AlignLeading);
    m_error->setObjectName(kErrorKey);
    column->addSpacing(12);
    column->addWidget(m_error);

    column->addSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("انصراف"), this);
    m_cancel->setObjectName(kCancelKey);
    m_cancel->setProperty("orvaneVariant", QStringLiteral("text"));
    actions->addWidget(m_cancel);
    m_submit = new QPushButton(QStringLiteral("افزودن"), this);
    m_submit->setObjectName(kSubmitKey);
    actions->addWidget(m_submit);
    column->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, [this] { m_closer.dismiss(); });
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_name, &QLineEdit::returnPressed, m_phone, [this] { m_phone->setFocus(); });
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        if (!m_nameError->text().isEmpty())
            setErrorText(m_nameError, QString());
    });
    render();
}

void PartyPickerQuickAddDialog::render()
{
    m_cancel->setEnabled(!m_submitting);
    m_submit->setEnabled(!m_submitting);
}

void PartyPickerQuickAddDialog::submit()
{
    if (m_submitting)
        return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        setErrorText(m_nameError, kNameRequired);
        return;
    }
    const QString phone = m_phone->text().trimmed();
    m_submitting = true;
    setErrorText(m_nameError, QString());
    setErrorText(m_error, QString());
    render();
    runDetached(send(name, PartyType(m_type->currentData().toInt()),
                     phone.isEmpty() ? std::nullopt : std::optional(phone)));
}

QCoro::Task<> PartyPickerQuickAddDialog::send(QString name, PartyType type,
                                              std::optional<QString> phone)
{
    try {
        const std::shared_ptr<PartyRepository> repository =
            m_container.read(partyRepositoryProvider);
        Party created = co_await guarded(
            this, repository->createParty(std::move(name), type, std::move(phone)));
        m_closer.close(std::move(created));
    } catch (const InvoicingException& refused) {
        m_submitting = false;
        setErrorText(m_error, refused.message());
        render();
    } catch (...) {
        m_submitting = false;
        setErrorText(m_error, PartyPickerController::kUnexpectedText);
        render();
    }
}

QCoro::Task<std::optional<Party>> showPartyPickerSheet(QWidget* anchor,
                                                       ProviderContainer& container,
                                                       bool suppliers)
{
    const bool inDialog =
        anchor && windowSizeClassOf(anchor) == WindowSizeClass::expanded;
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

QCoro::Task<std::optional<Party>> showPartyQuickAddDialog(QWidget* anchor,
                                                          ProviderContainer& container,
                                                          QString initialName, bool suppliers)
{
    ProviderContainer* scope = &container;
    DialogOptions options;
    options.maxWidth = PartyPickerQuickAddDialog::kWidth;
    co_return co_await showDialog<Party>(
        anchor,
        [scope, initialName = std::move(initialName),
         suppliers](ModalCloser<Party> closer) -> QWidget* {
            return new PartyPickerQuickAddDialog(*scope, initialName, suppliers,
                                                 std::move(closer));
        },
        options);
}

} // namespace orvane
