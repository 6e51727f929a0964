#include "forms/Mainform.h"

// Settings, resets, lamps and the status refresh.

void TFormMain::SetUpSettings() {}
