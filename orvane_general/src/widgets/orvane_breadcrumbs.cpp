/*
 * Turns a location into a trail of titled ancestors and shows it as a row that scrolls sideways.
 * breadcrumbTrailFor grows the path one segment at a time and looks up a title for the route
 * pattern of each prefix. setLocation compares the result with the stored trail and calls rebuild
 * when it differs, and rebuild replaces the row's widgets from m_trail. Colours, fonts and the
 * chevron's direction are fixed when those widgets are made, so a palette or direction change has
 * to go through rebuild too.
 */
#include "widgets/orvane_breadcrumbs.h"

#include "invoicing/invoice_labels.h"
#include "nav/routes.h"
#include "platform/router/location.h"
#include "widgets/app_shell.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sidebar.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <unordered_map>

namespace orvane {
namespace {

constexpr int kChevronSize = 18;
constexpr int kEndInset = 16;
constexpr int kItemPadding = 8;
constexpr int kMinTapSize = 44;

// Keyed by route pattern, not by actual path. A route left out of the table gets no crumb of its
// own, though pages below it still can. The table is built on the first call and kept.
const std::unordered_map<QString, QString>& titles()
{
    static const std::unordered_map<QString, QString> table = {
        {routes::kAccounts, QStringLiteral("حساب‌ها")},
        {routes::kFiscalYear, QStringLiteral("سال مالی")},
        {routes::kAccountsChart, QStringLiteral("درخت حساب‌ها")},
        {routes::kLedgerAccountLedger, QStringLiteral("گردش حساب")},
        {routes::kLedgerAccountNew, QStringLiteral("حساب جدید")},
        {routes::kLedgerAccountNewChild, QStringLiteral("حساب زیرمجموعه")},
        {routes::kLedgerAccountEdit, QStringLiteral("ویرایش حساب")},
        {routes::kProducts, QStringLiteral("محصولات")},
        {routes::kProductNew, QStringLiteral("محصول جدید")},
        {routes::kProductEdit, QStringLiteral("ویرایش محصول")},
        {routes::kProductCategories, QStringLiteral("دسته‌بندی‌ها")},
        {routes::kProductImport, QStringLiteral("ورود از اکسل")},
        {routes::kProductImportMapping, QStringLiteral("تطبیق ستون‌ها")},
        {routes::kProductImportValidation, QStringLiteral("بررسی اعتبار فایل")},
        {routes::kProductImportResult, QStringLiteral("نتیجه ورود اطلاعات")},
        {routes::kPurchases, QStringLiteral("خرید")},
        {routes::kInvoices, QStringLiteral("فروش")},
        {routes::kInvoiceNew, QStringLiteral("فاکتور جدید")},
        {routes::kInvoice, QStringLiteral("جزئیات فاکتور")},
        {routes::kInvoiceEdit, QStringLiteral("ویرایش فاکتور")},
        {routes::kInvoicePrint, QStringLiteral("چاپ فاکتور")},
        {routes::kParties, QStringLiteral("طرف‌حساب‌ها")},
        {routes::kPartyNew, QStringLiteral("طرف‌حساب جدید")},
        {routes::kPartyPortalInvite, QStringLiteral("دعوت گروهی به پورتال")},
        {routes::kParty, QStringLiteral("جزئیات طرف‌حساب")},
        {routes::kPartyEdit, QStringLiteral("ویرایش طرف‌حساب")},
        {routes::kCheques, QStringLiteral("چک‌ها")},
        {routes::kChequeNew, QStringLiteral("ثبت چک")},
        {routes::kCheque, QStringLiteral("جزئیات چک")},
        {routes::kTreasuryAccounts, QStringLiteral("حساب‌های صندوق و بانک")},
        {routes::kTreasuryAccountNew, QStringLiteral("حساب جدید")},
        {routes::kSettingsInvoicing, QStringLiteral("تنظیمات")},
        {routes::kSettingsInvoiceProfile, QStringLiteral("سربرگ و ظاهر فاکتور")},
        {routes::kSettingsAppVersions, QStringLiteral("دانلود و نسخه‌ها")},
        {routes::kTenants, QStringLiteral("انتخاب کسب‌وکار")},
        {routes::kTeam, QStringLiteral("همکاران")},
        {routes::kAccount, QStringLiteral("حساب کاربری من")},
        {routes::kPriceRadar, QStringLiteral("رادار قیمت")},
        {routes::kPriceRadarNew, QStringLiteral("افزودن پایش")},
        {routes::kPriceRadarMonitor, QStringLiteral("پایش من")},
    };
    return table;
}

} // namespace

std::vector<BreadcrumbItem> breadcrumbTrailFor(const QString& location,
                                               const std::optional<QString>& invoiceType)
{
    const QString path = locationPath(location);
    // Decided once from the whole path, because the "/invoices" prefix alone does not tell a
    // purchase from a sale.
    const bool purchase = isPurchaseDocument(path, invoiceType);
    std::vector<BreadcrumbItem> trail;
    QString soFar;
    // Empty parts are skipped, so a trailing or doubled slash adds no crumb and "/" gives an empty
    // trail.
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
        soFar += u'/' + segment;
        if (purchase && soFar == routes::kInvoices) {
            // The crumb links to the purchases list, but soFar keeps the real prefix: for a
            // purchase at "/invoices/12" the next step still looks up "/invoices/:id".
            trail.push_back({QStringLiteral("خرید"), routes::kPurchases});
            continue;
        }
        // The pattern serves for the lookup alone; the crumb keeps soFar, so its link leads to the
        // actual record.
        const QString pattern = routes::patternOf(soFar);
        // A new return or purchase is named as its form names it, not as a new sale.
        if (pattern == routes::kInvoiceNew && invoiceType) {
            trail.push_back({newInvoiceTitle(invoiceTypeFromValue(*invoiceType)), soFar});
            continue;
        }
        const auto it = titles().find(pattern);
        // A prefix without a title is left out of the trail but stays in soFar, so later crumbs
        // carry their full path.
        if (it != titles().end())
            trail.push_back({it->second, soFar});
    }
    return trail;
}

