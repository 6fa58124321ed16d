#include "features/parties/party_statement_tab.h"

#include "features/parties/party_detail_tasks.h"
#include "formatting/isolated_code.h"
#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "parties/parties_providers.h"
#include "parties/party_actions.h"
#include "parties/party_statement_export.h"
#include "parties/party_statement_print_data.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/snack_bar_host.h"
#include "thank_you/thank_you_settings_controller.h"
#include "treasury/treasury_exception.h"
#include "widgets/catalog_question.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/flow_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/paged_list_footer.h"
#include "widgets/progress_spinner.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QCalendar>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace orvane {

namespace {

QLabel* statementText(const QString& text, TextRole role, const QColor& color, QWidget* parent,
                      QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    QFont font = currentOrvaneTheme().font(role);
    if (weight != QFont::Normal)
        font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget* centredSpinner(const QString& key)
{
    auto* box = new QWidget;
    box->setObjectName(key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->addWidget(new ProgressSpinner(36, box), 0, Qt::AlignCenter);
    return box;
}

void tellStatement(const QPointer<SnackBarHost>& host, const QString& text)
{
    if (host)
        host->show(SnackBar{text});
}

// A card with the label at the start and the balance at the end, in its colour.
SoftCard* balanceStrip(const QString& label, qint64 balance, const QString& key,
                       const MoneyFormatter& money)
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(
        statementText(label, TextRole::titleSmall, currentOrvaneTheme().scheme.onSurface, content));
    line->addStretch(1);
    const PartyBalanceLabel shown = PartyBalanceLabel::from(balance).value_or(PartyBalanceLabel{});
    line->addWidget(statementText(shown.textFor(money), TextRole::titleSmall,
                                  balanceColor(shown.status), content, QFont::DemiBold));
    auto* card = new SoftCard(content);
    card->setPadding(QMargins(16, 12, 16, 12));
    card->setObjectName(key);
    return card;
}

} // namespace

QColor balanceColor(PartyBalanceStatus status)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    switch (status) {
    case PartyBalanceStatus::debtor:
        return scheme.error;
    case PartyBalanceStatus::creditor:
        return scheme.primary;
    case PartyBalanceStatus::settled:
        break;
    }
    return scheme.onSurfaceVariant;
}

QString PartyStatementTab::rowKey(int index)
{
    return QStringLiteral("party-statement-row-%1").arg(index);
}

PartyStatementTab::PartyStatementTab(ProviderContainer& container, qint64 partyId,
                                     QString partyName, QWidget* parent)
    : QWidget(parent), m_container(container), m_partyId(partyId), m_partyName(std::move(partyName))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* toolbar = new QWidget(this);
    auto* flow = new FlowLayout(toolbar, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const QColor primary = currentOrvaneTheme().scheme.primary;
    m_fromButton = new QPushButton(toolbar);
    m_fromButton->setObjectName(kFromKey);
    m_fromButton->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_fromButton->setIcon(materialIcon(QStringLiteral("calendar_today"), primary, 18));
    connect(m_fromButton, &QPushButton::clicked, this, [this] { runPartyTask(pickFrom()); });
    m_toButton = new QPushButton(toolbar);
    m_toButton->setObjectName(kToKey);
    m_toButton->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_toButton->setIcon(materialIcon(QStringLiteral("calendar_today"), primary, 18));
    connect(m_toButton, &QPushButton::clicked, this, [this] { runPartyTask(pickTo()); });
    m_clearButton = new QPushButton(QStringLiteral("حذف فیلتر"), toolbar);
    m_clearButton->setObjectName(kClearKey);
    m_clearButton->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(m_clearButton, &QPushButton::clicked, this,
            [this] { setRange(std::nullopt, std::nullopt); });
    m_exportButton = new QPushButton(toolbar);
    m_exportButton->setObjectName(kExportKey);
    m_exportButton->setProperty("orvaneVariant", QStringLiteral("outlined"));
    connect(m_exportButton, &QPushButton::clicked, this, [this] { runPartyTask(exportPdf()); });
    flow->addWidget(m_fromButton);
    flow->addWidget(m_toButton);
    flow->addWidget(m_clearButton);
    flow->addWidget(m_exportButton);
    column->addWidget(toolbar);

    auto* slot = new QWidget(this);
    m_bodySlot = new QVBoxLayout(slot);
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(slot);

    refreshToolbar();
    follow();
}

PartyStatementQuery PartyStatementTab::query() const
{
    return PartyStatementQuery{m_partyId, m_from, m_to};
}

