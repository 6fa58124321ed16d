/*
 * Builds the settings form for automatic customer messages and keeps it in step with a controller.
 * The constructor makes the widgets first and only then hands render() and apply() to
 * followSettingsController(), because apply() writes straight into what buildForm() created.
 * Stored settings enter through apply(), which fills the fields, marks the groups saved and
 * refreshes the counts. Edits leave through draft(), which reads the widgets afresh for each save,
 * whether started by the button or by Enter in a social field. The framed boxes take their colours
 * from the current theme, both when painting and when the palette changes.
 */
#include "features/thank_you/thank_you_settings_page.h"

#include "formatting/latin_digits.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "thank_you/thank_you_settings_controller.h"
#include "theme/orvane_theme.h"
#include "widgets/form_parts.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/flow_row.h"
#include "widgets/kit/settings_follow.h"
#include "widgets/kit/settings_groups.h"
#include "widgets/material_icons.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/switch_row.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

constexpr int kThankYouMaxWidth = 720;

// The sections whose changes are marked apart; one save sends them all.
constexpr int kSendGroup = 0;
// A group's number is given both to addField() and to groupSection(). The two must agree for a
// field to belong to the section it is shown in.
constexpr int kNoticesGroup = 1;
constexpr int kPageGroup = 2;

struct SocialField
{
    const char* key;
    const char* label;
    const char* hint;
    const char* icon;
};

// Position matters here: buildForm() gives index 2 the phone filter and index 5 the URL hint, and
// apply() fills the fields by index without comparing keys, so the order must match that of
// SocialMap. The count must equal the size of m_socials and stay even, since the fields are laid
// out in pairs.
const std::array<SocialField, 6> kSocialFields{{
    {"instagram", "اینستاگرام", "نام کاربری یا لینک صفحه", "photo_camera"},
    {"telegram", "تلگرام", "نام کاربری یا لینک کانال", "send"},
    {"whatsapp", "واتساپ", "شماره‌ی موبایل", "phone"},
    {"bale", "بله", "نام کاربری یا لینک", "chat"},
    {"eitaa", "ایتا", "نام کاربری یا لینک", "forum"},
    {"website", "وب‌سایت", "مثلاً example.com", "language"},
}};

// Changes only the text colour, on a copy of the label's own palette, so its other colours stay.
// Because the palette is set on the label and not on the frame around it, refreshStyle() does not
// send the frame another PaletteChange.
void thankYouRecolour(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Plain digits without grouping, so 30 gives "30". Both the notice counts and the message counts
// use it, each with its own number of days.
QString thankYouDaysText(qint64 days)
{
    return QString::number(days);
}

} // namespace

ThemedFrame::ThemedFrame(Face face, QWidget* parent) : QFrame(parent), m_face(face) {}

// The scheme is read at each paint rather than stored, so an update() is enough for the box to
// take on a new theme.
void ThemedFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    if (m_face == Face::filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.surfaceContainerHigh);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        return;
    }
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen is centred on its path, so the path is drawn in by half a pixel to keep the
    // whole stroke inside the widget. At a width of 120 it runs from 0.5 to 119.5; without this
    // the outer half of the line would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// The base class handles the event first. Then the subclass recolours its labels, whose text
// colours were set explicitly and would otherwise keep the old theme's values.
void ThemedFrame::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshStyle();
}

// The shop name goes in front of the fixed text, so an empty name leaves a line that starts with
// the colon.
QString MessagePreview::lineFor(const QString& shopName)
{
    return shopName + QStringLiteral(": از خریدتون ممنونیم. فاکتور و حسابتون رو اینجا ببینین: …");
}

MessagePreview::MessagePreview(QWidget* parent) : ThemedFrame(Face::filled, parent)
{
    setAccessibleName(kCaption);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    m_caption = wrappedText(kCaption, TextRole::bodySmall, QColor());
    // Stays empty until setShopName() is called, which the page does from renderStats() once
    // settings have been applied.
    m_line = wrappedText(QString(), TextRole::bodyMedium, QColor());
    m_line->setObjectName(QStringLiteral("thank-you-preview-line"));
    column->addWidget(m_caption);
    column->addWidget(m_line);
    refreshStyle();
}

