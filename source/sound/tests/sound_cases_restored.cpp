// The sound program's cases each leave the system services as they found them.
#include "library/system/tests/system_services_restored.h"
