/*
 * Draws one option of a picker as a button: a round avatar, a title over an optional subtitle,
 * trailing widgets and a check mark. The child labels let the mouse through, so the whole row acts
 * as one button, and `paintEvent()` fills only the tint behind them. Colours are baked into the
 * pixmaps and label palettes, so `changeEvent()` calls `refreshColors()` when the palette or style
 * changes. The two pixmap functions keep what they have drawn in static caches shared by all rows.
 */
#include "widgets/picker_option_row.h"

#include "widgets/kit/pixmap_canvas.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvane {
namespace {

QLabel* rowPassiveLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Clicks go to the row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Long lists draw the same few avatars again and again.
QPixmap pickerAvatarPixmap(const QString& iconName, const QColor& fill, const QColor& ink,
                           qreal ratio, int size, int iconSize)
{
    // Entries stay for the whole run, so whatever changes the picture has to be part of the key:
    // icon, both colours with their alpha, pixel ratio and both sizes. The hash has no lock, and
    // pixmaps belong to the GUI thread, so call this from there.
    static QHash<QString, QPixmap> cache;
    const QString key = iconName + u'|' + fill.name(QColor::HexArgb) + u'|' +
                        ink.name(QColor::HexArgb) + u'|' + QString::number(ratio) + u'|' +
                        QString::number(size) + u'|' + QString::number(iconSize);
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    QPixmap avatar = roundDot(fill, size, ratio);
    QPainter painter(&avatar);
    const QPixmap glyph = materialIcon(iconName, ink, iconSize).pixmap(iconSize);
    // Centres the glyph in the disc: a size of 40 with an icon of 24 leaves 8 on each side. An odd
    // difference rounds down, and the spare pixel falls to the right and bottom.
    const int inset = (size - iconSize) / 2;
    painter.drawPixmap(QRect(inset, inset, iconSize, iconSize), glyph);
    // Ended before the pixmap is copied: copying one that is still being painted on makes a deep
    // copy, while a finished one is shared by the cache and the caller.
    painter.end();
    cache.insert(key, avatar);
    return avatar;
}

QPixmap pickerCheckPixmap(const QColor& color)
{
    // The colour is enough as a key, because the icon and its size are fixed here.
    static QHash<QRgb, QPixmap> cache;
    if (const auto found = cache.constFind(color.rgba()); found != cache.cend())
        return *found;
    const QPixmap check = materialIcon(QStringLiteral("check"), color, PickerOptionRow::kCheckSize)
                              .pixmap(PickerOptionRow::kCheckSize);
    cache.insert(color.rgba(), check);
    return check;
}

PickerOptionRow::PickerOptionRow(const QString& iconName, const QString& title,
                                 const QString& subtitle, int subtitleLines, QWidget* parent)
    : QAbstractButton(parent), m_iconName(iconName)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The same radius as the corners filled in `paintEvent()`; change both together.
    setProperty("orvaneFocusRadius", 12);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral("، ") + subtitle);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(kPadX, kPadY, kPadX, kPadY);
    m_row->setSpacing(kGap);
    m_avatar = rowPassiveLabel(this);
    m_avatar->setFixedSize(kAvatarSize, kAvatarSize);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = rowPassiveLabel(this);
    m_title->setFont(theme.font(TextRole::bodyLarge));
    m_title->setText(title);
    m_title->setTextFormat(Qt::PlainText);
    // `Ignored` keeps a long title from widening the row: the texts take the width left over by
    // the avatar and the check mark.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_title);
    m_subtitle = rowPassiveLabel(this);
    m_subtitle->setFont(theme.font(TextRole::bodyMedium));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setText(subtitle);
    m_subtitle->setWordWrap(subtitleLines > 1);
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Caps the height at the allowed lines plus 2 pixels of slack: a line spacing of 20 and two
    // lines give 42. Word wrap is on only for more than one line.
    m_subtitle->setMaximumHeight(QFontMetrics(m_subtitle->font()).lineSpacing() * subtitleLines +
                                 2);
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    m_row->addLayout(texts, 1);

    // Has to stay the last item of `m_row`, since `addTrailing()` inserts just before the last
    // one.
    m_check = rowPassiveLabel(this);
    m_check->setFixedSize(kCheckSize, kCheckSize);
    m_check->hide();
    m_row->addWidget(m_check, 0, Qt::AlignVCenter);
    alignTexts();
    refreshColors();
}

