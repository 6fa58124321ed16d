#pragma once

// The question before an action that cannot be undone (revoke, end, delete): «انصراف» or the
// action's own filled button, with Enter keeping «انصراف».

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace orvane {

struct DestructiveQuestion
{
    QString objectName; // of the dialog's content
    QString title;
    QString message;
    QString yesText;
    QString yesKey;
};

// True only when the action was confirmed; «انصراف» and a dismissal both answer false.
QCoro::Task<bool> confirmDestructive(QWidget* anchor, DestructiveQuestion question);

} // namespace orvane
