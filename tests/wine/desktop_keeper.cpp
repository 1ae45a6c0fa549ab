// qm-wine-desktop: holds Wine's desktop for as long as the Windows tests run.
//
// Wine starts its desktop process for the first program that asks for the
// desktop (quillmark-host asks as it starts) and closes it a second after
// the last program using it has ended. The desktop process keeps the output
// of the program that started it open until then, so CTest waited a second
// after each such test, and started the next one just as the desktop was
// closing. With this program using the desktop from before the first test
// to after the last, the desktop starts once and the tests never meet it
// closing.
//
// wine-start runs it and waits for its line; wine-stop ends it with the
// Wine server.
#include <windows.h>

#include <cstdio>

int main() {
  GetDesktopWindow();
  std::puts("desktop held");
  std::fflush(stdout);
  Sleep(INFINITE);
}
