/*
 * Turns an environment variable's text into a yes or no, ignoring letter case and surrounding
 * spaces.
 */
#include "accessibility/reduced_motion.h"

#include <QByteArray>
#include <QtGlobal>

namespace orvane {

bool reducedMotionFromEnvironment()
{
    const QByteArray value = qgetenv(kReducedMotionVariable).trimmed().toLower();
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

} // namespace orvane
