/*
 * Drives the page of one invoice. The constructor builds a fixed frame once, then subscribes to
 * the controller, the money formatter and the user's preferences, and a change in any of them ends
 * in render(). That method chooses between a loading face, an error face and the kept content, and
 * for the content it refreshes the app bar, the issue bar and the sections. load() draws nothing
 * itself: the page changes when the controller reports a new state. The free functions at the top
 * turn invoice data into Persian labels and sentences and touch no page state.
 */
#include "features/invoicing/invoice_detail_page.h"

#include "features/invoicing/invoice_detail_columns.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "formatting/quantity_format.h"
#include "invoicing/invoice_detail_controller.h"
#include "invoicing/invoice_labels.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/error_state_view.h"
#include "widgets/invoice_page_location.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/detail_page.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace invoice_detail_page {

QString typeLabel(InvoiceType type)
{
    switch (type) {
    case InvoiceType::sales:
        return QStringLiteral("فاکتور فروش");
    case InvoiceType::purchase:
        return QStringLiteral("فاکتور خرید");
    case InvoiceType::salesReturn:
        return QStringLiteral("برگشت از فروش");
    case InvoiceType::purchaseReturn:
        return QStringLiteral("برگشت از خرید");
    case InvoiceType::unknown:
        break;
    }
    // Reached by unknown and by a value outside the enumerators. The switch has no default label,
    // so a compiler can warn when a new type lacks a case.
    return QStringLiteral("فاکتور");
}

QString invoiceTitle(const Invoice& invoice)
{
    // An unknown type reads as a sale here, as everywhere the header names the document.
    QString title =
        typeLabel(invoice.type == InvoiceType::unknown ? InvoiceType::sales : invoice.type);
    // The mixed case is tested first, since either flag alone would otherwise claim it. A sale of
    // goods only reads "فاکتور فروش کالا"; with both flags false the bare type label stays.
    const bool goods = invoice.hasGoods();
    const bool services = invoice.hasServices();
    if (goods && services)
        title += QStringLiteral(" کالا و خدمات");
    else if (services)
        title += QStringLiteral(" خدمات");
    else if (goods)
        title += QStringLiteral(" کالا");
    return title;
}

QString discountLabel(const MoneyFormatter& money, const InvoiceLine& line)
{
    // The percent form needs both the type and a value: a percent discount without its percent
    // falls through to the amount alone.
    if (line.discountType == DiscountType::percent && line.discountPercent)
        return formatPercent(*line.discountPercent) + QStringLiteral("٪ (") +
               money.format(line.discount) + u')';
    return money.format(line.discount);
}

QString formatQuantity(double quantity)
{
    // 'f' with the shortest precision never switches to an exponent for large whole numbers.
    return QString::number(quantity, 'f', QLocale::FloatingPointShortest);
}

QString editNoteText(const Invoice& invoice)
{
    // The order decides which sentence wins: the right to edit comes first, then a stated reason
    // for the block, then the journal entry, then the general sentence.
    if (invoice.canEdit) {
        // The deadline goes to local time before its date is taken, because the day can differ:
        // 21:00 UTC is already 00:30 of the next day at UTC+3:30. Without a deadline the sentence
        // names the closing of the fiscal year instead.
        const QString period =
            invoice.editDeadline
                ? QStringLiteral("این فاکتور صادر شده است. تا ") +
                      formatJalali(invoice.editDeadline->toLocalTime().date()) +
                      QStringLiteral(
                          " می‌توانید آن را ویرایش کنید؛ حساب‌های آن بازمحاسبه "
                          "می‌شود. ")
                : QStringLiteral(
                      "این فاکتور صادر شده است. تا بسته شدن سال مالی می‌توانید آن را "
                      "ویرایش کنید؛ حساب‌های آن بازمحاسبه می‌شود. ");
        // Either right is enough to point at the menu, which holds an entry for each of them.
        const QString removal =
            invoice.canCancel || invoice.canErase
                ? QStringLiteral("برای حذف، از منوی بالا «ابطال» یا «حذف کامل» را بزنید.")
                : QStringLiteral("حذف فاکتور صادرشده ممکن نیست.");
        return period + removal;
    }
    // An empty reason counts as none, so the note is not left blank.
    if (invoice.editBlockedReason && !invoice.editBlockedReason->isEmpty())
        return *invoice.editBlockedReason;
    if (invoice.journalEntryId)
        return QStringLiteral(
            "این فاکتور صادر و در دفتر حسابداری ثبت شده است، بنابراین قابل ویرایش یا "
            "حذف نیست.");
    return QStringLiteral("این فاکتور صادر شده است، بنابراین قابل ویرایش یا حذف نیست.");
}

