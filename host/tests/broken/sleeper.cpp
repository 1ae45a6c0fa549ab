// The process broken/starts_process.cpp leaves running: it sleeps for a
// minute, far longer than any test waits for it.
#include <windows.h>

int main() { Sleep(60000); }