void MessagePreview::setShopName(const QString& shopName)
{
    m_line->setText(lineFor(shopName));
}

QString MessagePreview::line() const
{
    return m_line->text();
}

void MessagePreview::refreshStyle()
{
    // A palette change can arrive before the labels exist. m_line is made after m_caption, so once
    // it is set both can be recoloured.
    if (!m_line)
        return;
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    thankYouRecolour(m_caption, scheme.onSurfaceVariant);
    thankYouRecolour(m_line, scheme.onSurface);
    update();
}

ThankYouStat::ThankYouStat(const QString& key, QWidget* parent)
    : ThemedFrame(Face::outlined, parent)
{
    setObjectName(key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(2);
    m_count = wrappedText(QStringLiteral("0"), TextRole::headlineSmall, QColor(), true);
    // The count and its label each stay on one line; the minimum width below keeps a short value
    // such as "0" from shrinking the box.
    m_count->setWordWrap(false);
    m_label = wrappedText(QString(), TextRole::bodySmall, QColor());
    m_label->setWordWrap(false);
    column->addWidget(m_count);
    column->addWidget(m_label);
    setMinimumWidth(120);
    refreshStyle();
}

// The emphasis is stored before refreshStyle(), which picks the count's colour from it. It is not
// kept from one call to the next: leaving the argument out resets it to false.
void ThankYouStat::setValue(qint64 count, const QString& label, bool emphasised)
{
    m_count->setText(QString::number(count));
    m_label->setText(label);
    m_emphasised = emphasised;
    refreshStyle();
}

QString ThankYouStat::countText() const
{
    return m_count->text();
}

QString ThankYouStat::labelText() const
{
    return m_label->text();
}

void ThankYouStat::refreshStyle()
{
    if (!m_count)
        return;
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    // Only the number turns to the error colour; the label beneath keeps its muted one.
    thankYouRecolour(m_count, m_emphasised ? scheme.error : scheme.onSurface);
    thankYouRecolour(m_label, scheme.onSurfaceVariant);
    update();
}

QString ThankYouSettingsPage::socialKey(const QString& key)
{
    return QStringLiteral("thank-you-") + key + QStringLiteral("-field");
}

ThankYouSettingsPage::ThankYouSettingsPage(ProviderContainer& container, QWidget* parent)
    : SettingsPage(container, kTitle,
                   {QStringLiteral("thank-you-settings-page"), kLoadingKey, QString(), kFormKey},
                   parent),
      m_controller(makeThankYouSettingsController(container, this))
{
    // Has to come before followSettingsController(), whose apply callback dereferences the
    // switches, the note and the social fields.
    buildForm();
    setFirstField([this] { return m_enabled; });
    followSettingsController(
        this, m_controller, &ThankYouSettingsController::settingsApplied, [this] { render(); },
        [this](const ThankYouSettings& settings) { apply(settings); });
}

// Makes the sections from top to bottom. Whatever draft() reads is also registered with
// groups()->addField(), so a new saved field needs both, as well as a line in apply(). The preview
// and the counts are shown but not registered, because the user cannot edit them.
void ThankYouSettingsPage::buildForm()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;

    m_enabled = new SwitchRow(QStringLiteral("فرستادن پیام تشکر"), QString());
    m_enabled->setObjectName(kEnabledKey);
    m_preview = new MessagePreview;
    m_preview->setObjectName(kPreviewKey);
    groups()->addField(kSendGroup, m_enabled);
    addToColumn(groupSection(
        kSendGroup, kSwitchSectionKey,
        SettingsPage::sectionTitle(QStringLiteral("ارسال بعد از هر خرید")),
        QStringLiteral(
            "۱۰ دقیقه بعد از صدور فاکتور فروش، یک پیام کوتاه با بله (یا پیامک) به "
            "مشتری‌ای که شماره‌ی موبایل دارد می‌رود. هر مشتری حداکثر روزی "
            "یک پیام می‌گیرد و خودش می‌تواند آن را قطع کند."),
        {m_enabled, m_preview}));

    m_debtReminders = new SwitchRow(
        QStringLiteral("یادآوری بدهی سررسیدگذشته"),
        QStringLiteral(
            "مشتری‌ای که فاکتور فروش سررسیدگذشته دارد، یک روز بعد از سررسید و "
            "بعد هفته‌ای یک بار (حداکثر ۳ بار) یادآوری می‌گیرد. جمعه‌ها "
            "پیامی نمی‌رود."));
    m_debtReminders->setObjectName(kDebtRemindersKey);
    m_paymentReceipts = new SwitchRow(
        QStringLiteral("رسید دریافت وجه"),
        QStringLiteral(
            "چند دقیقه بعد از ثبت دریافت از مشتری، مبلغ دریافتی و مانده‌ی "
            "جدیدش برایش پیام می‌شود."));
    m_paymentReceipts->setObjectName(kPaymentReceiptsKey);
    // These counts sit in the same section as the switches they report on, but renderStats() fills
    // them, and until then they show "0".
    m_remindersStat = new ThankYouStat(kRemindersStatKey);
    m_receiptsStat = new ThankYouStat(kReceiptsStatKey);
    m_noticesOpenedStat = new ThankYouStat(kNoticesOpenedKey);
    groups()->addField(kNoticesGroup, m_debtReminders);
    groups()->addField(kNoticesGroup, m_paymentReceipts);
    addToColumn(groupSection(
        kNoticesGroup, kNoticesSectionKey,
        SettingsPage::sectionTitle(QStringLiteral("یادآوری بدهی و رسید دریافت")),
        QStringLiteral(
            "دو پیام خودکار دیگر به مشتری‌هایی که شماره‌ی موبایل دارند. هر دو "
            "خاموش‌اند تا خودتان روشن کنید، و مشتری می‌تواند از صفحه‌اش "
            "همه‌ی پیام‌های خودکار را قطع کند."),
        {m_debtReminders, m_paymentReceipts,
         flowRow({m_remindersStat, m_receiptsStat, m_noticesOpenedStat})}));

    m_note = new QPlainTextEdit;
    m_note->setObjectName(kNoteKey);
    // Tab moves on to the next field instead of putting a tab character into the note.
    m_note->setTabChangesFocus(true);
    // A Persian note starts at the right, as the page reads.
    QTextOption noteOption = m_note->document()->defaultTextOption();
    noteOption.setTextDirection(Qt::RightToLeft);
    // Without AlignAbsolute, Qt mirrors AlignRight in right-to-left text, and the note would end
    // up on the left.
    noteOption.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    m_note->document()->setDefaultTextOption(noteOption);
    const int line = m_note->fontMetrics().lineSpacing();
    // Room for three lines plus 18 pixels for the frame and margins: a line spacing of 20 gives
    // 78. Longer notes scroll inside the field.
    m_note->setFixedHeight(line * 3 + 18);
    // limitNote() writes to m_noteCounter, which is created just below, so the note's text must
    // not change between this connection and that label.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { limitNote(); });
    m_noteCounter =
        wrappedText(QStringLiteral("0/300"), TextRole::bodySmall, scheme.onSurfaceVariant);
    m_noteCounter->setObjectName(kNoteCounterKey);
    m_noteCounter->setWordWrap(false);
    const auto [noteBox, noteColumn] = columnBox(4);
    noteColumn->addWidget(fieldCaption(QStringLiteral("پیام شما روی صفحه (اختیاری)"), noteBox));
    noteColumn->addWidget(m_note);
    auto* under = new QHBoxLayout;
    auto* helper = wrappedText(QStringLiteral("مثلاً «با نشان دادن این صفحه، خرید بعدی ۱۰٪ تخفیف»"),
                               TextRole::bodySmall, scheme.onSurfaceVariant);
    // Caps the helper at two lines: with a line spacing of 18 that is 38 pixels.
    helper->setMaximumHeight(helper->fontMetrics().lineSpacing() * 2 + 2);
    under->addWidget(helper, 1);
    under->addWidget(m_noteCounter, 0, Qt::AlignTop);
    noteColumn->addLayout(under);

    const auto [socials, socialColumn] = columnBox(12);
    // The captioned boxes are gathered first and then placed as pairs (0,1), (2,3) and (4,5). The
    // pairing loop reads i + 1 without a bounds check, so an odd number of fields would run past
    // the end.
    std::vector<QWidget*> captioned;
    for (std::size_t i = 0; i < kSocialFields.size(); ++i) {
        const SocialField& field = kSocialFields[i];
        auto* edit = new QLineEdit;
        edit->setObjectName(socialKey(QString::fromLatin1(field.key)));
        // Handles, numbers and addresses are written left to right even on this right-to-left
        // page. This also puts the leading icon on the left.
        edit->setLayoutDirection(Qt::LeftToRight);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        edit->setPlaceholderText(QString::fromUtf8(field.hint));
        edit->addAction(materialIcon(QString::fromLatin1(field.icon), scheme.onSurfaceVariant, 18),
                        QLineEdit::LeadingPosition);
        // The phone field turns digits into Latin ones while they are typed. The input hints only
        // suggest a keyboard to the input method and do not check what is entered.
        if (i == 2) {
            edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
            installInputFilters(edit, {latinDigitsInputFormatter});
        } else if (i == 5) {
            edit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        }
        // Enter in a social field saves the whole form, just as the button does, not that field
        // alone.
        connect(edit, &QLineEdit::returnPressed, this,
                [this] { runDetached(m_controller->save(draft())); });
        m_socials[i] = edit;
        const auto [box, boxColumn] = columnBox(4);
        boxColumn->addWidget(fieldCaption(QString::fromUtf8(field.label), box));
        boxColumn->addWidget(edit);
        captioned.push_back(box);
    }
    // Two to a row where the width allows.
    for (std::size_t i = 0; i < captioned.size(); i += 2)
        socialColumn->addWidget(new ResponsiveFieldRow({captioned[i], captioned[i + 1]}));
    groups()->addField(kPageGroup, m_note);
    for (QLineEdit* social : m_socials)
        groups()->addField(kPageGroup, social);
    addToColumn(groupSection(
        kPageGroup, kPageSectionKey,
        SettingsPage::sectionTitle(
            QStringLiteral("صفحه‌ای که مشتری می‌بیند")),
        QStringLiteral(
            "لینک پیام، صفحه‌ی حساب مشتری را باز می‌کند: آخرین خرید، مانده، و "
            "راه‌های ارتباط با شما. تلفن و نشانی از «سربرگ و ظاهر فاکتور» "
            "می‌آید."),
        {noteBox, socials}));

    m_statsTitle = SettingsPage::sectionTitle(QString());
    m_statsTitle->setObjectName(kStatsTitleKey);
    m_sentStat = new ThankYouStat(kSentKey);
    m_openedStat = new ThankYouStat(kOpenedKey);
    m_skippedStat = new ThankYouStat(kSkippedKey);
    m_failedStat = new ThankYouStat(kFailedKey);
    addToColumn(SettingsPage::section(
        kStatsSectionKey, m_statsTitle,
        QStringLiteral(
            "پیام‌هایی که رفت و تعداد مشتری‌هایی که لینک را باز کردند."),
        {flowRow({m_sentStat, m_openedStat, m_skippedStat, m_failedStat})}));

    addSaveButton(kSaveKey, Qt::AlignLeading, [this] { runDetached(m_controller->save(draft())); });
    addToColumn(wrappedText(
        QStringLiteral(
            "متن پیام ثابت و خدماتی است تا پیام‌رسان‌ها ردش نکنند؛ تبلیغ و لینک "
            "شبکه‌های اجتماعی فقط روی صفحه می‌آید."),
        TextRole::bodySmall, scheme.onSurfaceVariant));
}

