! Sample signal device data file: geographic address, electronic address, commissioned,
! registered systems (count, codes), sign type code, in tidal area, tidal symbol, tidal secondary
! setting prohibit, default SAC, crucial, routine and box control offices (count, numbers),
! highest speed SAC
M25/4321A, 001/2/005/001, Y, 1, 3, S442, N, A, N, 1, 1, 12, 0, 1, 14, 11
M25/4322A, 001/2/005/002, Y, 0, S443, N, A, N, 1, 0, 0, 2, 14, 15, 11
M25/4361B, 001/2/006/001, Y, 2, 3, 4, S442, Y, B, N, 2, 0, 1, 12, 0, 11
M1/0123J, 001/3/010/001, N, 0, S443, N, A, Y, 1, 0, 0, 0, 11
M1/0124J, 001/3/010/002, Y, 0, S442, N, A, N, 1, 0, 0, 0, 11
