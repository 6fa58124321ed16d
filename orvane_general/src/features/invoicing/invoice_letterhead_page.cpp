#include "features/invoicing/invoice_letterhead_page.h"

#include "formatting/latin_digits.h"
#include "invoicing/invoice_profile_controller.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/file_dialogs.h"
#include "widgets/catalog_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/settings_follow.h"
#include "widgets/kit/settings_groups.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/switch_row.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr std::array<InvoicePaperSize, 3> kPaperSizes{InvoicePaperSize::a4, InvoicePaperSize::a5,
                                                      InvoicePaperSize::thermal80};
constexpr std::array<InvoiceAccentColor, 7> kAccentColors{
    InvoiceAccentColor::teal,  InvoiceAccentColor::blue,  InvoiceAccentColor::indigo,
    InvoiceAccentColor::green, InvoiceAccentColor::amber, InvoiceAccentColor::rose,
    InvoiceAccentColor::slate};
constexpr int kPreviewSide = 72;
constexpr int kTextAreaLimit = 500;

std::optional<QString> textOf(const QString& text)
{
    return text;
}

QLineEdit* lineField(const QString& key, int maxLength, bool leftToRight, bool latinDigits)
{
    QLineEdit* field = leftToRight ? leftToRightField(key, nullptr) : new QLineEdit;
    field->setObjectName(key);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    std::vector<InputFilter> filters;
    if (latinDigits)
        filters.push_back(&latinDigitsInputFormatter);
    if (!filters.empty())
        installInputFilters(field, std::move(filters));
    return field;
}

// Two lines high, cut at the limit, with the count under it.
QWidget* textArea(const QString& key, const QString& helper, QPlainTextEdit** out)
{
    const auto [box, column] = columnBox(2);
    auto* edit = new QPlainTextEdit(box);
    edit->setObjectName(key);
    edit->setTabChangesFocus(true);
    // Two lines and the frame's and the theme's padding around them.
    const int lineHeight = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(2 * lineHeight + 2 * int(edit->document()->documentMargin()) + 32);
    column->addWidget(edit);
    auto* foot = new QHBoxLayout;
    auto* help = new QLabel(helper, box);
    help->setProperty("orvaneTone", QStringLiteral("variant"));
    auto* count = new QLabel(box);
    count->setProperty("orvaneTone", QStringLiteral("variant"));
    count->setObjectName(key + QStringLiteral("-counter"));
    foot->addWidget(help, 1);
    foot->addWidget(count);
    column->addLayout(foot);
    const auto refresh = [edit, count] {
        QString text = edit->toPlainText();
        if (text.size() > kTextAreaLimit) {
            QTextCursor cursor = edit->textCursor();
            const int at = qMin(cursor.position(), kTextAreaLimit);
            text.truncate(kTextAreaLimit);
            const QSignalBlocker quiet(edit);
            edit->setPlainText(text);
            cursor = edit->textCursor();
            cursor.setPosition(at);
            edit->setTextCursor(cursor);
        }
        count->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kTextAreaLimit));
    };
    QObject::connect(edit, &QPlainTextEdit::textChanged, box, refresh);
    refresh();
    *out = edit;
    return box;
}

// The sections whose changes are marked apart; one save sends them all.
constexpr int kSellerGroup = 0;
constexpr int kLogoGroup = 1;
constexpr int kLayoutGroup = 2;

} // namespace

QCoro::Task<std::optional<LogoPickedFile>> pickInvoiceLogo(QWidget* parent)
{
    std::optional<OpenedFile> opened = co_await chooseFileToOpen(
        parent, {QStringLiteral("انتخاب لوگو"), QStringLiteral("open-logo-dialog"),
                 QStringLiteral("تصویر (*.png *.jpg *.jpeg *.webp)")});
    if (!opened)
        co_return std::nullopt;
    co_return LogoPickedFile{std::move(opened->bytes), std::move(opened->fileName)};
}

const Provider<InvoiceLogoPicker> invoiceLogoPickerProvider{
    [](Ref&) { return InvoiceLogoPicker(&pickInvoiceLogo); }};

