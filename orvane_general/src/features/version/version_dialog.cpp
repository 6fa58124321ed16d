/*
 * Turns a filled VersionDialog into the widget shown for it. The icon, title and subtitle stand in
 * a column, the changelog and note share one scroll area of limited height, and the buttons close
 * the column. The texts are collected first and wrapped in the scroll area only if there are any.
 * The result has no parent, so the caller takes it over.
 */
#include "features/version/version_dialog.h"

#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_markdown.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kIconSize = 48;
constexpr int kMaxTextHeight = 320;

// Plain text keeps markup characters in a title or subtitle literal. The colour goes into
// WindowText, the palette role a label draws its text with.
QLabel* centredLabel(const QString& text, TextRole role, const QColor& color)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(currentOrvaneTheme().font(role));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QWidget* VersionDialog::build(ProviderContainer& container, const QString& key) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    content->setObjectName(key);
    content->setMaximumWidth(kMaxWidth);
    QVBoxLayout* column = bareColumn(content, 8);

    auto* iconLabel = materialIconLabel(icon, theme.scheme.primary, kIconSize, nullptr);
    column->addWidget(iconLabel, 0, Qt::AlignHCenter);
    column->addWidget(centredLabel(title, TextRole::titleLarge, theme.scheme.onSurface));
    column->addWidget(centredLabel(subtitle, TextRole::bodyMedium, theme.scheme.onSurfaceVariant));

    // Only the texts scroll: the buttons stay in reach however long the changelog is.
    auto* texts = new QWidget;
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 8, 0, 0);
    textColumn->setSpacing(12);
    if (!changelog.trimmed().isEmpty()) {
        auto* markdown = new OrvaneMarkdown(container, changelog);
        markdown->setObjectName(kChangelogObjectName);
        markdown->setAutoFillBackground(false);
        textColumn->addWidget(markdown);
    }
    if (note) {
        auto* noteLabel = new QLabel(*note);
        noteLabel->setObjectName(kNoteObjectName);
        noteLabel->setTextFormat(Qt::PlainText);
        noteLabel->setWordWrap(true);
        noteLabel->setFont(theme.font(TextRole::bodySmall));
        QPalette palette = noteLabel->palette();
        palette.setColor(QPalette::WindowText,
                         noteIsWarning ? theme.scheme.error : theme.scheme.onSurfaceVariant);
        noteLabel->setPalette(palette);
        textColumn->addWidget(noteLabel);
    }
    if (textColumn->count() > 0) {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(texts);
        scroll->viewport()->setAutoFillBackground(false);
        // This has to follow setWidget, which turns the widget's background filling on by itself.
        texts->setAutoFillBackground(false);
        texts->setMinimumWidth(kMaxWidth - 24);
        texts->adjustSize();
        // Short texts take only their own height and long ones scroll: a hint of 120 gives a
        // minimum of 120, a hint of 900 gives 320.
        scroll->setMinimumHeight(qMin(kMaxTextHeight, texts->sizeHint().height()));
        scroll->setMaximumHeight(kMaxTextHeight);
        column->addWidget(scroll, 1);
    } else {
        // Still without a parent here, so nothing else would free it.
        delete texts;
    }

    column->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    QPushButton* focused = nullptr;
    for (const VersionDialogAction& action : actions) {
        auto* button = new QPushButton(action.label);
        button->setObjectName(action.key);
        button->setCursor(Qt::PointingHandCursor);
        if (!action.emphasised)
            button->setProperty("orvaneVariant", QStringLiteral("text"));
        else
            focused = button;
        // The connection keeps its own copy of onPressed, so the VersionDialog may be gone when
        // the click comes. An empty function would throw then.
        QObject::connect(button, &QPushButton::clicked, button, action.onPressed);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    // The stretch counts as an item, so a count above 1 means at least one button. With two
    // buttons the count is 3 and index 2 is the last button, which is focused when no action is
    // emphasised.
    if (!focused && buttons->count() > 1)
        focused = qobject_cast<QPushButton*>(buttons->itemAt(buttons->count() - 1)->widget());
    if (focused) {
        focused->setDefault(true);
        focused->setFocus();
    }
    return content;
}

} // namespace orvane
