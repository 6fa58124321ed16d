#pragma once

#include "formatting/text_edit_value.h"

namespace orvane {

// Input filter of a percentage: digits of any script become Latin and "," becomes "."; an edit
// that leaves more than three integer digits, more than two decimals, anything else, or a value
// above 100 is refused (the old value stays). A lone "." and a trailing "." pass while typing.
TextEditValue percentInputFormatter(const TextEditValue& oldValue, const TextEditValue& newValue);

// As the percent filter, with up to eleven integer digits and four decimals and no upper bound.
TextEditValue quantityInputFormatter(const TextEditValue& oldValue, const TextEditValue& newValue);

} // namespace orvane
