#pragma once

// Keeps a form page from being left by a back action while it holds unsaved input: the user is
// asked first. A page that is saving (and will close itself) is let go at once.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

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

    // Becomes the page's pop guard (replacing any other) and lives as long as the page.
    explicit UnsavedChangesGuard(QWidget* page);

    void setDirty(bool dirty) { m_dirty = dirty; }
    void setSaving(bool saving) { m_saving = saving; }
    bool isDirty() const { return m_dirty; }
    bool isSaving() const { return m_saving; }

    // Whether the page may go: at once when clean or saving, otherwise the user's answer.
    QCoro::Task<bool> mayLeave();

    // The question itself over the window of `anchor`: true only for "leave without saving";
    // "stay" and any other way of closing the dialog answer false.
    static QCoro::Task<bool> confirmDiscard(QWidget* anchor);

private:
    QPointer<QWidget> m_page;
    bool m_dirty = false;
    bool m_saving = false;
};

} // namespace orvane
