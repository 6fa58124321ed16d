#include "features/treasury/treasury_account_list_page.h"

#include "features/treasury/manual_treasury_transaction_sheet.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "treasury/treasury_account_display.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/flow_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int kAvatarSize = 40;

QLabel* typeAvatar(TreasuryAccountType type, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap avatar(QSize(kAvatarSize, kAvatarSize) * ratio);
    avatar.setDevicePixelRatio(ratio);
    avatar.fill(Qt::transparent);
    QPainter painter(&avatar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.primaryContainer);
    painter.drawEllipse(QRectF(0, 0, kAvatarSize, kAvatarSize));
    const int icon = 22;
    const int inset = (kAvatarSize - icon) / 2;
    painter.drawPixmap(
        inset, inset,
        materialIcon(treasuryAccountTypeIcon(type), theme.scheme.onPrimaryContainer, icon)
            .pixmap(icon, icon));
    painter.end();
    auto* label = new QLabel(parent);
    label->setFixedSize(kAvatarSize, kAvatarSize);
    label->setPixmap(avatar);
    return label;
}

// The text in 12-point semi-bold in its colour, on a fully rounded background of the same
// colour at 14 %.
QLabel* pill(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QColor background = color;
    background.setAlphaF(0.14);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: 10px;"
                       " padding: 2px 10px; }")
            .arg(color.name())
            .arg(background.red())
            .arg(background.green())
            .arg(background.blue())
            .arg(background.alphaF()));
    return label;
}

