#pragma once
#include "support/WithoutCapabilities.h"

// While it lives, the calling thread (and every thread it starts meanwhile) obeys a file's mode bits
// even as root: the capabilities that override them leave its effective set. Tests of a refused open
// run as root, or as root of a user namespace, where a mode of 000 would not stop them otherwise.
class WithoutFileOverride : public WithoutCapabilities {
public:
    WithoutFileOverride()
        : WithoutCapabilities((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER))
    {
    }
};
