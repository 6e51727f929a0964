#pragma once
#include "configuration/InstalledView.h"

// The progress window of the site loads. The main window shows it on the progress notification
// and sets the site's abort flag when the operator aborts; the loaders close it at their end.
class ProgressView : public InstalledView<ProgressView> {
public:
    virtual ~ProgressView() = default;

    // Closes the window when it is shown.
    virtual void closeProgress() = 0;
};