QString cancelledTitle(const Invoice& invoice)
{
    if (!invoice.cancelledAt)
        return QStringLiteral("این فاکتور باطل شده است");
    return QStringLiteral("این فاکتور در ") +
           formatJalali(invoice.cancelledAt->toLocalTime().date()) +
           QStringLiteral(" باطل شده است");
}

} // namespace invoice_detail_page

QString InvoiceDetailPage::menuItemKey(const QString& value)
{
    return kMenuKey + u'-' + value;
}

QString InvoiceDetailPage::lineKey(qint64 lineId)
{
    return QStringLiteral("invoice-detail-line-%1").arg(lineId);
}

QString InvoiceDetailPage::landedCostKey(qint64 lineId)
{
    return QStringLiteral("invoice-detail-line-%1-landed-cost").arg(lineId);
}

QString InvoiceDetailPage::groupKey(const QString& kind)
{
    return QStringLiteral("invoice-detail-group-") + kind;
}

InvoiceDetailPage::InvoiceDetailPage(ProviderContainer& container, qint64 id, QWidget* parent)
    : DetailPage(container, QString(), parent), m_id(id),
      m_controller(makeInvoiceDetailController(container, id, this)),
      m_money(container.read(moneyFormatterProvider))
{
    setObjectName(kPageKey);
    // Has to come before the subscriptions below: the preferences listener is asked to fire at
    // once and calls render(), which uses the buttons, the bottom bar and the columns made here.
    buildViews();
    connect(m_controller, &InvoiceDetailController::stateChanged, this, [this] { render(); });
    // The starting formatter was read in the initializer list, so this covers later changes only.
    // Amounts become text while the sections are built, hence the full render for a new unit.
    m_unit =
        m_container.listen(moneyFormatterProvider, [this](const auto&, const MoneyFormatter& next) {
            m_money = next;
            render();
        });
    // The four rights start as true in the class; the immediate call replaces them with the user's
    // own. They are stored before render() because the sections read them while being built.
    m_preferences = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& next) {
            m_mayManageTreasury = canIn(next, permissions::kTreasuryManage);
            m_mayManageCheques = canIn(next, permissions::kChequesManage);
            m_mayManagePurchases = canIn(next, permissions::kPurchasesManage);
            m_mayManageInvoices = canIn(next, permissions::kInvoicesManage);
            render();
        },
        FireImmediately::yes);
    setReload([this] { runDetached(load()); });
    render();
    // Started on the next turn: the first frame shows the loading view.
    QMetaObject::invokeMethod(
        this, [this] { runDetached(load()); }, Qt::QueuedConnection);
    // Colours are fixed into the icons and style sheets when these are built, so a new palette
    // needs them built again.
    onPaletteChange(this, [this] {
        if (m_controller)
            render();
    });
}

InvoiceDetailPage::~InvoiceDetailPage() = default;

const InvoiceDetailState& InvoiceDetailPage::state() const
{
    return m_controller->state();
}

bool InvoiceDetailPage::twoColumns() const
{
    return m_columns->twoColumns();
}

QCoro::Task<> InvoiceDetailPage::load()
{
    // The controller never throws; it may be gone with the page, which drops this frame.
    co_await m_controller->load();
}

void InvoiceDetailPage::buildViews()
{
    m_edit = addIconAction(QStringLiteral("edit"), QStringLiteral("ویرایش"), kEditKey);
    connect(m_edit, &QToolButton::clicked, this, [this] { edit(); });
    m_menuButton = addIconAction(QStringLiteral("more_vert"),
                                 QStringLiteral("گزینه‌های بیشتر"), kMenuKey);
    // popup(), not the button's own menu: that one runs a nested event loop.
    connect(m_menuButton, &QToolButton::clicked, this, [this] { openMenu(); });

    // Made once and kept: its columns and cards are rebuilt in place on every change.
    const auto [content, contentColumn] = columnBox(0);
    content->setObjectName(kContentKey);
    m_scroll = new QScrollArea(content);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The columns follow the viewport's width, which leaves only vertical scrolling; the
    // horizontal bar is switched off to match.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_columns = new InvoiceDetailColumns(kSingleColumnWidth, kTwoColumnWidth);
    m_scroll->setWidget(m_columns);
    contentColumn->addWidget(m_scroll, 1);

    // A sibling of the scroll area, not part of its content, so the issue button stays in view
    // while the sections scroll.
    m_bottomBar = new QWidget(content);
    m_bottomBar->setProperty("orvaneRole", QStringLiteral("bottom-bar"));
    SnackBarHost::keepAbove(m_bottomBar);
    auto* barRow = new QHBoxLayout(m_bottomBar);
    barRow->setContentsMargins(16, 12, 16, 16);
    barRow->addStretch(1);
    m_issue = new QPushButton(QStringLiteral("صدور فاکتور"), m_bottomBar);
    m_issue->setObjectName(kIssueKey);
    m_issue->setMinimumWidth(200);
    connect(m_issue, &QPushButton::clicked, this, [this] { issue(); });
    barRow->addWidget(m_issue);
    contentColumn->addWidget(m_bottomBar);
    m_content = keepFace(content);
}

