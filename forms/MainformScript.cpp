/*
 * Gives the main window its script entry points: pausing only records the flag, and a package
 * function run releases the command and returns false.
 */
#include "forms/Mainform.h"

// Script files and script runs.

void TFormMain::StartScriptThread() {}

void TFormMain::StopScriptThread() {}

void TFormMain::UpdateScriptStatus() {}

void TFormMain::SetScriptPause(bool pause)
{
    m_scriptPaused = pause;
}

void TFormMain::ShowScriptPosition(int, int) {}

bool TFormMain::RunPackageFunction(const std::string &)
{
    releaseCommand();
    return false;
}

void TFormMain::SetUpScripts() {}
