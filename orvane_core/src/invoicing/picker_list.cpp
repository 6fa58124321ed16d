#include "invoicing/picker_list.h"
