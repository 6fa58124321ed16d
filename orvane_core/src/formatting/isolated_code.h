#pragma once

// Codes and numbers inside right-to-left text: an account code ("1-11-110-1102"), an invoice
// number ("ZM-1403-0917"), a journal number ("J-12"). Beside Persian words the bidirectional
// algorithm lays their parts out from the right ("1102-110-11-1", "12-J"); in a left-to-right
// isolate each reads left to right wherever it stands.

#include <QString>

namespace orvane {

// `code` in a left-to-right isolate (U+2066 … U+2069); empty stays empty.
QString isolatedCode(const QString& code);

} // namespace orvane
