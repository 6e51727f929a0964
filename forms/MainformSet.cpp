#include "forms/Mainform.h"

// SET, STATUS REQUEST, TEST and REQUEST TEST RESULT.

void TFormMain::ActionAExecute() {}

void TFormMain::ActionBExecute() {}

void TFormMain::ActionCExecute() {}

void TFormMain::ActionDExecute() {}
