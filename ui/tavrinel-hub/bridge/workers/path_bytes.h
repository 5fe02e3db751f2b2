#pragma once
// The frames' path encoding lives with the records that name paths.
#include "tavrinel-hub/model/path_bytes.h"