// Runs on each change of the note, typed, pasted or set by apply(), so a stored note above the
// limit is also cut when it is loaded. Length is counted in UTF-16 units, so an emoji outside the
// basic plane counts as two.
void ThankYouSettingsPage::limitNote()
{
    const QString text = m_note->toPlainText();
    if (text.size() > kNoteLimit) {
        // The 300th character is the last: a typed or pasted excess is cut off.
        const QSignalBlocker quiet(m_note);
        // Read before setPlainText(), which moves the cursor to the start. The signal blocker
        // keeps that call from running limitNote() again.
        int position = m_note->textCursor().position();
        m_note->setPlainText(text.left(kNoteLimit));
        QTextCursor cursor = m_note->textCursor();
        // The old position may lie past the shortened text: typing a 301st character at the end
        // leaves 301, which becomes 300. After an insertion in the middle, say at 10, the cursor
        // stays at 10 and the end of the note is what is lost.
        cursor.setPosition(std::min(position, int(kNoteLimit)));
        m_note->setTextCursor(cursor);
    }
    // The note is read again because text still holds the uncut version; after a cut the counter
    // shows "300/300".
    m_noteCounter->setText(QString::number(m_note->toPlainText().size()) + QStringLiteral("/") +
                           QString::number(kNoteLimit));
}

