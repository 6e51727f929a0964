#pragma once

namespace platform {

// Maps a Windows thread priority value to a nice value for the calling thread, best effort:
// 15 -> -20, 2 -> -10, 1 -> -5, 0 -> 0, -1 -> 5, -2 -> 10, -15 -> 19. Never real-time scheduling.
int niceForPriority(int windowsPriority);
bool setCurrentThreadPriority(int windowsPriority);

} // namespace platform