QToolButton* rowAction(const QString& key, const QString& icon, const QString& tooltip,
                       QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setIcon(materialIcon(icon, currentOrvaneTheme().scheme.onSurfaceVariant, 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QString TreasuryAccountRow::rowKey(qint64 id)
{
    return QStringLiteral("treasury-account-tile-") + QString::number(id);
}

QString TreasuryAccountRow::editKey(qint64 id)
{
    return QStringLiteral("treasury-account-tile-edit-button-") + QString::number(id);
}

QString TreasuryAccountRow::transactionKey(qint64 id)
{
    return QStringLiteral("treasury-account-tile-transaction-button-") + QString::number(id);
}

QString TreasuryAccountRow::bankLineKey(qint64 id)
{
    return QStringLiteral("treasury-account-bank-line-") + QString::number(id);
}

QString TreasuryAccountRow::ibanKey(qint64 id)
{
    return QStringLiteral("treasury-account-iban-") + QString::number(id);
}

QString TreasuryAccountRow::bankLine(const TreasuryAccount& account)
{
    QStringList parts;
    for (const std::optional<QString>& part : {account.bankName, account.accountNumber})
        if (part && !part->isEmpty())
            parts << *part;
    return parts.join(QStringLiteral(" · "));
}

TreasuryAccountRow::TreasuryAccountRow(const TreasuryAccount& account, std::function<void()> onEdit,
                                       std::function<void()> onTransaction, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(rowKey(account.id));
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(16);
    row->addWidget(typeAvatar(account.type, this), 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* title = new QLabel(account.name, this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    if (account.isActive) {
        title->setFont(theme.font(TextRole::titleMedium));
    } else {
        title->setFont(theme.font(TextRole::bodyLarge));
        title->setProperty("orvaneTone", QStringLiteral("variant"));
    }
    text->addWidget(title);

    auto* pills = new QWidget(this);
    auto* pillFlow = new FlowLayout(pills, 6);
    pillFlow->addWidget(pill(treasuryAccountTypeLabel(account.type),
                             account.type == TreasuryAccountType::bank
                                 ? theme.scheme.primary
                                 : theme.scheme.onSurfaceVariant,
                             pills));
    if (!account.isActive)
        pillFlow->addWidget(pill(QStringLiteral("غیرفعال"), theme.scheme.error, pills));
    text->addWidget(pills);

    if (account.type == TreasuryAccountType::bank) {
        const QString bank = bankLine(account);
        if (!bank.isEmpty()) {
            auto* line = new QLabel(bank, this);
            line->setObjectName(bankLineKey(account.id));
            line->setTextFormat(Qt::PlainText);
            line->setProperty("orvaneTone", QStringLiteral("variant"));
            line->setFont(theme.font(TextRole::bodySmall));
            text->addWidget(line);
        }
        if (account.iban && !account.iban->isEmpty()) {
            auto* iban = new QLabel(*account.iban, this);
            iban->setObjectName(ibanKey(account.id));
            iban->setTextFormat(Qt::PlainText);
            iban->setLayoutDirection(Qt::LeftToRight);
            iban->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
            iban->setProperty("orvaneTone", QStringLiteral("variant"));
            iban->setFont(theme.font(TextRole::bodySmall));
            auto* ibanRow = new QHBoxLayout;
            ibanRow->addWidget(iban);
            ibanRow->addStretch(1);
            text->addLayout(ibanRow);
        }
    }
    row->addLayout(text, 1);

    QToolButton* edit =
        rowAction(editKey(account.id), QStringLiteral("edit"), QStringLiteral("ویرایش"), this);
    connect(edit, &QToolButton::clicked, this, std::move(onEdit));
    row->addWidget(edit, 0, Qt::AlignVCenter);
    QToolButton* transaction = rowAction(transactionKey(account.id), QStringLiteral("swap_vert"),
                                         QStringLiteral("ثبت تراکنش"), this);
    transaction->setEnabled(account.isActive);
    connect(transaction, &QToolButton::clicked, this, std::move(onTransaction));
    row->addWidget(transaction, 0, Qt::AlignVCenter);
}

TreasuryAccountListPage::TreasuryAccountListPage(ProviderContainer& container, bool rootTab,
                                                 QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("treasury-account-list-page"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar =
        new OrvaneSubPageAppBar(rootTab ? kTitle : kRouteTitle,
                                rootTab ? nullptr : m_container.read(routerProvider).get(), this);
    // The primary action sits in the header at its natural width.
    auto* add = new QPushButton(kAddText, bar);
    add->setObjectName(kAddKey);
    add->setIcon(materialIcon(QStringLiteral("add"), currentOrvaneTheme().scheme.onPrimary, 18));
    connect(add, &QPushButton::clicked, this, [this] { openNew(); });
    bar->addAction(add);
    outer->addWidget(bar);

    m_stack = new QStackedWidget(this);
    m_spinnerPage = new QWidget(m_stack);
    auto* spinnerColumn = new QVBoxLayout(m_spinnerPage);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(new ProgressSpinner(32, m_spinnerPage), 0, Qt::AlignCenter);
    spinnerColumn->addStretch(1);
    m_stack->addWidget(m_spinnerPage);

    m_emptyPage =
        new ResponsiveCenter(new EmptyStateView(QStringLiteral("account_balance_wallet_outlined"),
                                                kEmptyText, kAddText, [this] { openNew(); }),
                             kMaxWidth, m_stack);
    m_stack->addWidget(m_emptyPage);
    // A list that failed to load is not an empty one: no first account is asked for.
    m_errorPage = new ErrorStateView(QString(), [this] {
        m_loading = true;
        render(m_container.read(treasuryAccountListControllerProvider));
        runDetached(reload());
    });
    m_stack->addWidget(m_errorPage);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rowsHost = new QWidget;
    m_rows = new QVBoxLayout(rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    auto* page = new QWidget(m_scroll);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(12, 12, 12, 24);
    pageColumn->addWidget(new ResponsiveCenter(rowsHost, kMaxWidth));
    pageColumn->addStretch(1);
    m_scroll->setWidget(page);
    m_stack->addWidget(m_scroll);
    outer->addWidget(m_stack, 1);

    m_list = m_container.listen(
        treasuryAccountListControllerProvider,
        [this](const auto&, const TreasuryAccountList& list) { render(list); },
        FireImmediately::yes);
    // Right after the page is made, never inside its constructor.
    QTimer::singleShot(0, this, [this] { runDetached(reload()); });
}

QCoro::Task<> TreasuryAccountListPage::reload()
{
    try {
        co_await guarded(
            this, m_container.read(treasuryAccountListControllerProvider.notifier()).reload());
    } catch (...) {
        // The controller holds what failed; the page shows it through the list.
    }
    m_loading = false;
    render(m_container.read(treasuryAccountListControllerProvider));
}

void TreasuryAccountListPage::render(const TreasuryAccountList& list)
{
    if (list.accounts.empty()) {
        if (!m_loading && list.loadError)
            m_errorPage->setMessage(*list.loadError);
        m_stack->setCurrentWidget(m_loading        ? m_spinnerPage
                                  : list.loadError ? static_cast<QWidget*>(m_errorPage)
                                                   : m_emptyPage);
        return;
    }
    clearLayout(m_rows);
    for (const TreasuryAccount& account : list.accounts) {
        auto* row = new TreasuryAccountRow(
            account, [this, account] { openEdit(account); },
            [this, account] { runDetached(openTransaction(account)); });
        auto* card = new SoftCard(row);
        card->setPadding(QMargins(0, 0, 0, 0));
        m_rows->addWidget(card);
    }
    m_stack->setCurrentWidget(m_scroll);
}

void TreasuryAccountListPage::openNew()
{
    runDetached(m_container.read(routerProvider)->push(routes::kTreasuryAccountNew));
}

void TreasuryAccountListPage::openEdit(const TreasuryAccount& account)
{
    runDetached(m_container.read(routerProvider)
                    ->push(routes::withId(routes::kTreasuryAccountEdit, account.id),
                           QVariant::fromValue(account)));
}

QCoro::Task<> TreasuryAccountListPage::openTransaction(TreasuryAccount account)
{
    try {
        co_await guarded(this,
                         showManualTreasuryTransactionSheet(this, m_container, std::move(account)));
    } catch (...) {
        // Nobody awaits this task; the sheet reports its own failures.
    }
}

} // namespace orvane
