/*
 * Explains the rules for sending invoices to the tax system in a scrolling sheet of cards.
 * mudianRules builds the texts from a deadline in days and an hour of sending, RulesBody lays them
 * out under a header, and showMudianRulesSheet puts that body in a sheet. openMudianRulesSheet
 * goes one step further back: it first reads the two values from the settings and uses the
 * defaults when that fails.
 */
#include "features/mudian/mudian_rules_sheet.h"

#include "mudian/models/mudian_settings.h"
#include "mudian/mudian_providers.h"
#include "platform/async/guarded.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The host of the tax administration's goods and services identifier site.
const QString kMudianIdentifierSite = QStringLiteral("stuffid.tax.gov.ir");

// A card for one rule, with the icon beside a column of title and body. It copies what it needs
// from the rule into its labels, so the rule may go away once the card is built.
class MudianRuleCard : public QFrame
{
public:
    explicit MudianRuleCard(const MudianRule& rule)
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        auto* icon = new QLabel;
        icon->setPixmap(materialIcon(rule.icon, theme.scheme.primary, 24).pixmap(24));
        // The fixed size makes the text column start at the same distance from the edge on every
        // card, whatever the icon looks like.
        icon->setFixedSize(24, 24);
        // Keeps the icon level with the title; without the alignment it would be centred against a
        // long body.
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* title = new QLabel(rule.title);
        title->setObjectName(QStringLiteral("mudian-rule-title"));
        title->setFont(theme.font(TextRole::titleSmall));
        // Title and body both wrap, since the sheet does not scroll sideways and a long text has
        // to grow downwards.
        title->setWordWrap(true);
        auto* body = new QLabel(rule.body);
        body->setObjectName(QStringLiteral("mudian-rule-body"));
        body->setFont(theme.font(TextRole::bodyMedium));
        body->setWordWrap(true);
        column->addWidget(title);
        column->addWidget(body);
        // The stretch gives the column the width left by the icon. Adding it to the card's layout
        // also makes the labels children of the card.
        row->addLayout(column, 1);
    }

protected:
    // Replaces the frame's own painting and does not call the base class, so the rounded fill is
    // all that is drawn behind the labels. The colour is read at each paint and not stored.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(shape, currentOrvaneTheme().scheme.surfaceContainerLow);
    }
};

} // namespace

