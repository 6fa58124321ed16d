/*
 * Builds the form field's widgets once in the constructor and derives everything they show from a
 * few stored values. The setters, showValue and showError each store one value and call render,
 * which sets every text, colour and visibility again, so no setter depends on what was called
 * before it. A click or Enter on the box goes to the subclass's open, and the answer comes back
 * through showValue. Labels keep their uncut text in a property, so each resize can cut it afresh.
 */
#include "widgets/account_picker_field.h"

#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/picker_option_row.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {
namespace {

// The least height of the box. keepRoomForLines raises it when the layout needs more and never
// goes below it.
constexpr int kFieldBoxMinHeight = 56;

constexpr int kFieldAvatarSize = 28;
constexpr int kFieldAvatarIconSize = 18;
constexpr int kFieldArrowSize = 24;

// Makes a label that lies on top of the box. Plain text keeps a name containing markup characters
// readable as typed, and without mouse events of its own the label lets a press reach the button
// under it.
QLabel* fieldBoxLabel(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Long names are cut with an ellipsis, never widen the form.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Shows the text cut to the label's present width and keeps the whole of it in the tooltip and in
// "fullText". The resize hook reads that property back: cutting the label's own text again would
// lose the end of a long name for good.
void elideFieldLabel(QLabel* label, const QString& text)
{
    label->setToolTip(text);
    label->setProperty("fullText", text);
    // A label that has not been laid out may be very narrow. The floor of 40 still leaves a few
    // letters, and the next resize cuts the text to the real width.
    const int width = std::max(label->width(), 40);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width));
}

void tintFieldLabel(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The theme's button rule gives every button its own minimum height when it is polished, which
// would squeeze a chosen account's two lines against the box's border: the box takes back the
// room its lines need after every polish.
void keepRoomForLines(QWidget* box, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutRequest: {
        // Lines that need 62 pixels raise the minimum to 62, and lines that need 40 leave it at
        // 56. A box without a layout yet counts as needing 0.
        const int needed = box->layout() ? box->layout()->minimumSize().height() : 0;
        const int height = std::max(kFieldBoxMinHeight, needed);
        if (box->minimumHeight() != height)
            box->setMinimumHeight(height);
        break;
    }
    default:
        break;
    }
}

// A push button outside a dialog answers Space only; the field's box opens with Enter too.
bool clickOnEnter(QAbstractButton* button, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // click() emits the same signal as the mouse does and does nothing on a disabled button, so
    // Enter cannot open a locked field. The true result reports the key as handled.
    button->click();
    return true;
}

} // namespace

AccountPickerFieldBase::AccountPickerFieldBase(QString label, QWidget* parent)
    : QWidget(parent), m_label(std::move(label))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = bareColumn(this, 4);

    m_caption = new QLabel(m_label, this);
    m_caption->setObjectName(kLabelObjectName);
    m_caption->setFont(theme.font(TextRole::bodySmall));
    column->addWidget(m_caption);

    m_box = new QPushButton(this);
    m_box->setObjectName(kBoxObjectName);
    m_box->setAccessibleName(m_label);
    m_box->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_box->setProperty("orvaneFocusRadius", 4);
    m_box->setCursor(Qt::PointingHandCursor);
    m_box->setMinimumHeight(kFieldBoxMinHeight);
    hookEvents(m_box, [box = m_box](QEvent* event) { return clickOnEnter(box, event); });
    hookEvents(m_box, [box = m_box](QEvent* event) {
        keepRoomForLines(box, event);
        return false;
    });
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A page that focuses the field (its first field) lands on the box. Without a policy of its
    // own, QWidget::setTabOrder on the field would do nothing and leave its box where it was made.
    setFocusProxy(m_box);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(10);
    m_avatar = new QLabel(m_box);
    m_avatar->setFixedSize(kFieldAvatarSize, kFieldAvatarSize);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = fieldBoxLabel(kTitleObjectName, m_box);
    m_title->setFont(theme.font(TextRole::bodyLarge));
    texts->addWidget(m_title);
    m_subtitle = fieldBoxLabel(kSubtitleObjectName, m_box);
    m_subtitle->setFont(theme.font(TextRole::bodySmall));
    texts->addWidget(m_subtitle);
    m_placeholderLabel = fieldBoxLabel(kPlaceholderObjectName, m_box);
    m_placeholderLabel->setFont(theme.font(TextRole::bodyLarge));
    texts->addWidget(m_placeholderLabel);
    row->addLayout(texts, 1);
    m_arrow = new QLabel(m_box);
    m_arrow->setFixedSize(kFieldArrowSize, kFieldArrowSize);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    // Each label's text stays cut to its width as it resizes.
    for (QLabel* label : {m_title, m_subtitle, m_placeholderLabel})
        hookEvents(label, [label](QEvent* event) {
            if (event->type() == QEvent::Resize)
                elideFieldLabel(label, label->property("fullText").toString());
            return false;
        });
    column->addWidget(m_box);

    m_helperLabel = new QLabel(this);
    m_helperLabel->setObjectName(kHelperObjectName);
    m_helperLabel->setWordWrap(true);
    m_helperLabel->setFont(theme.font(TextRole::bodySmall));
    // Caps the helper at three lines and 2 pixels of slack: with a line spacing of 16 that is 50
    // pixels. The error label has no such cap, so a long message is shown whole.
    m_helperLabel->setMaximumHeight(QFontMetrics(m_helperLabel->font()).lineSpacing() * 3 + 2);
    column->addWidget(m_helperLabel);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(kErrorObjectName);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(theme.font(TextRole::bodySmall));
    column->addWidget(m_errorLabel);

    // The state is asked at the moment of the click, because a field can be locked by its own flag
    // or by a disabled parent.
    connect(m_box, &QPushButton::clicked, this, [this] {
        if (isFieldEnabled())
            open();
    });
    // The first render gives the labels their state before the field is shown. The hook after it
    // covers changes from outside, a parent being disabled or a new palette, which pass through no
    // setter.
    render();
    onChanges(this, {QEvent::EnabledChange, QEvent::PaletteChange}, [this] { render(); });
}

