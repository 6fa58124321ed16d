/*
 * Tells which fields differ from their last saved values and saves only the groups that do. No
 * changed flag is stored: each question reads the fields again, and refresh() writes the answer on
 * every widget and emits changed(). Adding a field or calling markSaved() sets the values compared
 * against, while saveChanged() moves them group by group as the requests succeed.
 */
#include "widgets/kit/settings_groups.h"

#include "api/connection_status.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace orvane {

namespace {

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        // The areas' exceptions carry their ready message as the text.
        return QString::fromUtf8(error.what());
    } catch (...) {
        return genericFallbackText();
    }
}

} // namespace

SettingsGroups::SettingsGroups(QObject* parent) : QObject(parent) {}

void SettingsGroups::addField(int group, QLineEdit* field)
{
    add(group, field, [field] { return QVariant(field->text()); });
    connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
}

void SettingsGroups::addField(int group, QPlainTextEdit* field)
{
    add(group, field, [field] { return QVariant(field->toPlainText()); });
    connect(field, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
}

void SettingsGroups::addField(int group, QAbstractButton* field)
{
    add(group, field, [field] { return QVariant(field->isChecked()); });
    connect(field, &QAbstractButton::toggled, this, [this] { refresh(); });
}

void SettingsGroups::addField(int group, QWidget* field, std::function<QVariant()> value)
{
    add(group, field, std::move(value));
}

void SettingsGroups::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit changed();
}

void SettingsGroups::add(int group, QWidget* widget, std::function<QVariant()> value)
{
    // Read before `value` is moved into the entry; the field counts as unchanged from the moment
    // it is added.
    QVariant saved = value();
    m_fields.push_back({group, widget, std::move(value), std::move(saved)});
}

void SettingsGroups::markSaved()
{
    for (Field& field : m_fields)
        field.saved = field.value();
    m_failures.clear();
    refresh();
}

bool SettingsGroups::fieldDirty(const QWidget* widget) const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [widget](const Field& field) {
        return field.widget == widget && field.value() != field.saved;
    });
}

bool SettingsGroups::groupDirty(int group) const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [group](const Field& field) {
        return field.group == group && field.value() != field.saved;
    });
}

bool SettingsGroups::dirty() const
{
    return !dirtyGroups().empty();
}

std::vector<int> SettingsGroups::dirtyGroups() const
{
    std::vector<int> groups;
    for (const Field& field : m_fields)
        if (field.value() != field.saved &&
            std::find(groups.begin(), groups.end(), field.group) == groups.end())
            groups.push_back(field.group);
    // Groups are saved in ascending number, whatever order their fields were added in: changes in
    // groups 2, 0 and 2 give {0, 2}.
    std::sort(groups.begin(), groups.end());
    return groups;
}

std::optional<QString> SettingsGroups::failure(int group) const
{
    const auto found = m_failures.find(group);
    if (found == m_failures.end())
        return std::nullopt;
    return found->second;
}

void SettingsGroups::refresh()
{
    for (const Field& field : m_fields)
        field.widget->setProperty(kDirtyProperty, field.value() != field.saved);
    // A group whose changes were undone has nothing left to fail.
    std::erase_if(m_failures, [this](const auto& entry) { return !groupDirty(entry.first); });
    emit changed();
}

QCoro::Task<> SettingsGroups::saveChanged(SaveGroup save)
{
    if (m_saving)
        co_return;
    // The list is fixed here, so a group first changed during the run waits for the next save.
    const std::vector<int> groups = dirtyGroups();
    if (groups.empty())
        co_return;
    m_saving = true;
    emit changed();
    // The object may be destroyed while a request is awaited, so this pointer is checked before
    // any member is touched again.
    QPointer<SettingsGroups> self(this);
    for (const int group : groups) {
        // What is sent is what becomes saved, whatever is typed while the request runs.
        std::vector<std::pair<std::size_t, QVariant>> sent;
        // Kept by index, not by address, because a field added during the wait may move the
        // vector's elements.
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].group == group)
                sent.emplace_back(i, m_fields[i].value());
        std::exception_ptr failure;
        try {
            co_await save(group);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            m_failures[group] = failureText(failure);
            continue;
        }
        m_failures.erase(group);
        // If "a" was sent and the field now reads "ab", the saved value becomes "a" and the field
        // stays changed.
        for (const auto& [index, value] : sent)
            m_fields[index].saved = value;
    }
    m_saving = false;
    // Comes after the flag is cleared, so that listeners to changed() see the run as over together
    // with its new marks and failures.
    refresh();
}

} // namespace orvane
