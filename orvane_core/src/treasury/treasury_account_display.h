#pragma once

#include "treasury/models/treasury_account.h"

#include <QString>

#include <optional>

namespace orvane {

// "صندوق", "بانک" or "نامشخص".
QString treasuryAccountTypeLabel(TreasuryAccountType type);

// For a bank account only: the trimmed bank name and the masked last four digits of the account
// number (of the IBAN when the number has no digits), joined by " · ". The masked digits sit in
// a left-to-right isolate so they read the same inside Persian text. Nothing for cash and
// unknown accounts, and for a bank account with neither part.
std::optional<QString> treasuryAccountDetail(const TreasuryAccount& account);

// The name, with " · " and the detail after it when there is one.
QString treasuryAccountLabel(const TreasuryAccount& account);

} // namespace orvane
