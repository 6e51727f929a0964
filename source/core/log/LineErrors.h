#pragma once

// The faults the line reported while a frame came in.
struct LineErrors {
    bool lineBreak = false;
    bool framingError = false;
    bool parityError = false;
};
