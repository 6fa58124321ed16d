#pragma once

// The shared frame of a settings page, so that a page says only its fields, texts, keys and
// requests: the app bar over the three faces of the read (a spinner, the failure with a retry,
// the content), the read started after the first frame, a scrolling column centred at the page
// width, sections as cards, the save button or the save bar with its two states, a mark on each
// group that holds unsaved changes or failed to save, the first field's focus when the content
// comes on, the controller's messages as snack bars, and the question before leaving with
// unsaved changes.

#include "platform/providers/providers.h"
#include "widgets/kit/page_text.h"
#include "widgets/responsive_layout.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvane {

class BusyButton;
class LoadStates;
class SettingsGroups;
class SettingsSaveBar;
class UnsavedChangesGuard;

// The small round mark beside a group's title: the primary colour for unsaved changes.
QPixmap settingsDot(const QColor& color, int size);

// What a group's mark shows: nothing, unsaved changes, or a save that failed.
enum class GroupMark { none, dirty, failed };

// A group's mark: a dot while it has unsaved changes, the error icon when its save failed.
class GroupMarkView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kDirtyLabel =
        QStringLiteral("تغییرات ذخیره‌نشده");
    static inline const QString kErrorLabel = QStringLiteral("دارای خطا");

    // `dirtyKey` and `errorKey` name the two marks for tests and screenshots.
    GroupMarkView(const QString& dirtyKey, const QString& errorKey, QWidget* parent = nullptr);
    // `message` is the failure's, told by the error mark.
    void setMark(GroupMark mark, const QString& message = {});
    GroupMark mark() const { return m_mark; }

private:
    QLabel* m_dirty = nullptr;
    QLabel* m_error = nullptr;
    GroupMark m_mark = GroupMark::none;
};

// The bar at the foot of a page that saves its changes together: whether everything is saved,
// and the save button, enabled only while something is unsaved and nothing is being saved.
class SettingsSaveBar : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kDirtyText = QStringLiteral("تغییرات ذخیره‌نشده");
    static inline const QString kCleanText =
        QStringLiteral("همه‌ی تغییرات ذخیره شده است");
    static inline const QString kSubmitText = QStringLiteral("ذخیره تنظیمات");

    struct Keys
    {
        QString bar;
        QString status;
        QString submit;
    };

    explicit SettingsSaveBar(Keys keys, QWidget* parent = nullptr);

    void show(bool dirty, bool saving);
    bool dirtyShown() const { return m_dirty; }

signals:
    void saveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_mark = nullptr;
    QLabel* m_status = nullptr;
    BusyButton* m_submit = nullptr;
    bool m_dirty = false;
};

class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kColumnWidth = kPageColumnWidth;
    static inline const QString kSaveText = QStringLiteral("ذخیره");

    // The page's own object names; an empty one is left unnamed.
    struct Keys
    {
        QString page;
        QString loading;
        QString error;
        QString form;
    };

    SettingsPage(ProviderContainer& container, const QString& title, Keys keys,
                 QWidget* parent = nullptr);

    // Starts the first read after the first frame (or at once); `load` is also the error face's
    // retry.
    void startLoading(std::function<void()> load, bool afterFirstFrame = true);

    // The column of the page's content, at the top of its scrolling area; what is added goes
    // above the stretch that keeps it there.
    void addToColumn(QWidget* widget, Qt::Alignment alignment = {});
    // Room around the column (16, and 24 below, by default) and between its parts (16), and the
    // widest the column is with that room (kColumnWidth).
    void setColumnSpacing(const QMargins& padding, int spacing, int maxWidth = kColumnWidth);
    QScrollArea* scrollArea() const { return m_scroll; }

    // A card: the title, the description in small muted text, then the children.
    static QWidget* section(const QString& key, QLabel* title, const QString& description,
                            const std::vector<QWidget*>& children);
    static QLabel* sectionTitle(const QString& text);
    static QString sectionDirtyKey(const QString& key) { return key + QStringLiteral("-dirty"); }
    static QString sectionErrorKey(const QString& key) { return key + QStringLiteral("-error"); }
    // A section whose fields are `group`: its mark stands beside the title, named by the two
    // keys below.
    QWidget* groupSection(int group, const QString& key, QLabel* title, const QString& description,
                          const std::vector<QWidget*>& children);

    // A save button at its natural width in the column, the page's default: a spinner stands in
    // for its label while saving.
    QPushButton* addSaveButton(const QString& key, Qt::Alignment alignment,
                               std::function<void()> save);
    // The save bar under the scrolling area, for a page that saves its changed groups together.
    SettingsSaveBar* addSaveBar(SettingsSaveBar::Keys keys, std::function<void()> save);

    // What takes the focus when the content comes on (none: nothing does).
    void setFirstField(std::function<QWidget*()> field);
    // Shows the read's face: the spinner while loading, else the error while there is one or
    // nothing was `loaded`, else the content. True when the content shows.
    bool showLoad(bool loading, const std::optional<QString>& error, bool loaded = true);
    // The save button's and the save bar's state. A save button that held the focus gives it
    // up while disabled and takes it back after.
    void showSaving(bool saving, bool dirty = true);

    // The page's fields in the groups that save apart (made on first use): from then on the
    // groups' marks, the save bar and the leave question follow them, and the save bar saves
    // the changed groups with `save`.
    SettingsGroups* groups(std::function<QCoro::Task<>(int group)> save = {});

    // The groups of fields that save apart: each may carry a mark beside its title.
    void setGroupMark(int group, GroupMark mark, const QString& message = {});
    GroupMark groupMark(int group) const;
    void addGroupMark(int group, GroupMarkView* view);

    // Asks before the page is left while `dirty` answers yes (and `saving` no).
    void guardUnsavedChanges(std::function<bool()> dirty, std::function<bool()> saving);

    void showMessage(const QString& text);

protected:
    ProviderContainer& container() const { return m_container; }
    LoadStates* loadStates() const { return m_body; }

private:
    ProviderContainer& m_container;
    std::function<void()> m_load;
    LoadStates* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_outer = nullptr;
    class ResponsiveScrollPadding* m_padding = nullptr;
    BusyButton* m_save = nullptr;
    SettingsSaveBar* m_saveBar = nullptr;
    UnsavedChangesGuard* m_guard = nullptr;
    SettingsGroups* m_groups = nullptr;
    std::function<QCoro::Task<>(int group)> m_saveGroup;
    std::function<QWidget*()> m_firstField;
    std::map<int, GroupMarkView*> m_marks;
    std::map<int, std::pair<GroupMark, QString>> m_markStates;
    bool m_saveHeldFocus = false;
};

} // namespace orvane
