/* Says what the display looks like to a Windows program: "BITSPIXEL PLANES PALETTE", the
 * bits per pixel and planes of the screen's device context and 1 for a palette screen. */
#include <windows.h>
#include <stdio.h>

int main(void) {
    HDC dc = GetDC(NULL);
    if (dc == NULL) return 1;
    printf("%d %d %d\n", GetDeviceCaps(dc, BITSPIXEL), GetDeviceCaps(dc, PLANES),
           (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? 1 : 0);
    ReleaseDC(NULL, dc);
    return 0;
}
