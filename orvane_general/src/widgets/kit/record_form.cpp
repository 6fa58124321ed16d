#include "widgets/kit/record_form.h"

#include "widgets/form_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/soft_card.h"
#include "widgets/unsaved_changes_guard.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

#include <utility>

namespace orvane {

RecordForm::RecordForm(QWidget* form, std::function<void()> save)
    : QObject(form), m_form(form), m_save(std::move(save))
{
    // Anywhere in the form, as in every editor: Ctrl+S saves.
    auto* shortcut = new QShortcut(QKeySequence::Save, form);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        // Only while the save button could be pressed: not before it is made, not while it
        // runs, nor once the form has given its place to something else.
        if (!m_button || !m_button->isEnabled() || !m_button->isVisibleTo(m_form))
            return;
        m_save();
    });
}

QScrollArea* RecordForm::framed(QWidget* body, const Frame& frame, QWidget* parent)
{
    QScrollArea* scroll = centredScrollingColumn(
        frame.maxWidth, frame.margin, false,
        [&](QWidget* column) {
            auto* card = new SoftCard(nullptr, column);
            card->setObjectName(frame.cardKey);
            card->setPadding(frame.cardPadding);
            // The body, built before its frame, is given a parent once: the card.
            card->setChild(body);
            return card;
        },
        parent);
    scroll->setObjectName(frame.scrollKey);
    return scroll;
}

QPushButton* RecordForm::saveButton(const QString& key, int minWidth, int minHeight,
                                    const QString& text)
{
    m_button = new BusyButton(text, key);
    m_button->setMinimumSize(minWidth, minHeight);
    connect(m_button, &QPushButton::clicked, this, [this] { m_save(); });
    return m_button;
}

void RecordForm::watch(QLineEdit* field, std::function<void()> edited)
{
    connect(field, &QLineEdit::textEdited, this, [this, edited = std::move(edited)] {
        markDirty();
        if (edited)
            edited();
    });
    saveOnEnter(field);
}

void RecordForm::saveOnEnter(QLineEdit* field)
{
    connect(field, &QLineEdit::returnPressed, this, [this] { m_save(); });
}

void RecordForm::setSaving(bool saving)
{
    m_saving = saving;
    if (m_button)
        m_button->setBusy(saving);
}

void RecordForm::setFirstField(QWidget* field)
{
    if (m_form)
        m_form->setFocusProxy(field);
}

UnsavedChangesGuard* RecordForm::guardLeaving(QWidget* page, std::function<bool()> dirty)
{
    auto* guard = new UnsavedChangesGuard(page);
    if (!dirty)
        dirty = [this] { return m_dirty; };
    guard->setStateSource(std::move(dirty), [this] { return m_saving; });
    return guard;
}

} // namespace orvane