// The order of the list is the order of the cards. An entry is title, icon name, body; all three
// are strings, so a swapped pair would still compile and show up just on screen.
std::vector<MudianRule> mudianRules(int deadlineDays, const QString& sendTime)
{
    // Made once and used in both the title and the body of the deadline rule, so the two agree: 30
    // puts "30" in each. The joined pieces carry their own spaces around the inserted values, and
    // sendTime goes in exactly as given.
    const QString days = QString::number(deadlineDays);
    return {
        {QStringLiteral("چه فاکتورهایی می‌رن؟"), QStringLiteral("receipt_long"),
         QStringLiteral(
             "فقط «فروش» و «برگشت از فروش». فاکتور خرید و پیش‌نویس برای مؤدیان فرستاده "
             "نمی‌شه، چون خرید رو فروشنده می‌فرسته.")},
        {QStringLiteral("کی ارسال می‌شه؟"), QStringLiteral("schedule_send"),
         QStringLiteral("فاکتورها هر شب ساعت ") + sendTime +
             QStringLiteral(
                 " خودکار می‌رن، تا تا آخر روز بتونی اشتباه‌ها رو راحت درست کنی. هر وقت "
                 "خواستی با «ارسال الان» همون لحظه می‌فرستی.")},
        {QStringLiteral("مهلت ") + days + QStringLiteral(" روزه"), QStringLiteral("timer"),
         QStringLiteral("سازمان مالیاتی فاکتور رو فقط تا ") + days +
             QStringLiteral(
                 " روز بعد از تاریخ فاکتور قبول می‌کنه. بعدش دیگه از اوروان نمی‌شه فرستاد "
                 "و باید با حسابدارت از طریق کارپوشه پیگیری کنی. فاکتورهای نزدیک به "
                 "مهلت رو در «وضعیت مؤدیان» می‌بینی.")},
        {QStringLiteral("بعد از ثبت، ویرایش چطور می‌شه؟"),
         QStringLiteral("edit_note"),
         QStringLiteral(
             "اگه فقط مبلغ، تعداد یا تخفیف عوض بشه، یک «اصلاحی» می‌ره. اگه مشتری، کالا، "
             "نرخ مالیات یا تاریخ عوض بشه، سازمان اجازه‌ی اصلاح نمی‌ده؛ اوروان خودش "
             "فاکتور قبلی رو «ابطال» می‌کنه و یکی تازه می‌فرسته. تو فقط فاکتور رو ویرایش "
             "کن.")},
        {QStringLiteral("حذف کامل ممکن نیست"), QStringLiteral("delete_forever"),
         QStringLiteral(
             "فاکتوری که به مؤدیان رسیده دیگه پاک نمی‌شه. اگه اشتباهه «ابطال» کن؛ ابطالی "
             "هم برای سازمان می‌ره.")},
        {QStringLiteral("برگشت از فروش"), QStringLiteral("undo"),
         QStringLiteral(
             "سازمان برگشت رو فقط روی فاکتور اصلی می‌پذیره، پس برگشت رو همیشه از روی خود "
             "فاکتور فروش بزن. اگه همه‌ی کالاها برگرده، فاکتور اصلی ابطال می‌شه.")},
        {QStringLiteral("شناسه‌ی کالا و خدمت"), QStringLiteral("qr_code"),
         QStringLiteral(
             "هر کالا باید یک شناسه‌ی ۱۳ رقمی داشته باشه. از سایت ") +
             kMudianIdentifierSite +
             QStringLiteral(
                 " پیداش کن و در صفحه‌ی کالا وارد کن. بدونش فاکتور ارسال نمی‌شه و دلیلش "
                 "رو بهت می‌گیم.")},
        {QStringLiteral("مشتری حقیقی، حقوقی و خرده‌فروشی"),
         QStringLiteral("groups"),
         QStringLiteral(
             "اگه برای مشتری «نوع مشتری» رو مشخص کنی، فاکتور «نوع اول» می‌شه و مشتری "
             "می‌تونه اعتبار مالیاتی بگیره؛ برای مشتری حقوقی شماره‌ی اقتصادی لازمه و برای "
             "حقیقی شماره‌ی اقتصادی یا کد ملی همراه کد پستی. بدون نوع مشتری، فروش "
             "«خرده‌فروشی» (نوع دوم) می‌شه و نیازی به مشخصات نیست.")},
        {QStringLiteral("شناسه‌ی حافظه و گواهی امضا"),
         QStringLiteral("verified_user"),
         QStringLiteral(
             "شناسه‌ی یکتای حافظه‌ی مالیاتی رو از کارپوشه می‌گیری و برای ارسال «توسط مؤدی» "
             "تنظیمش می‌کنی. اوروان کلید و درخواست گواهی (CSR) رو می‌سازه؛ CSR رو به مرکز "
             "صدور گواهی می‌دی و فایل گواهی رو اینجا بارگذاری می‌کنی.")},
        {QStringLiteral("حالت آزمایشی"), QStringLiteral("science"),
         QStringLiteral(
             "تا وقتی در حالت آزمایشی باشی همه‌چیز ساخته و کنترل می‌شه ولی چیزی به سازمان "
             "نمی‌ره؛ مناسب امتحان کردنه. بعد از موفق بودن «بررسی اتصال»، به حالت واقعی "
             "برو.")},
        {QStringLiteral("آیا من مشمولم؟"), QStringLiteral("rule_folder"),
         QStringLiteral(
             "طبق بخشنامه‌ی ۱۴۰۵، بعضی صاحبان مشاغل حقیقی که فروش سالانه‌شون کمتر از ۱۲ "
             "میلیارد تومانه از صدور صورت‌حساب نوع اول و دوم معافن؛ اما شرکت‌ها و چند صنف "
             "(مثل پزشکان، وکلا و طلافروش‌ها) با هر فروشی مشمولان. تا پایان ۱۴۰۵ برای "
             "بعضی، رسید کارت‌خوان هم حکم صورت‌حساب داره. وضعیت دقیق خودت رو از حسابدارت "
             "یا کارپوشه بپرس.")},
    };
}

