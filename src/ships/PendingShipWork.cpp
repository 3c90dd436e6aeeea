#include "ships/PendingShipWork.h"