// Takes the widgets as they stand, without validating them. An emptied field is sent as an empty
// string rather than left out.
ThankYouUpdate ThankYouSettingsPage::draft() const
{
    ThankYouUpdate update;
    update.enabled = m_enabled->isChecked();
    update.debtRemindersEnabled = m_debtReminders->isChecked();
    update.paymentReceiptsEnabled = m_paymentReceipts->isChecked();
    update.note = m_note->toPlainText();
    // Digits are made Latin in all the social fields, including those without an input filter. The
    // note keeps its digits as written.
    for (std::size_t i = 0; i < kSocialFields.size(); ++i)
        update.socials[i] = {QString::fromLatin1(kSocialFields[i].key),
                             toLatinDigits(m_socials[i]->text())};
    return update;
}

// Overwrites whatever the fields hold. Marking the groups saved has to follow the last field that
// is filled, or values just loaded could count as the user's edits.
void ThankYouSettingsPage::apply(const ThankYouSettings& settings)
{
    m_enabled->setChecked(settings.enabled);
    m_debtReminders->setChecked(settings.debtRemindersEnabled);
    m_paymentReceipts->setChecked(settings.paymentReceiptsEnabled);
    // A missing note becomes an empty one. The resulting textChanged signal also brings the
    // counter up to date when the text differs.
    m_note->setPlainText(settings.note.value_or(QString()));
    const SocialMap socials = settings.socials.toMap();
    for (std::size_t i = 0; i < m_socials.size(); ++i)
        m_socials[i]->setText(socials[i].second.value_or(QString()));
    // What was read or stored is what the fields now hold.
    groups()->markSaved();
    renderStats(settings);
}

