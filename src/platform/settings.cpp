// The settings' record.
#include "platform/settings.h"

SettingsRecord Settings = {FILTER_NORMAL, 0, 1, 1, 1, 1, 1};
