#pragma once
// The window's operations on the selection that record undo steps of every
// kind: cell edits, lines, hidden lines, merges, notes and sheets. They are
// `App` members (app.h).
#include "tavrinel-vizaza/src/app/steps.h"