ColorSwatchChoice::ColorSwatchChoice(const QColor& color, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setCheckable(true);
    setAccessibleName(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void ColorSwatchChoice::setSelected(bool selected)
{
    setChecked(selected);
    update();
}

void ColorSwatchChoice::paintEvent(QPaintEvent*)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (isChecked() || hasFocus()) {
        painter.setPen(
            QPen(hasFocus() && !isChecked() ? theme.scheme.primary : theme.scheme.onSurface, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 19, 19);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(centre, 15, 15);
    if (isChecked()) {
        const QIcon check = materialIcon(QStringLiteral("check"), Qt::white, 18);
        check.paint(&painter, QRect(int(centre.x()) - 9, int(centre.y()) - 9, 18, 18));
    }
}

QString InvoiceLetterheadPage::paperKey(InvoicePaperSize size)
{
    return QStringLiteral("invoice-profile-paper-") + toWire(size);
}

QString InvoiceLetterheadPage::colorKey(InvoiceAccentColor color)
{
    return QStringLiteral("invoice-profile-color-") + toWire(color);
}

InvoiceLetterheadPage::InvoiceLetterheadPage(ProviderContainer& container,
                                             InvoiceLogoPicker pickLogo, QWidget* parent)
    : SettingsPage(container, kTitle,
                   {QStringLiteral("invoice-profile-page"), kLoadingKey, QString(), kFormKey},
                   parent),
      m_pickLogo(std::move(pickLogo)), m_controller(makeInvoiceProfileController(container, this))
{
    addToColumn(sellerSection());
    addToColumn(logoSection());
    addToColumn(layoutSection());
    // At its natural width at the end of the form, as a desktop form's primary action.
    addSaveButton(kSaveKey, Qt::AlignRight, [this] { runDetached(m_controller->save(draft())); });
    setFirstField([this] { return m_lines[0]; });

    followSettingsController(
        this, m_controller, &InvoiceProfileController::profileApplied, [this] { render(); },
        [this](const InvoiceProfile& profile) { apply(profile); });
    onPaletteChange(this, [this] {
        if (m_preview)
            render();
    });
}

QWidget* InvoiceLetterheadPage::sellerSection()
{
    m_lines[0] = lineField(kNameKey, 150, false, false);
    m_lines[1] = lineField(kNationalIdKey, 11, true, true);
    m_lines[2] = lineField(kEconomicCodeKey, 14, true, true);
    m_lines[3] = lineField(kRegistrationKey, 30, true, false);
    m_lines[4] = lineField(kPostalCodeKey, 10, true, true);
    m_lines[5] = lineField(kPhoneKey, 0, true, true);
    m_lines[5]->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    for (int i : {1, 2, 4})
        m_lines[i]->setInputMethodHints(Qt::ImhDigitsOnly);
    // Enter in a field saves, as the form's primary action.
    for (QLineEdit* line : m_lines)
        connect(line, &QLineEdit::returnPressed, this,
                [this] { runDetached(m_controller->save(draft())); });

    auto* ids = new ResponsiveFieldRow({captionedField(QStringLiteral("شناسه ملی"), m_lines[1]),
                                        captionedField(QStringLiteral("کد اقتصادی"), m_lines[2])});
    auto* registry =
        new ResponsiveFieldRow({captionedField(QStringLiteral("شماره ثبت"), m_lines[3]),
                                captionedField(QStringLiteral("کد پستی"), m_lines[4])});
    for (QLineEdit* line : m_lines)
        groups()->addField(kSellerGroup, line);
    auto* address = textArea(kAddressKey, QString(), &m_address);
    groups()->addField(kSellerGroup, m_address);
    return groupSection(
        kSellerGroup, kSellerSectionKey, sectionTitle(QStringLiteral("اطلاعات فروشنده")),
        QStringLiteral(
            "در بالای فاکتور چاپی و PDF دیده می‌شود. همه‌ی فیلدها اختیاری‌اند؛ "
            "اگر خالی بماند، فقط نام کسب‌وکار چاپ می‌شود."),
        {captionedField(QStringLiteral("نام روی فاکتور"), m_lines[0]), ids, registry,
         captionedField(QStringLiteral("تلفن"), m_lines[5]),
         captionedField(QStringLiteral("نشانی"), address)});
}

QWidget* InvoiceLetterheadPage::logoSection()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    m_preview = new QLabel(row);
    m_preview->setObjectName(kLogoPreviewKey);
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    line->addWidget(m_preview);

    m_pick = new QPushButton(kPickLabel, row);
    m_pick->setObjectName(kLogoPickKey);
    m_pick->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_pickSpinner = new ProgressSpinner(16);
    m_pickSpinner->setParent(m_pick);
    m_pickSpinner->hide();
    connect(m_pick, &QPushButton::clicked, this, [this] { runDetached(pickLogo()); });
    line->addWidget(m_pick);

    m_remove = new QPushButton(QStringLiteral("حذف"), row);
    m_remove->setObjectName(kLogoRemoveKey);
    m_remove->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(m_remove, &QPushButton::clicked, this,
            [this] { runDetached(m_controller->removeLogo()); });
    line->addWidget(m_remove);
    line->addStretch(1);

    m_showLogo = new SwitchRow(QStringLiteral("نمایش لوگو روی فاکتور"), QString());
    m_showLogo->setObjectName(kShowLogoKey);
    groups()->addField(kLogoGroup, m_showLogo);
    return groupSection(
        kLogoGroup, kLogoSectionKey, sectionTitle(QStringLiteral("لوگو")),
        QStringLiteral(
            "PNG، JPG یا WebP تا ۲ مگابایت؛ برای چاپ بهینه می‌شود."),
        {row, m_showLogo});
}

QWidget* InvoiceLetterheadPage::layoutSection()
{
    auto* paperRow = new QWidget;
    auto* papers = new QHBoxLayout(paperRow);
    papers->setContentsMargins(0, 0, 0, 0);
    papers->setSpacing(8);
    for (std::size_t i = 0; i < kPaperSizes.size(); ++i) {
        const InvoicePaperSize size = kPaperSizes[i];
        auto* chip = new CatalogChip(invoicePaperSizeLabel(size), QString(), paperRow);
        chip->setObjectName(paperKey(size));
        connect(chip, &QAbstractButton::clicked, this, [this, size] {
            m_paperSize = size;
            renderChoices();
        });
        m_paperChips[i] = chip;
        papers->addWidget(chip);
    }
    papers->addStretch(1);

    auto* colorRow = new QWidget;
    auto* colors = new FlowLayout(colorRow, 4, 4, FlowLayout::Hint::widestItem);
    for (std::size_t i = 0; i < kAccentColors.size(); ++i) {
        const InvoiceAccentColor color = kAccentColors[i];
        auto* swatch = new ColorSwatchChoice(QColor::fromRgba(invoiceAccentColorArgb(color)),
                                             invoiceAccentColorLabel(color), colorRow);
        swatch->setObjectName(colorKey(color));
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            m_accentColor = color;
            renderChoices();
        });
        m_swatches[i] = swatch;
        colors->addWidget(swatch);
    }

    m_amountWords = new SwitchRow(QStringLiteral("مبلغ به حروف"), QString());
    m_amountWords->setObjectName(kAmountWordsKey);
    m_signatures = new SwitchRow(QStringLiteral("جای مهر و امضا"), QString());
    m_signatures->setObjectName(kSignaturesKey);
    m_itemCode = new SwitchRow(QStringLiteral("کد کالا زیر شرح هر ردیف"), QString());
    m_itemCode->setObjectName(kItemCodeKey);
    m_lineNotes = new SwitchRow(QStringLiteral("توضیح هر ردیف"), QString());
    m_lineNotes->setObjectName(kLineNotesKey);

    auto* footer = textArea(
        kFooterKey,
        QStringLiteral("مثلاً شرایط مرجوعی یا شماره‌ی پشتیبانی"),
        &m_footer);
    SettingsGroups* marks = groups();
    marks->addField(kLayoutGroup, paperRow, [this] { return QVariant(int(m_paperSize)); });
    marks->addField(kLayoutGroup, colorRow, [this] { return QVariant(int(m_accentColor)); });
    for (QAbstractButton* option : {m_amountWords, m_signatures, m_itemCode, m_lineNotes})
        marks->addField(kLayoutGroup, option);
    marks->addField(kLayoutGroup, m_footer);
    return groupSection(
        kLayoutGroup, kLayoutSectionKey, sectionTitle(QStringLiteral("ظاهر و محتوای فاکتور")),
        QStringLiteral(
            "اندازه‌ی کاغذ پیش‌فرض و رنگ قالب؛ هنگام چاپ هم می‌شود اندازه را "
            "عوض کرد."),
        {captionedField(QStringLiteral("اندازه‌ی کاغذ پیش‌فرض"), paperRow),
         captionedField(QStringLiteral("رنگ قالب"), colorRow), m_amountWords, m_signatures,
         m_itemCode, m_lineNotes, captionedField(QStringLiteral("متن پای فاکتور"), footer)});
}

