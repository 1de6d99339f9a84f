// Fixture of the layer include check: reaches a header by a relative path.
#pragma once
#include "../ui/MainDialog.h"