RulesBody::RulesBody(int deadlineDays, const QString& sendTime, QWidget* parent) : QWidget(parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(kListKey);
    // Lets the inner widget follow the width of the view, which is what makes the labels wrap;
    // otherwise it would keep its own size and could be cut off at the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("mudian-rules-header"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 4);
    headerColumn->setSpacing(4);
    auto* title = new QLabel(kTitleText);
    title->setFont(theme.font(TextRole::titleLarge));
    auto* subtitle = new QLabel(kSubtitleText);
    subtitle->setWordWrap(true);
    subtitle->setProperty("orvaneTone", QStringLiteral("variant"));
    headerColumn->addWidget(title);
    headerColumn->addWidget(subtitle);
    column->addWidget(header);

    // The list returned by mudianRules lives until the loop ends, so the reference to each rule is
    // valid while its card is built.
    for (const MudianRule& rule : mudianRules(deadlineDays, sendTime)) {
        auto* card = new MudianRuleCard(rule);
        card->setObjectName(QStringLiteral("mudian-rule"));
        column->addWidget(card);
    }
    // Takes up the spare height when the cards do not fill the sheet, so they stay together at the
    // top and are not stretched.
    column->addStretch(1);
    // Set after the inner widget has its layout, as QScrollArea requires for the content to be
    // shown properly.
    scroll->setWidget(list);
    outer->addWidget(scroll);
}

// sendTime is taken by value because a coroutine can outlast the call that started it; a reference
// to the caller's string could be left dangling during the wait.
QCoro::Task<> showMudianRulesSheet(QWidget* anchor, int deadlineDays, QString sendTime)
{
    SheetOptions options;
    options.heightFactor = 0.85;
    // The builder ignores the closer and the bool result is dropped: the sheet is there to be read
    // and gives no answer. The builder captures copies of both values, so it does not depend on
    // this function's own variables.
    co_await showSheet<bool>(
        anchor,
        [deadlineDays, sendTime](ModalCloser<bool>) -> QWidget* {
            auto* body = new RulesBody(deadlineDays, sendTime);
            body->setObjectName(QStringLiteral("mudian-rules-sheet"));
            return body;
        },
        options);
}

// The container is held by reference across the first wait, so it has to outlive the reading of
// the settings.
QCoro::Task<> openMudianRulesSheet(ProviderContainer& container, QWidget* anchor)
{
    // Set before the read, so a failure leaves usable values in both.
    int deadlineDays = kMudianDefaultDeadlineDays;
    QString sendTime = kMudianDefaultSendTime;
    try {
        const MudianSettings settings =
            co_await guarded(anchor, container.settled(mudianSettingsProvider));
        // Reached once the whole settings have arrived. A failed read throws before either
        // assignment, so the sheet shows both saved values or both defaults and not a mixture.
        deadlineDays = int(settings.deadlineDays);
        sendTime = settings.sendTime;
    } catch (...) {
        // Unread settings leave the rules in their general form.
    }
    // Kept apart from the first try so that unreadable settings do not stop the sheet; with one
    // try around both steps, a failed read would skip the opening as well.
    try {
        co_await guarded(anchor, showMudianRulesSheet(anchor, deadlineDays, sendTime));
    } catch (...) {
        // Nothing opens.
    }
}

} // namespace orvane
