/*
 * Lets the user type a discount as money or as a percent and reports each change to an owner,
 * which answers through setConfig. A key press passes through three textEdited handlers in the
 * order they were connected: the first marks the edit as running, the filter may rewrite the text,
 * and typed() compares the result with the text before the edit and reports. Text set by the
 * program emits no textEdited, so an answer from the owner is never reported back. render() shows
 * whatever m_config holds, while restyle() deals only with colours and corners.
 */
#include "features/invoicing/discount_field.h"

#include "formatting/currency_unit.h"
#include "formatting/latin_digits.h"
#include "formatting/percent_input_formatter.h"
#include "formatting/quantity_format.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "widgets/form_parts.h"
#include "widgets/kit/form_controls.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

std::optional<QString> discountHelper(std::int64_t base, std::int64_t discount, DiscountType type,
                                      const MoneyFormatter& money)
{
    if (discount == 0)
        return std::nullopt;
    // For a percent discount the second argument is already the resulting money, so it is only
    // formatted and the base plays no part.
    if (type == DiscountType::percent)
        return QStringLiteral("= ") + money.formatWithUnit(discount);
    // Keeps the division below away from a zero base, and a negative one would give a meaningless
    // share.
    if (base <= 0)
        return std::nullopt;
    // A discount of 30000 on a base of 200000 gives 30000 * 100 / 200000 = 15 percent. Converting
    // before multiplying keeps the product from overflowing 64-bit integers.
    const double share = double(discount) * 100.0 / double(base);
    return QStringLiteral("≈ ") + formatPercent(share) + QStringLiteral("٪");
}

QString DiscountField::textFor(DiscountType type, std::int64_t amount, double percent,
                               const MoneyFormatter& money)
{
    // Zero becomes an empty text, which lets the field's "0" placeholder show through.
    if (type == DiscountType::percent)
        return percent == 0 ? QString() : formatPercent(percent);
    return amount == 0 ? QString() : money.inputText(amount);
}

std::int64_t DiscountField::parseAmount(const QString& text, const MoneyFormatter& money)
{
    return money.parseInput(text).value_or(0);
}

double DiscountField::parsePercent(const QString& text)
{
    bool ok = false;
    const double value = toLatinDigits(text).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

DiscountField::DiscountField(DiscountFieldConfig config, Change onChanged, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_onChanged(std::move(onChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_caption = fieldCaption(m_config.label, this);
    column->addWidget(m_caption);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignTop);
    column->addLayout(row);

    m_field = leftToRightField(m_config.fieldKey, this);
    m_field->setPlaceholderText(QStringLiteral("0"));
    m_field->setText(textFor(m_config.type, m_config.amount, m_config.percent, m_config.money));
    // Copied by hand, as the handler that keeps it current is connected only afterwards.
    m_textBeforeEdit = m_field->text();
    // Before the filter: from here until typed() the text the edit started from is kept, while
    // the filter may show its own text.
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_editing = true; });
    // Outside an edit, such as when setConfig replaces the text, the new text becomes the starting
    // point for the next comparison. During an edit it is left alone, or a rewrite by the filter
    // would overwrite the text typed() needs.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_editing)
            m_textBeforeEdit = text;
    });
    // The filter follows the type in effect when the key is pressed.
    installInputFilters(m_field, {[this](const TextEditValue& before, const TextEditValue& after) {
                            return m_config.type == DiscountType::percent
                                       ? percentInputFormatter(before, after)
                                       : thousandsSeparatorInputFormatter(before, after);
                        }});
    // After the filter: the report reads the text as it is shown.
    connect(m_field, &QLineEdit::textEdited, this, &DiscountField::typed);
    // The unit sits inside the field, after the number.
    m_suffix = new QLabel(m_field);
    m_suffix->setProperty("orvaneTone", QStringLiteral("variant"));
    // A click on the unit reaches the line edit beneath and focuses it.
    m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inner = new QHBoxLayout(m_field);
    inner->setContentsMargins(0, 0, 14, 0);
    inner->addStretch(1);
    inner->addWidget(m_suffix);
    row->addWidget(m_field, 1);

    m_toggle = new QWidget(this);
    auto* segments = new QHBoxLayout(m_toggle);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    const std::pair<DiscountType, QString> kinds[] = {
        {DiscountType::amount, QStringLiteral("مبلغ")},
        {DiscountType::percent, QStringLiteral("٪")}};
    for (const auto& [kind, text] : kinds) {
        auto* segment = new QPushButton(text, m_toggle);
        segment->setCheckable(true);
        segment->setAccessibleName(kind == DiscountType::amount ? QStringLiteral("تخفیف مبلغی")
                                                                : QStringLiteral("تخفیف درصدی"));
        connect(segment, &QPushButton::clicked, this, [this, kind = kind] { switched(kind); });
        segments->addWidget(segment);
        (kind == DiscountType::amount ? m_amountSegment : m_percentSegment) = segment;
    }
    row->addWidget(m_toggle, 0, Qt::AlignTop);

    m_error = errorLine(this, Qt::AlignLeading);
    column->addWidget(m_error);
    m_helper = new QLabel(this);
    m_helper->setProperty("orvaneTone", QStringLiteral("variant"));
    m_helper->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    m_helper->setWordWrap(true);
    column->addWidget(m_helper);

    restyle();
    render();
}

