#pragma once

// The fields of a settings page in the groups that save apart (one request each): which field
// and which group holds changes against what was last loaded or saved, and the save of only the
// changed groups, where a group that fails keeps its changes and its message while the others
// are saved.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace orvane {

class SettingsGroups : public QObject
{
    Q_OBJECT

public:
    // The property a changed field carries (true while it differs from the saved value), for
    // its style and its tests.
    static constexpr const char* kDirtyProperty = "orvaneDirty";

    // One group's save: throws, with the message to show on the group, when it fails.
    using SaveGroup = std::function<QCoro::Task<>(int group)>;

    explicit SettingsGroups(QObject* parent = nullptr);

    // A field of `group`, read as the user changes it.
    void addField(int group, QLineEdit* field);
    void addField(int group, QPlainTextEdit* field);
    void addField(int group, QAbstractButton* field);
    // A field whose value the page keeps itself (a choice among chips): `value` reads it, and
    // the page calls `recheck` after changing it.
    void addField(int group, QWidget* field, std::function<QVariant()> value);
    void recheck() { refresh(); }

    // Takes the fields' values as the saved ones: after a load, nothing is changed.
    void markSaved();
    bool fieldDirty(const QWidget* field) const;
    bool groupDirty(int group) const;
    bool dirty() const;
    std::vector<int> dirtyGroups() const;
    // The message of the group's last failed save, until it saves or its changes are undone.
    std::optional<QString> failure(int group) const;
    bool saving() const { return m_saving; }
    // For a page that saves every group in one request of its own: its saving flag, which the
    // marks, the save button and the leave question follow as they follow `saveChanged`.
    void setSaving(bool saving);

    // Saves every changed group with `save`, in order, one request each. What a group saved
    // becomes its saved value; a group that failed keeps its changes and its message.
    QCoro::Task<> saveChanged(SaveGroup save);

signals:
    // A field's changed mark, a group's failure or the saving flag changed.
    void changed();

private:
    struct Field
    {
        int group;
        QWidget* widget;
        std::function<QVariant()> value;
        QVariant saved;
    };

    void add(int group, QWidget* widget, std::function<QVariant()> value);
    void refresh();

    std::vector<Field> m_fields;
    std::map<int, QString> m_failures;
    bool m_saving = false;
};

} // namespace orvane
