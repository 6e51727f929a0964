#include "forms/Mainform.h"

// The file menu and the help files.

void TFormMain::SetUpSeekAndFileMenu() {}