void DiscountField::setCaptionVisible(bool visible)
{
    m_caption->setVisible(visible);
}

QPushButton* DiscountField::segment(DiscountType type) const
{
    return type == DiscountType::amount ? m_amountSegment : m_percentSegment;
}

void DiscountField::setConfig(DiscountFieldConfig config)
{
    const bool typeChanged = config.type != m_config.type;
    const QString text = m_field->text();
    // Read with the new type and formatter, before the config is replaced. A typed "12.0" reads as
    // 12, so an answer of 12 leaves it as it is; if the owner answers 100 to a typed 150, the text
    // no longer reads as the value and is rewritten.
    const bool reads = config.type == DiscountType::percent
                           ? parsePercent(text) == config.percent
                           : parseAmount(text, config.money) == config.amount;
    // The parameter is moved from here on, so everything below reads m_config.
    m_config = std::move(config);
    if (typeChanged || !reads) {
        const QString wanted =
            textFor(m_config.type, m_config.amount, m_config.percent, m_config.money);
        // The same text again would only move the caret.
        if (wanted != text)
            m_field->setText(wanted);
    }
    // Runs even when the text stays, since the label, error, helper or unit may have changed.
    render();
}

void DiscountField::typed()
{
    // Cleared before the early return, or later texts set by the program would no longer update
    // m_textBeforeEdit.
    m_editing = false;
    const QString text = m_field->text();
    // A key the filter refused leaves the text as it stood: nothing changed, nothing to report.
    if (text == m_textBeforeEdit)
        return;
    // Stored before the report: the owner may call setConfig from inside it and replace the text,
    // and storing afterwards would put the outdated text back.
    m_textBeforeEdit = text;
    // Typing 7.5 as a percent while the stored amount is 50000 reports (percent, 50000, 7.5); the
    // value not being edited passes through untouched.
    if (m_config.type == DiscountType::percent)
        m_onChanged(DiscountType::percent, m_config.amount, parsePercent(text));
    else
        m_onChanged(DiscountType::amount, parseAmount(text, m_config.money), m_config.percent);
}

// A checkable button has already flipped its own mark when clicked arrives, so render() first
// restores the marks from m_config. Clicking the segment already chosen thus checks it again and
// reports nothing.
void DiscountField::switched(DiscountType type)
{
    // The owner decides: the segments show the type it gives back.
    render();
    if (type != m_config.type)
        m_onChanged(type, m_config.amount, m_config.percent);
}

void DiscountField::render()
{
    m_caption->setText(m_config.label);
    m_field->setObjectName(m_config.fieldKey);
    m_field->setAccessibleName(m_config.label);
    m_toggle->setObjectName(m_config.typeKey);
    m_amountSegment->setObjectName(m_config.typeKey + QStringLiteral("-amount"));
    m_percentSegment->setObjectName(m_config.typeKey + QStringLiteral("-percent"));
    m_suffix->setText(m_config.type == DiscountType::percent
                          ? QStringLiteral("٪")
                          : currencyUnitLabel(m_config.money.unit()));
    // Measured after the suffix has its new text, so that typed digits stop 6 pixels short of the
    // unit instead of running under it.
    m_field->setTextMargins(0, 0, m_suffix->sizeHint().width() + 6, 0);

    // An empty error text counts as no error, so the helper can still show.
    const bool hasError = m_config.errorText && !m_config.errorText->isEmpty();
    setErrorText(m_error, hasError ? *m_config.errorText : QString());
    const QString helper = !hasError && m_config.helperText ? *m_config.helperText : QString();
    m_helper->setText(helper);
    m_helper->setVisible(!helper.isEmpty());
    markFieldError(m_field, hasError);

    // setChecked emits toggled but not clicked, so this cannot lead back into switched().
    m_amountSegment->setChecked(m_config.type == DiscountType::amount);
    m_percentSegment->setChecked(m_config.type == DiscountType::percent);
}

void DiscountField::restyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const OrvaneColorScheme& s = theme.scheme;
    // One outlined pill cut in two; the chosen half filled. The first segment takes the
    // leading end, which is the right one in a right-to-left row.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Written as #AARRGGBB, which keeps a colour's transparency in the style sheet.
    const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
    for (QPushButton* segment : {m_amountSegment, m_percentSegment}) {
        // Left to right, the amount segment gives true != false and is rounded on the left. Right
        // to left it gives true != true, so its right side is rounded and the percent segment
        // takes the left.
        const bool roundLeft = (segment == m_amountSegment) != rtl;
        segment->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                "padding: 9px 14px; min-width: 24px; border-radius: 0; %3 }"
                "QPushButton:checked { background: %4; color: %5; }"
                "QPushButton:hover:!checked { background: %6; }")
                .arg(css(s.onSurface), css(s.outline),
                     roundLeft ? QStringLiteral("border-top-left-radius: 20px; "
                                                "border-bottom-left-radius: 20px;")
                               : QStringLiteral("border-top-right-radius: 20px; "
                                                "border-bottom-right-radius: 20px;"),
                     css(s.secondaryContainer), css(s.onSecondaryContainer),
                     css(overlayColor(theme.cardColor, s.onSurface, 0.08))));
    }
}

void DiscountField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The style sheets hold colours and corners as fixed text, so a new palette or direction shows
    // only once they are written again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange) {
        paintErrorLine(m_error);
        restyle();
    }
}

} // namespace orvane
