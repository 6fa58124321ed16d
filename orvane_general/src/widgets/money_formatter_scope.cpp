#include "widgets/money_formatter_scope.h"

namespace orvane {
namespace {

const char* const kScopeProperty = "orvaneMoneyFormatterScope";

} // namespace

MoneyFormatterScope::MoneyFormatterScope(QWidget* owner) : QObject(owner)
{
    cover(owner);
}

MoneyFormatterScope::~MoneyFormatterScope()
{
    for (const QPointer<QWidget>& widget : m_covered)
        if (widget && widget->property(kScopeProperty).value<QObject*>() == this)
            widget->setProperty(kScopeProperty, QVariant());
}

void MoneyFormatterScope::setFormatter(MoneyFormatter formatter)
{
    if (formatter.unit() == m_formatter.unit())
        return;
    m_formatter = formatter;
    emit unitChanged();
}

void MoneyFormatterScope::cover(QWidget* widget)
{
    if (!widget || widget->property(kScopeProperty).value<QObject*>() == this)
        return;
    widget->setProperty(kScopeProperty, QVariant::fromValue<QObject*>(this));
    m_covered.emplace_back(widget);
}

MoneyFormatterScope* MoneyFormatterScope::nearest(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (auto* scope = qobject_cast<MoneyFormatterScope*>(
                at->property(kScopeProperty).value<QObject*>()))
            return scope;
    return nullptr;
}

MoneyFormatter MoneyFormatterScope::of(const QWidget* widget)
{
    const MoneyFormatterScope* scope = nearest(widget);
    return scope ? scope->formatter() : kTomanFormatter;
}

} // namespace orvane