QString OrvaneBreadcrumbs::itemKey(const QString& path)
{
    return QStringLiteral("breadcrumb-") + path;
}

OrvaneBreadcrumbs::OrvaneBreadcrumbs(std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent), m_navigate(std::move(navigate))
{
    setObjectName(QStringLiteral("breadcrumbs"));
    setAccessibleName(kAccessibleName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the row grow to the width of the viewport, while a trail wider than that keeps its
    // minimum width and scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Only holds the row: Tab goes to the links themselves, never to an unmarked stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The row has no scroll bar; the wheel moves it sideways.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll);

    // Made without a parent; the scroll area takes ownership in setWidget.
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_items = new QHBoxLayout(m_row);
    m_items->setContentsMargins(kEndInset, 0, kEndInset, 0);
    m_items->setSpacing(0);
    m_scroll->setWidget(m_row);
    // setWidget turns the fill on; the page's background shows through instead.
    m_row->setAutoFillBackground(false);
    // The trail is still empty here, so this collapses the bar to height 0 until setLocation
    // brings two or more items.
    rebuild();
}

void OrvaneBreadcrumbs::setLocation(const QString& location,
                                    const std::optional<QString>& invoiceType)
{
    std::vector<BreadcrumbItem> trail = breadcrumbTrailFor(location, invoiceType);
    // A change that leaves the trail the same, such as a new query, keeps the existing widgets and
    // with them the scroll position and keyboard focus.
    if (trail == m_trail)
        return;
    m_trail = std::move(trail);
    rebuild();
}

QSize OrvaneBreadcrumbs::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), isEmpty() ? 0 : kHeight);
}

