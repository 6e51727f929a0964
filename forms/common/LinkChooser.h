#pragma once

// The "Select Link" question of the mode keys. The program asks its dialog; tests answer.
class LinkChooser {
public:
    enum Link { Cancelled = -1, TprSign = 0, IpSign = 1, LccTpr = 2 };

    struct Offer {
        bool lccAvailable = false;
        bool ipAvailable = false;
        int preselected = Cancelled; // a Link, or Cancelled for none
    };

    virtual ~LinkChooser() = default;
    // The link chosen; OK without a choice counts as TprSign.
    virtual int chooseLink(const Offer &offer) = 0;
};