// Touches only what is displayed, never an editable field. The notice counts and the message
// counts cover separate periods, so the days are taken from each set of figures.
void ThankYouSettingsPage::renderStats(const ThankYouSettings& settings)
{
    m_preview->setShopName(m_controller->shopName());
    const NoticeStats& notices = settings.noticeStats;
    const QString noticeDays = thankYouDaysText(notices.days);
    m_remindersStat->setValue(notices.remindersSent, QStringLiteral("یادآوری رفت (") + noticeDays +
                                                         QStringLiteral(" روز)"));
    m_receiptsStat->setValue(notices.receiptsSent,
                             QStringLiteral("رسید رفت (") + noticeDays + QStringLiteral(" روز)"));
    m_noticesOpenedStat->setValue(notices.opened, QStringLiteral("باز کردند"));
    const ThankYouStats& stats = settings.stats;
    m_statsTitle->setText(thankYouDaysText(stats.days) + QStringLiteral(" روز اخیر"));
    m_sentStat->setValue(stats.sent, QStringLiteral("فرستاده شد"));
    m_openedStat->setValue(stats.opened, QStringLiteral("باز کردند"));
    m_skippedStat->setValue(stats.skipped, QStringLiteral("نرفت (تکراری، لغو، سقف)"));
    m_failedStat->setValue(stats.failed, QStringLiteral("ناموفق"), true);
    // The failure box appears only when there is something to report: 0 hides it, and 1 or more
    // shows it in the error colour.
    m_failedStat->setVisible(stats.failed > 0);
}

// Follows the loading and saving state only. Field values come through apply(), so a state change
// here does not overwrite what the user is typing.
void ThankYouSettingsPage::render()
{
    const ThankYouPageState& state = m_controller->state();
    // A false result from showLoad() ends the update before the saving state is passed to the
    // groups.
    if (!showLoad(state.loading, state.loadError, state.settings.has_value()))
        return;
    groups()->setSaving(state.saving);
}

} // namespace orvane
