#pragma once

class Parser;

// The option group after a statement's operands: ", word" where word is `first` or `second`
// (DIM/BRIGHT, LANTERNS), in an IP script optionally followed by ", MDFIVE", or MDFIVE alone; then
// the end of the line. Returns whether `first` was given. A wrong word raises expectedFormat with
// the word found, or without a format of its own the 205 error for the first word expected.
bool parseOptionWord(Parser &parser, int first, int second, const char *expectedFormat);