QString PartyStatementTab::shopName() const
{
    return activeBusinessName(m_container);
}

PartyStatementController& PartyStatementTab::controller()
{
    return m_container.read(partyStatementControllerProvider(query()).notifier());
}

void PartyStatementTab::setRange(std::optional<QDate> from, std::optional<QDate> to)
{
    m_from = from;
    m_to = to;
    refreshToolbar();
    follow();
}

void PartyStatementTab::follow()
{
    // A new range is a new statement, loaded from page 1; the old one goes when unwatched.
    m_statement = m_container.listen(partyStatementControllerProvider(query()),
                                     [this](const auto&, const PartyStatementState&) { render(); });
    render();
}

void PartyStatementTab::refreshToolbar()
{
    m_fromButton->setText(m_from ? QStringLiteral("از ") + formatPartyDate(*m_from)
                                 : QStringLiteral("از تاریخ"));
    m_toButton->setText(m_to ? QStringLiteral("تا ") + formatPartyDate(*m_to)
                             : QStringLiteral("تا تاریخ"));
    m_clearButton->setVisible(m_from || m_to);
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    if (m_exporting) {
        m_exportButton->setText(QStringLiteral("در حال ساخت PDF…"));
        m_exportButton->setIcon(
            materialIcon(QStringLiteral("hourglass_empty"), scheme.primary, 18));
    } else {
        m_exportButton->setText(QStringLiteral("خروجی PDF"));
        m_exportButton->setIcon(materialIcon(QStringLiteral("picture_as_pdf"), scheme.primary, 18));
    }
    m_exportButton->setEnabled(!m_exporting);
}

void PartyStatementTab::render()
{
    const PartyStatementState state = m_container.read(partyStatementControllerProvider(query()));
    const auto* loaded = std::get_if<PartyStatementLoaded>(&state);
    // A further page (or its failure) extends what is shown: a long statement is not built
    // again row by row for each page.
    if (loaded && m_shown && m_body && m_rowsColumn && !m_shown->rows.empty() &&
        loaded->rows.size() >= m_shown->rows.size() &&
        loaded->openingBalance == m_shown->openingBalance &&
        *loaded->rows.begin() == *m_shown->rows.begin()) {
        appendRows(*loaded, m_shown->rows.size());
        m_shown = *loaded;
        return;
    }
    m_shown.reset();
    m_rowsColumn = nullptr;
    QWidget* next = nullptr;
    if (std::holds_alternative<PartyStatementLoading>(state)) {
        next = centredSpinner(kLoadingKey);
    } else if (const auto* error = std::get_if<PartyStatementError>(&state)) {
        next = new ErrorStateView(error->message, [this] { runPartyTask(controller().load()); });
    } else {
        next = buildBody(*loaded);
        m_shown = *loaded;
    }
    if (m_body)
        discardLater(m_body);
    m_body = next;
    m_bodySlot->addWidget(next);
}

QWidget* PartyStatementTab::buildBody(const PartyStatementLoaded& loaded)
{
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    auto* body = new QWidget;
    m_rowsColumn = new QVBoxLayout(body);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(8);
    m_rowsColumn->addWidget(balanceStrip(QStringLiteral("مانده ابتدای دوره"), loaded.openingBalance,
                                         kOpeningKey, money));
    m_tail = nullptr;
    if (loaded.rows.empty()) {
        auto* empty = new EmptyStateView(QStringLiteral("receipt_long"),
                                         (m_from || m_to) ? kEmptyRangeText : kEmptyText,
                                         std::nullopt, {}, body);
        empty->setObjectName(kEmptyKey);
        m_rowsColumn->addWidget(empty);
        return body;
    }
    appendRows(loaded, 0);
    return body;
}

// Rows from `from` on, then the footer while pages remain, else the closing strip.
void PartyStatementTab::appendRows(const PartyStatementLoaded& loaded, size_t from)
{
    if (m_tail)
        discardLater(m_tail);
    size_t index = 0;
    for (const PartyStatementRow& row : loaded.rows) {
        if (index >= from)
            m_rowsColumn->addWidget(buildRow(row, int(index)));
        ++index;
    }
    if (loaded.hasMore || loaded.loadMoreFailed) {
        auto* footer = new PagedListFooter([this] { runPartyTask(controller().loadMore(true)); });
        footer->setOnShowMore(
            [this, footer] {
                footer->setLoading(true);
                runPartyTask(controller().loadMore());
            },
            kLoadMoreKey);
        footer->setState(loaded.hasMore, loaded.loadMoreFailed);
        m_tail = footer;
    } else {
        m_tail = balanceStrip(QStringLiteral("مانده انتهای دوره"), loaded.closingBalance,
                              kClosingKey, MoneyFormatterScope::of(this));
    }
    m_rowsColumn->addWidget(m_tail);
}

