// Frees Qt's primary pointing device before the program's static QApplication goes.
#include "support/qt/PointingDeviceCleanup.h"
