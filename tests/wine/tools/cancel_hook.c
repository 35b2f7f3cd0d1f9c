/* Presses the Cancel button of a print-progress dialog from outside the printing program,
 * the moment the dialog gives the button the focus: a system-wide CBT hook, whose
 * procedure the system runs inside the program that makes the dialog. A second hook sees
 * the press arrive through that program's message pump and notes what the dialog showed.
 *
 *   cancel_hook.exe READY-FILE SECONDS    installs the hooks and creates READY-FILE; keeps
 *                                         them until READY-FILE is deleted, or SECONDS pass
 *
 * Built as cancel_hook.exe and, with -DHOOK_DLL, cancel_hook.dll beside it. The DLL appends
 * its notes to the file that CANCEL_HOOK_LOG names in the printing program's environment:
 *   press                  when it posted the press
 *   401=TEXT / 402=TEXT    the dialog's two texts when the press was taken from the queue
 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef HOOK_DLL

static void note(const char* what, const char* text) {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("CANCEL_HOOK_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    FILE* f = fopen(path, "a");
    if (f) {
        fprintf(f, "%s%s\n", what, text ? text : "");
        fclose(f);
    }
}

/* The progress dialog: a Cancel button beside the texts 401 and 402. */
static BOOL is_progress_dialog(HWND dialog) {
    return dialog != NULL && GetDlgItem(dialog, 401) != NULL && GetDlgItem(dialog, 402) != NULL &&
           GetDlgItem(dialog, IDCANCEL) != NULL;
}

__declspec(dllexport) LRESULT CALLBACK CancelHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_SETFOCUS && wParam != 0) {
        HWND button = (HWND)wParam;
        HWND dialog = GetParent(button);
        if (GetDlgCtrlID(button) == IDCANCEL && is_progress_dialog(dialog)) {
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)button);
            note("press", NULL);
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

__declspec(dllexport) LRESULT CALLBACK PumpHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = (const MSG*)lParam;
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_COMMAND && is_progress_dialog(msg->hwnd)) {
        char text[256];
        GetDlgItemTextA(msg->hwnd, 401, text, sizeof text);
        note("401=", text);
        GetDlgItemTextA(msg->hwnd, 402, text, sizeof text);
        note("402=", text);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

#else

static HOOKPROC find(HMODULE module, const char* decorated, const char* plain) {
    HOOKPROC p = (HOOKPROC)GetProcAddress(module, decorated);
    return p ? p : (HOOKPROC)GetProcAddress(module, plain);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: cancel_hook READY-FILE SECONDS\n");
        return 2;
    }
    char dll[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, dll, sizeof dll);
    if (n < 4 || n >= sizeof dll) return 1;
    lstrcpyA(dll + n - 4, ".dll");
    HMODULE module = LoadLibraryA(dll);
    if (module == NULL) {
        fprintf(stderr, "cancel_hook: cannot load %s\n", dll);
        return 1;
    }
    HOOKPROC cbt = find(module, "CancelHookProc@12", "CancelHookProc");
    HOOKPROC pump = find(module, "PumpHookProc@12", "PumpHookProc");
    HHOOK hooks[2] = {cbt ? SetWindowsHookExA(WH_CBT, cbt, module, 0) : NULL,
                      pump ? SetWindowsHookExA(WH_GETMESSAGE, pump, module, 0) : NULL};
    if (hooks[0] == NULL || hooks[1] == NULL) {
        fprintf(stderr, "cancel_hook: cannot install the hooks (%lu)\n", GetLastError());
        return 1;
    }
    FILE* ready = fopen(argv[1], "w");
    if (ready) fclose(ready);
    DWORD until = GetTickCount() + (DWORD)atoi(argv[2]) * 1000;
    MSG msg;
    while ((LONG)(until - GetTickCount()) > 0 && GetFileAttributesA(argv[1]) != INVALID_FILE_ATTRIBUTES) {
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(20);
    }
    UnhookWindowsHookEx(hooks[0]);
    UnhookWindowsHookEx(hooks[1]);
    return 0;
}

#endif
