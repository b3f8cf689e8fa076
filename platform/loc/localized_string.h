// The (table, entry) key of a localized text. The type itself belongs to the field readers, which fill it
// from content; the look-up lives with the string tables (platform/loc/string_tables.h).
#pragma once

#include "platform/reflect/field_types.h"
