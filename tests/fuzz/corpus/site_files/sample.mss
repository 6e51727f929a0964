! Sample message device data file: geographic address, electronic address, commissioned,
! registered systems (count, codes), sign type code, strategic
M25/4323A, 001/2/005/003, Y, 1, 3, S102, N
M25/4324A, 001/2/005/004, Y, 0, S203, Y
M25/4362B, 001/2/006/002, Y, 0, S110, N
M25/4363B, 001/2/006/003, N, 0, S201, N
M1/0125J, 001/3/010/003, Y, 0, S106, N
M1/0126J, 001/3/010/004, Y, 2, 3, 5, S204, Y
