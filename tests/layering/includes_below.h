// Fixture of the layer include check: headers of its own layer, of one below,
// a same-folder header and the standard library.
#pragma once
#include <string>

#include "includes_qt.h"
#include "model/unit/CalParams.h"
#include "ui/MainDialog.h"
