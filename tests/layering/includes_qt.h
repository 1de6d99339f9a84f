// Fixture of the layer include check: a Qt header.
#pragma once
#include <QString>