// `AlignAbsolute` makes left and right mean the real sides; without it they could be swapped by
// direction. The side is worked out from `layoutDirection()`, so this has to run again when that
// changes.
void PickerOptionRow::alignTexts()
{
    // A text of digits alone (a date, a phone number) would take a direction of its own and stand
    // at the far side of the row: both texts start where the row starts.
    const Qt::Alignment start =
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    m_title->setAlignment(start);
    m_subtitle->setAlignment(start);
}

QString PickerOptionRow::title() const
{
    return m_title->text();
}

QString PickerOptionRow::subtitle() const
{
    return m_subtitle->text();
}

// A click does not change the selection by itself; the owner of the row calls this. The
// description tells screen readers what the check mark and the tint show.
void PickerOptionRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_check->setVisible(selected);
    setAccessibleDescription(selected ? QStringLiteral("انتخاب‌شده") : QString());
    update();
}

void PickerOptionRow::addTrailing(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Goes in before the check mark: with avatar, texts and check there are 3 items, so the first
    // widget lands at index 2 and the next at 3, in the order they were added.
    m_row->insertWidget(m_row->count() - 1, widget, 0, Qt::AlignVCenter);
}

// The vertical size policy is fixed, so this height is the one the row gets: what the content
// needs, but at least `kMinHeight`.
QSize PickerOptionRow::sizeHint() const
{
    QSize hint = QAbstractButton::sizeHint();
    hint.setHeight(std::max(hint.height(), layout()->sizeHint().height()));
    hint.setHeight(std::max(hint.height(), kMinHeight));
    return hint;
}

// Starts from each label's own palette and replaces only the text colour. Setting a child's
// palette sends the change event to the child, not to the row, so the call from `changeEvent()`
// does not loop.
void PickerOptionRow::refreshColors()
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    m_avatar->setPixmap(pickerAvatarPixmap(m_iconName, s.secondaryContainer, s.onSecondaryContainer,
                                           devicePixelRatioF()));
    m_check->setPixmap(pickerCheckPixmap(s.primary));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, s.onSurface);
    m_title->setPalette(titlePalette);
    QPalette subtitlePalette = m_subtitle->palette();
    subtitlePalette.setColor(QPalette::WindowText, s.onSurfaceVariant);
    m_subtitle->setPalette(subtitlePalette);
}

void PickerOptionRow::paintEvent(QPaintEvent*)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    QColor fill = Qt::transparent;
    if (m_selected) {
        fill = s.primary;
        fill.setAlphaF(0.12);
    }
    if (m_hovered || isDown()) {
        QColor hover = s.onSurface;
        hover.setAlphaF(m_selected ? 0.16 : 0.08);
        fill = m_selected ? overlayColor(fill, s.onSurface, 0.08) : hover;
    }
    // A row neither selected, hovered nor pressed has nothing to fill, so no painter is opened.
    if (fill.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by 4 at the sides and 1 above and below, so tints of neighbouring rows do not touch: a
    // row of 300 by 56 gets a shape of 292 by 54.
    shape.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 12, 12);
    painter.fillPath(shape, fill);
}

void PickerOptionRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PickerOptionRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PickerOptionRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshColors();
    if (event->type() == QEvent::LayoutDirectionChange)
        alignTexts();
    QAbstractButton::changeEvent(event);
}

void PickerOptionRow::keyPressEvent(QKeyEvent* event)
{
    // A button answers Space alone; a row of a list is chosen with Enter as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Takes the same path as a mouse click, so listeners of `clicked` need no case for the
        // keyboard. The base class is skipped and the key stays accepted, so it does not go on to
        // a surrounding dialog's default button.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace orvane
