# The interpreter's stress test runs two thousand exchanges in fast sequence, where the interpreter
# looks for each callback without sleeping (as FASTSEQ asks): on a core shared with busy processes
# its thread and the driver's wait their turn for every exchange, and beside six busy processes at a
# higher priority the test took ten minutes.
set(test_timeout 900)
