/* Holds a file open the way another program may: for reading and writing, shared with no one,
 * from the moment it makes READY until READY is gone again (or SECONDS have passed).
 *   hold_file FILE READY SECONDS */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              NULL);
    if (held == INVALID_HANDLE_VALUE) {
        printf("cannot open %s: %lu\n", argv[1], GetLastError());
        return 1;
    }
    HANDLE ready = CreateFileA(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    for (int tenths = atoi(argv[3]) * 10; tenths > 0; --tenths) {
        if (GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES) break;
        Sleep(100);
    }
    CloseHandle(held);
    return 0;
}
