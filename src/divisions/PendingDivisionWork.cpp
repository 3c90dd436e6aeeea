// Fire distribution arrives with the gunnery work.
// Until then no division hands out targets to its ships.

#include "divisions/Division.h"

