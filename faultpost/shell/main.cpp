// The program's entry and its one application object.

#include "shell/faultpost_app.h"

CFaultpostApp theApp;

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
    return RunApplication(hInstance);
}