InvoiceProfile InvoiceLetterheadPage::draft() const
{
    InvoiceProfile profile;
    profile.displayName = textOf(m_lines[0]->text());
    profile.nationalId = textOf(toLatinDigits(m_lines[1]->text()));
    profile.economicCode = textOf(toLatinDigits(m_lines[2]->text()));
    profile.registrationNumber = textOf(m_lines[3]->text());
    profile.postalCode = textOf(toLatinDigits(m_lines[4]->text()));
    profile.phone = textOf(toLatinDigits(m_lines[5]->text()));
    profile.address = textOf(m_address->toPlainText());
    profile.footerNote = textOf(m_footer->toPlainText());
    profile.paperSize = m_paperSize;
    profile.accentColor = m_accentColor;
    profile.showLogo = m_showLogo->isChecked();
    profile.showSignatures = m_signatures->isChecked();
    profile.showAmountInWords = m_amountWords->isChecked();
    profile.showItemCode = m_itemCode->isChecked();
    profile.showLineNotes = m_lineNotes->isChecked();
    return profile;
}

void InvoiceLetterheadPage::apply(const InvoiceProfile& profile)
{
    const std::array<const std::optional<QString>*, 6> lines{
        &profile.displayName,        &profile.nationalId, &profile.economicCode,
        &profile.registrationNumber, &profile.postalCode, &profile.phone};
    for (std::size_t i = 0; i < lines.size(); ++i)
        m_lines[i]->setText(lines[i]->value_or(QString()));
    m_address->setPlainText(profile.address.value_or(QString()));
    m_footer->setPlainText(profile.footerNote.value_or(QString()));
    m_paperSize = profile.paperSize;
    m_accentColor = profile.accentColor;
    m_showLogo->setChecked(profile.showLogo);
    m_signatures->setChecked(profile.showSignatures);
    m_amountWords->setChecked(profile.showAmountInWords);
    m_itemCode->setChecked(profile.showItemCode);
    m_lineNotes->setChecked(profile.showLineNotes);
    renderChoices();
    // What was read or stored is what the fields now hold.
    groups()->markSaved();
}