void AccountPickerFieldBase::setHelperText(std::optional<QString> helper)
{
    m_helper = std::move(helper);
    render();
}

void AccountPickerFieldBase::setPlaceholder(std::optional<QString> placeholder)
{
    m_placeholder = std::move(placeholder);
    render();
}

// Sets only the field's own flag. isFieldEnabled also needs the widget itself enabled, so true
// here does not open a field inside a disabled form.
void AccountPickerFieldBase::setFieldEnabled(bool enabled)
{
    m_fieldEnabled = enabled;
    render();
}

// The placeholder counts by being set, not by its text: an empty string still moves the label
// above the box.
bool AccountPickerFieldBase::labelRestsInside() const
{
    return !m_shown && !m_placeholder;
}

void AccountPickerFieldBase::showValue(std::optional<AccountPickerFieldValue> shown)
{
    m_shown = std::move(shown);
    render();
}

void AccountPickerFieldBase::showError(std::optional<QString> error)
{
    m_error = std::move(error);
    render();
}

// Safe to repeat at any time, since each widget property is set from the stored values and nothing
// is added up.
void AccountPickerFieldBase::render()
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    const bool enabled = isFieldEnabled();
    m_box->setEnabled(enabled);
    auto faded = [enabled](QColor color) {
        if (!enabled)
            color.setAlphaF(0.38);
        return color;
    };

    // An empty field without a placeholder carries its label inside, like an empty text field.
    const bool inside = labelRestsInside();
    m_caption->setVisible(!inside);
    // An error colours the caption too, but only while the caption is above the box. A label
    // resting inside keeps its usual colour.
    tintFieldLabel(m_caption, faded(m_error ? s.error : s.onSurfaceVariant));

    m_title->setVisible(m_shown.has_value());
    m_subtitle->setVisible(m_shown.has_value() && !m_shown->subtitle.isEmpty());
    m_avatar->setVisible(m_shown && m_shown->avatarIcon);
    m_placeholderLabel->setVisible(!m_shown);
    if (m_shown) {
        elideFieldLabel(m_title, m_shown->title);
        elideFieldLabel(m_subtitle, m_shown->subtitle);
        tintFieldLabel(m_title, faded(s.onSurface));
        tintFieldLabel(m_subtitle, faded(s.onSurfaceVariant));
        if (m_shown->avatarIcon) {
            m_avatar->setPixmap(pickerAvatarPixmap(*m_shown->avatarIcon, s.secondaryContainer,
                                                   s.onSecondaryContainer, devicePixelRatioF(),
                                                   kFieldAvatarSize, kFieldAvatarIconSize));
        }
        // Screen readers get the full title and subtitle here, since the labels may hold shortened
        // text.
        m_box->setAccessibleDescription(m_shown->title + QStringLiteral("، ") + m_shown->subtitle);
    } else {
        // With no value shown, `inside` is false only when a placeholder is set, so it can be
        // dereferenced here.
        elideFieldLabel(m_placeholderLabel, inside ? m_label : *m_placeholder);
        tintFieldLabel(m_placeholderLabel, faded(s.onSurfaceVariant));
        m_box->setAccessibleDescription(m_placeholder.value_or(QString()));
    }
    m_arrow->setPixmap(
        materialIcon(QStringLiteral("arrow_drop_down"), faded(s.onSurfaceVariant), kFieldArrowSize)
            .pixmap(kFieldArrowSize));
    m_box->setProperty("orvaneError", m_error.has_value());
    // A style sheet applies rules on dynamic properties when it polishes the widget. Without this
    // pair the border would keep the look of the previous error state.
    m_box->style()->unpolish(m_box);
    m_box->style()->polish(m_box);

    m_helperLabel->setText(m_helper.value_or(QString()));
    m_helperLabel->setVisible(m_helper && !m_helper->isEmpty());
    tintFieldLabel(m_helperLabel, faded(s.onSurfaceVariant));
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    // Not faded, unlike the other texts: an error on a locked field stays in full colour.
    tintFieldLabel(m_errorLabel, s.error);
}

} // namespace orvane
