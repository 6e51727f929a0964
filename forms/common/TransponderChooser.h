#pragma once
#include <cstdint>
#include <vector>

// The LCC mode's question which transponders of the site to poll (the address dialog). The
// program asks its dialog; tests answer.
class TransponderChooser {
public:
    struct Choice {
        int lcc = 0;
        std::vector<int32_t> transponders;
    };

    virtual ~TransponderChooser() = default;
    // Offers the site's transponders, starting at that LCC; false when cancelled.
    virtual bool chooseTransponders(int currentLcc, Choice &choice) = 0;
    // Whether the site data files are loaded; without them no transponder is offered.
    virtual void setCobsDataLoaded(bool loaded) = 0;
};
