/* The file-system fault of FaultInjection.c, set from code by a test program that links it. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* From now on in this process, writes to files whose path holds path fail with the fault's errno
 * value ("ENOSPC", "EDQUOT"), or making such a file fails ("EACCES", "EROFS"); "stall" holds the
 * writing thread. Returns 0, or -1 for an unknown fault or a path too long. */
int HallFaultArm(const char* fault, const char* path);
/* Every write goes through again. */
void HallFaultDisarm(void);
/* How many times the fault struck since it was last armed. */
int HallFaultStruck(void);

#ifdef __cplusplus
}
#endif
