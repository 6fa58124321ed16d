#include "widgets/search_field.h"

#include "widgets/kit/event_hook.h"
#include "widgets/kit/menu_icon_button.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace orvane {
namespace {

bool isPlainEscape(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

QLineEdit* makeSearchField(const QString& key, const QString& label, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setClearButtonEnabled(true);
    field->addAction(
        materialIcon(QStringLiteral("search"), currentOrvaneTheme().scheme.onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    return field;
}

QToolButton* searchClearButton(QLineEdit* field, const QString& key, QWidget* parent)
{
    field->setClearButtonEnabled(false);
    QToolButton* clear =
        menuIconButton(QStringLiteral("close"), QStringLiteral("پاک کردن جستجو"), key, parent);
    clear->setAutoRaise(true);
    clear->setVisible(!field->text().isEmpty());
    // Tab goes from the field to its button, before whatever else the row holds.
    if (field->window() == clear->window())
        QWidget::setTabOrder(field, clear);
    QObject::connect(field, &QLineEdit::textChanged, clear, [field, clear](const QString& text) {
        // A page that ordered its Tab stops while the button was hidden left it out of step:
        // it comes back right after its field.
        if (!text.isEmpty() && clear->isHidden() && field->window() == clear->window())
            QWidget::setTabOrder(field, clear);
        clear->setVisible(!text.isEmpty());
    });
    QObject::connect(clear, &QToolButton::clicked, field, [field] {
        field->clear();
        field->setFocus(Qt::OtherFocusReason);
    });
    // Before the page's Esc (its way back) sees the key: a query is emptied first.
    hookEvents(field, [field](QEvent* event) {
        if (!isPlainEscape(event) || field->text().isEmpty())
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress)
            field->clear();
        return true;
    });
    return clear;
}

} // namespace orvane
