// Carries the precompiled header that the test programs share; never linked or run.
int main()
{
    return 0;
}
