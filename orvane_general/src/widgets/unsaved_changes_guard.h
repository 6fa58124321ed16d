#pragma once

// Keeps a form page from being left by a back action while it holds unsaved input: the user is
// asked first. A page that is saving (and will close itself) is let go at once.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace orvane {

class UnsavedChangesGuard : public QObject
{
    Q_OBJECT

public:
    static inline const QString kDialogObjectName = QStringLiteral("unsaved-changes-dialog");
    static inline const QString kStayObjectName = QStringLiteral("unsaved-changes-stay");
    static inline const QString kLeaveObjectName = QStringLiteral("unsaved-changes-leave");
    static inline const QString kTitle = QStringLiteral("تغییرات ذخیره نشده");
    static inline const QString kMessage =
        QStringLiteral("تغییراتی دارید که هنوز ذخیره نشده است. بدون ذخیره خارج "
                       "می‌شوید؟");
    static inline const QString kStayLabel = QStringLiteral("ماندن");
    static inline const QString kLeaveLabel = QStringLiteral("خروج بدون ذخیره");

    // What the dialog says and the names of its parts; a page may word it for what it holds.
    struct Question
    {
        QString title = kTitle;
        QString message = kMessage;
        QString dialogName = kDialogObjectName;
        QString stayName = kStayObjectName;
        QString leaveName = kLeaveObjectName;
    };

    // Becomes the page's pop guard (replacing any other) and lives as long as the page.
    explicit UnsavedChangesGuard(QWidget* page);
    UnsavedChangesGuard(QWidget* page, Question question);

    void setDirty(bool dirty) { m_dirty = dirty; }
    void setSaving(bool saving) { m_saving = saving; }
    // Asked when the page is to be left, in place of the flags set above: for a page whose
    // unsaved state can change without telling (a form marked unchanged after loading).
    void setStateSource(std::function<bool()> dirty, std::function<bool()> saving);
    // What the guard goes by: the state source's answer where one is set, else the flags.
    bool isDirty() const { return m_dirtySource ? m_dirtySource() : m_dirty; }
    bool isSaving() const { return m_savingSource ? m_savingSource() : m_saving; }

    // Whether the page may go: at once when clean or saving, otherwise the user's answer.
    QCoro::Task<bool> mayLeave();

    // The question itself over the window of `anchor`: true only for "leave without saving";
    // "stay" and any other way of closing the dialog answer false.
    static QCoro::Task<bool> confirmDiscard(QWidget* anchor);
    static QCoro::Task<bool> confirmDiscard(QWidget* anchor, Question question);

private:
    QPointer<QWidget> m_page;
    Question m_question;
    std::function<bool()> m_dirtySource;
    std::function<bool()> m_savingSource;
    bool m_dirty = false;
    bool m_saving = false;
};

} // namespace orvane
