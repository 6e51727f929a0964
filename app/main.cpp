#include <cstdio>

int main()
{
    std::puts("Quarnel: the main window is not built yet.");
    return 0;
}
