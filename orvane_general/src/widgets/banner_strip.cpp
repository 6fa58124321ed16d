/*
 * Paints a banner's background and keeps its icon and optional title in the current theme's
 * colours. Palette changes lead to refreshStyle(), which recolours the child widgets and schedules
 * a repaint, while paintEvent() looks the background up afresh, so no colour is stored between
 * themes.
 */
#include "widgets/banner_strip.h"

#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orvane {

BannerStrip::BannerStrip(Tone tone, QString icon, int paddingV, QWidget* parent)
    : QWidget(parent), m_tone(tone), m_iconName(std::move(icon))
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(kPaddingH, paddingV, kPaddingH, paddingV);
    m_row->setSpacing(12);

    m_icon = new QLabel;
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_icon->setAccessibleName(QString());
    m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The call is virtual, so once a derived banner is constructed its override runs on a palette
    // change.
    onPaletteChange(this, [this] { refreshStyle(); });
}

// The label starts without a parent or theme styling: adding it to a layout gives it an owner, and
// the next refreshStyle() sets its font and colour. A second call replaces the remembered label,
// and only the latest is restyled.
QLabel* BannerStrip::makeTitle(const QString& text)
{
    m_title = new QLabel(text);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    return m_title;
}

QColor BannerStrip::stripColor() const
{
    // A scheme may leave the container colour unset, hence the fallback to the tone's main colour;
    // onColor() falls back likewise for the text.
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    if (m_tone == Tone::error)
        return scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error;
    return scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
}

QColor BannerStrip::onColor() const
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    if (m_tone == Tone::error)
        return scheme.onErrorContainer.isValid() ? scheme.onErrorContainer : scheme.onError;
    return scheme.onPrimaryContainer.isValid() ? scheme.onPrimaryContainer : scheme.onPrimary;
}

QString BannerStrip::textButtonStyle(const QColor& on, bool dimDisabled)
{
    QColor hover = on;
    hover.setAlphaF(0.08);
    // HexArgb keeps the alpha that a plain name() would drop: black at 0.08 becomes #14000000.
    QString style = QStringLiteral("QPushButton { color: %1; }"
                                   "QPushButton:hover { background: %2; }")
                        .arg(on.name(), hover.name(QColor::HexArgb));
    if (dimDisabled) {
        QColor disabled = on;
        disabled.setAlphaF(0.6);
        style += QStringLiteral("QPushButton:disabled { color: %1; }")
                     .arg(disabled.name(QColor::HexArgb));
    }
    return style;
}

void BannerStrip::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor on = onColor();
    m_icon->setPixmap(materialIcon(m_iconName, on, kIconSize).pixmap(kIconSize));
    // Stays null for a banner that never called makeTitle().
    if (m_title) {
        QFont titleFont = theme.font(TextRole::titleSmall);
        titleFont.setWeight(QFont::Bold);
        m_title->setFont(titleFont);
        m_title->setStyleSheet(QStringLiteral("color: %1;").arg(on.name()));
    }
    update();
}

void BannerStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), stripColor());
}

} // namespace orvane
