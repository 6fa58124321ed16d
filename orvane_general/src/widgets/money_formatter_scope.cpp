#include "widgets/money_formatter_scope.h"

#include <vector>

namespace orvane {
namespace {

struct MoneyCoveredWidget
{
    const QWidget* widget;
    MoneyFormatterScope* scope;
};

// The covered widgets, a handful (the root and its window). Every row of a long list asks for
// its formatter on every layout: a pointer comparison per widget up the tree, where a property
// looked up by name on each cost more than laying out the row.
std::vector<MoneyCoveredWidget>& moneyCoveredWidgets()
{
    static std::vector<MoneyCoveredWidget> covered;
    return covered;
}

MoneyFormatterScope* moneyScopeCovering(const QWidget* widget)
{
    for (const MoneyCoveredWidget& covered : moneyCoveredWidgets())
        if (covered.widget == widget)
            return covered.scope;
    return nullptr;
}

void uncoverMoneyScope(const QWidget* widget, const MoneyFormatterScope* scope)
{
    std::erase_if(moneyCoveredWidgets(), [&](const MoneyCoveredWidget& covered) {
        return covered.widget == widget && covered.scope == scope;
    });
}

} // namespace

MoneyFormatterScope::MoneyFormatterScope(QWidget* owner) : QObject(owner)
{
    cover(owner);
}

MoneyFormatterScope::~MoneyFormatterScope()
{
    for (const QPointer<QWidget>& widget : m_covered)
        if (widget)
            uncoverMoneyScope(widget, this);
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
    if (!widget || moneyScopeCovering(widget) == this)
        return;
    // The latest scope holds for a widget covered twice.
    std::erase_if(moneyCoveredWidgets(),
                  [&](const MoneyCoveredWidget& covered) { return covered.widget == widget; });
    moneyCoveredWidgets().push_back({widget, this});
    m_covered.emplace_back(widget);
    // A widget made later at the same address must not inherit this scope.
    connect(widget, &QObject::destroyed, this, [this, widget] { uncoverMoneyScope(widget, this); });
}

MoneyFormatterScope* MoneyFormatterScope::nearest(const QWidget* widget)
{
    if (moneyCoveredWidgets().empty())
        return nullptr;
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (MoneyFormatterScope* scope = moneyScopeCovering(at))
            return scope;
    return nullptr;
}

MoneyFormatter MoneyFormatterScope::of(const QWidget* widget)
{
    const MoneyFormatterScope* scope = nearest(widget);
    return scope ? scope->formatter() : kTomanFormatter;
}

} // namespace orvane
