#pragma once
#include "configuration/InstalledView.h"

class DynamicSign;
class StaticSign;
class Transponder;

// What the site model asks of the device status window. The GUI's status window implements it and
// installs itself; tests install a recording fake; with none installed, calls are skipped. Calls
// come on the thread that resets the site (the GUI thread in the program), while the caller holds
// the transponder's lock, so an implementation may read the transponder and its devices but must
// not wait for another thread.
class StatusView : public InstalledView<StatusView> {
public:
    virtual ~StatusView() = default;

    // Refills the message grid from the transponder's message table for the device on display.
    virtual void UpdateMessageGrid(const Transponder *transponder) = 0;
    // Every panel back to "N/A" or "UNKNOWN", the LCC tree emptied.
    virtual void ResetDisplay() = 0;
    // Shows the live state of the device when it is the one on display; with none, the message grid
    // goes back to its empty layout.
    virtual void UpdateDynamicData(const DynamicSign *sign) = 0;
    // Shows the configuration of the device when it is the one on display; with none, as above.
    virtual void UpdateStaticData(const StaticSign *sign) = 0;
};
