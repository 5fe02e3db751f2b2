#pragma once
// Undo and redo replay what a step holds against the workbook; they never
// run the command again. The operations are `App` members (app.h).
#include "tavrinel-vizaza/app/steps.h"
