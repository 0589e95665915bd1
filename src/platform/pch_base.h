#pragma once
// Precompiled header of the UI-free libraries: QtCore alone. A unit that
// needs QtGui (painting, font metrics) includes its headers itself, and no
// widget header is reachable from these libraries.
#include <QtCore>
