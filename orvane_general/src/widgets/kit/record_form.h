#pragma once

// What every record form shares, so that a form says only its fields, texts, keys and requests:
// the frame (a card centred at the form's width in a scrolling area), the save button with its
// spinner, the focus on the first field at open, Enter in a line field and Ctrl+S anywhere in
// the form saving, the changed mark that typing sets, and the question before leaving with
// unsaved changes. The field layout and error lines are the form parts' (widgets/form_parts.h).

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace orvane {

class BusyButton;
class UnsavedChangesGuard;

class RecordForm : public QObject
{
    Q_OBJECT

public:
    static inline const QString kSaveText = QStringLiteral("ذخیره");

    struct Frame
    {
        QString scrollKey;
        QString cardKey;
        int maxWidth = 720;
        QMargins cardPadding{16, 16, 16, 16};
        int margin = 12; // around the card
    };

    // `form` holds the fields; `save` is its primary action, which the form's own checks guard.
    RecordForm(QWidget* form, std::function<void()> save);

    // A scrolling area holding `body` in a card at most the frame's width, centred, at the top.
    static QScrollArea* framed(QWidget* body, const Frame& frame, QWidget* parent = nullptr);

    // The save button, at least `minWidth` by `minHeight`; saving shows a spinner in its place.
    QPushButton* saveButton(const QString& key, int minWidth, int minHeight,
                            const QString& text = kSaveText);
    // Typing in `field` marks the form changed, then calls `edited`; Enter in it saves.
    void watch(QLineEdit* field, std::function<void()> edited = {});
    // Enter in `field` saves, for a field whose typing is watched apart.
    void saveOnEnter(QLineEdit* field);

    void markDirty() { m_dirty = true; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    bool isDirty() const { return m_dirty; }
    // The save button's state; a save that runs also lets the page go without the question.
    void setSaving(bool saving);
    bool isSaving() const { return m_saving; }

    // What takes the focus when the form opens (the form's focus proxy).
    void setFirstField(QWidget* field);
    // Asks before `page` is left while the form is changed and not saving; `dirty` replaces the
    // form's own mark where the page knows better.
    UnsavedChangesGuard* guardLeaving(QWidget* page, std::function<bool()> dirty = {});

private:
    QPointer<QWidget> m_form;
    std::function<void()> m_save;
    QPointer<BusyButton> m_button;
    bool m_dirty = false;
    bool m_saving = false;
};

} // namespace orvane
