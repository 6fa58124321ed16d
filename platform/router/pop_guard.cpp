/*
 * Attaches a back-action guard and a way out to a page widget without the page's class knowing of
 * them. Both sit in one hidden child object, made by the first setter call and found again by its
 * name and type. Qt deletes it with the page.
 */
#include "platform/router/pop_guard.h"

#include <QObject>
#include <QWidget>

namespace orvane {
namespace {

const auto kHolderName = QStringLiteral("orvane-pop-guard");

// A child of the page, so the guard and the way out die with it.
class PopGuardHolder final : public QObject
{
public:
    explicit PopGuardHolder(QWidget* page) : QObject(page) { setObjectName(kHolderName); }
    PopGuard guard;
    WayOut out;
};

PopGuardHolder* holderOf(const QWidget* page)
{
    if (!page)
        return nullptr;
    // Looks at direct children, not deeper ones, so a nested page's holder is not taken for this
    // page's.
    for (QObject* child : page->children())
        if (child->objectName() == kHolderName)
            if (auto* holder = dynamic_cast<PopGuardHolder*>(child))
                return holder;
    return nullptr;
}

// Needs a non-null page; the setters check that. Reusing the holder lets setting one member keep
// the other.
PopGuardHolder* madeHolderOf(QWidget* page)
{
    PopGuardHolder* holder = holderOf(page);
    return holder ? holder : new PopGuardHolder(page);
}

} // namespace

void setPopGuard(QWidget* page, PopGuard guard)
{
    if (page)
        madeHolderOf(page)->guard = std::move(guard);
}

void clearPopGuard(QWidget* page)
{
    // Empties the guard but leaves the holder, which may still carry a way out.
    if (auto* holder = holderOf(page))
        holder->guard = nullptr;
}

const PopGuard* popGuardOf(const QWidget* page)
{
    const auto* holder = holderOf(page);
    // An empty function counts as no guard. The pointer leads into the holder, so it ends with the
    // page.
    return holder && holder->guard ? &holder->guard : nullptr;
}

void setWayOut(QWidget* page, WayOut out)
{
    if (page)
        madeHolderOf(page)->out = std::move(out);
}

const WayOut* wayOutOf(const QWidget* page)
{
    const auto* holder = holderOf(page);
    return holder && holder->out ? &holder->out : nullptr;
}

} // namespace orvane
