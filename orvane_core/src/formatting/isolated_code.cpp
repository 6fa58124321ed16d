/*
 * Wraps a code in isolate marks, leaving an empty one bare so it still tests as empty.
 */
#include "formatting/isolated_code.h"

namespace orvane {

QString isolatedCode(const QString& code)
{
    if (code.isEmpty())
        return code;
    return QChar(0x2066) + code + QChar(0x2069);
}

} // namespace orvane