QSize OrvaneBreadcrumbs::minimumSizeHint() const
{
    // Zero width lets the window become narrower than the trail; the row then scrolls instead of
    // holding the window open.
    return QSize(0, isEmpty() ? 0 : kHeight);
}

void OrvaneBreadcrumbs::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The row holds finished pixmaps, fonts and style sheets with the old colours, and a chevron
    // chosen for the old direction, so they are made anew.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

bool OrvaneBreadcrumbs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // A sideways delta is preferred, otherwise the vertical one is used. A usual wheel step
        // down reports -120, which raises the value by 120; the scroll bar limits the result to
        // its range.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
        // Consumes the event, so the scroll area does not handle the same wheel step a second
        // time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OrvaneBreadcrumbs::rebuild()
{
    clearLayout(m_items);
    // The fixed height is what makes the bar take no room, so it has to follow every change of the
    // trail. A trail with a single item counts as empty here.
    setFixedHeight(isEmpty() ? 0 : kHeight);
    m_scroll->setVisible(!isEmpty());
    updateGeometry();
    if (isEmpty())
        return;

    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor variant = theme.scheme.onSurfaceVariant;
    const QString chevron = readingChevronName(layoutDirection());
    QLabel* current = nullptr;
    for (std::size_t i = 0; i < m_trail.size(); ++i) {
        const BreadcrumbItem& item = m_trail[i];
        // Chevrons go between crumbs: three crumbs get two.
        if (i > 0) {
            auto* separator = new QLabel(m_row);
            separator->setPixmap(materialIcon(chevron, variant, kChevronSize).pixmap(kChevronSize));
            separator->setAccessibleName(QString());
            separator->setFocusPolicy(Qt::NoFocus);
            m_items->addWidget(separator, 0, Qt::AlignVCenter);
        }
        // True for all but the last item: in a trail of three, items 0 and 1 become links and item
        // 2 the current page.
        if (i + 1 < m_trail.size()) {
            auto* link = new QPushButton(item.title, m_row);
            link->setObjectName(itemKey(item.path));
            link->setProperty("orvaneVariant", QStringLiteral("text"));
            // Keeps short titles easy to hit; the height equals that of the bar.
            link->setMinimumSize(kMinTapSize, kMinTapSize);
            link->setCursor(Qt::PointingHandCursor);
            link->setFont(theme.font(TextRole::labelLarge));
            link->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 0 %2px; }")
                                    .arg(variant.name())
                                    .arg(kItemPadding));
            // The path is copied into the handler because item refers into m_trail, whose contents
            // setLocation replaces.
            connect(link, &QPushButton::clicked, this, [this, path = item.path] {
                if (m_navigate)
                    m_navigate(path);
            });
            m_items->addWidget(link, 0, Qt::AlignVCenter);
        } else {
            current = new QLabel(item.title, m_row);
            current->setObjectName(itemKey(item.path));
            // Stops QLabel from guessing whether the title is rich text.
            current->setTextFormat(Qt::PlainText);
            QFont font = theme.font(TextRole::labelLarge);
            font.setWeight(QFont::DemiBold);
            current->setFont(font);
            current->setContentsMargins(kItemPadding, 0, kItemPadding, 0);
            current->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name()));
            // Sighted users tell the current page by its weight and colour; the suffix says the
            // same to a screen reader.
            current->setAccessibleName(item.title + kCurrentSuffix);
            m_items->addWidget(current, 0, Qt::AlignVCenter);
        }
    }
    // Takes up the spare width, so a short trail stays together at the leading edge instead of
    // spreading out.
    m_items->addStretch(1);
    // Keep the current page in view when the trail is wider than the bar.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll, current = QPointer<QLabel>(current)] {
        // Runs from the event loop, once the new row has had a chance to be laid out; right after
        // rebuild the label has no final position. Another rebuild may have removed the label by
        // then, which the QPointer shows as null.
        if (current)
            scroll->ensureWidgetVisible(current, 0, 0);
    });
}

} // namespace orvane
