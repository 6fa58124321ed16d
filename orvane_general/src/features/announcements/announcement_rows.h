#pragma once

// The what's-new page's announcements, painted: a card per announcement with its type, the "new"
// tag and the date over its title and its formatted body and, for a usable in-app link, "مشاهده".
// A link in the body is one of the row's buttons, named by kLinkPrefix and its target.

#include "announcements/announcement.h"
#include "widgets/records_row_delegate.h"

#include <QHash>
#include <QString>

#include <memory>

class QTextDocument;

namespace orvane {

// An announcement as the page shows it.
struct AnnouncementRow
{
    QString id;
    Announcement announcement;
    // Published after the last visit: tagged while the page stays open.
    bool isNew = false;

    friend bool operator==(const AnnouncementRow&, const AnnouncementRow&) = default;
};

class AnnouncementRowDelegate : public RecordsRowDelegate<AnnouncementRow>
{
public:
    static QString key(const QString& id) { return QStringLiteral("announcement-") + id; }
    // The keys of a row's parts (PagedListView::kPartKeysRole): the tag and the open line when
    // shown, the date always.
    static inline const QString kNewTagKey = QStringLiteral("announcement-new-tag");
    static inline const QString kOpenLineKey = QStringLiteral("announcement-open");
    static inline const QString kDateKey = QStringLiteral("announcement-date");
    static inline const QString kNewText = QStringLiteral("جدید");
    static inline const QString kOpenText = QStringLiteral("مشاهده");
    // A link of the body: its button is this and its target.
    static inline const QString kLinkPrefix = QStringLiteral("link:");
    // The row's texts and colour, for tests and screen readers.
    static constexpr int kTypeRole = kFirstOwnRole;
    static constexpr int kTypeColorRole = kFirstOwnRole + 1;
    static constexpr int kDateRole = kFirstOwnRole + 2;
    static constexpr int kBodyRole = kFirstOwnRole + 3;

    static Model* makeModel(QObject* parent);
    static AnnouncementRowDelegate* make(const Model& rows, QObject* parent = nullptr);

    // The rows' bodies are laid out again, in the theme's colours.
    virtual void forgetBodies() = 0;
    bool measuresByWidth() const override { return true; }

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane
