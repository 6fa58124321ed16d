#pragma once

#include "formatting/text_edit_value.h"

namespace orvane {

// Input filter of whole, non-negative amounts: keeps only the digits (of any script, made
// Latin), regroups them with "," and keeps the caret after the same digit it followed. Leading
// zeros vanish, so typing 0, 0, 7 shows 7. An edit whose digits pass the largest 64-bit amount is
// refused (the old value stays).
TextEditValue thousandsSeparatorInputFormatter(const TextEditValue& oldValue,
                                               const TextEditValue& newValue);

} // namespace orvane
