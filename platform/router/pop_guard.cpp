#include "platform/router/pop_guard.h"

#include <QObject>
#include <QWidget>

namespace orvane {
namespace {

const auto kHolderName = QStringLiteral("orvane-pop-guard");

// A child of the page, so the guard dies with it.
class PopGuardHolder final : public QObject
{
public:
    PopGuardHolder(QWidget* page, PopGuard guard) : QObject(page), guard(std::move(guard))
    {
        setObjectName(kHolderName);
    }
    PopGuard guard;
};

PopGuardHolder* holderOf(const QWidget* page)
{
    if (!page)
        return nullptr;
    for (QObject* child : page->children())
        if (child->objectName() == kHolderName)
            if (auto* holder = dynamic_cast<PopGuardHolder*>(child))
                return holder;
    return nullptr;
}

} // namespace

void setPopGuard(QWidget* page, PopGuard guard)
{
    if (!page)
        return;
    if (auto* holder = holderOf(page))
        holder->guard = std::move(guard);
    else
        new PopGuardHolder(page, std::move(guard));
}

void clearPopGuard(QWidget* page)
{
    delete holderOf(page);
}

const PopGuard* popGuardOf(const QWidget* page)
{
    const auto* holder = holderOf(page);
    return holder && holder->guard ? &holder->guard : nullptr;
}

} // namespace orvane
