#include "forms/Mainform.h"

// The log list, its filters, recording and replay.

void TFormMain::SetUpLogList(QWidget *) {}