QWidget* PartyStatementTab::buildRow(const PartyStatementRow& row, int index)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    const std::optional<QString> route = partyStatementRowRoute(row);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(
        statementText(formatPartyDate(row.date), TextRole::titleSmall, scheme.onSurface, content));
    first->addWidget(statementText(QStringLiteral("#") +
                                       // Isolated, so a code like "T-1" keeps its order.
                                       isolatedCode(row.entryNumber),
                                   TextRole::bodySmall, scheme.onSurfaceVariant, content));
    first->addStretch(1);
    if (row.treasuryTransactionId) {
        auto* menuButton = new QToolButton(content);
        menuButton->setObjectName(kRowMenuKey);
        menuButton->setToolTip(QStringLiteral("گزینه‌ها"));
        menuButton->setAccessibleName(QStringLiteral("گزینه‌ها"));
        menuButton->setIcon(materialIcon(QStringLiteral("more_vert"), scheme.onSurfaceVariant, 20));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        auto* menu = new QMenu(menuButton);
        const QColor eraseColor = row.canErase ? scheme.error : scheme.onSurfaceVariant;
        QAction* erase = menu->addAction(materialIcon(QStringLiteral("delete"), eraseColor, 20),
                                         QStringLiteral("حذف"));
        erase->setObjectName(kRowEraseKey);
        erase->setData(QStringLiteral("erase"));
        erase->setEnabled(row.canErase);
        if (!row.canErase && row.eraseBlockedReason && !row.eraseBlockedReason->isEmpty()) {
            auto* reason = statementText(*row.eraseBlockedReason, TextRole::bodySmall,
                                         scheme.onSurfaceVariant, menu);
            reason->setObjectName(kRowEraseKey + QStringLiteral("-reason"));
            reason->setWordWrap(true);
            reason->setMaximumWidth(240);
            reason->setContentsMargins(16, 0, 16, 8);
            auto* holder = new QWidgetAction(menu);
            holder->setDefaultWidget(reason);
            holder->setEnabled(false);
            menu->addAction(holder);
        }
        connect(erase, &QAction::triggered, this, [this, row] { runPartyTask(this->erase(row)); });
        menuButton->setMenu(menu);
        first->addWidget(menuButton);
    }
    if (route)
        first->addWidget(materialIconLabel(QStringLiteral("chevron_left"), scheme.onSurfaceVariant,
                                           20, content));
    column->addLayout(first);

    const QString description = row.description.value_or(QString()).trimmed();
    if (!description.isEmpty()) {
        auto* text = statementText(description, TextRole::bodyMedium, scheme.onSurface, content);
        // One line, cut at the card's edge: a wrapped line has a height for each width, and a
        // long statement would lay every row out again whenever a page is added.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->setToolTip(description);
        column->addWidget(text);
    }

    auto* amounts = new QWidget(content);
    auto* flow = new QHBoxLayout(amounts);
    flow->setSpacing(12);
    flow->setContentsMargins(0, 0, 0, 0);
    if (row.debit > 0)
        flow->addWidget(statementText(QStringLiteral("بدهکار ") + money.formatWithUnit(row.debit),
                                      TextRole::bodySmall, scheme.error, amounts));
    if (row.credit > 0)
        flow->addWidget(
            statementText(QStringLiteral("بستانکار ") + money.formatWithUnit(row.credit),
                          TextRole::bodySmall, scheme.primary, amounts));
    const PartyBalanceLabel running =
        PartyBalanceLabel::from(row.runningBalance).value_or(PartyBalanceLabel{});
    auto* balance =
        statementText(QStringLiteral("مانده: ") + running.textFor(money), TextRole::bodySmall,
                      balanceColor(running.status), amounts, QFont::DemiBold);
    balance->setObjectName(kRunningKey);
    flow->addWidget(balance);
    flow->addStretch(1);
    column->addWidget(amounts);

    auto* card = new SoftCard(content);
    card->setPadding(QMargins(16, 12, 16, 12));
    card->setObjectName(rowKey(index));
    if (route) {
        ProviderContainer* container = &m_container;
        card->setOnTap([container, target = *route] { pushPartyRoute(container, target); });
    }
    return card;
}