void InvoiceDetailPage::render()
{
    const InvoiceDetailState& current = m_controller->state();
    // An error left over while a load is running does not count as a failure, so a retry shows the
    // loading face again.
    const bool failed = !current.loading && !current.error.isEmpty();
    // No invoice and no error is treated as still loading, which also covers the first render,
    // before load() has started.
    if (current.loading || failed || !current.invoice) {
        setTitle(QString());
        m_edit->hide();
        m_menuButton->hide();
        if (failed) {
            // The qualified call is needed: the page's own showError, which takes only a message
            // and shows a snack bar, hides the base class's one.
            DetailPage::showError(current.error, [this] { runDetached(load()); });
            body()->setObjectName(kErrorKey);
        } else if (!body() || body()->objectName() != kLoadingKey) {
            // Skipped when the loading face is already up, so repeated renders during one load do
            // not build it again.
            showLoading(kLoadingKey);
        }
        return;
    }
    const Invoice& invoice = *current.invoice;
    renderAppBar(invoice);
    m_bottomBar->setVisible(invoice.status == InvoiceStatus::draft);
    // The sections are replaced before the kept content is shown, so it does not come back with
    // those of the previous state.
    renderContent(invoice);
    showKept(m_content);
    followInvoiceType(this, *m_container.read(routerProvider), invoice.type);
}

void InvoiceDetailPage::renderAppBar(const Invoice& invoice)
{
    // The qualified name picks the function of the outer namespace, not
    // invoice_detail_page::invoiceTitle, which the header card uses.
    setTitle(orvane::invoiceTitle(invoice));
    // Inked again after a change of theme.
    const QColor ink = currentOrvaneTheme().scheme.onSurfaceVariant;
    m_edit->setIcon(materialIcon(QStringLiteral("edit"), ink, kActionIconSize));
    m_menuButton->setIcon(materialIcon(QStringLiteral("more_vert"), ink, kActionIconSize));
    m_edit->setVisible(invoice.canEdit);
    // These are the same three conditions openMenu() tests for its entries. They must stay in
    // step, or the button would open an empty menu or hide an entry that applies.
    m_menuButton->setVisible(invoice.status == InvoiceStatus::draft || invoice.canCancel ||
                             invoice.canErase);
}

void InvoiceDetailPage::openMenu()
{
    if (!state().invoice)
        return;
    const Invoice& invoice = *state().invoice;
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* menu = new QMenu(this);
    menu->setObjectName(kMenuKey + QStringLiteral("-popup"));
    // Each opening makes a new menu. Without this attribute the closed ones would pile up as
    // children of the page until it is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 32px; padding: 8px 24px; "
                                       "color: %1; }")
                            .arg(theme.scheme.error.name()));
    // The helper may capture locals by reference because it is used only within this call. The
    // connection inside it runs after openMenu() has returned, so it captures just the page and
    // the method pointer, by value.
    const auto entry = [&](const QString& value, const QString& text, const QString& icon,
                           void (InvoiceDetailPage::*run)()) {
        QAction* action = menu->addAction(materialIcon(icon, theme.scheme.error, 20), text);
        action->setObjectName(menuItemKey(value));
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    };
    if (invoice.status == InvoiceStatus::draft)
        entry(QStringLiteral("delete"), QStringLiteral("حذف پیش‌نویس"),
              QStringLiteral("delete"), &InvoiceDetailPage::deleteDraft);
    if (invoice.canCancel)
        entry(QStringLiteral("cancel"), QStringLiteral("ابطال فاکتور"), QStringLiteral("block"),
              &InvoiceDetailPage::cancel);
    if (invoice.canErase)
        entry(QStringLiteral("erase"), QStringLiteral("حذف کامل"), QStringLiteral("delete_forever"),
              &InvoiceDetailPage::erase);
    // Left to right, the menu moves back by its own width so that it ends under the button: with a
    // button 40 wide and a menu 180 wide it starts at 39 - 180 = -141. Right to left, the button's
    // left corner is used as it is. Both are in the button's coordinates until mapped to the
    // screen.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect anchor = m_menuButton->rect();
    const QPoint corner =
        rtl ? anchor.bottomLeft() : anchor.bottomRight() - QPoint(menu->sizeHint().width(), 0);
    menu->popup(m_menuButton->mapToGlobal(corner));
}

} // namespace orvane
