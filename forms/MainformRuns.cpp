#include "forms/Mainform.h"

// The broadcasts, device modification, all-aspect runs, clear, fast poll, adapter start and auto
// step.

void TFormMain::ActionEExecute() {}

void TFormMain::ActionFExecute() {}

void TFormMain::ActionGExecute() {}

void TFormMain::ActionHExecute() {}

void TFormMain::ActionIExecute() {}

void TFormMain::ActionJExecute() {}

void TFormMain::ActionKExecute() {}

void TFormMain::ActionLExecute() {}

void TFormMain::ActionMExecute() {}