QCoro::Task<> PartyStatementTab::pickFrom()
{
    const std::optional<QDate> picked = co_await guarded(this, pick(m_from));
    if (picked)
        setRange(picked, m_to);
}

QCoro::Task<> PartyStatementTab::pickTo()
{
    const std::optional<QDate> picked = co_await guarded(this, pick(m_to));
    if (picked)
        setRange(m_from, picked);
}

QCoro::Task<std::optional<QDate>> PartyStatementTab::pick(std::optional<QDate> current)
{
    const QCalendar jalali(QCalendar::System::Jalali);
    const QDate today = m_container.read(clockProvider)->now().date();
    const int year = jalali.partsFromDate(today).year;
    const QDate first(year - 10, 1, 1, jalali);
    const QDate last(year + 1, 12, 29, jalali);
    const std::optional<QDate> picked =
        co_await guarded(this, showOrvaneDatePicker(this, first, current.value_or(today), last));
    co_return picked;
}

QCoro::Task<> PartyStatementTab::erase(PartyStatementRow row)
{
    if (!row.treasuryTransactionId)
        co_return;
    // Taken now: the messages still show when this tab goes away meanwhile.
    const QPointer<SnackBarHost> host = SnackBarHost::of(this);
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    QString summary = money.formatWithUnit(row.debit + row.credit) + QStringLiteral(" — ") +
                      formatPartyDate(row.date);
    const QString description = row.description.value_or(QString()).trimmed();
    if (!description.isEmpty())
        summary += u'\n' + description;
    CatalogQuestion question;
    question.objectName = kEraseDialogKey;
    question.title = QStringLiteral("حذف دریافت/پرداخت");
    question.message = summary;
    question.note = QStringLiteral(
        "این مورد و سند حسابداری آن برای همیشه پاک می‌شود و هیچ اثری در "
        "صورت‌حساب و مانده‌ها نمی‌ماند. این کار قابل بازگشت نیست.");
    question.noText = QStringLiteral("انصراف");
    question.noKey = kEraseCancelKey;
    question.yesText = QStringLiteral("حذف برای همیشه");
    question.yesKey = kEraseConfirmKey;
    question.yesFilled = true;
    question.yesDanger = true;
    question.destructive = true;
    const std::optional<bool> sure = co_await guarded(this, askCatalogQuestion(this, question));
    if (sure != true)
        co_return;
    const std::shared_ptr<PartyActions> actions = m_container.read(partyActionsProvider);
    if (!host)
        co_return;
    try {
        co_await guarded(host.data(),
                         actions->eraseTreasuryTransaction(m_partyId, *row.treasuryTransactionId));
        tellStatement(host, QStringLiteral("حذف شد."));
    } catch (const TreasuryException& refused) {
        tellStatement(host, refused.message());
    }
}

QCoro::Task<> PartyStatementTab::exportPdf()
{
    if (m_exporting)
        co_return;
    const QPointer<SnackBarHost> host = SnackBarHost::of(this);
    PartyStatementPrintData data;
    data.formatter = MoneyFormatterScope::of(this);
    data.shopName = shopName();
    data.partyName = m_partyName;
    data.rangeStart = m_from;
    data.rangeEnd = m_to;
    const PartyStatementPdfBuilder build = m_container.read(partyStatementPdfBuilderProvider);
    m_exporting = true;
    refreshToolbar();
    std::optional<QString> failure;
    try {
        WholePartyStatement whole =
            co_await guarded(this, readWholePartyStatement(m_container, query()));
        data.openingBalance = whole.openingBalance;
        data.closingBalance = whole.closingBalance;
        data.rows = std::move(whole.rows);
        const QByteArray pdf = co_await guarded(this, build(std::move(data)));
        SaveFileRequest request{QStringLiteral("خروجی PDF"), QStringLiteral("PDF (*.pdf)"),
                                partyStatementFileBase(m_partyName) + QStringLiteral(".pdf"),
                                QStringLiteral("pdf")};
        const std::optional<QString> path =
            co_await guarded(this, chooseSaveFile(this, std::move(request)));
        if (path) {
            QFile file(*path);
            if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
                failure = kExportFailedText;
        }
    } catch (const InvoicingException& error) {
        failure = error.message();
    } catch (...) {
        failure = kExportFailedText;
    }
    if (failure)
        tellStatement(host, *failure);
    m_exporting = false;
    refreshToolbar();
}

} // namespace orvane
