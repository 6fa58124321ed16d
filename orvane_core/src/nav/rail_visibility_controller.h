#pragma once

// How the side navigation is shown, kept on the device: pinned open at expanded width, and at
// medium width shown or hidden separately for primary locations and for the others.

#include "platform/providers/providers.h"

#include <QString>

namespace orvane {

// One boolean stored under its own key. Building reads the key (a missing or unreadable value
// gives the default); a change takes effect at once and is then written without waiting, a
// failed write leaving the new value in effect for this run.
class StoredFlagController : public Notifier<bool>
{
public:
    bool build(Ref& ref) override;

    QString key() const { return m_key; }
    bool defaultValue() const { return m_default; }

protected:
    StoredFlagController(QString key, bool defaultValue);
    void store(bool value);

private:
    QString m_key;
    bool m_default;
};

// At expanded width the sidebar stays fully open.
class SidebarPinnedController : public StoredFlagController
{
public:
    static inline const QString kStorageKey = QStringLiteral("nav.sidebar_pinned");
    SidebarPinnedController() : StoredFlagController(kStorageKey, false) {}
    void setPinned(bool pinned) { store(pinned); }
};

// At medium width the rail is shown on primary locations.
class RailExpandedOnPrimaryController : public StoredFlagController
{
public:
    static inline const QString kStorageKey = QStringLiteral("nav.rail_expanded_on_primary");
    RailExpandedOnPrimaryController() : StoredFlagController(kStorageKey, true) {}
    void setExpanded(bool expanded) { store(expanded); }
};

// At medium width the rail is shown on every other location.
class RailExpandedOnSubpageController : public StoredFlagController
{
public:
    static inline const QString kStorageKey = QStringLiteral("nav.rail_expanded_on_subpage");
    RailExpandedOnSubpageController() : StoredFlagController(kStorageKey, false) {}
    void setExpanded(bool expanded) { store(expanded); }
};

} // namespace orvane
