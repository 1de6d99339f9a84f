// Fixture of the layer include check: names the link layer's header.
#pragma once
#include "link/DevLink.h"
