# The site's thread test runs three drivers flat out against the window thread's resets and reloads:
# on a machine with every core busy, each lock the window thread waits for may cost it a time slice,
# and the test's rounds take a minute or more.
set(test_timeout 600)
