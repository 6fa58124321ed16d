/*
 * Lays out one selectable line of a picker: an indented leading slot, the label, then an optional
 * count and a check mark when selected. The constructor builds the parts, while refreshStyle sets
 * the font, the shortened text and the check's colour. It runs once at construction and again on
 * palette changes and resizes. The background is painted by hand, beneath the child widgets.
 */
#include "features/catalog/picker_row.h"

#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orvane {

PickerRow::PickerRow(const QString& label, bool selected, int depth, QWidget* leading,
                     std::function<void()> onTap, std::optional<qint64> count, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected), m_depth(std::max(0, depth))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(indent(), 0, 12, 0);
    row->setSpacing(8);
    // The slot is added even without a leading widget, so labels at the same depth line up.
    auto* slot = new QWidget(this);
    slot->setFixedSize(kLeadingSlot, kLeadingSlot);
    auto* slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    if (leading)
        slotLayout->addWidget(leading, 0, Qt::AlignCenter);
    row->addWidget(slot);

    m_label = new QLabel(this);
    m_label->setObjectName(kLabelKey);
    // Lets presses on the text fall through to the button beneath.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The whole label is kept here because the visible text may be cut. Shortening the visible
    // text again would lose characters for good once the row grew wider.
    m_label->setProperty("fullText", label);
    row->addWidget(m_label, 1);

    if (count) {
        m_count = new QLabel(QString::number(*count), this);
        m_count->setObjectName(kCountKey);
        m_count->setProperty("orvaneTone", QStringLiteral("variant"));
        m_count->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_count);
    }
    if (m_selected) {
        m_check = new QLabel(this);
        m_check->setObjectName(kCheckKey);
        m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_check);
    }
    refreshStyle();
    onPaletteChange(this, [this] { refreshStyle(); });
}

// Depth was raised to at least 0 in the constructor, so a row never starts before kStartIndent.
int PickerRow::indent() const
{
    return kStartIndent + kIndentStep * m_depth;
}

QSize PickerRow::sizeHint() const
{
    return {layout() ? layout()->sizeHint().width() : 200, kHeight};
}

void PickerRow::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    QFont font = theme.font(TextRole::bodyLarge);
    font.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    m_label->setFont(font);
    // One line; what does not fit ends in an ellipsis.
    const QString full = m_label->property("fullText").toString();
    // A label narrower than 40 is still cut as if it had 40.
    const int room = std::max(40, m_label->width());
    m_label->setText(QFontMetrics(font).elidedText(full, Qt::ElideRight, room));
    // The pixmap has its colour baked in, so it must be made again when the theme changes.
    if (m_check)
        m_check->setPixmap(
            materialIcon(QStringLiteral("check"), theme.scheme.primary, 20).pixmap(20));
    update();
}

// A selected row keeps its full fill under the pointer; other rows get a faint tint there and
// paint nothing elsewhere.
void PickerRow::paintEvent(QPaintEvent*)
{
    if (!m_selected && !underMouse())
        return;
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    QPainter painter(this);
    QColor fill = m_selected ? s.secondaryContainer : s.onSurface;
    if (!m_selected)
        fill.setAlphaF(0.06);
    painter.fillRect(rect(), fill);
}

void PickerRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The layout has placed the label by now: cut its text to the new room.
    refreshStyle();
}

} // namespace orvane