void InvoiceLetterheadPage::renderChoices()
{
    for (std::size_t i = 0; i < kPaperSizes.size(); ++i)
        m_paperChips[i]->setSelected(kPaperSizes[i] == m_paperSize);
    for (std::size_t i = 0; i < kAccentColors.size(); ++i)
        m_swatches[i]->setSelected(kAccentColors[i] == m_accentColor);
    groups()->recheck();
}

void InvoiceLetterheadPage::render()
{
    const InvoiceProfilePageState& state = m_controller->state();
    if (!showLoad(state.loading, state.loadError))
        return;

    QPixmap logo;
    if (state.logoBytes)
        logo.loadFromData(*state.logoBytes);
    if (!logo.isNull()) {
        const qreal ratio = devicePixelRatioF();
        QPixmap fitted = logo.scaled(QSize(kPreviewSide - 8, kPreviewSide - 8) * ratio,
                                     Qt::KeepAspectRatio, Qt::SmoothTransformation);
        fitted.setDevicePixelRatio(ratio);
        m_preview->setPixmap(fitted);
    } else {
        m_preview->setPixmap(materialIcon(QStringLiteral("image_outlined"),
                                          currentOrvaneTheme().scheme.onSurfaceVariant, 32)
                                 .pixmap(32, 32));
    }

    // Disabling or hiding a focused button would pass the focus on, and the form would scroll
    // to wherever it landed: the focus is held back and given back when the work is done.
    if (state.logoBusy && (m_pick->hasFocus() || m_remove->hasFocus())) {
        focusWidget()->clearFocus();
        m_logoHeldFocus = true;
    }

    m_pick->setText(state.hasLogo ? kChangeLabel : kPickLabel);
    m_pick->setEnabled(!state.logoBusy);
    m_pickSpinner->setVisible(state.logoBusy);
    // Where the icon stands: at the button's start.
    const int spinnerX = isRightToLeft() ? m_pick->width() - 12 - 16 : 12;
    m_pickSpinner->move(spinnerX, (m_pick->height() - 16) / 2);
    m_remove->setVisible(state.hasLogo);
    m_remove->setEnabled(!state.logoBusy);

    groups()->setSaving(state.saving);
    if (!state.logoBusy && m_logoHeldFocus) {
        m_logoHeldFocus = false;
        m_pick->setFocus();
    }
    refreshStyle();
}

void InvoiceLetterheadPage::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_preview->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 12px; }")
                                 .arg(theme.scheme.outline.name()));
    const QColor icon = m_pick->isEnabled() ? theme.scheme.primary : theme.scheme.onSurfaceVariant;
    m_pick->setIcon(m_controller->state().logoBusy
                        ? QIcon()
                        : materialIcon(QStringLiteral("upload"), icon, 18));
    m_remove->setIcon(materialIcon(QStringLiteral("delete_outline"), theme.scheme.error, 18));
    m_remove->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(theme.scheme.error.name()));
}

QCoro::Task<> InvoiceLetterheadPage::pickLogo()
{
    if (m_controller->state().logoBusy)
        co_return;
    std::optional<LogoPickedFile> picked;
    try {
        picked = co_await guarded(this, m_pickLogo(this));
    } catch (...) {
        // A picker that fails picked nothing.
    }
    if (picked)
        runDetached(
            m_controller->uploadLogo(std::move(picked->bytes), std::move(picked->fileName)));
}

} // namespace orvane
