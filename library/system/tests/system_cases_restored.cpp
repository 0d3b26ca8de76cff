// The system program's cases each leave the services as they found them.
#include "library/system/tests/system_services_restored.h"
