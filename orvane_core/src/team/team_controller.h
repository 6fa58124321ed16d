#pragma once

#include "team/team_models.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class TeamRepository;

struct TeamState
{
    bool loading = false;
    // The last list loaded; kept when a later load fails.
    std::optional<TeamList> list;
    std::optional<QString> error;

    friend bool operator==(const TeamState&, const TeamState&) = default;
};

// What the team page needs of the session, read at each step: the active business and whether
// the user may manage members (yes while the preferences are not loaded).
struct TeamAccess
{
    std::function<std::optional<qint64>()> business;
    std::function<bool()> mayManage;
};

// The members of the active business and the changes to them. Loads overtaking each other keep
// the newest; nothing resumes after the controller is gone.
class TeamController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kRoleChangedText = QStringLiteral("نقش تغییر کرد.");
    static inline const QString kRemovedText = QStringLiteral("همکار حذف شد.");

    TeamController(std::shared_ptr<TeamRepository> repository, TeamAccess access,
                   QObject* parent = nullptr);

    const TeamState& state() const { return m_state; }

    // Nothing without an active business or without leave to manage members.
    void load();
    // Reports the outcome through `message`; a success loads the list again.
    void changeRole(const TeamMember& member, const QString& role);
    void remove(const TeamMember& member);

signals:
    void changed();
    // A text for the snack bar.
    void message(const QString& text);

private:
    QCoro::Task<> loadList(qint64 business, quint64 generation);
    QCoro::Task<> change(qint64 business, qint64 memberId, std::optional<QString> role);

    std::shared_ptr<TeamRepository> m_repository;
    TeamAccess m_access;
    TeamState m_state;
    quint64 m_generation = 0;
};

// The add form: the mobile checked on the device, everything else judged by the server.
class TeamAddController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kBadMobileText = QStringLiteral("شماره موبایل معتبر نیست.");

    TeamAddController(std::shared_ptr<TeamRepository> repository, qint64 business,
                      QObject* parent = nullptr);

    // Latin digits, trimmed, when that is 09 and nine more digits; nothing otherwise.
    static std::optional<QString> validMobile(const QString& typed);

    bool isSaving() const { return m_saving; }
    const std::optional<QString>& error() const { return m_error; }

    // Ignored while saving or when the mobile is not valid. The name is sent trimmed and only
    // when something is left; the password exactly as typed, only when not empty.
    void save(const QString& mobile, const QString& name, const QString& password,
              const QString& role);

signals:
    void changed();
    void saved(const TeamMember& member);

private:
    QCoro::Task<> send(QString mobile, std::optional<QString> name, std::optional<QString> password,
                       QString role);

    std::shared_ptr<TeamRepository> m_repository;
    qint64 m_business;
    bool m_saving = false;
    std::optional<QString> m_error;
};

} // namespace orvane
